#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/PRefPtr.h"
#include "core/PTask.h"
#include "core/Budgets.h"
#include "core/LiveBudget.h"
#include "game/weapons/PShot.h"
#include "platform/gfxx/Math.h"

class ModelLoader;
class ShotWorld;

// The one owner of every shot. Begin reads the weapon table and makes one
// prototype per line through the shot factory; Fire launches a finished
// shot of the weapon from its pool, or a clone of the prototype; each pass
// runs the live shots, queues the living ones for drawing and returns the
// finished ones to their pools, which never shrink.
class CPWeaponsSystem : public CPTask {
public:
    static constexpr int32_t kOrderKey = 390;

    CPWeaponsSystem();
    ~CPWeaponsSystem() override;

    int32_t GetObjectSize() const override { return sizeof(CPWeaponsSystem); }
    const char* GetTypeName() const override { return "CPWeaponsSystem"; }
    int32_t GetKind() const override { return KindLevel; }

    // False, and the task never runs, when "Data\weapons.dat" cannot be read.
    bool Begin() override;
    void Update() override;

    // The prototypes of a weapon table's text, added to those made so far;
    // lines that would fire without end are refused.
    void LoadTable(const void* data, int32_t size);
    // A new prototype with its parameters; empty for an unknown type name or
    // parameters that cannot make a shot.
    CPRefPtr<CPShot> CreateShot(const std::string& weapon, const std::string& type, const std::string& parameters);
    // A weapon without a prototype fires nothing. The shot keeps no
    // reference to the vectors. A launch that fires in turn is followed to a
    // fixed depth and number of launches; fires beyond them are refused, and
    // so are fires while the live shots fill their budget.
    void Fire(const std::string& weapon, const plat::gfxx::D3DXVECTOR3& position,
              const plat::gfxx::D3DXVECTOR3& direction, float damageOverride, CPRefPtr<CPGameObject> owner);
    // The level stopped: the live shots let go of the world and are dropped,
    // not pooled.
    void ClearShots();

    // The level the shots fly in; none while no level plays. Not owned.
    void SetWorld(ShotWorld* world) { world_ = world; }
    ShotWorld* GetWorld() const { return world_; }
    // Where the shots' models come from instead of the mesh library. Not
    // owned.
    void SetModelLoader(ModelLoader* models) { models_ = models; }
    // Empty when neither gives one.
    CPRefPtr<CPGameObject> LoadModel(const std::string& name, int32_t layer) const;

    const std::list<CPRefPtr<CPShot>>& GetLiveShots() const { return live_; }
    // The prototype first, then the pool; null for a name never seen.
    const std::vector<CPRefPtr<CPShot>>* FindWeapon(const std::string& weapon) const;

private:
    // A weapon whose follow-up effects lead back to it would fire itself
    // without end: its prototypes are dropped, with a log line.
    void RefuseCycles();
    bool LeadsBackTo(const std::string& weapon) const;
    // False for a fire nested too deep or one launch too many of one fire;
    // the first such refusal in a fire of a weapon logs a line, once a
    // level for that weapon.
    bool WithinLaunchCaps(const std::string& weapon);
    void LogLiveRefusal(const std::string& weapon) const;

    std::list<CPRefPtr<CPShot>> live_;
    std::unordered_map<std::string, std::vector<CPRefPtr<CPShot>>> weapons_;
    ShotWorld* world_ = nullptr;
    ModelLoader* models_ = nullptr;
    int32_t fireDepth_ = 0;
    int32_t launchesThisFire_ = 0;
    // The weapon whose fire is under way, and those whose fires went past
    // the launch caps since the level started.
    std::string firing_;
    std::unordered_set<std::string> cappedWeapons_;
    // Objects of the live shots and of those being launched, counted anew
    // each pass.
    LiveBudget liveObjects_{kMostLiveShotObjects};
};

// The weapons system, from its construction to its destruction; null
// otherwise.
CPWeaponsSystem* GetWeaponsSystem();
