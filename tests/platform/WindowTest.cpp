#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Cursor.h"
#include "platform/SdlMessageSource.h"
#include "platform/Window.h"

TEST(WindowTest, ClientAreaHasRequestedSize) {
    for (const bool windowed : {true, false}) {
        auto window = plat::win::Window::Create("Brackenfold", 800, 600, windowed);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->ClientWidth(), 800);
        EXPECT_EQ(window->ClientHeight(), 600);
        EXPECT_EQ(window->IsWindowed(), windowed);
        EXPECT_STREQ(SDL_GetWindowTitle(window->GetSdlWindow()), "Brackenfold");
    }
}

// A window that cannot be resized: the window manager is asked to keep its
// size (its smallest and largest sizes are that size), so it can neither
// stretch nor maximise it.
TEST(WindowTest, TheWindowManagerMayNotReshapeIt) {
    auto window = plat::win::Window::Create("Brackenfold", 640, 480, true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SDL_GetWindowFlags(window->GetSdlWindow()) & SDL_WINDOW_RESIZABLE, 0u);
}

TEST(WindowTest, NullCursorHidesThePointer) {
    auto window = plat::win::Window::Create("Brackenfold", 320, 200, true);
    ASSERT_NE(window, nullptr);
    plat::win::SetCursor(nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    plat::win::SetCursor(plat::win::LoadArrowCursor());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST(WindowTest, DefaultProcessingLeavesTheWindowOpen) {
    auto window = plat::win::Window::Create("Brackenfold", 320, 200, true);
    ASSERT_NE(window, nullptr);
    for (const plat::win::UINT message : {plat::win::WM_CLOSE, plat::win::WM_DESTROY, plat::win::WM_SIZE}) {
        EXPECT_EQ(plat::win::DefWindowProc(window.get(), message, 0, 0), 0) << message;
    }
    EXPECT_NE(SDL_GetWindowFlags(window->GetSdlWindow()) & SDL_WINDOW_SHOWN, 0u);
    EXPECT_EQ(window->ClientWidth(), 320);
}

// Video brought down with a window and up again for the next one can lose
// the display; a program that opens one window after another (a test run, a
// benchmark's scenes) keeps it up between them.
TEST(WindowTest, VideoOutlivesEachWindowSoTheNextOneOpens) {
    for (int round = 0; round < 3; ++round) {
        auto window = plat::win::Window::Create("Brackenfold", 320, 200, true);
        ASSERT_NE(window, nullptr) << round;
        window.reset();
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << round;
    }
}

// Taking video down after a refused window would lose the display on some
// servers, and with it the window of the default size asked for next.
TEST(WindowTest, AWindowLargerThanTheScreenIsRefusedAndVideoStaysUpForTheNext) {
    std::string why;
    EXPECT_EQ(plat::win::Window::Create("Brackenfold", 100000, 100000, true, &why), nullptr);
    EXPECT_NE(why.find("does not fit"), std::string::npos) << why;
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_NE(plat::win::Window::Create("Brackenfold", 640, 480, true), nullptr);
}

// Video and its event queue outlive a window; the news of a window that is
// gone (its hiding as it went) must not reach the next window's messages,
// where it would minimise the game that window shows.
TEST(WindowTest, AWindowThatIsGoneLeavesNoMessagesForTheNext) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto window = plat::win::Window::Create("Brackenfold", 320, 200, true);
    ASSERT_NE(window, nullptr);
    window.reset();
    const auto next = plat::win::Window::Create("Brackenfold", 320, 200, true);
    ASSERT_NE(next, nullptr);
    plat::win::SdlMessageSource source(next.get());
    std::vector<plat::win::UINT> messages;
    for (plat::win::MSG message; source.PeekMessage(message);) {
        messages.push_back(message.message);
    }
    EXPECT_EQ(std::count(messages.begin(), messages.end(), plat::win::WM_SIZE), 0);
}
