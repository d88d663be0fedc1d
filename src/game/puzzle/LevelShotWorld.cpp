/*
 * Answers the weapons system's questions about the world. Ray, proximity and line-sweep queries
 * are forwarded to the level, and the player vehicle and current camera are read from it. Only a
 * reference to the level is kept, so the level must outlive this object.
 */
#include "game/puzzle/LevelShotWorld.h"

#include "game/puzzle/PLevel.h"
#include "scene/CurrentCamera.h"

bool LevelShotWorld::CrossPlayerRay(RayQuery& query) { return level_.CrossPlayerRay(query); }

bool LevelShotWorld::CrossInterfaceRay(RayQuery& query) { return level_.CrossInterfaceRay(query); }

bool LevelShotWorld::RayHitsObject(RayQuery& query) { return level_.RayHitsObject(query); }

void LevelShotWorld::QueryObjectsNear(const plat::gfxx::D3DXVECTOR3& centre, float radius,
                                      std::vector<CPRefPtr<CPGameObject>>& objects) {
    level_.QueryObjectsNear(centre, radius, objects);
}

void LevelShotWorld::CollectObjectsBetweenLines(const plat::gfxx::D3DXVECTOR3& first,
                                                const plat::gfxx::D3DXVECTOR3& second,
                                                std::vector<CPRefPtr<CPGameObject>>& objects) {
    level_.CollectObjectsBetweenLines(first, second, objects);
}

CPGameObject* LevelShotWorld::GetPlayerVehicle() const { return level_.PlayerVehicle.Get(); }

void LevelShotWorld::MendPlayerVehicle(float amount) const {
    // Mending is skipped when the level has no player vehicle.
    if (CPPlayer* const player = level_.PlayerVehicle.Get()) {
        player->Mend(amount);
    }
}

bool LevelShotWorld::GetCameraEye(plat::gfxx::D3DXVECTOR3& eye) const {
    const CPPerspectiveCamera* const camera = CurrentCamera();
    // With no current camera the eye is left untouched, and false tells the caller there is no
    // value.
    if (camera == nullptr) {
        return false;
    }
    eye = camera->GetEye();
    return true;
}
