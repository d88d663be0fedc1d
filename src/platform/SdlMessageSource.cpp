/*
 * Turns SDL's events into window messages kept in a first-in, first-out queue. Each PeekMessage
 * drains every SDL event through Translate, which posts messages for closes, size changes, focus,
 * pointer entry and typed characters and drops all other events. It then adds a WM_DESTROY once
 * the window reports its display lost, and a requested WM_QUIT once the queue is empty, before
 * handing out the front message. minimized_ carries state across events and decides whether a
 * showing posts a restore. Every message carries window_ as its handle.
 */
#include "platform/SdlMessageSource.h"

#include <SDL.h>

#include "platform/EndSignals.h"
#include "platform/Window.h"
#include "platform/Windows1252.h"

namespace plat::win {
namespace {

constexpr LPARAM kHitClient = 1;
constexpr LPARAM kMouseMove = 0x0200;

// The control characters a key press types, as the system's own
// translation of key presses gives them.
WPARAM ControlCharacter(SDL_Keycode key) {
    // Only these keys give a character here: backspace 8, tab 9, either Enter key 13 and escape
    // 27. Printable text arrives as SDL_TEXTINPUT instead.
    switch (key) {
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 13;
        case SDLK_ESCAPE: return 27;
        default: return 0;
    }
}

}  // namespace

SdlMessageSource::SdlMessageSource(Window* window) : window_(window) {
    if (window_ != nullptr) {
        // Starting from the window's real state lets a window created minimized get its restore
        // message when it is first shown.
        minimized_ = (SDL_GetWindowFlags(window_->GetSdlWindow()) & SDL_WINDOW_MINIMIZED) != 0;
    }
}

bool SdlMessageSource::PeekMessage(MSG& message) {
    DrainEvents();
    // A window destroyed from outside closes the game as the player would.
    if (window_ != nullptr && window_->IsDisplayLost() && !destroyPosted_) {
        destroyPosted_ = true;
        Post(WM_DESTROY, 0);
    }
    // The quit waits until the queue is empty after this drain, and the flag is cleared, so one
    // PostQuitMessage gives one WM_QUIT.
    if (queue_.empty() && quitPosted_) {
        quitPosted_ = false;
        Post(WM_QUIT, static_cast<WPARAM>(exitCode_));
    }
    if (queue_.empty()) {
        return false;
    }
    message = queue_.front();
    queue_.pop_front();
    return true;
}

void SdlMessageSource::PostQuitMessage(int exitCode) {
    quitPosted_ = true;
    exitCode_ = exitCode;
}

void SdlMessageSource::DrainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        Translate(event);
    }
    // Checked after SDL's events, so the close it posts queues behind them.
    if (EndSignals::TakeEndRequest()) {
        Post(WM_CLOSE, 0);
    }
}

void SdlMessageSource::Translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: Post(WM_CLOSE, 0); break;
        case SDL_WINDOWEVENT: TranslateWindowEvent(event.window); break;
        case SDL_KEYDOWN: TranslateKey(event.key); break;
        case SDL_TEXTINPUT: TranslateText(event.text.text); break;
        default: break;
    }
}

void SdlMessageSource::TranslateWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE: Post(WM_CLOSE, 0); break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimized_ = true;
            Post(WM_SIZE, SIZE_MINIMIZED);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimized_ = false;
            Post(WM_SIZE, SIZE_MAXIMIZED, ClientSize());
            break;
        case SDL_WINDOWEVENT_SHOWN:
            // The window's first showing comes with its creation, before the
            // device exists on other systems; only a window hidden before
            // comes back.
            if (minimized_) {
                minimized_ = false;
                Post(WM_SIZE, SIZE_RESTORED, ClientSize());
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            minimized_ = false;
            Post(WM_SIZE, SIZE_RESTORED, ClientSize());
            break;
        // The high word carries minimized_: focus gained while minimized posts MakeLong(1, 1),
        // which is 0x10001.
        case SDL_WINDOWEVENT_FOCUS_GAINED: Post(WM_ACTIVATE, MakeLong(WA_ACTIVE, minimized_ ? 1 : 0)); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Post(WM_ACTIVATE, MakeLong(WA_INACTIVE, minimized_ ? 1 : 0)); break;
        case SDL_WINDOWEVENT_ENTER:
            Post(WM_SETCURSOR, reinterpret_cast<WPARAM>(window_),
                 static_cast<LPARAM>(MakeLong(kHitClient, kMouseMove)));
            break;
        default: break;
    }
}

void SdlMessageSource::TranslateKey(const SDL_KeyboardEvent& event) {
    const WPARAM character = ControlCharacter(event.keysym.sym);
    if (character != 0) {
        Post(WM_CHAR, character, 1);
    }
}

void SdlMessageSource::TranslateText(const char* utf8) {
    for (const char byte : ToWindows1252(utf8)) {
        // Each byte goes through uint8_t, so values of 128 and up stay 128 to 255 instead of
        // sign-extending into a huge WPARAM.
        Post(WM_CHAR, static_cast<uint8_t>(byte), 1);
    }
}

void SdlMessageSource::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.hwnd = window_;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    queue_.push_back(m);
}

LPARAM SdlMessageSource::ClientSize() const {
    if (window_ == nullptr) {
        return 0;
    }
    // Each dimension is cut to 16 bits; 1920 by 1080 packs to 0x04380780.
    return static_cast<LPARAM>(MakeLong(static_cast<uint16_t>(window_->ClientWidth()),
                                        static_cast<uint16_t>(window_->ClientHeight())));
}

}  // namespace plat::win
