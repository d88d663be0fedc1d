#pragma once

#include <span>

#include "platform/input/InputTypes.h"

namespace plat::input {

// One physical key: its SDL scancode and its scan code.
struct KeyPair {
    int sdlScancode;
    BYTE dik;
};

// Every key the keyboard reports; each SDL scancode and each scan code
// appears at most once.
std::span<const KeyPair> KeyTable();

// 0 for an SDL scancode no scan code stands for.
BYTE DikFromSdl(int sdlScancode);
// SDL_SCANCODE_UNKNOWN (0) for a scan code no SDL key produces.
int SdlFromDik(BYTE dik);

}  // namespace plat::input
