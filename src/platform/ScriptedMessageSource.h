#pragma once

#include <cstddef>
#include <deque>

#include "platform/MessageSource.h"

namespace plat::win {

// A queue that tests fill; dispatch hands messages to the window procedure.
class ScriptedMessageSource : public MessageSource {
public:
    void Push(const MSG& message) { queue_.push_back(message); }
    void Push(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    size_t Pending() const { return queue_.size(); }

    bool PeekMessage(MSG& message) override;
    void TranslateMessage(const MSG&) override {}
    LRESULT DispatchMessage(const MSG& message) override { return CallWindowProc(message); }
    void PostQuitMessage(int exitCode) override;

private:
    std::deque<MSG> queue_;
};

}  // namespace plat::win
