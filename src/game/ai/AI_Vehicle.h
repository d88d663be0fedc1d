#pragma once

#include <array>
#include <cstdint>

#include "core/PRefObject.h"
#include "core/PRefPtr.h"
#include "game/ai/DriverWorld.h"
#include "game/vehicles/PPlayer.h"
#include "platform/gfxx/Math.h"

class CPLine;

// One computer driver: steers its vehicle along the level's first route in
// fixed steps, braking for bends and hard turns, steering round the other
// vehicles, keeping its distance to the player and backing out when stuck.
// A driver without a vehicle or without its first route does nothing.
class AI_Vehicle : public CPRefObject {
public:
    static constexpr float kThrottleShare = 0.85f;
    static constexpr float kMaxSteer = 0.7f;
    static constexpr float kStuckCheck = 1.5f;
    static constexpr float kReverseTime = 2.0f;
    static constexpr float kLookLength = 20.0f;

    int32_t GetObjectSize() const override { return sizeof(AI_Vehicle); }
    const char* GetTypeName() const override { return "AI_Vehicle"; }

    // Route cursor 0, 1 or 2 (any other slot stores nothing); then the
    // level's routes are taken again.
    void SetTarget(int32_t slot, CPLine* segment);
    // One step of the given seconds.
    void Think(float step);

    // The vehicle this driver steers; none leaves the driver idle.
    void SetDrivenVehicle(const CPRefPtr<CPPlayer>& vehicle) { vehicle_ = vehicle; }
    CPRefPtr<CPPlayer> GetDrivenVehicle() const { return vehicle_; }
    // The level the driver races in, not owned; its routes are taken anew.
    // None: the level is gone, and with it the routes, the cursors into
    // them and the vehicle.
    void SetWorld(DriverWorld* world);

    void SetAgainstRoute(bool against) { againstRoute_ = against; }
    void SetHardSteering(bool hard) { hardSteering_ = hard; }
    // Negative: seconds before the driver sets off.
    void SetStartTimer(float seconds) { startTimer_ = seconds; }
    // Route segments between the driver and the player.
    void SetGapLimits(int32_t nearLimit, int32_t farLimit) {
        nearGap_ = nearLimit;
        farGap_ = farLimit;
    }

    float GetSteeringOutput() const { return steeringOutput_; }
    float GetThrottleFactor() const { return throttleFactor_; }
    bool IsReversing() const { return reversing_; }
    float GetSpeed() const { return speed_; }
    CPLine* GetRouteCursor(int32_t slot) const { return cursors_[static_cast<size_t>(slot)]; }
    const DriverWorld::Routes& GetRoutes() const { return routes_; }

private:
    // Speed, position and forward direction of the vehicle as it stands.
    void ReadVehicle();
    // The signed angle from the heading's direction to the forward one.
    float AngleTo(float heading) const;
    // Steps 2 to 13 of a step; false clears the nitro.
    bool Steer(float step);
    // Whether a bend ahead turns more than the driver faces off its route.
    bool BendAhead(float angle) const;
    float AvoidVehicles(float side, float step) const;
    bool HitsVehicle(CPPlayer& other) const;
    // False clears the nitro.
    bool KeepGap();
    void CheckStuck(float step);
    void Reverse(float step);

    CPRefPtr<CPPlayer> vehicle_;
    DriverWorld* world_ = nullptr;
    float steeringOutput_ = 0.0f;
    float throttleFactor_ = 1.0f;
    float speed_ = 0.0f;
    plat::gfxx::D3DXVECTOR3 position_;
    plat::gfxx::D3DXVECTOR3 forward_;
    plat::gfxx::D3DXVECTOR3 lastPosition_;
    float stuckTimer_ = 0.0f;
    bool reversing_ = false;
    std::array<CPLine*, DriverWorld::kRouteCount> cursors_{};
    // Held, so the cursors stay valid after the level lets the routes go.
    DriverWorld::Routes routes_;
    float startTimer_ = 0.0f;
    bool againstRoute_ = false;
    bool hardSteering_ = false;
    int32_t nearGap_ = 5;
    int32_t farGap_ = 20;
    float reverseTimer_ = 0.0f;
};
