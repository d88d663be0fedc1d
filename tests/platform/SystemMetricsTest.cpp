// The largest window the options offer: what the screen shows whole of a
// window, inside the frame the window manager draws round it and clear of
// the desktop's panels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>

#include "platform/SystemMetrics.h"
#include "platform/Window.h"

namespace {

using plat::win::ScreenSize;
using plat::win::WindowBorders;

struct ClientSizeCase {
    const char* name;
    ScreenSize usable;
    WindowBorders borders;
    ScreenSize largest;
};

void PrintTo(const ClientSizeCase& c, std::ostream* out) { *out << c.name; }

class LargestClientSize : public ::testing::TestWithParam<ClientSizeCase> {};

TEST_P(LargestClientSize, IsTheUsableAreaInsideTheBorders) {
    const ScreenSize largest = plat::win::LargestClientSize(GetParam().usable, GetParam().borders);
    EXPECT_EQ(largest.width, GetParam().largest.width);
    EXPECT_EQ(largest.height, GetParam().largest.height);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LargestClientSize,
    ::testing::Values(
        ClientSizeCase{"a_screen_without_a_window_manager_holds_its_own_size", {1024, 768}, {}, {1024, 768}},
        ClientSizeCase{"a_title_bar_leaves_a_1024_x_768_screen_too_short_for_1024_x_768",
                       {1024, 768},
                       {21, 1, 1, 1},
                       {1022, 746}},
        ClientSizeCase{"a_panel_shortens_the_usable_area_too", {1280, 996}, {21, 1, 1, 1}, {1278, 974}},
        ClientSizeCase{"borders_wider_than_the_screen_leave_nothing", {10, 10}, {20, 8, 20, 8}, {0, 0}},
        ClientSizeCase{"an_unknown_screen_stays_unknown", {0, 0}, {21, 1, 1, 1}, {0, 0}}),
    [](const ::testing::TestParamInfo<ClientSizeCase>& info) { return info.param.name; });

// Without a window manager (the offscreen driver) nothing is taken from
// the screen: a window of it may be as large as the whole screen.
TEST(UsableScreen, WithoutAWindowManagerIsTheWholeScreen) {
    auto window = plat::win::Window::Create("Brackenfold", 320, 200, true);
    ASSERT_NE(window, nullptr);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    const WindowBorders borders = window->Borders();
    EXPECT_EQ(borders.top + borders.left + borders.bottom + borders.right, 0);
    const ScreenSize usable = plat::win::GetUsableScreenSize();
    EXPECT_EQ(usable.width, desktop.w);
    EXPECT_EQ(usable.height, desktop.h);
}

}  // namespace
