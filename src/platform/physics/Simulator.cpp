/*
 * Owns the rigid and animated bodies and drives the backend through sub-steps. Advance splits a
 * step and hands each sub-step to the backend's Step with the simulator as its StepHooks;
 * BeforeIntegration then senses, runs controllers and applies forces for the active rigid bodies.
 * While stepping_ is set, frees are queued instead of done, so bodies the step walks over stay
 * alive. After each sub-step the count and elapsed time advance, removed controllers are dropped
 * and queued frees run. A material change is passed to the backend for every body using that
 * index.
 */
#include "platform/physics/Simulator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/PLog.h"

namespace plat::physics {
namespace {

// A script error can unwind through a controller callback; the simulator
// must still take the next step.
class StepScope {
public:
    // The destructor clears the flag even when an exception unwinds through the backend's step, so
    // the next Advance is not refused.
    explicit StepScope(bool& stepping) : stepping_(stepping) { stepping_ = true; }
    ~StepScope() { stepping_ = false; }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    bool& stepping_;
};

}  // namespace

Simulator::Simulator(const SimulatorSizes& sizes, const Vec3& gravity, std::unique_ptr<Dynamics> dynamics)
    : gravity_(gravity), dynamics_(std::move(dynamics)) {
    // Negative sizes count as zero, and particles share the rigid body vector: sizes {10, -3, 0}
    // reserve 10 rigid slots and no animated ones.
    rigidBodies_.reserve(static_cast<size_t>(std::max(0, sizes.rigidBodies) + std::max(0, sizes.rigidParticles)));
    animatedBodies_.reserve(static_cast<size_t>(std::max(0, sizes.animatedBodies)));
    dynamics_->SetGravity(gravity);
}

Simulator::~Simulator() {
    for (auto& body : rigidBodies_) {
        // The backend is told of each body before the vectors destroy it.
        dynamics_->BodyFreed(*body);
    }
    for (auto& body : animatedBodies_) {
        dynamics_->BodyFreed(*body);
    }
    rigidBodies_.clear();
    animatedBodies_.clear();
}

RigidBody* Simulator::AddRigidBody(bool particle) {
    // The unique_ptr keeps the body's address fixed while the vector grows, so the returned
    // pointer stays valid until the body is freed.
    rigidBodies_.push_back(std::make_unique<RigidBody>(*this, particle));
    RigidBody* body = rigidBodies_.back().get();
    dynamics_->BodyCreated(*body);
    return body;
}

RigidBody* Simulator::CreateRigidBody() { return AddRigidBody(false); }

RigidBody* Simulator::CreateRigidParticle() { return AddRigidBody(true); }

AnimatedBody* Simulator::CreateAnimatedBody() {
    animatedBodies_.push_back(std::make_unique<AnimatedBody>(*this));
    AnimatedBody* body = animatedBodies_.back().get();
    dynamics_->BodyCreated(*body);
    return body;
}

template <typename T>
void Simulator::Free(std::vector<std::unique_ptr<T>>& bodies, std::vector<T*>& pending, T* body, const char* what) {
    // A pointer this simulator does not hold, including one already freed, is only logged.
    const auto it = std::find_if(bodies.begin(), bodies.end(), [body](const auto& p) { return p.get() == body; });
    if (it == bodies.end()) {
        LogMessage(GetLogStream(), 0, "Physics: %s of a body this simulator does not have\n", what);
        return;
    }
    // The body stays in its vector until the step ends, so indexes and references held by
    // BeforeIntegration stay good; freeing it twice in one step queues it once.
    if (stepping_) {
        if (std::find(pending.begin(), pending.end(), body) == pending.end()) {
            pending.push_back(body);
        }
        return;
    }
    dynamics_->BodyFreed(*body);
    bodies.erase(it);
}

void Simulator::FreeRigidBody(RigidBody* body) { Free(rigidBodies_, pendingRigidFrees_, body, "FreeRigidBody"); }

void Simulator::FreeAnimatedBody(AnimatedBody* body) {
    Free(animatedBodies_, pendingAnimatedFrees_, body, "FreeAnimatedBody");
}

void Simulator::FreePending() {
    // exchange empties the queue before the loop; with stepping_ now false, each call frees at
    // once rather than queuing again.
    for (RigidBody* body : std::exchange(pendingRigidFrees_, {})) {
        FreeRigidBody(body);
    }
    for (AnimatedBody* body : std::exchange(pendingAnimatedFrees_, {})) {
        FreeAnimatedBody(body);
    }
}

void Simulator::SetMaterial(uint32_t index, const Material& material) {
    // operator[] adds the index or overwrites its values.
    materials_[index] = material;
    const auto update = [&](Body& body) {
        if (body.GetMaterialIndex() == index) {
            dynamics_->MaterialChanged(body);
        }
    };
    for (auto& body : rigidBodies_) {
        update(*body);
    }
    for (auto& body : animatedBodies_) {
        update(*body);
    }
}

Material Simulator::GetMaterial(uint32_t index) const {
    const auto it = materials_.find(index);
    // A const lookup that does not insert, so reading an unset index leaves the map unchanged.
    return it != materials_.end() ? it->second : Material{};
}

void Simulator::Advance(float step, int32_t subSteps) {
    // A nested Advance would re-enter the backend's step.
    if (stepping_) {
        LogMessage(GetLogStream(), 0, "Physics: Advance called from inside a step, ignored\n");
        return;
    }
    // The negated comparison also rejects NaN, which fails every comparison; isfinite rejects
    // infinity.
    if (!(step > 0.0f) || !std::isfinite(step) || subSteps < 1) {
        LogMessage(GetLogStream(), 0, "Physics: Advance by %g in %d sub-steps ignored\n", step, subSteps);
        return;
    }
    // For example, step 0.1 in 4 sub-steps runs four steps of 0.025.
    const float subStep = step / static_cast<float>(subSteps);
    for (int32_t i = 0; i < subSteps; ++i) {
        {
            // The scope closes right after the backend's step, so the frees below happen at once
            // instead of queuing.
            StepScope scope(stepping_);
            dynamics_->Step(subStep, *this);
        }
        // Counted after the step, so controllers in the first step see index 0, and IsDue holds
        // there for every period; period 3 then runs at 0, 3, 6.
        ++stepCount_;
        elapsed_ += subStep;
        for (auto& body : rigidBodies_) {
            // Controllers marked removed during the step are dropped only here, after the step.
            body->DropRemovedControllers();
        }
        FreePending();
    }
}

// at() throws for a kind whose index is past the two episodes.
bool Simulator::OpensRefusalEpisode(Refusal kind) { return refusals_.at(static_cast<size_t>(kind)).Opens(elapsed_); }

// By index: callbacks may make bodies.
void Simulator::BeforeIntegration(float step) {
    // All sensors sense before any controller runs, so each controller sees this step's
    // detections.
    for (size_t i = 0; i < rigidBodies_.size(); ++i) {
        RigidBody& body = *rigidBodies_[i];
        if (body.IsActive()) {
            for (const auto& sensor : body.GetSensors()) {
                dynamics_->Sense(body, *sensor);
            }
        }
    }
    // The size is read on each pass, so a body a controller makes in this loop also runs its
    // controllers this step when active.
    for (size_t i = 0; i < rigidBodies_.size(); ++i) {
        if (rigidBodies_[i]->IsActive()) {
            rigidBodies_[i]->RunControllers(stepCount_, step);
        }
    }
    // Forces go in last, after every controller has run.
    for (auto& body : rigidBodies_) {
        if (body->IsActive()) {
            body->ApplyStepForces(step);
        }
    }
}

}  // namespace plat::physics
