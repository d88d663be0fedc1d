#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Sound/NSound.h"
#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"
#include "scene/PRenderObject.h"

class ShotWorld;
struct RayQuery;
struct ParticleSpawnRecord;

// The base of every projectile and effect the weapons system makes from its
// weapon table. A prototype is made and given its parameters once; shots
// are its clones, launched each time they are fired and updated once a
// pass until they finish, then launched again from their weapon's pool, so
// every Launch resets all state of a flight.
class CPShot : public CPGameObject {
public:
    explicit CPShot(const std::string& weaponName);

    // A new shot of the same type set up like this prototype.
    virtual CPRefPtr<CPShot> Clone() = 0;
    // One step; false once the shot has finished.
    virtual bool Update() = 0;
    virtual const std::string& GetWeaponName() const { return weaponName_; }
    // The items of the weapon's line; the last one is the launch sound,
    // "file[,2d]" or "none". False when the items cannot make a shot.
    virtual bool Init(const std::vector<std::string>& params);
    // Turns the model's -Y axis along the direction and plays the launch
    // sound; the position is each type's own business. A damage override
    // below 0 leaves the shot's own damage. The owner is not kept.
    virtual void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                        float damageOverride, CPRefPtr<CPGameObject> owner);
    // The level stopped while the shot flew: let go of what it holds in the
    // world.
    virtual void Drop() {}
    // Its body left the world: the shot lets go of what it holds, leaves
    // the world, and ends in the weapons system's next pass.
    void LeftWorld() override;
    // True once after the shot left the world.
    bool TakeLeftWorld();
    // The weapons the shot fires as it runs (impacts, explosions, debris,
    // bonus effects); the table refuses a weapon they lead back to.
    virtual std::vector<std::string> GetFollowUps() const { return {}; }

    // The launch sound and its 2-D flag go to the clone.
    void CopyShotFields(CPShot& clone) const;

    const plat::gfxx::D3DXVECTOR3& GetLaunchPosition() const { return launchPosition_; }
    const plat::gfxx::D3DXVECTOR3& GetLaunchDirection() const { return launchDirection_; }
    float GetDamageOverride() const { return damageOverride_; }
    const CPRefPtr<CNSound>& GetLaunchSound() const { return launchSound_; }
    const std::string& GetLaunchSoundName() const { return launchSoundName_; }
    bool IsSound2D() const { return sound2D_ != 0; }

protected:
    // Takes the shape of the named model (render layer 20), keeping its own
    // name; nothing without a model source.
    void TakeModel(const std::string& name);
    // Through the weapons system, when there is one.
    static void FireWeapon(const std::string& weapon, const plat::gfxx::D3DXVECTOR3& position,
                           const plat::gfxx::D3DXVECTOR3& direction, float damageOverride);
    // False when nothing was spawned (no particle manager, a name that
    // names no definition, the budget of live particles spent): a burst of
    // the record stops there.
    static bool SpawnParticle(const ParticleSpawnRecord& record);
    // A shot with a body hands it back and leaves the physics service.
    void LeavePhysics();
    // The level the shots fly in, or null.
    static ShotWorld* World();
    // The segment test of a player's or an enemy's shot; no level, no hit.
    static bool CrossSideRay(RayQuery& query, bool playerSide);
    // The unit vector across a band along that vector through the point,
    // facing the camera's eye; with no eye, or the eye on the band's line,
    // across the direction in the ground plane.
    static plat::gfxx::D3DXVECTOR3 AcrossToEye(const plat::gfxx::D3DXVECTOR3& along,
                                              const plat::gfxx::D3DXVECTOR3& point,
                                              const plat::gfxx::D3DXVECTOR3& direction);

    plat::gfxx::D3DXVECTOR3 launchPosition_;
    plat::gfxx::D3DXVECTOR3 launchDirection_;
    float damageOverride_ = -1.0f;

private:
    void ReadLaunchSound(const std::string& text);

    std::string weaponName_;
    CPRefPtr<CNSound> launchSound_;
    std::string launchSoundName_;
    uint8_t sound2D_ = 0;
    bool leftWorld_ = false;
    CPRefPtr<CPRenderObject> renderObject_;
    // The model the shape was taken from, kept while the prototype lives:
    // a shared render part may still name it as its owner.
    CPRefPtr<CPGameObject> model_;
};
