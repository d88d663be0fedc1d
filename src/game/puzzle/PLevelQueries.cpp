// CPLevel's queries: rays, spheres and line pairs against the static tree,
// the player and the moving objects kept near it, the collision cells and
// the targets.

#include <algorithm>
#include <cmath>

#include "core/NumberCast.h"
#include "core/Settings.h"
#include "game/puzzle/PLevel.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

bool IsZero(const D3DXVECTOR3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

bool UsesStaticTree() { return g_Settings.quadlevels == 0; }

bool MeetsSphere(const CPGameObject& object, const D3DXVECTOR3& centre, float radius) {
    return object.GetPickBox().IntersectsSphere(centre, radius);
}

void AppendMeeting(const CPLevel::ObjectList& objects, const D3DXVECTOR3& centre, float radius,
                   CPLevel::ObjectList& result) {
    for (const CPRefPtr<CPGameObject>& object : objects) {
        if (MeetsSphere(*object, centre, radius)) {
            result.push_back(object);
        }
    }
}

bool TestEach(const CPLevel::ObjectList& objects, RayQuery& query) {
    bool hit = false;
    for (const CPRefPtr<CPGameObject>& object : objects) {
        hit = object->IntersectRay(query) || hit;
    }
    return hit;
}

// The cell index of a coordinate on a grid of 20-unit cells whose origin
// lies at minus half the extent; off the grid below 0 or past its end.
int32_t CellOf(float coordinate, float extent) {
    return TruncateToInt32((coordinate + extent * 0.5f) * CPLevel::kCellScale);
}

// Turn by turn as the headings expect, after the remainder of a heading
// so far out that the turns would never end it.
float WrapInto(float angle, float turn) {
    constexpr float kManyTurns = 64.0f;
    if (!(std::fabs(angle) <= kManyTurns * turn)) {
        angle = std::fmod(angle, turn);
    }
    while (angle > turn) {
        angle -= turn;
    }
    while (angle < 0.0f) {
        angle += turn;
    }
    return angle;
}

}  // namespace

void CPLevel::SizeCollisionCells() {
    CollisionCellsX = std::max(0, TruncateToInt32(LevelSizeX * kCellScale));
    CollisionCellsY = std::max(0, TruncateToInt32(LevelSizeY * kCellScale));
    CollisionCells.assign(static_cast<size_t>(CollisionCellsX) * static_cast<size_t>(CollisionCellsY), ObjectList());
}

bool CPLevel::CrossPlayerRay(RayQuery& query) const { return CrossRay(query, false); }

bool CPLevel::CrossInterfaceRay(RayQuery& query) const { return CrossRay(query, true); }

bool CPLevel::CrossRay(RayQuery& query, bool withPlayer) const {
    if (IsZero(query.direction)) {
        query.hitPoint = query.origin;
        return false;
    }
    bool hit = UsesStaticTree() && BranchRoot && BranchRoot->IntersectRay(query);
    if (RayNearPlayer(query)) {
        hit = (withPlayer && Player && Player->IntersectRay(query)) || hit;
        hit = TestEach(NearObjects, query) || hit;
        hit = TestEach(TargetObjects, query) || hit;
    }
    query.hitPoint = query.origin + query.direction * query.length;
    return hit;
}

// The segment's projection on the ground against the square round the
// player; with no player every ray counts as near.
bool CPLevel::RayNearPlayer(const RayQuery& query) const {
    if (!Player) {
        return true;
    }
    const D3DXVECTOR3& u = query.direction;
    const float h = query.length * 0.5f;
    const D3DXVECTOR3 d = Player->GetPosition() - (query.origin + u * h);
    return std::fabs(d.x) <= std::fabs(u.x) * h + kProximity && std::fabs(d.y) <= std::fabs(u.y) * h + kProximity &&
           std::fabs(d.x * u.y - d.y * u.x) <= (std::fabs(u.x) + std::fabs(u.y)) * kProximity;
}

bool CPLevel::RayHitsObject(RayQuery& query) const {
    if (IsZero(query.direction)) {
        return false;
    }
    for (const CPRefPtr<CPGameObject>& opponent : Opponents) {
        if (opponent->IntersectRay(query)) {
            return true;
        }
    }
    return FollowedObject != nullptr && FollowedObject->IntersectRay(query);
}

void CPLevel::QueryObjectsNear(const D3DXVECTOR3& centre, float radius, ObjectList& result) const {
    if (UsesStaticTree() && BranchRoot) {
        BranchRoot->QuerySphere(centre, radius, result);
    }
    if (!Player) {
        AppendMeeting(NearObjects, centre, radius, result);
        for (const ObjectList& cell : CollisionCells) {
            AppendMeeting(cell, centre, radius, result);
        }
    } else {
        if (MeetsSphere(*Player, centre, radius)) {
            result.push_back(Player);
        }
        const D3DXVECTOR3& p = Player->GetPosition();
        if (std::fabs(p.x - centre.x) < radius + kProximity && std::fabs(p.y - centre.y) < radius + kProximity) {
            AppendMeeting(NearObjects, centre, radius, result);
        }
        QueryCellsNearPlayer(centre, radius, result);
    }
    AppendMeeting(TargetObjects, centre, radius, result);
}

// The cells within kProximity of the player, clamped to the grid.
void CPLevel::QueryCellsNearPlayer(const D3DXVECTOR3& centre, float radius, ObjectList& result) const {
    if (CollisionCells.empty()) {
        return;
    }
    const D3DXVECTOR3& p = Player->GetPosition();
    const int32_t x0 = std::max(0, CellOf(p.x - kProximity, LevelSizeX));
    const int32_t x1 = std::min(CollisionCellsX - 1, CellOf(p.x + kProximity, LevelSizeX));
    const int32_t y0 = std::max(0, CellOf(p.y - kProximity, LevelSizeY));
    const int32_t y1 = std::min(CollisionCellsY - 1, CellOf(p.y + kProximity, LevelSizeY));
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            const size_t cell = static_cast<size_t>(x) * static_cast<size_t>(CollisionCellsY) + static_cast<size_t>(y);
            AppendMeeting(CollisionCells[cell], centre, radius, result);
        }
    }
}

void CPLevel::CollectObjectsBetweenLines(const D3DXVECTOR3& line1, const D3DXVECTOR3& line2,
                                         ObjectList& result) const {
    for (const CPRefPtr<CPGameObject>& object : TargetObjects) {
        const D3DXVECTOR3& p = object->GetPosition();
        if (line1.x * p.x + line1.y * p.y + line1.z > 0.0f && line2.x * p.x + line2.y * p.y + line2.z < 0.0f) {
            result.push_back(object);
        }
    }
}

void CPLevel::SetWeaponPos(const D3DXVECTOR3& position, CPRefPtr<CPGameObject> object) const {
    if (Player) {
        vehicleMaker_->UpdateWeapon(Player, position, object);
    }
}

// Headings wrap into one turn; the player's difference uses a rounder turn
// than the track's.
bool CPLevel::IsPlayerMovingBackwards() const {
    constexpr float kTurn = 6.2831855f;
    constexpr float kRoughTurn = 6.283f;
    const float a = WrapInto(TrackHeading + (Reversed ? 3.1415927f : 0.0f), kTurn);
    const float d = WrapInto(PlayerHeading - a, kRoughTurn);
    return d > 1.57f && d < 4.713f;
}
