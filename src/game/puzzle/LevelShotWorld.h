#pragma once

#include "game/weapons/ShotWorld.h"

class CPLevel;

// The level as the world its shots fly in: the weapons system asks it while
// the level plays.
class LevelShotWorld : public ShotWorld {
public:
    explicit LevelShotWorld(const CPLevel& level) : level_(level) {}

    bool CrossPlayerRay(RayQuery& query) override;
    bool CrossInterfaceRay(RayQuery& query) override;
    bool RayHitsObject(RayQuery& query) override;
    void QueryObjectsNear(const plat::gfxx::D3DXVECTOR3& centre, float radius,
                          std::vector<CPRefPtr<CPGameObject>>& objects) override;
    void CollectObjectsBetweenLines(const plat::gfxx::D3DXVECTOR3& first, const plat::gfxx::D3DXVECTOR3& second,
                                    std::vector<CPRefPtr<CPGameObject>>& objects) override;
    CPGameObject* GetPlayerVehicle() const override;
    void MendPlayerVehicle(float amount) const override;
    // The eye of the camera the frame is drawn from.
    bool GetCameraEye(plat::gfxx::D3DXVECTOR3& eye) const override;

private:
    const CPLevel& level_;
};
