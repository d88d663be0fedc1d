#pragma once

#include <vector>

#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"
#include "scene/RayQuery.h"

// What shots ask of the level they fly in: segment tests for either side,
// the objects near a point or inside a wedge, the player's vehicle (and its
// mending) and the camera's eye. The level answers while it plays; with no level a shot hits
// nothing and finds nothing near.
class ShotWorld {
public:
    virtual ~ShotWorld() = default;

    // The player's side: the level and its objects, never the player's
    // vehicle. On a hit the query's length is the distance to it. Either
    // test leaves the end point at origin + length * direction.
    virtual bool CrossPlayerRay(RayQuery& query) = 0;
    // The enemy's side: the same, with the player's vehicle tested first.
    virtual bool CrossInterfaceRay(RayQuery& query) = 0;
    // The level's opponents and the object it follows, nothing else; false
    // for a zero direction.
    virtual bool RayHitsObject(RayQuery& query) = 0;
    // Every object whose bounds meet the sphere, the player's vehicle first.
    virtual void QueryObjectsNear(const plat::gfxx::D3DXVECTOR3& centre, float radius,
                                  std::vector<CPRefPtr<CPGameObject>>& objects) = 0;
    // Objects at (x, y) with a x + b y + c above 0 for the first line
    // (a, b, c) and below 0 for the second.
    virtual void CollectObjectsBetweenLines(const plat::gfxx::D3DXVECTOR3& first,
                                            const plat::gfxx::D3DXVECTOR3& second,
                                            std::vector<CPRefPtr<CPGameObject>>& objects) = 0;
    // Null while the level has none.
    virtual CPGameObject* GetPlayerVehicle() const = 0;
    // The player's vehicle gains life up to its maximum; nothing while the
    // level has none.
    virtual void MendPlayerVehicle(float amount) const = 0;
    // False while the level has no camera.
    virtual bool GetCameraEye(plat::gfxx::D3DXVECTOR3& eye) const = 0;
};
