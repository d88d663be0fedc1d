/*
 * Turns a roll into its key name with one case per enumerator; a value outside the four reaches
 * the final return.
 */
#include "game/puzzle/LevelMove.h"

const char* LevelMoveKey(LevelMove move) {
    switch (move) {
        case LevelMove::Left:
            return "Left";
        case LevelMove::Right:
            return "Right";
        case LevelMove::Up:
            return "Up";
        case LevelMove::Down:
            return "Down";
    }
    return "";
}
