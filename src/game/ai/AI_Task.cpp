/*
 * Owns ten reference-counted computer drivers in two groups of five and publishes itself through
 * GetAITask while it is alive. Each Update adds the frame time to all five gathered timers but
 * advances only one first-group driver, in fixed 1/60 s steps until that driver's timer drops
 * below a step, and then passes the turn on. At 60 frames a second, each driver therefore runs
 * roughly five steps every fifth frame. SetWorld hands the level to all ten drivers.
 */
#include "game/ai/AI_Task.h"

#include "core/FrameValues.h"
#include "core/PLog.h"

namespace {

AI_Task* g_AITask = nullptr;

std::vector<CPRefPtr<AI_Vehicle>> MakeDrivers() {
    std::vector<CPRefPtr<AI_Vehicle>> drivers;
    for (int32_t i = 0; i < AI_Task::kDriverCount; ++i) {
        drivers.emplace_back(new AI_Vehicle);
    }
    return drivers;
}

}  // namespace

AI_Task* GetAITask() { return g_AITask; }

AI_Task::AI_Task() : first_(MakeDrivers()), second_(MakeDrivers()) {
    SetOrderKey(kOrderKey);
    g_AITask = this;
}

AI_Task::~AI_Task() {
    first_.clear();
    second_.clear();
    // The pointer is cleared only if it still refers to this task, so a task registered later
    // stays published.
    if (g_AITask == this) {
        g_AITask = nullptr;
    }
}

void AI_Task::Update() {
    for (float& time : gathered_) {
        time += DeltaTime;
    }
    float& time = gathered_[static_cast<size_t>(current_)];
    // Leftover time below one step stays in the timer and counts towards this driver's next turn.
    while (time >= kStep) {
        first_[static_cast<size_t>(current_)]->Think(kStep);
        time -= kStep;
    }
    current_ = (current_ + 1) % kDriverCount;
}

void AI_Task::SetVehicleTarget(int32_t index, int32_t slot, CPLine* segment) {
    AI_Vehicle* const driver = GetDriver(index);
    if (driver == nullptr) {
        LogMessage(GetLogStream(), 0, "AI driver %d does not exist: there are %d\n", index, 2 * kDriverCount);
        return;
    }
    driver->SetTarget(slot, segment);
}

AI_Vehicle* AI_Task::GetDriver(int32_t index) const {
    if (index >= 0 && index < kDriverCount) {
        return first_[static_cast<size_t>(index)].Get();
    }
    if (index >= kDriverCount && index < 2 * kDriverCount) {
        return second_[static_cast<size_t>(index - kDriverCount)].Get();
    }
    return nullptr;
}

void AI_Task::SetWorld(DriverWorld* world) {
    world_ = world;
    for (const std::vector<CPRefPtr<AI_Vehicle>>* drivers : {&first_, &second_}) {
        for (const CPRefPtr<AI_Vehicle>& driver : *drivers) {
            driver->SetWorld(world);
        }
    }
}
