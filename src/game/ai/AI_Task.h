#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/PRefPtr.h"
#include "core/PTask.h"
#include "game/ai/AI_Vehicle.h"

class CPLine;
class DriverWorld;

// The computer drivers: ten driver records, of which the first five are
// advanced, one a pass in turn, in fixed steps with all the time gathered
// for that driver since its last turn. Created at start-up, added to the
// kernel when a level starts.
class AI_Task : public CPTask {
public:
    static constexpr int32_t kOrderKey = 5000;
    static constexpr int32_t kDriverCount = 5;
    static constexpr float kStep = 1.0f / 60.0f;

    AI_Task();
    ~AI_Task() override;

    int32_t GetObjectSize() const override { return sizeof(AI_Task); }
    const char* GetTypeName() const override { return "AI_Task"; }
    int32_t GetKind() const override { return KindLevel; }

    void Update() override;

    // Driver index 0..9 (5..9 are never advanced); another index is logged
    // and ignored.
    void SetVehicleTarget(int32_t index, int32_t slot, CPLine* segment);
    // Null outside 0..9.
    AI_Vehicle* GetDriver(int32_t index) const;
    const std::vector<CPRefPtr<AI_Vehicle>>& GetFirstDrivers() const { return first_; }
    // Every driver races in this level from now on; not owned. None: the
    // drivers let go of the level's routes and vehicles.
    void SetWorld(DriverWorld* world);
    DriverWorld* GetWorld() const { return world_; }

    int32_t GetCurrentDriver() const { return current_; }
    float GetGatheredTime(int32_t index) const { return gathered_[static_cast<size_t>(index)]; }

private:
    std::vector<CPRefPtr<AI_Vehicle>> first_;
    std::vector<CPRefPtr<AI_Vehicle>> second_;
    int32_t current_ = 0;
    std::array<float, kDriverCount> gathered_{};
    DriverWorld* world_ = nullptr;
};

// The AI task, from its construction to its destruction; null otherwise.
AI_Task* GetAITask();
