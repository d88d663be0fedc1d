/*
 * Runs the weapons. Begin loads the weapon table into per-weapon lists: the first entry is the
 * prototype made by the type factory, and the rest are pooled finished shots. Fire launches a
 * clone or a pooled shot, counting nested fires, launches and carried objects against caps. Update
 * steps the live shots, draws those still running, and returns finished ones to their weapon's
 * list. Shots reach the instance through GetWeaponsSystem, and weapons whose follow-ups fire them
 * again are emptied at load.
 */
#include "game/weapons/PWeaponsSystem.h"

#include <functional>
#include <unordered_set>
#include <utility>

#include "Render/PRender.h"
#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/ReleaseStorage.h"
#include "core/TextUtils.h"
#include "game/weapons/PBloodSplash.h"
#include "game/weapons/PBonus.h"
#include "game/weapons/PEmp.h"
#include "game/weapons/PExplosion.h"
#include "game/weapons/PGaussShot.h"
#include "game/weapons/PGib.h"
#include "game/weapons/PGib1.h"
#include "game/weapons/PGibExplosion.h"
#include "game/weapons/PMine.h"
#include "game/weapons/PPlazma.h"
#include "game/weapons/PRocket.h"
#include "game/weapons/PSPlazma.h"
#include "game/weapons/PSRocket.h"
#include "game/weapons/PSimpleShot.h"
#include "game/weapons/PSparks.h"
#include "game/weapons/PSuper.h"
#include "game/weapons/PTrasser.h"
#include "game/weapons/WeaponTable.h"
#include "scene/ModelLoader.h"
#include "scene/PMeshLibrary.h"

namespace {

// Set by the constructor, and cleared by the destructor only while it still points at that
// instance.
CPWeaponsSystem* g_WeaponsSystem = nullptr;

// A shot with the objects it carries (sprites, gibs, the parts of its
// model): what it weighs against the budget of live shots.
int32_t ObjectsIn(const CPGameObject& object) {
    // A shot with two children that each hold one LOD object counts 1 + 2 + 2 = 5.
    int32_t count = 1;
    for (const CPRefPtr<CPGameObject>& child : object.GetChildren()) {
        count += ObjectsIn(*child);
    }
    for (const CPGameObject::LodEntry& lod : object.GetLodEntries()) {
        count += ObjectsIn(*lod.object);
    }
    return count;
}

using ShotMaker = std::function<CPShot*(const std::string& weapon)>;

template <class Shot>
ShotMaker Make() {
    return [](const std::string& weapon) { return new Shot(weapon); };
}

// Type names compared exactly, first match wins.
const std::vector<std::pair<std::string, ShotMaker>>& ShotFactory() {
    // Built once, on the first call. The two explosion entries differ only in the second
    // constructor argument, and blood, oil and alien share one class.
    static const std::vector<std::pair<std::string, ShotMaker>> factory = {
        {"simple", Make<CPSimpleShot>()},
        {"s_explosion", [](const std::string& weapon) { return new CPExplosion(weapon, 0); }},
        {"s_explosion1", [](const std::string& weapon) { return new CPExplosion(weapon, 1); }},
        {"g_explosion", Make<CPGibExplosion>()},
        {"rocket", Make<CPRocket>()},
        {"s_rocket", Make<CPSRocket>()},
        {"sparks", Make<CPSparks>()},
        {"blood", Make<CPBloodSplash>()},
        {"oil", Make<CPBloodSplash>()},
        {"alien", Make<CPBloodSplash>()},
        {"trasser", Make<CPTrasser>()},
        {"gauss", Make<CPGaussShot>()},
        {"gib", Make<CPGib>()},
        {"gib1", Make<CPGib1>()},
        {"mine", Make<CPMine>()},
        {"emp", Make<CPEmp>()},
        {"bonus", Make<CPBonus>()},
        {"plazma", Make<CPPlazma>()},
        {"s_plazma", Make<CPSPlazma>()},
        {"super", Make<CPSuper>()},
    };
    return factory;
}

}  // namespace

CPWeaponsSystem* GetWeaponsSystem() { return g_WeaponsSystem; }

CPWeaponsSystem::CPWeaponsSystem() { g_WeaponsSystem = this; }

CPWeaponsSystem::~CPWeaponsSystem() {
    weapons_.clear();
    live_.clear();
    // Only the registered instance clears the global, so destroying another system leaves the
    // registered one reachable.
    if (g_WeaponsSystem == this) {
        g_WeaponsSystem = nullptr;
    }
}

// A table refused for the memory it would take makes no weapons, as a
// table that cannot be read.
bool CPWeaponsSystem::Begin() {
    bool loaded = false;
    AssetLoad::Build(
        std::string("Weapons ") + kWeaponTableFile,
        [&](AssetLoad&) {
            CPFileReader file(kWeaponTableFile);
            if (file.Load() < 0) {
                LogMessage(GetLogStream(), 0, "Cannot load weapons \"%s\"; the game plays without weapons", kWeaponTableFile);
                return;
            }
            // loaded is set only after the table is read, and the third callback releases the
            // weapon lists' storage.
            LoadTable(file.GetData(), static_cast<int32_t>(file.GetLength()));
            loaded = true;
        },
        [this] { ReleaseStorage(weapons_); });
    // CPTask::Begin runs only when the table loaded, so a missing table makes Begin fail.
    return loaded && CPTask::Begin();
}

void CPWeaponsSystem::LoadTable(const void* data, int32_t size) {
    ReadWeaponTable(data, size, [this](const WeaponLine& line) {
        const CPRefPtr<CPShot> shot = CreateShot(line.name, line.type, line.parameters);
        // operator[] creates the weapon's entry even when no shot could be made, so an unusable
        // line still names an empty weapon that Fire ignores.
        std::vector<CPRefPtr<CPShot>>& shots = weapons_[line.name];
        if (shot) {
            shots.push_back(shot);
        }
    });
    // This runs after every line is read, since a follow-up may name a weapon defined later in the
    // table.
    RefuseCycles();
}

void CPWeaponsSystem::RefuseCycles() {
    std::vector<std::string> refused;
    // Weapons are collected first and cleared afterward, so each check walks the full table.
    for (const auto& [weapon, shots] : weapons_) {
        if (LeadsBackTo(weapon)) {
            refused.push_back(weapon);
        }
    }
    for (const std::string& weapon : refused) {
        LogMessage(GetLogStream(), 0, "Weapon \"%s\" is refused: its follow-up effects fire it again\n",
                   ClipForLog(weapon).c_str());
        // The list is cleared rather than erased: the name stays, and Fire finds no shot in it.
        weapons_[weapon].clear();
    }
}

// Walks the follow-ups of every prototype and pooled shot of the weapon.
bool CPWeaponsSystem::LeadsBackTo(const std::string& weapon) const {
    // A depth-first walk. seen expands each name once, so cycles that do not pass through this
    // weapon still end. For example, a→b→c→a is true for a, while for b, c→c does not revisit c.
    std::vector<std::string> pending{weapon};
    std::unordered_set<std::string> seen;
    while (!pending.empty()) {
        const std::string current = pending.back();
        pending.pop_back();
        const auto found = weapons_.find(current);
        if (found == weapons_.end()) {
            continue;
        }
        for (const CPRefPtr<CPShot>& shot : found->second) {
            for (const std::string& next : shot->GetFollowUps()) {
                // This is checked before seen, so a follow-up naming the start weapon reports at
                // once.
                if (next == weapon) {
                    return true;
                }
                if (seen.insert(next).second) {
                    pending.push_back(next);
                }
            }
        }
    }
    return false;
}

CPRefPtr<CPShot> CPWeaponsSystem::CreateShot(const std::string& weapon, const std::string& type,
                                             const std::string& parameters) {
    const std::vector<std::string> params = SplitShotParameters(parameters);
    for (const auto& [name, make] : ShotFactory()) {
        if (name != type) {
            continue;
        }
        CPRefPtr<CPShot> shot(make(weapon));
        if (!shot->Init(params)) {
            LogMessage(GetLogStream(), 0, "Weapon \"%s\" of type \"%s\" has unusable parameters \"%s\"\n",
                       ClipForLog(weapon).c_str(), type.c_str(), ClipForLog(parameters).c_str());
            return nullptr;
        }
        return shot;
    }
    // A type that matches no factory entry gives null without a log line.
    return nullptr;
}

void CPWeaponsSystem::Fire(const std::string& weapon, const plat::gfxx::D3DXVECTOR3& position,
                           const plat::gfxx::D3DXVECTOR3& direction, float damageOverride,
                           CPRefPtr<CPGameObject> owner) {
    // operator[] adds an empty entry for an unknown name, which then returns here.
    std::vector<CPRefPtr<CPShot>>& shots = weapons_[weapon];
    if (shots.empty()) {
        return;
    }
    // Only the outermost fire resets the launch count and records which weapon the caps are
    // charged to; fires made inside Launch add to that count.
    if (fireDepth_ == 0) {
        launchesThisFire_ = 0;
        firing_ = weapon;
    }
    // The shot launched is the last of the list or a clone of it, so it
    // carries as many objects. They count from the launch on, so the fires
    // the launch makes see them.
    const int32_t objects = ObjectsIn(*shots.back());
    // The caps are checked before Take, so a capped launch takes no room, and the lambda passed to
    // Take logs the live-shot refusal.
    if (!WithinLaunchCaps(weapon) || !liveObjects_.Take(objects, [&] { LogLiveRefusal(weapon); })) {
        return;
    }
    ++launchesThisFire_;
    // The prototype stays first; the most recently finished shot goes next.
    CPRefPtr<CPShot> shot;
    // A list of one holds only the prototype, which is never launched itself. For [proto, s1, s2],
    // s2 is launched and [proto, s1] is left.
    if (shots.size() == 1) {
        shot = shots.front()->Clone();
    } else {
        shot = shots.back();
        shots.pop_back();
    }
    // fireDepth_ rises around Launch so that fires made inside it count as nested. The follow-up
    // shots they launch join live_ before this one does.
    ++fireDepth_;
    shot->Launch(position, direction, damageOverride, std::move(owner));
    --fireDepth_;
    live_.push_back(shot);
}

bool CPWeaponsSystem::WithinLaunchCaps(const std::string& weapon) {
    // Both caps apply per outermost fire: how deep the nesting goes and how many launches it makes
    // in total.
    if (fireDepth_ < kMostFireDepth && launchesThisFire_ < kMostLaunchesPerFire) {
        return true;
    }
    // Logged once per outermost weapon name, until ClearShots empties cappedWeapons_.
    if (cappedWeapons_.insert(firing_).second) {
        LogMessage(GetLogStream(), 0,
                   "Weapon \"%s\" not fired: a fire of \"%s\" went %d deep or made %d launches; the launches past "
                   "these are refused, in this and later fires of \"%s\", without further lines\n",
                   ClipForLog(weapon).c_str(), ClipForLog(firing_).c_str(), kMostFireDepth, kMostLaunchesPerFire,
                   ClipForLog(firing_).c_str());
    }
    return false;
}

void CPWeaponsSystem::LogLiveRefusal(const std::string& weapon) const {
    LogMessage(GetLogStream(), 0,
               "Weapon \"%s\" not fired: the live shots carry %d objects, the most there can be; fires are "
               "refused, without further lines, until a quarter of the room is free again\n",
               ClipForLog(weapon).c_str(), kMostLiveShotObjects);
}

void CPWeaponsSystem::Update() {
    const CPRender* const render = GetRender();
    const CPRefPtr<CPRenderBlock> block = render != nullptr ? render->GetRenderBlock() : nullptr;
    // Shots fired during the walk join its end and run in this pass.
    int32_t objects = 0;
    for (auto it = live_.begin(); it != live_.end();) {
        const CPRefPtr<CPShot> shot = *it;
        // A shot that left the world ends without being updated; otherwise a false from Update
        // ends it. Ended shots go to the back of their weapon's list, behind the prototype, for
        // Fire to reuse.
        if (!shot->TakeLeftWorld() && shot->Update()) {
            if (block) {
                block->DrawObject(shot);
            }
            // Only running shots are counted, and the sum is handed to liveObjects_ after the
            // walk.
            objects += ObjectsIn(*shot);
            ++it;
            continue;
        }
        weapons_[shot->GetWeaponName()].push_back(shot);
        it = live_.erase(it);
    }
    liveObjects_.Recount(objects);
}

void CPWeaponsSystem::ClearShots() {
    for (const CPRefPtr<CPShot>& shot : live_) {
        // Drop lets each live shot release what it holds. The shots are then discarded, not
        // returned to their pools.
        shot->Drop();
    }
    live_.clear();
    liveObjects_.Clear();
    // Emptying cappedWeapons_ lets cap refusals be logged again.
    cappedWeapons_.clear();
}

CPRefPtr<CPGameObject> CPWeaponsSystem::LoadModel(const std::string& name, int32_t layer) const {
    // A model source set on the system is used before the mesh library.
    if (models_ != nullptr) {
        return models_->LoadModel(name, layer);
    }
    CPMeshLibrary* const library = GetMeshLibrary();
    return library != nullptr ? library->LoadModel(name, layer) : nullptr;
}

const std::vector<CPRefPtr<CPShot>>* CPWeaponsSystem::FindWeapon(const std::string& weapon) const {
    const auto found = weapons_.find(weapon);
    // Null for a name never added to the lists; a refused weapon or an unusable line gives an
    // empty list.
    return found != weapons_.end() ? &found->second : nullptr;
}
