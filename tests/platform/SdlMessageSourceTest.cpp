/*
 * Checks how SdlMessageSource turns SDL events into Windows-style MSG records: window events,
 * quit, typed text and control keys each become a message for the window. The fixture creates an
 * 800 by 600 window and a source on it, and drains the messages of that creation. Each test then
 * pushes synthetic events with SDL_PushEvent and collects the results by calling PeekMessage until
 * it reports none. Further tests cover posting a quit message after queued ones, dispatching to a
 * set window procedure, and a burst of mouse motion that produces no messages.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/SdlMessageSource.h"
#include "platform/Window.h"

using namespace plat::win;

namespace {

class SdlMessageSourceTest : public ::testing::Test {
protected:
    void SetUp() override { CreateWindow(true); }

    // The source is built from the window's pointer, so it is released before the old window and
    // rebuilt only once the new window exists; passing false makes the window full screen, as the
    // focus-loss test needs.
    void CreateWindow(bool windowed) {
        source_.reset();
        window_.reset();
        window_ = Window::Create("Brackenfold", 800, 600, windowed);
        ASSERT_NE(window_, nullptr);
        source_ = std::make_unique<SdlMessageSource>(window_.get());
        Drain();
    }

    // Messages of the window's own creation are not what the tests look at.
    void Drain() {
        MSG message;
        while (source_->PeekMessage(message)) {
        }
    }

    // The event carries this window's ID, as an event from SDL on the real window would, and each
    // test expects the resulting message's hwnd to be that window.
    void PushWindowEvent(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        event.window.windowID = SDL_GetWindowID(window_->GetSdlWindow());
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void PushText(const std::string& utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // strncpy copies at most one byte less than the field holds; the zero-initialised event
        // keeps the last byte as terminator, so longer text is cut off rather than overrunning the
        // field.
        std::strncpy(event.text.text, utf8.c_str(), sizeof(event.text.text) - 1);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void PushKey(SDL_Keycode key, SDL_Scancode code, Uint32 type = SDL_KEYDOWN) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = code;
        // The pressed or released state is kept consistent with the event type, so a key-up event
        // also reads as a release.
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void PushMotion() {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = 1;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // Collects until PeekMessage returns false, leaving the queue empty, so each call sees only
    // the messages of events pushed since the last one.
    std::vector<MSG> TakeAll() {
        std::vector<MSG> messages;
        MSG message;
        while (source_->PeekMessage(message)) {
            messages.push_back(message);
        }
        return messages;
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<SdlMessageSource> source_;
};

// One row of the table: the SDL window event pushed, and the message and wParam expected from it.
struct WindowEventCase {
    Uint8 event;
    UINT message;
    WPARAM wParam;
};

}  // namespace

TEST_F(SdlMessageSourceTest, WindowEventsBecomeMessages) {
    // Hiding reports a minimise and any size change a restore; focus events pack WA_ACTIVE or
    // WA_INACTIVE in the low word with 0 in the high word for a window that is not minimised;
    // entering the window asks for a cursor, with the window pointer itself as wParam.
    const WindowEventCase cases[] = {
        {SDL_WINDOWEVENT_CLOSE, WM_CLOSE, 0},
        {SDL_WINDOWEVENT_MINIMIZED, WM_SIZE, SIZE_MINIMIZED},
        {SDL_WINDOWEVENT_HIDDEN, WM_SIZE, SIZE_MINIMIZED},
        {SDL_WINDOWEVENT_RESTORED, WM_SIZE, SIZE_RESTORED},
        {SDL_WINDOWEVENT_SIZE_CHANGED, WM_SIZE, SIZE_RESTORED},
        {SDL_WINDOWEVENT_FOCUS_GAINED, WM_ACTIVATE, MakeLong(WA_ACTIVE, 0)},
        {SDL_WINDOWEVENT_FOCUS_LOST, WM_ACTIVATE, MakeLong(WA_INACTIVE, 0)},
        {SDL_WINDOWEVENT_ENTER, WM_SETCURSOR, reinterpret_cast<WPARAM>(window_.get())},
    };
    for (const WindowEventCase& c : cases) {
        PushWindowEvent(c.event);
        const std::vector<MSG> messages = TakeAll();
        // Each window event must give exactly one message, or the indexing below would read a
        // message from the wrong event.
        ASSERT_EQ(messages.size(), 1u) << "window event " << int(c.event);
        EXPECT_EQ(messages[0].message, c.message) << "window event " << int(c.event);
        EXPECT_EQ(messages[0].wParam, c.wParam) << "window event " << int(c.event);
        EXPECT_EQ(messages[0].hwnd, window_.get());
    }
}

TEST_F(SdlMessageSourceTest, RestoreReportsTheClientSize) {
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    const std::vector<MSG> messages = TakeAll();
    ASSERT_EQ(messages.size(), 1u);
    // The restore message packs the client size into lParam, width in the low word and height in
    // the high word: 800 and 600, the size given when the window was created.
    EXPECT_EQ(LoWord(static_cast<uintptr_t>(messages[0].lParam)), 800);
    EXPECT_EQ(HiWord(static_cast<uintptr_t>(messages[0].lParam)), 600);
}

// Shown with its creation, the window brings no size message (the device
// just made for it needs no reset); shown again after hiding, it does.
TEST_F(SdlMessageSourceTest, OnlyAWindowShownAgainAfterHidingReportsItsSize) {
    PushWindowEvent(SDL_WINDOWEVENT_SHOWN);
    EXPECT_TRUE(TakeAll().empty());
    PushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
    PushWindowEvent(SDL_WINDOWEVENT_SHOWN);
    const std::vector<MSG> messages = TakeAll();
    // The hide yields the first message, a minimised WM_SIZE at index 0; the second show yields
    // the restored WM_SIZE at index 1.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].message, WM_SIZE);
    EXPECT_EQ(messages[1].wParam, SIZE_RESTORED);
}

TEST_F(SdlMessageSourceTest, QuitBecomesClose) {
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    const std::vector<MSG> messages = TakeAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_CLOSE);
}

TEST_F(SdlMessageSourceTest, FocusLossInFullScreenDeactivates) {
    CreateWindow(false);
    // In full screen, losing focus still yields an inactive WM_ACTIVATE, checked by its low word
    // only.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    const std::vector<MSG> messages = TakeAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_ACTIVATE);
    EXPECT_EQ(LoWord(messages[0].wParam), WA_INACTIVE);
}

TEST_F(SdlMessageSourceTest, ActivationWhileMinimisedCarriesTheMinimisedWord) {
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    const std::vector<MSG> messages = TakeAll();
    // The four events give minimise, activate, restore, activate in order; the activation that
    // arrives while minimised carries 1 in its high word, the one after the restore carries 0.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1].wParam, MakeLong(WA_ACTIVE, 1));
    EXPECT_EQ(messages[3].wParam, MakeLong(WA_ACTIVE, 0));
}

TEST_F(SdlMessageSourceTest, TypedTextBecomesOneCharacterMessageEach) {
    struct Case {
        const char* utf8;
        std::vector<WPARAM> characters;
    };
    // Each character the code page holds gives one WM_CHAR carrying its byte, several characters
    // give one message each in order, and the last case, a character with no byte, gives no
    // message at all.
    const Case cases[] = {
        {"a", {97}},
        {"\xC3\xA9", {233}},
        {"\xE2\x82\xAC", {0x80}},
        {"a\xC3\xA9z", {97, 233, 122}},
        {"\xE4\xB8\xAD", {}},
    };
    for (const Case& c : cases) {
        PushText(c.utf8);
        std::vector<WPARAM> characters;
        for (const MSG& message : TakeAll()) {
            EXPECT_EQ(message.message, WM_CHAR);
            characters.push_back(message.wParam);
        }
        EXPECT_EQ(characters, c.characters) << c.utf8;
    }
}

TEST_F(SdlMessageSourceTest, ControlKeysTypeTheirCharacters) {
    struct Case {
        SDL_Keycode key;
        SDL_Scancode code;
        WPARAM character;
    };
    const Case cases[] = {
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8}, {SDLK_TAB, SDL_SCANCODE_TAB, 9},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
    };
    for (const Case& c : cases) {
        // Pressing and releasing the key gives exactly one WM_CHAR carrying the control code, so
        // the release itself adds nothing.
        PushKey(c.key, c.code);
        PushKey(c.key, c.code, SDL_KEYUP);
        const std::vector<MSG> messages = TakeAll();
        ASSERT_EQ(messages.size(), 1u) << c.character;
        EXPECT_EQ(messages[0].message, WM_CHAR);
        EXPECT_EQ(messages[0].wParam, c.character);
    }
}

TEST_F(SdlMessageSourceTest, OtherKeysTypeNothingThemselves) {
    // A letter's character comes from its text input event, not from its key press, and an arrow
    // key types nothing.
    PushKey(SDLK_a, SDL_SCANCODE_A);
    PushKey(SDLK_LEFT, SDL_SCANCODE_LEFT);
    EXPECT_TRUE(TakeAll().empty());
}

TEST_F(SdlMessageSourceTest, BurstOfMouseMotionLeavesNoBacklog) {
    // A thousand motion events ahead of a close must give no messages: the first peek already
    // returns WM_CLOSE, the next returns nothing, and SDL's own queue is left empty.
    for (int i = 0; i < 1000; ++i) {
        PushMotion();
    }
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    MSG message;
    ASSERT_TRUE(source_->PeekMessage(message));
    EXPECT_EQ(message.message, WM_CLOSE);
    EXPECT_FALSE(source_->PeekMessage(message));
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);
}

TEST_F(SdlMessageSourceTest, QuitMessageComesAfterQueuedMessages) {
    PushText("ab");
    // The quit message is posted to the source after the text was pushed to SDL, yet it comes
    // third, after the two WM_CHAR messages for "ab", and carries the exit code 3 in wParam.
    source_->PostQuitMessage(3);
    const std::vector<MSG> messages = TakeAll();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2].message, WM_QUIT);
    EXPECT_EQ(messages[2].wParam, 3u);
}

TEST_F(SdlMessageSourceTest, DispatchCallsTheWindowProcedure) {
    // Static, so that the captureless lambda can record into it; it is cleared first because a
    // static outlives a single run of the test.
    static std::vector<UINT> seen;
    seen.clear();
    source_->SetWindowProc([](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        seen.push_back(message);
        return 7;
    });
    PushText("a");
    MSG message;
    ASSERT_TRUE(source_->PeekMessage(message));
    source_->TranslateMessage(message);
    // DispatchMessage hands the message to the procedure set above and returns its result, 7; the
    // procedure sees only WM_CHAR.
    EXPECT_EQ(source_->DispatchMessage(message), 7);
    EXPECT_EQ(seen, std::vector<UINT>{WM_CHAR});
}
