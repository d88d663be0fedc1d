#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/LogEpisode.h"
#include "platform/physics/AnimatedBody.h"
#include "platform/physics/Dynamics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/StepHooks.h"

namespace plat::physics {

// Room to reserve; the simulator grows past it when more bodies are made.
struct SimulatorSizes {
    int32_t rigidBodies = 0;
    int32_t rigidParticles = 0;
    int32_t animatedBodies = 0;
};

// The kit's simulator: it owns every body and steps them through its backend
// (Bullet, or the fake for tests). Destroying it frees every body.
class Simulator : private StepHooks {
public:
    Simulator(const SimulatorSizes& sizes, const Vec3& gravity, std::unique_ptr<Dynamics> dynamics);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    RigidBody* CreateRigidBody();
    RigidBody* CreateRigidParticle();
    AnimatedBody* CreateAnimatedBody();
    // Inside a step the body is freed once the step ends.
    void FreeRigidBody(RigidBody* body);
    void FreeAnimatedBody(AnimatedBody* body);

    // subSteps steps of step / subSteps each. In every step the sensors of the
    // active bodies sense, then their controllers are called, then bodies move.
    void Advance(float step, int32_t subSteps = 1);

    // Values of no material set yet are the defaults of Material.
    void SetMaterial(uint32_t index, const Material& material);
    Material GetMaterial(uint32_t index) const;

    const Vec3& GetGravity() const { return gravity_; }
    Dynamics& GetDynamics() const { return *dynamics_; }
    bool IsStepping() const { return stepping_; }
    uint64_t GetStepCount() const { return stepCount_; }
    // Seconds stepped so far.
    double GetElapsed() const { return elapsed_; }
    // Whether a refusal of the kind opens an episode of them, every body's
    // together, so is logged.
    bool OpensRefusalEpisode(Refusal kind);

private:
    void BeforeIntegration(float step) override;
    RigidBody* AddRigidBody(bool particle);
    void FreePending();

    template <typename T>
    void Free(std::vector<std::unique_ptr<T>>& bodies, std::vector<T*>& pending, T* body, const char* what);

    Vec3 gravity_;
    std::map<uint32_t, Material> materials_;
    std::unique_ptr<Dynamics> dynamics_;
    std::vector<std::unique_ptr<RigidBody>> rigidBodies_;
    std::vector<std::unique_ptr<AnimatedBody>> animatedBodies_;
    std::vector<RigidBody*> pendingRigidFrees_;
    std::vector<AnimatedBody*> pendingAnimatedFrees_;
    bool stepping_ = false;
    uint64_t stepCount_ = 0;
    double elapsed_ = 0.0;
    std::array<LogEpisode, 2> refusals_;
};

}  // namespace plat::physics
