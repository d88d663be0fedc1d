#pragma once

#include <cstddef>
#include <deque>

#include "platform/MessageSource.h"

union SDL_Event;
struct SDL_WindowEvent;
struct SDL_KeyboardEvent;

namespace plat::win {

// The message queue fed from SDL's events. Each peek first drains every
// pending SDL event, turning those a message stands for into messages and
// dropping the rest, so that taking one message per pass never falls behind.
// An end signal (EndSignals) comes as a close of the window.
class SdlMessageSource : public MessageSource {
public:
    // window: the handle given with every message; may be null.
    explicit SdlMessageSource(Window* window);

    bool PeekMessage(MSG& message) override;
    void TranslateMessage(const MSG&) override {}
    LRESULT DispatchMessage(const MSG& message) override { return CallWindowProc(message); }
    // The quit message comes once every other queued message is taken.
    void PostQuitMessage(int exitCode) override;

    size_t Pending() const { return queue_.size(); }

private:
    void DrainEvents();
    void Translate(const SDL_Event& event);
    void TranslateWindowEvent(const SDL_WindowEvent& event);
    void TranslateKey(const SDL_KeyboardEvent& event);
    void TranslateText(const char* utf8);
    void Post(UINT message, WPARAM wParam, LPARAM lParam = 0);
    LPARAM ClientSize() const;

    Window* window_;
    bool minimized_ = false;
    bool quitPosted_ = false;
    bool destroyPosted_ = false;
    int exitCode_ = 0;
    std::deque<MSG> queue_;
};

}  // namespace plat::win
