/*
 * Checks the table that maps SDL scancodes to DirectInput key codes. Every entry must be unique in
 * both directions, must have a nonzero code and must round-trip through DikFromSdl and SdlFromDik.
 * Keys with the same meaning on different keys must keep distinct codes, and unknown or
 * out-of-range inputs must map to nothing.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/input/KeyMap.h"

using namespace plat::input;

TEST(KeyMapTest, EveryKeyMapsFromItsScancodeAndBack) {
    std::set<int> scancodes;
    std::set<BYTE> codes;
    for (const KeyPair& key : KeyTable()) {
        EXPECT_TRUE(scancodes.insert(key.sdlScancode).second) << SDL_GetScancodeName(SDL_Scancode(key.sdlScancode));
        EXPECT_TRUE(codes.insert(key.dik).second) << int(key.dik);
        // 0 is the "no key" result, so no real key may map to it.
        EXPECT_NE(key.dik, 0);
        EXPECT_EQ(DikFromSdl(key.sdlScancode), key.dik) << SDL_GetScancodeName(SDL_Scancode(key.sdlScancode));
        EXPECT_EQ(SdlFromDik(key.dik), key.sdlScancode) << int(key.dik);
    }
}

// Arrows and keypad digits, left and right modifiers, and main and keypad Enter, slash and Delete
// must each get their own code.
TEST(KeyMapTest, KeysThatShareAMeaningStayDistinct) {
    struct Case {
        SDL_Scancode sdl;
        BYTE dik;
    };
    const Case cases[] = {
        {SDL_SCANCODE_LEFT, 0xCB},      {SDL_SCANCODE_KP_4, 0x4B},   {SDL_SCANCODE_RIGHT, 0xCD},
        {SDL_SCANCODE_KP_6, 0x4D},      {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_KP_8, 0x48},
        {SDL_SCANCODE_DOWN, 0xD0},      {SDL_SCANCODE_KP_2, 0x50},   {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_KP_ENTER, 0x9C},  {SDL_SCANCODE_LCTRL, 0x1D},  {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_LALT, 0x38},      {SDL_SCANCODE_RALT, 0xB8},   {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_RSHIFT, 0x36},    {SDL_SCANCODE_LGUI, 0xDB},   {SDL_SCANCODE_RGUI, 0xDC},
        {SDL_SCANCODE_APPLICATION, 0xDD}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_DELETE, 0xD3},    {SDL_SCANCODE_KP_PERIOD, 0x53},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DikFromSdl(c.sdl), c.dik) << SDL_GetScancodeName(c.sdl);
    }
}

TEST(KeyMapTest, UnknownCodesMapToNothing) {
    EXPECT_EQ(DikFromSdl(SDL_SCANCODE_UNKNOWN), 0);
    // -1 and SDL_NUM_SCANCODES test both ends of the scancode range.
    EXPECT_EQ(DikFromSdl(-1), 0);
    EXPECT_EQ(DikFromSdl(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(DikFromSdl(SDL_SCANCODE_LANG1), 0);
    EXPECT_EQ(SdlFromDik(0x00), SDL_SCANCODE_UNKNOWN);
    // A DIK value with no table entry maps back to SDL_SCANCODE_UNKNOWN.
    EXPECT_EQ(SdlFromDik(0x54), SDL_SCANCODE_UNKNOWN);
}
