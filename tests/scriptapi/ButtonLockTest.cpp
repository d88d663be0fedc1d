/*
 * Tests the script calls LockButton and UnlockButton on an interface loaded from a file with two
 * buttons, a and b, each with normal, over and down states. Locking disables a button, and locking
 * the hot one also clears the hover and reports mouse_button_out. Calls that name no known
 * element, give no name or give no interface change nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/PScriptHandles.h"
#include "interface/InterfaceFixture.h"

namespace {

using interfacetest::InterfaceFixture;

// Buttons a and b of an interface read from a file, the pointer over a.
class ButtonLockTest : public InterfaceFixture {
protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        SetScreen(1000, 1000);
        const std::string place = " 10,10,100,20,0,0,8,8\n";
        const std::string lower = " 10,40,100,20,0,0,8,8\n";
        interfacetest::WriteInterface("menu", "own\nui.tga,64,64\nlight,off\nbutton\na" + place + "a_over" + place +
                                                  "a_down" + place + "button\nb" + lower + "b_over" + lower +
                                                  "b_down" + lower);
        ui_->Load("menu", 0);
        ui_->HoverAt(11.0f, 11.0f);
        // Draining the listener drops the events of the initial hover, so each test hears only
        // what its own calls cause.
        Heard(*listener_);
    }

    void Run(const std::string& calls) {
        // The interface pointer is written as text and turned back into a pointer by
        // StringToPointer inside the script.
        RunProbe("local ui = StringToPointer('" + CPScriptHandles::Format(ui_.Get()) + "')\n" + calls);
    }
    // Gives none when no element is hot.
    std::string Hot() const { return ui_->GetHotElement() ? ui_->GetHotElement()->GetName() : "none"; }
    bool Enabled(const char* name) const { return ui_->GetWindows().at(name)->IsEnabled(); }
};

TEST_F(ButtonLockTest, LockingTheHotButtonEndsItsHover) {
    ASSERT_EQ(Hot(), "a");
    Run("LockButton(ui, 'a')");
    EXPECT_FALSE(Enabled("a"));
    EXPECT_EQ(Hot(), "none");
    EXPECT_EQ(Heard(*listener_), "mouse_button_out(a);");
    ui_->HoverAt(12.0f, 12.0f);
    EXPECT_EQ(Hot(), "none") << "a locked button takes no hover";
    Run("UnlockButton(ui, 'a')");
    // A new hover after unlocking makes a hot again.
    ui_->HoverAt(12.0f, 12.0f);
    EXPECT_EQ(Hot(), "a");
}

TEST_F(ButtonLockTest, LockingAnotherOrUnknownElementLeavesTheHover) {
    // Besides b, these calls name an element that does not exist, leave out the name and pass nil
    // for the interface; none of them may touch a or its hover.
    Run("LockButton(ui, 'b') LockButton(ui, 'nothing') LockButton(ui) LockButton(nil, 'a')");
    EXPECT_FALSE(Enabled("b"));
    EXPECT_TRUE(Enabled("a"));
    EXPECT_EQ(Hot(), "a");
    EXPECT_EQ(Heard(*listener_), "");
}

}  // namespace
