/*
 * Checks how a window loads from one interface line, including its name, position, quad size,
 * texture cut and visibility. It also checks how anchors move design positions onto the current
 * screen, how hit tests treat the edges, where mouse events are reported, and what a window does
 * once its interface is gone. SetScreen comes before each Load, because the anchor and stretch
 * results depend on the screen size at load time.
 */
#include <gtest/gtest.h>

#include <string>

#include "InterfaceFixture.h"
#include "interface/AlignToScreen.h"
#include "interface/PWindow.h"

namespace interfacetest {
namespace {

class InterfaceWindowTest : public InterfaceFixture {
protected:
    // A window of the interface loaded from a line, on a 256 x 256 texture.
    CPRefPtr<CPWindow> Load(const std::string& line) {
        CPRefPtr<CPWindow> window(new CPWindow(ui_.Get()));
        Lines lines(line);
        // The 256 x 256 texture size is the divisor that turns the line's pixel rectangle into
        // texture coordinates.
        EXPECT_TRUE(window->Load(lines.Reader(), 256.0f, 256.0f));
        return window;
    }
};

TEST_F(InterfaceWindowTest, WindowLinesPlaceSizeAndCutTheirQuad) {
    const struct {
        const char* line;
        int screenWidth, screenHeight;
        float x, y, w, h;
        bool visible;
    } cases[] = {
        {"logo 10,20,100,50,0,0,100,50", 800, 600, 9.5f, 19.5f, 100, 50, true},
        {"logo 10,20,100,50,0,0,100,50,true,stretch", 800, 600, 9.5f, 19.5f, 78.125f, 39.0625f, true},
        {"logo 10,20,100,50,0,0,100,50,true,stretch", 1024, 768, 9.5f, 19.5f, 100, 50, true},
        {"logo 10,20,100,50,0,0,100,50,true,rd", 800, 600, -214.5f, -148.5f, 100, 50, true},
        {"logo 10,20,100,50,0,0,100,50,true,RD", 800, 600, 9.5f, 19.5f, 100, 50, true},
        {"logo 10,20,100,50,0,0,100,50,false", 800, 600, 9.5f, 19.5f, 100, 50, false},
        {"logo 10,20,100,50,0,0,100,50,False", 800, 600, 9.5f, 19.5f, 100, 50, true},
    };
    // Each position is the design position minus 0.5; for example 10,20 gives 9.5,19.5. On 800 x
    // 600, "stretch" scales the size by screen over design, so 100*800/1024 = 78.125 and
    // 50*600/768 = 39.0625. On 1024 x 768 the size stays 100 x 50. "rd" shifts by the screen
    // difference: 10+800-1024-0.5 = -214.5. Anchors and "false" match only in lower case, so "RD"
    // does not move the window and "False" leaves it visible.
    for (const auto& c : cases) {
        SetScreen(c.screenWidth, c.screenHeight);
        const CPRefPtr<CPWindow> window = Load(c.line);
        const CPVertex* v = window->GetVertices();
        EXPECT_EQ(window->GetName(), "logo");
        EXPECT_FLOAT_EQ(window->GetX(), c.x) << c.line;
        EXPECT_FLOAT_EQ(window->GetY(), c.y) << c.line;
        EXPECT_FLOAT_EQ(v[0].x, 0.0f) << c.line;
        EXPECT_FLOAT_EQ(v[2].x, c.w) << c.line;
        EXPECT_NEAR(v[2].y, c.h, 1e-4f) << c.line;
        EXPECT_EQ(window->IsVisible(), c.visible) << c.line;
    }
    const CPVertex* v = Load("logo 10,20,100,50,0,0,100,50")->GetVertices();
    // The cut is 100 x 50 pixels of the 256 texture: 100/256 = 0.390625 and 50/256 = 0.1953125,
    // with corners in the same order as the vertices.
    const float texture[4][2] = {{0, 0}, {0.390625f, 0}, {0.390625f, 0.1953125f}, {0, 0.1953125f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].u0, texture[i][0]) << "corner " << i;
        EXPECT_FLOAT_EQ(v[i].v0, texture[i][1]) << "corner " << i;
    }
    // The two triangles share the diagonal from corner 0 to corner 2.
    const uint16_t* indices = Load("logo 1,1,1,1,0,0,1,1")->GetIndices();
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST_F(InterfaceWindowTest, AMissingLineGivesAnEmptyWindow) {
    // With an empty line there is no name and no size, but the half-pixel offset still applies to
    // the zero position.
    const CPRefPtr<CPWindow> window = Load("");
    EXPECT_EQ(window->GetName(), "");
    EXPECT_FLOAT_EQ(window->GetX(), -0.5f);
    EXPECT_FLOAT_EQ(window->GetY(), -0.5f);
    EXPECT_FLOAT_EQ(window->GetVertices()[2].x, 0.0f);
}

TEST_F(InterfaceWindowTest, AnchorsMoveDesignPositionsToTheScreen) {
    const struct {
        const char* anchor;
        float x800, y800;
    } cases[] = {
        {"lu", 100, 100},    {"ld", 100, -68},  {"ru", -124, 100}, {"rd", -124, -68},
        {"cu", -12, 100},    {"cd", -12, -68},  {"center", -12, 16},
        {"Center", 100, 100}, {"stretch", 100, 100}, {"", 100, 100},
    };
    // Left and up keep the design coordinate, right and down add the screen difference
    // (100+800-1024 = -124, 100+600-768 = -68), and "c" or "center" add half of it (-12, 16). On
    // the 1024 x 768 design screen every anchor leaves the point unchanged.
    for (const auto& c : cases) {
        SetScreen(800, 600);
        float x = 100.0f;
        float y = 100.0f;
        AlignToScreen(x, y, c.anchor);
        EXPECT_FLOAT_EQ(x, c.x800) << c.anchor;
        EXPECT_FLOAT_EQ(y, c.y800) << c.anchor;
        SetScreen(1024, 768);
        x = 100.0f;
        y = 100.0f;
        AlignToScreen(x, y, c.anchor);
        EXPECT_FLOAT_EQ(x, 100.0f) << c.anchor << " on the design screen";
        EXPECT_FLOAT_EQ(y, 100.0f) << c.anchor << " on the design screen";
    }
}

TEST_F(InterfaceWindowTest, HitTestsIncludeTheEdges) {
    // The quad covers (-0.5, -0.5) to (99.5, 49.5).
    const CPRefPtr<CPWindow> window = Load("box 0,0,100,50,0,0,100,50,false");
    const struct {
        float x, y;
        bool hit;
    } cases[] = {
        {-0.5f, -0.5f, true}, {99.5f, 49.5f, true}, {99.51f, 10, false}, {10, 49.51f, false},
        {-0.51f, 10, false},  {10, -0.51f, false},  {50, 25, true},
    };
    for (const auto& c : cases) {
        // Both bounds are inclusive: exactly -0.5 and exactly 99.5 hit, while 0.01 beyond either
        // edge misses.
        EXPECT_EQ(window->HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
    }
    EXPECT_FALSE(window->IsVisible()) << "hidden windows answer hit tests too";
}

TEST_F(InterfaceWindowTest, MouseEventsReachTheScripts) {
    const CPRefPtr<CPWindow> window = Load("logo 10,20,100,50,0,0,100,50");
    // Every handler returns false. Over and out reach the interface's listener, MouseDown is heard
    // by nobody, and MouseUp reaches the owner with coordinates printed to two decimals, only when
    // the release falls inside the window.
    EXPECT_FALSE(window->MouseOver(15, 25));
    EXPECT_FALSE(window->MouseOut(5, 5));
    EXPECT_FALSE(window->MouseDown(0, 15, 25));
    EXPECT_EQ(Heard(*listener_), "mouse_window_over(logo);mouse_window_out(logo);");
    EXPECT_FALSE(window->MouseUp(1, 15.5f, 25.25f)) << "any button";
    EXPECT_FALSE(window->MouseUp(0, 200, 25));
    EXPECT_EQ(Heard(*own_), "window(logo|15.50|25.25);") << "only a release over the window";
    EXPECT_EQ(Heard(*listener_), "");
}

TEST_F(InterfaceWindowTest, WindowsForgetTheirInterfaceWhenItGoes) {
    const CPRefPtr<CPWindow> window = Load("logo 10,20,100,50,0,0,100,50");
    ui_->AddElement(window);
    // Once the last reference to the interface is dropped and collected, the window's owner
    // becomes null and a release over it reaches no script.
    ui_ = nullptr;
    CollectGarbage();
    EXPECT_EQ(window->GetOwner(), nullptr);
    window->MouseUp(0, 15, 25);
    EXPECT_EQ(Heard(*own_), "");
}

}  // namespace
}  // namespace interfacetest
