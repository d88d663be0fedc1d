#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/LogEpisode.h"
#include "core/PRefPtr.h"
#include "core/PTask.h"
#include "platform/gfxx/Math.h"
#include "platform/physics/Dynamics.h"
#include "scene/WorldBounds.h"

class CPGameObject;
class CPPhysicData;
class SpawnPlacement;

namespace plat::physics {
class AnimatedBody;
class RigidBody;
class Simulator;
}  // namespace plat::physics

// The one physics service: makes the kit bodies of objects with a physics
// attachment, steps the simulation in fixed steps of 1/150 s at twice the
// frame time, copies the poses of active objects back, and frees released
// bodies a few passes later, parked far below the world meanwhile. The
// simulator is made when first needed. It also keeps the coarse grid of
// ground heights that vehicle placement reads, and the world's bounds: each
// pass, the owner of every body that left them is told so, whatever its
// kind, with one line an episode of such passes (LogEpisode).
class CPPhysics : public CPTask {
public:
    using DynamicsFactory = std::function<std::unique_ptr<plat::physics::Dynamics>()>;

    static constexpr float kStep = 1.0f / 150.0f;
    static constexpr float kFirstParkDepth = -1000.0f;
    static constexpr float kParkSpacing = 500.0f;
    static constexpr float kLowestParkDepth = -100000.0f;
    static constexpr int32_t kReleaseCountdown = 2;
    static constexpr float kCellSize = 6.0f;

    struct GridCell {
        float height = 0.0f;
    };

    // Simulators over Bullet.
    CPPhysics();
    // Simulators over what the factory makes (tests).
    explicit CPPhysics(DynamicsFactory factory);
    ~CPPhysics() override;

    int32_t GetObjectSize() const override { return sizeof(CPPhysics); }
    const char* GetTypeName() const override { return "CPPhysics"; }
    int32_t GetKind() const override { return KindLevel; }
    void Update() override;
    void End() override;

    // Makes the kit body of an object that has an attachment without one,
    // with the object as the body's user data.
    void AddObject(const CPRefPtr<CPGameObject>& object, bool active, uint32_t geometryValue);
    // A negative mass makes an animated body placed at once; otherwise a
    // rigid body (or particle) that the attachment's CreateBody places.
    void CreateBodies(CPPhysicData& data, const plat::gfxx::D3DXVECTOR3& position,
                      const plat::gfxx::D3DXQUATERNION& rotation, bool active, uint32_t geometryValue);
    // Gives the vehicle a new car body (releasing one it had) over the body
    // the vehicle already has; with sound set the car also loads its sounds
    // and reports its parameters.
    void CreateCar(CPRefPtr<CPGameObject> vehicle, bool sound);
    // Active objects follow their rigid bodies each pass; the service holds
    // them until deactivated.
    void ActivateObject(const CPRefPtr<CPGameObject>& object);
    void DeactivateObject(const CPRefPtr<CPGameObject>& object);
    bool IsActiveObject(const CPGameObject& object) const { return activeObjects_.count(&object) != 0; }
    // Parks the attachment's body, switched off, and frees it on the third
    // stepping pass from now; the attachment forgets it at once.
    void QueueBodyRelease(CPPhysicData& data);
    void SyncObjects();

    // Held until teardown, which a level's deletion runs.
    void AddStaticRenderObject(const CPRefPtr<CPRefObject>& object) { heldReferences_.push_back(object); }

    // Cells of kCellSize from the origin, all of height 0.
    void BuildGrid(const plat::gfxx::D3DXVECTOR2& origin, int32_t columns, int32_t rows);
    void SetCellHeight(int32_t column, int32_t row, float height);
    // Column and row of the cell under the point, limited to the grid.
    plat::gfxx::D3DXVECTOR2 GetGridCoords(const plat::gfxx::D3DXVECTOR3& point) const;
    // Outside the grid, or without one, a cell of height 0.
    const GridCell& GetGridCell(const plat::gfxx::D3DXVECTOR2& coords) const;

    // The level's ground; none until a level lays one, and none again after
    // teardown.
    void SetWorldBounds(const WorldBounds& bounds) { worldBounds_ = bounds; }
    const WorldBounds& GetWorldBounds() const { return worldBounds_; }
    // Where the object's body, put back in the world, comes to rest: the
    // spot nearest the wanted one over the ground, drawn in from its edge by
    // as far as the body reaches in the plane, and clear of every other body
    // in the world (and of those put back before it in one pass), at the
    // height given. The spot is taken for the rest of the pass.
    plat::gfxx::D3DXVECTOR3 RestingSpot(const CPGameObject& object, const plat::gfxx::D3DXVECTOR3& wanted,
                                        float height);

    // Destroys the simulator, if one was made, with every body, and empties
    // the service: what it held is let go, its storage too.
    void Teardown();

    // Made on first use.
    plat::physics::Simulator& GetSimulator();
    bool HasSimulator() const { return simulator_ != nullptr; }
    float GetParkDepth() const { return parkDepth_; }
    float GetAccumulator() const { return accumulator_; }
    size_t GetPendingReleaseCount() const { return releases_.size(); }

private:
    struct ReleaseRecord {
        plat::physics::RigidBody* rigidBody;
        plat::physics::AnimatedBody* animatedBody;
        int32_t countdown;
    };

    void AddGeometries(plat::physics::Body& body, CPPhysicData& data, uint32_t geometryValue) const;
    void Park(plat::physics::Body& body);
    void RunReleases();
    void ReturnStrays();
    // The spots of the bodies in the world, but the object's.
    SpawnPlacement TakenSpots(const CPGameObject* except) const;

    std::vector<std::vector<GridCell>> grid_;
    plat::gfxx::D3DXVECTOR2 gridOrigin_;
    float parkDepth_ = kFirstParkDepth;
    std::list<ReleaseRecord> releases_;
    std::vector<CPRefPtr<CPRefObject>> heldReferences_;
    std::unordered_map<const CPGameObject*, CPRefPtr<CPGameObject>> activeObjects_;
    // Attachments holding a body, so teardown can make them forget it.
    std::unordered_set<CPPhysicData*> bodyHolders_;
    DynamicsFactory factory_;
    std::unique_ptr<plat::physics::Simulator> simulator_;
    WorldBounds worldBounds_;
    LogEpisode strayLines_;
    // The spots taken while the strays of a pass come back.
    std::unique_ptr<SpawnPlacement> returns_;
    float accumulator_ = 0.0f;
    int32_t gridColumns_ = 0;
    int32_t gridRows_ = 0;
};

CPPhysics* GetPhysics();
