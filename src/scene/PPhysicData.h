#pragma once

#include <cstdint>
#include <vector>

#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"

class CPGameObject;

// One collision shape of a physics attachment, in its object's own space.
struct CollisionGeometry {
    enum Kind : int32_t { KindBox = 0, KindCylinder = 1 };

    int32_t kind = KindBox;
    plat::gfxx::D3DXVECTOR3 position;
    plat::gfxx::D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};
    // A box's three extents; a cylinder's height is size[1].
    float size[3] = {0.0f, 0.0f, 0.0f};
    float diameter = 0.0f;
    // Already divided by the "weight_div" setting.
    float mass = 0.0f;
};

// The physics attachment of a game object: the shape of its body and its
// collision shapes as read from the mesh file.
class CPPhysicData : public CPRefObject {
public:
    // The owner is not counted: it holds the attachment.
    explicit CPPhysicData(CPGameObject* owner) : owner_(owner) {}

    int32_t GetObjectSize() const override { return sizeof(CPPhysicData); }
    const char* GetTypeName() const override { return "CPPhysicData"; }

    // The body becomes a box of sizes (b, a, c).
    void SetBoxMass(float a, float b, float c, float mass);
    void AddBoxGeometry(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXQUATERNION& rotation,
                        float size0, float size1, float size2, float mass);
    // Cylinders always carry the size (5, height, 5).
    void AddCylinderGeometry(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXQUATERNION& rotation,
                             float diameter, float height, float mass);
    // Shape data only: the copy has no bodies.
    void CopyShapesFrom(const CPPhysicData& source);

    const CollisionGeometry& GetBodyShape() const { return body_; }
    const std::vector<CollisionGeometry>& GetGeometries() const { return geometries_; }
    CPGameObject* GetOwner() const { return owner_; }

    // A mass as it enters the attachment: divided by "weight_div" unless
    // that is 0.
    static float ScaledMass(float mass);

private:
    std::vector<CollisionGeometry> geometries_;
    CPGameObject* owner_;
    CollisionGeometry body_;
};
