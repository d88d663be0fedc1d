/*
 * Hands out the messages tests push in first-in, first-out order. PostQuitMessage queues WM_QUIT
 * at once, behind the pending messages, with the exit code as wParam.
 */
#include "platform/ScriptedMessageSource.h"

namespace plat::win {

void ScriptedMessageSource::Push(UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    queue_.push_back(m);
}

bool ScriptedMessageSource::PeekMessage(MSG& message) {
    if (queue_.empty()) {
        return false;
    }
    message = queue_.front();
    queue_.pop_front();
    return true;
}

void ScriptedMessageSource::PostQuitMessage(int exitCode) {
    Push(WM_QUIT, static_cast<WPARAM>(exitCode));
}

}  // namespace plat::win
