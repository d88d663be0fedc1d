// Script functions of the heads-up display: an interface whose elements,
// found by name, show the car set-up, the player vehicle's weapons, life and
// ammunition, the score, time, heat and kills, and where a vehicle's health
// bar goes. An element the interface does not define is skipped. The display
// keeps nothing between calls.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/NumberCast.h"
#include "core/Settings.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/PLevel.h"
#include "interface/PInterface.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

using plat::gfxx::D3DXVECTOR3;
using plat::gfxx::D3DXVECTOR4;

namespace {

// Armour, engine and the two equipment slots.
constexpr std::array<const char*, 24> kFittedParts = {
    "krest",    "steel",  "steelfibre", "titan",     "energy",   "engine1",       "engine2",      "engine3",
    "analyzer", "repair", "laser",      "bullets",   "firerate", "damage",        "regeneration", "analyzer2",
    "repair2",  "laser2", "bullets2",   "firerate2", "damage2",  "regeneration2", "noequipment1", "noequipment2"};
constexpr std::array<const char*, 12> kWeaponIcons = {"lgun",        "lgun2x", "gauss",       "shotgun",
                                                      "mgun",        "mgun2x", "hmgun",       "rlauncher",
                                                      "ssrlauncher", "plasma", "firethrower", "autoshotgun"};
// Mines, slot frames and super weapon.
constexpr std::array<const char*, 17> kOtherWeaponWindows = {
    "contact", "emcontact", "timer",    "nocontact", "emnocontact", "cassette", "no_mina", "mines", "slot1",
    "slot2",   "slot3",     "nosuper1", "nosuper2",  "nosuper3",    "super1",   "super2",  "super3"};
constexpr const char* kInactiveSuffix = "_off";
constexpr int32_t kSuperWeaponWindows = 3;
constexpr int32_t kAmmunitionBars = 17;
constexpr int32_t kHeatBars = 12;
// The cursor each firing kind aims with; null leaves the cursor.
constexpr std::array<const char*, CPPlayer::KindNone + 1> kAimingCursors = {
    "bullet", "bullet", "bullet", "rocket", "rocket", "plazma", "bullet", "plazma", "shotgun", nullptr};

// Off-screen results for a vehicle that is not in view.
constexpr float kOffScreen = -100.0f;
constexpr float kFullDamage = 100.0f;
constexpr float kBarPerDamage = 0.47001317f;
// The single-precision 1/60 the minutes are counted with.
constexpr float kMinutesPerSecond = 0.016666668f;

// The integer part, plus one from a fraction of one half up.
int32_t RoundHalfUp(float value) {
    const int32_t whole = TruncateToInt32(value);
    return value - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole;
}

// The format's numbers; the texts are short.
template <typename... Values>
std::string Format(const char* format, Values... values) {
    char text[32];
    std::snprintf(text, sizeof(text), format, values...);
    return text;
}

// Windows "<prefix>1" to "<prefix><count>": the first `shown` shown, the
// rest hidden.
void ShowBars(CPInterface& ui, const char* prefix, int32_t count, int32_t shown) {
    for (int32_t i = 1; i <= count; ++i) {
        ui.ShowWindow(prefix + std::to_string(i), i <= shown);
    }
}

void ShowFittedParts(CPInterface& ui, const CarInfo& car) {
    for (const char* name : kFittedParts) {
        ui.ShowWindow(name, false);
    }
    ui.ShowWindow(car.Armor.empty() ? "krest" : car.Armor, true);
    if (!car.Engine.empty()) {
        ui.ShowWindow(car.Engine, true);
    }
    ui.ShowWindow(car.Equipment1.empty() ? "noequipment1" : car.Equipment1, true);
    ui.ShowWindow(car.Equipment2.empty() ? "noequipment2" : car.Equipment2 + "2", true);
}

void HideWeaponWindows(CPInterface& ui) {
    for (const char* icon : kWeaponIcons) {
        ui.ShowWindow(icon, false);
    }
    for (const char* icon : kWeaponIcons) {
        ui.ShowWindow(std::string(icon) + kInactiveSuffix, false);
    }
    for (const char* name : kOtherWeaponWindows) {
        ui.ShowWindow(name, false);
    }
}

void ShowSuperWeapon(CPInterface& ui, int32_t charges) {
    for (int32_t i = 1; i <= kSuperWeaponWindows; ++i) {
        ui.ShowWindow(Format(i <= charges ? "super%d" : "nosuper%d", i), true);
    }
}

// Each slot's icon at its frame, plain for the active slot; an empty slot
// shows its frame.
void ShowWeaponSlots(CPInterface& ui, const CarInfo& car, const CPPlayer& vehicle) {
    const std::array<const std::string*, CPPlayer::kSlotCount> weapons = {&car.Weapon1, &car.Weapon2, &car.Weapon3};
    for (int32_t slot = 0; slot < CPPlayer::kSlotCount; ++slot) {
        const std::string& weapon = *weapons[static_cast<size_t>(slot)];
        const std::string frame = Format("slot%d", slot + 1);
        if (weapon.empty()) {
            ui.ShowWindow(frame, true);
            continue;
        }
        const std::string icon = slot == vehicle.GetWeaponSlot() ? weapon : weapon + kInactiveSuffix;
        float x = 0.0f;
        float y = 0.0f;
        if (ui.GetWindowPos(frame, x, y)) {
            ui.SetWindowPos(icon, x, y);
        }
        ui.ShowWindow(icon, true);
    }
}

void ShowVehicle(CPInterface& ui, const CarInfo& car, const CPPlayer& vehicle) {
    ui.SetWindowText("life", Format("%03d", TruncateToInt32(vehicle.GetLife())));
    ShowWeaponSlots(ui, car, vehicle);
    ui.ShowWindow("no_mina", true);
    ui.SetWindowText("mines", "00");
    const int32_t slot = vehicle.GetWeaponSlot();
    const float ammunition = slot >= 0 && slot < CPPlayer::kSlotCount ? vehicle.GetSlotAmmunition(slot) : 0.0f;
    ShowBars(ui, "bullet", kAmmunitionBars, RoundHalfUp(ammunition * static_cast<float>(kAmmunitionBars)));
    const auto kind = static_cast<size_t>(vehicle.GetFiringKind());
    if (kind < kAimingCursors.size() && kAimingCursors[kind] != nullptr) {
        ui.SetCursor(kAimingCursors[kind]);
    }
}

CPPlayer* PlayerVehicleOf(const CPLevel* level) { return level != nullptr ? level->PlayerVehicle.Get() : nullptr; }

int PushHealthBar(lua_State* state, float x, float y, float length) {
    return PushNumber(state, x) + PushNumber(state, y) + PushNumber(state, length);
}

// Whether the point lies within the view's whole vertical field of view of
// its line of sight.
bool IsInView(const CPPerspectiveCamera& view, const D3DXVECTOR3& point) {
    const D3DXVECTOR3& eye = view.GetEye();
    const D3DXVECTOR3 sight = view.GetTarget() - eye;
    const D3DXVECTOR3 towards = point - eye;
    D3DXVECTOR3 d1;
    D3DXVECTOR3 d2;
    plat::gfxx::D3DXVec3Normalize(&d1, &sight);
    plat::gfxx::D3DXVec3Normalize(&d2, &towards);
    const float angle = std::acos(std::clamp(plat::gfxx::D3DXVec3Dot(&d1, &d2), -1.0f, 1.0f));
    return angle <= view.GetFieldOfView();
}

}  // namespace

namespace scriptfn {

int InitGameInterface(lua_State* state) {
    CPInterface* const ui = ReadHandleArg<CPInterface>(state, 1);
    const CPGameData* const data = GetGameData();
    if (ui != nullptr && data != nullptr) {
        ShowFittedParts(*ui, data->ActiveCar);
    }
    return 0;
}

int UpdateGameInterface(lua_State* state) {
    CPInterface* const ui = ReadHandleArg<CPInterface>(state, 1);
    const CPGameData* const data = GetGameData();
    if (ui == nullptr || data == nullptr) {
        return 0;
    }
    HideWeaponWindows(*ui);
    ShowSuperWeapon(*ui, data->ActiveCar.SuperWeaponCount);
    if (const CPPlayer* const vehicle = PlayerVehicleOf(GetLevel())) {
        ShowVehicle(*ui, data->ActiveCar, *vehicle);
    }
    ui->UpdateBuffers();
    return 0;
}

int UpdateScore(lua_State* state) {
    CPInterface* const ui = ReadHandleArg<CPInterface>(state, 1);
    if (ui != nullptr) {
        ui->SetWindowText("score", Format("%05d", ReadIntegerArg(state, 2)));
    }
    return 0;
}

int UpdateTime(lua_State* state) {
    CPInterface* const ui = ReadHandleArg<CPInterface>(state, 1);
    const CPLevel* const level = GetLevel();
    if (ui == nullptr || level == nullptr) {
        return 0;
    }
    const float time = level->PlayTime;
    const int32_t minutes = TruncateToInt32(time * kMinutesPerSecond);
    const int32_t seconds = TruncateToInt32(time - 60.0f * static_cast<float>(minutes));
    ui->SetWindowText("time", Format("%02d:%02d", minutes, seconds));
    if (const CPPlayer* const vehicle = PlayerVehicleOf(level)) {
        ShowBars(*ui, "overheat", kHeatBars, RoundHalfUp(vehicle->GetWeaponHeat() * static_cast<float>(kHeatBars)));
    }
    if (const CPGameData* const data = GetGameData()) {
        ui->SetWindowText("kills", Format("%05d", data->Kills));
    }
    ui->UpdateBuffers();
    return 0;
}

// The top-left screen point of the vehicle's box, taken at half size, and
// the bar's length for its damage.
int GetHelthBarCoord(lua_State* state) {
    const CPLevel* const level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    const CPPlayer* const vehicle = ReadHandleArg<CPPlayer>(state, 1);
    if (vehicle == nullptr) {
        return PushHealthBar(state, kOffScreen, kOffScreen, 0.0f);
    }
    const CPRefPtr<CPCamera> camera = level->GetCamera();
    if (!camera) {
        return 0;
    }
    const CPPerspectiveCamera& view = *camera->View;
    if (!IsInView(view, vehicle->GetPosition())) {
        return PushHealthBar(state, kOffScreen, kOffScreen, 0.0f);
    }
    float minX = HUGE_VALF;
    float minY = HUGE_VALF;
    for (int i = 0; i < CPBoundingVolume::kCornerCount; ++i) {
        const D3DXVECTOR3& c = vehicle->GetBoundingVolume().GetCorner(i);
        const D3DXVECTOR4 corner(0.5f * c.x, 0.5f * c.y, 0.5f * c.z, 1.0f);
        D3DXVECTOR4 projected;
        plat::gfxx::D3DXVec4Transform(&projected, &corner, &view.GetViewProjection());
        minX = std::min(minX, projected.x / projected.w);
        minY = std::min(minY, -projected.y / projected.w);
    }
    const auto width = static_cast<float>(g_Settings.screenWidth);
    const auto height = static_cast<float>(g_Settings.screenHeight);
    return PushHealthBar(state, (minX + 1.0f) * width * 0.5f, (minY + 1.0f) * height * 0.5f,
                         (kFullDamage - vehicle->GetDamage()) * kBarPerDamage);
}

}  // namespace scriptfn
