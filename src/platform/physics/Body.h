#pragma once

#include <memory>
#include <vector>

#include "platform/physics/BodyLink.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/Quat.h"
#include "platform/physics/Transform.h"

namespace plat::physics {

class Dynamics;
class Simulator;

// How a body's surface slides and bounces; in a contact the two bodies'
// values are multiplied.
struct Material {
    float friction = 0.5f;
    float restitution = 0.0f;
};

enum class BodyKind { Rigid, Particle, Animated };

// What rigid and animated bodies share: geometries, pose, user data and the
// active state. Bodies are made and freed by their simulator.
class Body {
public:
    virtual ~Body() = default;
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    BodyKind GetKind() const { return kind_; }

    // Geometries take effect at the next UpdateBoundingInfo.
    Geometry* AddGeometry();
    const std::vector<std::unique_ptr<Geometry>>& GetGeometries() const { return geometries_; }
    void UpdateBoundingInfo();
    // The box round every geometry in the body's frame; a point at its
    // origin without one.
    AxisBox GetShapeBox() const;

    void SetPos(const Vec3& position);
    // The quaternion is normalised; a zero one is the identity.
    void SetRotation(const Quat& rotation);
    const Vec3& GetPos() const { return transform_.pos; }
    Quat GetRotationQ() const { return ToQuat(transform_.rot); }
    const Mat3& GetRotationM() const { return transform_.rot; }
    const Transform& GetTransform() const { return transform_; }

    // The value of the first geometry, 0 without one, names the material.
    uint32_t GetMaterialIndex() const;
    Material GetMaterial() const;

    void SetUserData(void* data) { userData_ = data; }
    void* GetUserData() const { return userData_; }

    // A switched-off body takes no part in the simulation.
    void SetActive(bool active);
    bool IsActive() const { return active_; }

    BodyLink* GetLink() const { return link_.get(); }
    void SetLink(std::unique_ptr<BodyLink> link) { link_ = std::move(link); }

protected:
    Body(Simulator& simulator, BodyKind kind) : simulator_(simulator), kind_(kind) {}

    Simulator& GetSimulator() const { return simulator_; }
    Dynamics& GetDynamics() const;
    void StorePose(const Transform& transform) { transform_ = transform; }

private:
    Simulator& simulator_;
    const BodyKind kind_;
    std::vector<std::unique_ptr<Geometry>> geometries_;
    Transform transform_;
    void* userData_ = nullptr;
    bool active_ = true;
    std::unique_ptr<BodyLink> link_;
};

}  // namespace plat::physics
