#pragma once

#include <cstdint>

// A roll as the player asks for it: the Left key rolls towards +x, Right
// towards -x, Up towards +y, Down towards -y.
enum class LevelMove : uint8_t { Left, Right, Up, Down };

inline constexpr LevelMove kLevelMoves[] = {LevelMove::Left, LevelMove::Right, LevelMove::Up, LevelMove::Down};

// "Left", "Right", "Up" or "Down".
const char* LevelMoveKey(LevelMove move);
