#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "Render/PMaterial.h"
#include "core/PRefPtr.h"
#include "core/PTask.h"
#include "platform/gfxx/Math.h"
#include "scene/AnimationRequest.h"
#include "scene/BoundingBox.h"
#include "scene/PBoundingVolume.h"
#include "scene/PPartAnimation.h"
#include "scene/PPhysicData.h"
#include "scene/PRenderable.h"
#include "script/PLuaScript.h"

class CPCarBase;
class CPEnemyController;
struct RayQuery;

// The scene object every game thing is built on: a tree of objects with a
// local transform (position and rotation) giving world matrices, bounds for
// culling and picking, one render part by kind, level-of-detail copies that
// follow it, an optional script that hears of it through commands, and an
// optional enemy controller.
class CPGameObject : public CPRefObject {
public:
    enum Kind : int32_t {
        KindMesh = 0,
        KindAnimatedMesh = 1,
        KindLight = 2,
        KindSprite = 3,
        KindParticles = 4,
        KindGroup = 5,
    };

    // One level-of-detail entry; the object may be empty.
    struct LodEntry {
        CPRefPtr<CPGameObject> object;
        int32_t distance = 0;
    };

    // A group until a render part is given.
    explicit CPGameObject(std::string name);
    CPGameObject(Kind kind, std::string name);
    explicit CPGameObject(Kind kind) : CPGameObject(kind, std::string()) {}
    ~CPGameObject() override;

    int32_t GetObjectSize() const override { return sizeof(CPGameObject); }
    const char* GetTypeName() const override { return typeName_.c_str(); }

    // Appends this object, then each child's subtree, depth first.
    virtual void CollectSubtree(std::vector<CPRefPtr<CPGameObject>>& objects);
    // Enters the world once: starts the idle animation, the particle system
    // and the script, and tells the script "add_object".
    virtual void Add(int32_t orderKey);
    // Leaves the world once: ends those tasks (the script keeps running) and
    // tells the script "delete_object".
    virtual void Remove();
    // Its body left the world's bounds: leaves the world and lets the body
    // go (the physics service stops following it).
    virtual void LeftWorld();
    // Tells the script "animation_end".
    virtual void OnAnimationEnd();
    // Makes this object a deep copy of the source model: own transforms and
    // render parts sharing the source's materials, geometry buffers and
    // animations; no level-of-detail copies and no physics bodies. An empty
    // source changes nothing.
    virtual void CopyFrom(const CPRefPtr<CPGameObject>& source);

    const std::string& GetName() const { return name_; }
    // The parent's lookup by name keeps the old name.
    void SetName(const std::string& name);
    Kind GetKind() const { return kind_; }
    void SetKind(Kind kind) { kind_ = kind; }

    // Render parts: meshes, animated meshes, sprites and lights draw through
    // a renderable; a particle holder runs a particle-system task.
    const CPRefPtr<CPRenderable>& GetRenderable() const { return renderable_; }
    void SetRenderable(const CPRefPtr<CPRenderable>& renderable) { renderable_ = renderable; }
    const CPRefPtr<CPTask>& GetParticleSystem() const { return particleSystem_; }
    void SetParticleSystem(const CPRefPtr<CPTask>& system) { particleSystem_ = system; }

    // The physics attachment, or none; moving or turning the object moves
    // or turns its body.
    const CPRefPtr<CPPhysicData>& GetPhysicData() const { return physicData_; }
    void SetPhysicData(const CPRefPtr<CPPhysicData>& data) { physicData_ = data; }

    // The car body of a vehicle, or none; replacing it releases the old car.
    const CPRefPtr<CPCarBase>& GetCarRef() const { return car_; }
    void SetCarRef(const CPRefPtr<CPCarBase>& car);

    // Tree.
    void AddChild(const CPRefPtr<CPGameObject>& child);
    const std::vector<CPRefPtr<CPGameObject>>& GetChildren() const { return children_; }
    // A direct child by name first, then each child's subtree in order.
    CPRefPtr<CPGameObject> FindChild(const std::string& name) const;
    CPRefPtr<CPGameObject> GetParent() const { return parent_; }
    // A direct child only.
    CPRefPtr<CPGameObject> GetDirectChild(const std::string& name) const;

    // Level of detail: entry 0 stands for the object itself.
    void AddLOD(const CPRefPtr<CPGameObject>& object, int32_t distance);
    const std::vector<LodEntry>& GetLodEntries() const { return lods_; }
    // The copies drawn with the object: entries after the first, empty ones
    // left out.
    std::vector<CPRefPtr<CPGameObject>> GetLevelsOfDetail() const;

    // Transform. Setting a position or rotation moves the copies too; the
    // matrices follow at the next UpdateTransform.
    void SetPosition(const plat::gfxx::D3DXVECTOR3& position);
    void SetRotation(const plat::gfxx::D3DXQUATERNION& rotation);
    const plat::gfxx::D3DXVECTOR3& GetPosition() const { return position_; }
    const plat::gfxx::D3DXQUATERNION& GetRotation() const { return rotation_; }
    // Rebuilds matrices and bounds of this subtree when they are out of date.
    void UpdateTransform();
    // The same, always, with the world matrix placed by local instead of the
    // position and rotation.
    void UpdateBounds(const plat::gfxx::D3DXMATRIX& local);
    const plat::gfxx::D3DXMATRIX& GetLocalMatrix() const { return local_; }
    const plat::gfxx::D3DXMATRIX& GetWorldMatrix() const { return world_; }
    const plat::gfxx::D3DXMATRIX& GetParentMatrix() const { return parentMatrix_; }
    // The matrix the local transform is placed by; the world matrix follows
    // at the next UpdateTransform.
    void SetParentMatrix(const plat::gfxx::D3DXMATRIX& matrix) {
        parentMatrix_ = matrix;
        dirty_ = 1;
    }

    // Set when the world matrix was rebuilt; a mesh part clears it once it
    // has placed its vertices again.
    bool IsGeometryChanged() const { return geometryChanged_ != 0; }
    void ClearGeometryChanged() { geometryChanged_ = 0; }

    // Bounds: the own volume for the whole object, one volume per mesh part.
    void SetBoundingVolume(const CPBoundingVolume& volume);
    const CPBoundingVolume& GetBoundingVolume() const { return ownVolume_; }
    void AddPartVolume(const CPBoundingVolume& volume) { partVolumes_.push_back(volume); }
    const std::vector<CPBoundingVolume>& GetPartVolumes() const { return partVolumes_; }
    // Own volume and children's bounds, stretched by the shadow when flagged.
    const BoundingBox& GetBoundsBox() const { return boundsBox_; }
    // Part volumes and children's pick boxes.
    const BoundingBox& GetPickBox() const { return pickBox_; }

    // Picking: the nearest face hit wins; children are tried only when this
    // object is hit.
    bool IntersectRay(RayQuery& query);
    // This object when it has a script, else the nearest ancestor with one,
    // else the root.
    CPRefPtr<CPGameObject> FindScriptedAncestor();

    // Flags.
    bool IsVisible() const { return visible_ != 0; }
    void SetVisible(bool visible) { visible_ = visible ? 1 : 0; }
    bool IsStatic() const { return static_ != 0; }
    // This object and its level-of-detail copies.
    void SetStatic(int32_t isStatic);
    bool IsCollidable() const { return collidable_ != 0; }
    void SetCollidable(bool collidable) { collidable_ = collidable ? 1 : 0; }
    bool HasShadow() const { return shadow_ != 0; }
    void SetShadow(bool shadow) { shadow_ = shadow ? 1 : 0; }
    bool IsAdded() const { return added_ != 0; }

    // Script. Attaching one makes the whole subtree movable; none keeps the
    // script attached before.
    void SetScript(const CPRefPtr<CPLuaScript>& script);
    const CPRefPtr<CPLuaScript>& GetScript() const { return script_; }

    // Part animations by name; "idle" loops while the object is in the
    // world.
    void AddAnimation(const std::string& name, const CPRefPtr<CPPartAnimation>& animation);
    CPRefPtr<CPPartAnimation> FindAnimation(const std::string& name) const;
    const CPRefPtr<CPPartAnimation>& GetIdleAnimation() const { return idleAnimation_; }
    bool IsAnimated() const { return animated_ != 0; }
    // A part animation's current key: applied in the object's own space,
    // before its rotation and position, from the next transform update on.
    void SetPartMatrix(const plat::gfxx::D3DXMATRIX& matrix);
    // Starts the named frame animation on this object and its whole
    // subtree; without force an animation already playing under that name
    // goes on.
    void SetAnimation(const AnimationRequest& request, bool force);

    // Description document: "Data\Descriptions\<description file>". A
    // loaded document never changes, so copies of the object and the models
    // of one load share it.
    void SetDescriptionFile(const std::string& file) { descriptionFile_ = file; }
    const std::string& GetDescriptionFile() const { return descriptionFile_; }
    bool LoadDescription();
    void SetDescription(std::shared_ptr<const TiXmlDocument> document) { description_ = std::move(document); }
    // Empty until a document is loaded or given.
    const TiXmlDocument& GetDescription() const;

    const std::string& GetParam() const { return param_; }
    void SetParam(const std::string& param) { param_ = param; }
    int32_t GetFlameType() const { return flameType_; }
    void SetFlameType(int32_t flameType) { flameType_ = flameType; }
    const CPRefPtr<CPMaterial>& GetShadowMaterial() const { return shadowMaterial_; }
    void SetShadowMaterial(const CPRefPtr<CPMaterial>& material) { shadowMaterial_ = material; }
    const CPRefPtr<CPMaterial>& GetBurnMaterial() const { return burnMaterial_; }
    void SetBurnMaterial(const CPRefPtr<CPMaterial>& material) { burnMaterial_ = material; }
    // Puts the burn material on the mesh and animated parts of the subtree
    // that have one.
    void ApplyBurnMaterial();
    // Sets a flame burning on this object, once, when it has a flame type,
    // and on every descendant that has one.
    void StartFlame(bool unused = false);

    // A model's line: key points and colour from its description.
    void AddLineKeyPoint(const plat::gfxx::D3DXVECTOR3& point) { lineKeyPoints_.push_back(point); }
    const std::vector<plat::gfxx::D3DXVECTOR3>& GetLineKeyPoints() const { return lineKeyPoints_; }
    uint32_t GetLineColor() const { return lineColor_; }
    void SetLineColor(uint32_t colour) { lineColor_ = colour; }

    // Damage: "damage" with the amount for the script unless silent, then
    // the controller's own handling.
    void SendDamage(const plat::gfxx::D3DXVECTOR3& source, const plat::gfxx::D3DXVECTOR3& direction, float amount,
                    int32_t weaponKind, bool silent);
    // The controller is not owned.
    void SetEnemyController(CPEnemyController* controller) { controller_ = controller; }
    CPEnemyController* GetEnemyController() const { return controller_; }
    // On an odd random draw the controller's gib flag takes the value.
    void SetControllerFlagRandomly(bool gib);
    void ControllerOnAnimationEnd();
    void ControllerOnAnimationReport();

private:
    void SendToScript(const char* command, const std::string& params) const;
    void ClearStaticInSubtree();
    // Steps of a transform update after the world matrix is known.
    void PlaceVolumesAndChildren();
    void PlaceVolume(CPBoundingVolume& volume) const;
    // Copy steps: the render part by kind, the part animations, the
    // children.
    void CopyRenderPart(const CPGameObject& source);
    void CopyAnimations(const CPGameObject& source);
    void CopyChildren(const CPGameObject& source);
    // The children lose their parent link; they stay in the list.
    void DetachChildren();
    void AttachFlame();

    std::vector<LodEntry> lods_;
    std::shared_ptr<const TiXmlDocument> description_;
    int32_t flameType_ = -1;
    uint8_t added_ = 0;
    uint8_t animated_ = 0;
    std::unordered_map<std::string, CPRefPtr<CPPartAnimation>> animations_;
    CPRefPtr<CPPartAnimation> idleAnimation_;
    BoundingBox pickBox_;
    BoundingBox boundsBox_;
    CPBoundingVolume ownVolume_;
    std::vector<CPBoundingVolume> partVolumes_;
    plat::gfxx::D3DXMATRIX parentMatrix_;
    plat::gfxx::D3DXMATRIX local_;
    plat::gfxx::D3DXMATRIX world_;
    plat::gfxx::D3DXMATRIX partMatrix_;
    bool hasPartMatrix_ = false;
    plat::gfxx::D3DXVECTOR3 position_;
    plat::gfxx::D3DXQUATERNION rotation_{0.0f, 0.0f, 0.0f, 1.0f};
    uint8_t dirty_ = 1;
    std::vector<CPRefPtr<CPGameObject>> children_;
    std::unordered_map<std::string, CPRefPtr<CPGameObject>> childNames_;
    CPGameObject* parent_ = nullptr;
    std::string name_;
    std::string typeName_;
    uint8_t visible_ = 1;
    uint8_t static_ = 1;
    // Counted, so a script deleted at shutdown cannot be reached from an
    // object deleted after it.
    CPRefPtr<CPLuaScript> script_;
    uint8_t collidable_ = 1;
    std::string param_;
    std::string descriptionFile_;
    CPEnemyController* controller_ = nullptr;
    CPRefPtr<CPMaterial> shadowMaterial_;
    CPRefPtr<CPMaterial> burnMaterial_;
    std::vector<plat::gfxx::D3DXVECTOR3> lineKeyPoints_;
    uint32_t lineColor_ = 0xFF4E4E4E;
    uint8_t geometryChanged_ = 1;
    uint8_t shadow_ = 1;
    Kind kind_;
    CPRefPtr<CPRenderable> renderable_;
    CPRefPtr<CPTask> particleSystem_;
    CPRefPtr<CPPhysicData> physicData_;
    CPRefPtr<CPCarBase> car_;
};
