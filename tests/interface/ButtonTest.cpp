/*
 * Checks a button loaded from three look lines inside the fixture's interface. The tests cover its
 * name and place, its state changes under mouse events, and which script calls they send. They
 * also cover how the drawn quad follows the current look while hits keep the normal size, how
 * disabling resets the look, and the visibility flag. The fixture's listener_ and own_ record what
 * the interfaces and the button's own script hear.
 */
#include <gtest/gtest.h>

#include <string>

#include "InterfaceFixture.h"
#include "interface/PButton.h"

namespace interfacetest {
namespace {

// Normal 100 x 50 at (10, 20); over 120 x 60; pressed 90 x 40 written at
// another place, which is not used.
const char* const kLooks =
    "play 10,20,100,50,0,0,100,50\n"
    "play_over 10,20,120,60,0,50,120,60\n"
    "play_down 0,0,90,40,0,110,90,40\n";

// SetUp loads the looks, adds the button and builds the buffers, so the interface's quad batch
// holds just this button's one quad.
class ButtonTest : public InterfaceFixture {
protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        button_ = Load(kLooks);
        ui_->AddElement(button_);
        ui_->UpdateBuffers();
    }

    CPRefPtr<CPButton> Load(const std::string& text) {
        CPRefPtr<CPButton> button(new CPButton(ui_.Get()));
        Lines lines(text);
        EXPECT_TRUE(button->Load(lines.Reader(), 256.0f, 256.0f));
        return button;
    }

    // The far corner of the button's quad in the interface's batch.
    std::pair<float, float> DrawnCorner() const {
        const std::vector<CPVertex>& batch = ui_->GetQuadBatch()->GetWorldVertices();
        EXPECT_EQ(batch.size(), 4u);
        // Anything other than one quad yields (0, 0) after the failed size check, so no index runs
        // past the batch.
        return batch.size() == 4 ? std::make_pair(batch[2].x, batch[2].y) : std::make_pair(0.0f, 0.0f);
    }

    CPRefPtr<CPButton> button_;
};

TEST_F(ButtonTest, TakesNameAndPlaceFromItsNormalLook) {
    EXPECT_EQ(button_->GetName(), "play");
    // The written place (10, 20) comes back half a pixel less, 9.5 and 19.5.
    EXPECT_FLOAT_EQ(button_->GetX(), 9.5f);
    EXPECT_FLOAT_EQ(button_->GetY(), 19.5f);
    EXPECT_EQ(button_->GetState(), CPButton::StateNormal);
    EXPECT_EQ(button_->GetStateWindow(CPButton::StateOver)->GetName(), "play_over");
    EXPECT_EQ(button_->GetStateWindow(CPButton::StateOver)->GetOwner(), ui_.Get());
}

TEST_F(ButtonTest, AClickRunsThroughTheThreeLooks) {
    const struct {
        const char* step;
        bool (*event)(CPButton&);
        bool changed;
        CPButton::State state;
        const char* toInterfaces;
        const char* toOwnScript;
    } steps[] = {
        {"enter", [](CPButton& b) { return b.MouseOver(20, 30); }, true, CPButton::StateOver,
         "mouse_button_over(play);", ""},
        {"move over", [](CPButton& b) { return b.MouseOver(21, 30); }, true, CPButton::StateOver,
         "mouse_button_over(play);", ""},
        {"right press", [](CPButton& b) { return b.MouseDown(1, 21, 30); }, false, CPButton::StateOver, "", ""},
        {"left press", [](CPButton& b) { return b.MouseDown(0, 21, 30); }, true, CPButton::StatePressed, "", ""},
        {"middle release", [](CPButton& b) { return b.MouseUp(2, 21, 30); }, false, CPButton::StatePressed, "", ""},
        {"left release", [](CPButton& b) { return b.MouseUp(0, 21, 30); }, true, CPButton::StateOver, "",
         "button(play);"},
        {"press again", [](CPButton& b) { return b.MouseDown(0, 21, 30); }, true, CPButton::StatePressed, "", ""},
        {"release away", [](CPButton& b) { return b.MouseUp(0, 300, 30); }, true, CPButton::StateNormal, "", ""},
        {"leave", [](CPButton& b) { return b.MouseOut(300, 30); }, true, CPButton::StateNormal,
         "mouse_button_out(play);", ""},
    };
    // Steps run in order, each from the state the last left. Right and middle buttons return false
    // and change nothing. A release away from the button returns it to normal with no script call.
    // Only a left release over it sends "button(play);".
    for (const auto& s : steps) {
        EXPECT_EQ(s.event(*button_), s.changed) << s.step;
        EXPECT_EQ(button_->GetState(), s.state) << s.step;
        EXPECT_EQ(Heard(*listener_), s.toInterfaces) << s.step;
        EXPECT_EQ(Heard(*own_), s.toOwnScript) << s.step;
    }
}

TEST_F(ButtonTest, TheOverLookIsDrawnAtTheButtonButHitsStayNormal) {
    button_->MouseOver(20, 30);
    ui_->UpdateBuffers();
    const auto [right, bottom] = DrawnCorner();
    // The over look is drawn from the button's place, not its own: 9.5 + 120 = 129.5 and 19.5 + 60
    // = 79.5.
    EXPECT_FLOAT_EQ(right, 129.5f);
    EXPECT_FLOAT_EQ(bottom, 79.5f);
    // Hits use the normal 100 x 50 look, so its far corner (109.5, 69.5) still hits.
    EXPECT_TRUE(button_->HitTest(109.5f, 69.5f));
    EXPECT_FALSE(button_->HitTest(120.0f, 30.0f)) << "inside the over look only";
}

TEST_F(ButtonTest, DisablingShowsTheNormalLookAtOnce) {
    button_->MouseDown(0, 20, 30);
    ui_->UpdateBuffers();
    // The pressed look is 90 wide, drawn at 9.5 to reach 99.5; its written place (0, 0) is
    // ignored.
    EXPECT_FLOAT_EQ(DrawnCorner().first, 99.5f);
    button_->SetEnabled(false);
    EXPECT_EQ(button_->GetState(), CPButton::StateNormal);
    EXPECT_FALSE(button_->IsEnabled());
    // No UpdateBuffers call came between, yet the corner is back at the normal 9.5 + 100.
    EXPECT_FLOAT_EQ(DrawnCorner().first, 109.5f) << "the interface rebuilt its quads";
    // A disabled button stays normal under the mouse, and showing it again does not bring its
    // looks back.
    button_->MouseOver(20, 30);
    button_->SetVisible(true);
    EXPECT_EQ(button_->GetState(), CPButton::StateNormal);
}

TEST_F(ButtonTest, OnlyTheFirstLineCanHideIt) {
    // A ninth field "false" hides the button only on the first line.
    EXPECT_FALSE(Load("a 0,0,1,1,0,0,1,1,false\nb 0,0,1,1,0,0,1,1\nc 0,0,1,1,0,0,1,1\n")->IsVisible());
    EXPECT_TRUE(Load("a 0,0,1,1,0,0,1,1\nb 0,0,1,1,0,0,1,1,false\nc 0,0,1,1,0,0,1,1\n")->IsVisible());
}

TEST_F(ButtonTest, AnUnloadedButtonDrawsAnEmptyQuad) {
    const CPRefPtr<CPButton> button(new CPButton(ui_.Get()));
    EXPECT_FALSE(button->HitTest(0, 0));
    EXPECT_FLOAT_EQ(button->GetVertices()[2].x, 0.0f);
}

}  // namespace
}  // namespace interfacetest
