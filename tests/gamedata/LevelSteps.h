#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "GameDriver.h"
#include "game/puzzle/LevelMove.h"
#include "game/puzzle/PLevel.h"

namespace gamedata {

inline SDL_Scancode KeyOf(LevelMove move) {
    switch (move) {
        case LevelMove::Left: return SDL_SCANCODE_LEFT;
        case LevelMove::Right: return SDL_SCANCODE_RIGHT;
        case LevelMove::Up: return SDL_SCANCODE_UP;
        case LevelMove::Down: break;
    }
    return SDL_SCANCODE_DOWN;
}

// The level of that number in play, its block at rest and nothing moving.
inline bool Resting(int number) {
    const CPLevel* level = GetLevel();
    return level != nullptr && level->LevelNumber == number && level->PlayClockRunning && level->OpeningDone &&
           level->BlockAtRest && !level->DroppingIn && level->AnimatingCells.empty();
}

// A step: the arrow key is held until the roll has begun, so it rolls once
// however long a pass takes.
inline GameDriver::Step Roll(LevelMove move) {
    auto movesBefore = std::make_shared<int32_t>(-1);
    return [move, movesBefore] {
        const CPLevel* level = GetLevel();
        if (*movesBefore < 0) {
            *movesBefore = level->Moves;
            GameDriver::Key(KeyOf(move), true);
            return false;
        }
        if (level->BlockAtRest && level->Moves == *movesBefore) {
            return false;
        }
        GameDriver::Key(KeyOf(move), false);
        return true;
    };
}

}  // namespace gamedata
