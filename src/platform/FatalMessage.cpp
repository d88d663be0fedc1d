#include "platform/FatalMessage.h"

#include <SDL.h>

#include "core/PLog.h"
#include "platform/Window.h"

namespace plat::win {
namespace {

bool HasScreen() { return StartVideo() && !IsHeadlessVideo(); }

}  // namespace

void ShowFatalMessage(const std::string& title, const std::string& text) {
    LogMessage(GetLogStream(), 0, "%s: %s", title.c_str(), text.c_str());
    if (HasScreen() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) != 0) {
        LogMessage(GetLogStream(), 0, "The message box cannot be shown: %s", SDL_GetError());
    }
}

}  // namespace plat::win
