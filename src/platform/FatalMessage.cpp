#include "platform/FatalMessage.h"

#include <SDL.h>

#include <cstdio>

#include "core/PLog.h"
#include "platform/EndSignals.h"
#include "platform/Window.h"

namespace plat::win {
namespace {

FatalMessageBox g_Box;

// Video is brought up quietly: without it there is no box, and the text is
// told anyway.
bool HasScreen() {
    return (SDL_WasInit(SDL_INIT_VIDEO) != 0 || StartSdl(SDL_INIT_VIDEO)) && !IsHeadlessVideo();
}

std::string ShowSdlBox(const std::string& title, const std::string& text) {
    if (!HasScreen() || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0) {
        return {};
    }
    return SDL_GetError();
}

// The text goes where tell puts a line, and so does why the box could
// not be shown.
void TellAndShowBox(const std::string& title, const std::string& text, void (*tell)(const std::string& line)) {
    tell(title + ": " + text);
    EndSignals::KeepNothing();
    const std::string why = g_Box ? g_Box(title, text) : ShowSdlBox(title, text);
    if (!why.empty()) {
        tell("The message box cannot be shown: " + why);
    }
}

void TellTheLog(const std::string& line) { LogMessage(GetLogStream(), 0, "%s", line.c_str()); }

void TellStandardError(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

void ShowFatalMessage(const std::string& title, const std::string& text) { TellAndShowBox(title, text, TellTheLog); }

void ShowFatalMessageOutsideTheLog(const std::string& title, const std::string& text) {
    TellAndShowBox(title, text, TellStandardError);
}

void SetFatalMessageBox(FatalMessageBox box) { g_Box = std::move(box); }

}  // namespace plat::win
