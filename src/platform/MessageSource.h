#pragma once

#include "platform/WinTypes.h"

namespace plat::win {

// The thread's message queue as the main loop sees it: peek one message,
// translate and dispatch it to the window procedure, post the quit message.
class MessageSource {
public:
    virtual ~MessageSource() = default;

    // Takes at most one message off the queue; false when there is none.
    virtual bool PeekMessage(MSG& message) = 0;
    virtual void TranslateMessage(const MSG& message) = 0;
    virtual LRESULT DispatchMessage(const MSG& message) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;

    void SetWindowProc(WNDPROC proc) { windowProc_ = proc; }

protected:
    LRESULT CallWindowProc(const MSG& message) const {
        return windowProc_ != nullptr ? windowProc_(message.hwnd, message.message, message.wParam, message.lParam) : 0;
    }

private:
    WNDPROC windowProc_ = nullptr;
};

}  // namespace plat::win
