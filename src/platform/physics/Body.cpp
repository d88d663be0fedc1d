/*
 * Keeps a body's geometries, pose and active flag, and tells the simulator's dynamics after each
 * change so the backend can mirror it. Setters store the new value first and then notify.
 * Geometries added with AddGeometry reach the dynamics only through UpdateBoundingInfo.
 */
#include "platform/physics/Body.h"

#include <algorithm>

#include "platform/physics/Dynamics.h"
#include "platform/physics/Simulator.h"

namespace plat::physics {

Dynamics& Body::GetDynamics() const { return simulator_.GetDynamics(); }

Geometry* Body::AddGeometry() {
    geometries_.push_back(std::make_unique<Geometry>());
    return geometries_.back().get();
}

// The first geometry's user data acts as the material index.
uint32_t Body::GetMaterialIndex() const { return geometries_.empty() ? 0 : geometries_.front()->GetUserData(); }

Material Body::GetMaterial() const { return simulator_.GetMaterial(GetMaterialIndex()); }

AxisBox Body::GetShapeBox() const {
    if (geometries_.empty()) {
        return {};
    }
    AxisBox box = geometries_.front()->GetBodyBox();
    // The first geometry is folded in again, which changes nothing. For example, x from -1 to 1
    // and from 1 to 3 combine to a box from -1 to 3.
    for (const auto& geometry : geometries_) {
        const AxisBox part = geometry->GetBodyBox();
        for (int axis = 0; axis < 3; ++axis) {
            box.low[axis] = std::min(box.low[axis], part.low[axis]);
            box.high[axis] = std::max(box.high[axis], part.high[axis]);
        }
    }
    return box;
}

void Body::UpdateBoundingInfo() { GetDynamics().ShapeChanged(*this); }

void Body::SetPos(const Vec3& position) {
    transform_.pos = position;
    GetDynamics().PoseChanged(*this);
}

void Body::SetRotation(const Quat& rotation) {
    transform_.rot = ToMatrix(Normalize(rotation));
    GetDynamics().PoseChanged(*this);
}

void Body::SetActive(bool active) {
    // Setting the flag to the value it already has sends no notification.
    if (active == active_) {
        return;
    }
    active_ = active;
    GetDynamics().ActiveChanged(*this);
}

}  // namespace plat::physics
