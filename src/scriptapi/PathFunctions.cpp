// Script functions on the level's path: its nodes by number, the node
// centre near a point and the path's heading at the player. Without a level
// or a path each returns nothing.
#include <cstdint>
#include <cstdlib>

#include "game/puzzle/PLevel.h"
#include "scene/PLine.h"
#include "scene/PSpline.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

namespace {

constexpr float kNearSquared = 400.0f;
constexpr float kHeadingRadius = 20.0f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kFullTurn = 6.2831855f;
// The third result of GetClosestLineCenter, always the same.
constexpr float kHalf = 0.5f;

CPSpline* LevelPath() {
    CPLevel* const level = GetLevel();
    return level == nullptr || !level->PathSpline || level->PathSpline->GetFirstNode() == nullptr
               ? nullptr
               : level->PathSpline.Get();
}

size_t NodeCount(const CPSpline& path) { return path.GetPath().GetNodes().size(); }

// Null when the ring breaks on the way.
CPLine* Walk(CPLine* node, int64_t steps, bool forward) {
    for (int64_t step = steps; step > 0 && node != nullptr; --step) {
        node = forward ? node->GetNext() : node->GetPrevious();
    }
    return node;
}

// The first node after the first, round the ring, whose centre lies
// within 20 of (x, y); the first node itself is not tested.
CPLine* NearCentre(const CPSpline& path, float x, float y) {
    CPLine* const first = path.GetFirstNode();
    CPLine* node = first->GetNext();
    for (size_t tested = 0; node != nullptr && node != first && tested < NodeCount(path); ++tested) {
        const float dx = node->GetCentre().x - x;
        const float dy = node->GetCentre().y - y;
        if (dx * dx + dy * dy < kNearSquared) {
            return node;
        }
        node = node->GetNext();
    }
    return nullptr;
}

// Into [0, 2 pi].
float WrapHeading(float heading) {
    while (heading > kFullTurn) {
        heading -= kFullTurn;
    }
    while (heading < 0.0f) {
        heading += kFullTurn;
    }
    return heading;
}

// The level's search position on its path: back to the first node when
// asked, or when it was set on a path the level no longer has.
CPLine*& SplineCursor(CPLevel& level, CPSpline& path, bool reset) {
    if (reset || level.PlayerSplineCursorPath.Get() != &path) {
        level.PlayerSplineCursor = path.GetFirstNode();
        level.PlayerSplineCursorPath = &path;
    }
    return level.PlayerSplineCursor;
}

}  // namespace

namespace scriptfn {

// Step i of the ring from the first node, for i from 0 to the node count.
int GetSplineLinePoint(lua_State* state) {
    CPSpline* const path = LevelPath();
    const int32_t index = ReadIntegerArg(state, 1);
    if (path == nullptr || index < 0 || static_cast<size_t>(index) > NodeCount(*path)) {
        return 0;
    }
    const CPLine* const node = Walk(path->GetFirstNode(), index, true);
    if (node == nullptr) {
        return 0;
    }
    PushNumber(state, node->GetFirstPoint().x);
    PushNumber(state, node->GetFirstPoint().y);
    return 2 + PushNumber(state, node->GetFirstPoint().z);
}

// The node near (x, y), moved n nodes back (n > 0) or -n ahead: its centre,
// 0.5 and the path's heading there less a quarter turn.
int GetClosestLineCenter(lua_State* state) {
    CPSpline* const path = LevelPath();
    if (path == nullptr) {
        return 0;
    }
    CPLine* node = NearCentre(*path, ReadFloatArg(state, 1), ReadFloatArg(state, 2));
    if (node == nullptr) {
        return 0;
    }
    // The ring comes round every node count steps.
    const int64_t steps = ReadIntegerArg(state, 4);
    node = Walk(node, std::llabs(steps) % static_cast<int64_t>(NodeCount(*path)), steps < 0);
    if (node == nullptr) {
        return 0;
    }
    float radius = kHeadingRadius;
    CPLine* cursor = node;
    const float heading = path->FindNearestPoint(node->GetCentre(), radius, 0, cursor);
    PushNumber(state, node->GetCentre().x);
    PushNumber(state, node->GetCentre().y);
    PushNumber(state, kHalf);
    return 3 + PushNumber(state, heading - kQuarterTurn);
}

// The player's heading, then the path's heading nearest the player; the
// search goes on from where the last one ended.
int GetPlayerSplineAngle(lua_State* state) {
    CPSpline* const path = LevelPath();
    CPLevel* const level = GetLevel();
    if (path == nullptr || !level->Player) {
        return 0;
    }
    CPLine*& cursor = SplineCursor(*level, *path, ReadFlagArg(state, 1));
    float radius = kHeadingRadius;
    const float heading = path->FindNearestPoint(level->Player->GetPosition(), radius, 0, cursor);
    PushNumber(state, level->PlayerHeading);
    return 1 + PushNumber(state, WrapHeading(heading));
}

}  // namespace scriptfn
