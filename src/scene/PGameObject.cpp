/*
 * Holds one node of the scene tree: its placement, bounding volumes and boxes, children, render
 * part, animations, script, particle system and physics data. Setters mark the node dirty.
 * UpdateTransform then rebuilds the local and world matrices, and PlaceVolumesAndChildren pushes
 * the world matrix into the volumes and the children, merging their boxes back upward. Add and
 * Remove start and stop the node's kernel tasks across the subtree and tell its script. CopyFrom
 * makes a deep copy of another node as a new instance of a model, and ray queries go from coarse
 * pick boxes down to part volumes and then into children.
 */
#include "scene/PGameObject.h"

#include <cstdio>
#include <utility>

#include "core/PKernel.h"
#include "core/PScriptHandles.h"
#include "game/ai/PEnemyController.h"
#include "game/vehicles/PCarBase.h"
#include "platform/Random.h"
#include "scene/DescriptionDocument.h"
#include "scene/PAnimatedObject.h"
#include "scene/PLight.h"
#include "scene/PPhysics.h"
#include "scene/PRenderObject.h"
#include "scene/PSprite.h"
#include "scene/ParticleSource.h"
#include "scene/RayQuery.h"
#include "script/PScriptManager.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Starts a task under the given key unless it already runs.
void StartTask(const CPRefPtr<CPTask>& task, int32_t orderKey) {
    // The order key is set only when the task is actually added, so a task that is already running
    // keeps its key.
    CPKernel* const kernel = GetKernel();
    if (kernel == nullptr || task->IsRunning()) {
        return;
    }
    task->SetOrderKey(orderKey);
    kernel->AddTask(task);
}

}  // namespace

// A plain name makes a group node.
CPGameObject::CPGameObject(std::string name) : CPGameObject(KindGroup, std::move(name)) {}

CPGameObject::CPGameObject(Kind kind, std::string name)
    : parentMatrix_(plat::gfxx::IdentityMatrix()),
      local_(plat::gfxx::IdentityMatrix()),
      world_(plat::gfxx::IdentityMatrix()),
      name_(std::move(name)),
      typeName_("CPGameObject - " + name_),
      kind_(kind) {}

void CPGameObject::SetName(const std::string& name) {
    name_ = name;
    typeName_ = "CPGameObject - " + name_;
}

CPGameObject::~CPGameObject() {
    // A mesh part held elsewhere (the physics service holds a level's
    // ground) must never reach back into this object once it is gone.
    if (auto* const mesh = dynamic_cast<CPRenderObject*>(renderable_.Get())) {
        mesh->ForgetOwner(this);
    }
    Remove();
    // Remove ends the particle system only for objects that were added; this line covers one that
    // never was.
    if (kind_ == KindParticles && particleSystem_) {
        particleSystem_->End();
    }
    // A part kept alive elsewhere, by a script say, is a root from now on.
    DetachChildren();
}

void CPGameObject::SetCarRef(const CPRefPtr<CPCarBase>& car) { car_ = car; }

void CPGameObject::CollectSubtree(std::vector<CPRefPtr<CPGameObject>>& objects) {
    // Pre-order: this object first, then each child's subtree in child order.
    objects.emplace_back(this);
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->CollectSubtree(objects);
    }
}

void CPGameObject::Add(int32_t orderKey) {
    // added_ stops tasks from being started twice; only Remove clears it.
    if (added_ != 0) {
        return;
    }
    added_ = 1;
    if (idleAnimation_) {
        StartTask(idleAnimation_, orderKey);
    }
    // Particles start only while the node is visible.
    if (kind_ == KindParticles && visible_ != 0 && particleSystem_) {
        StartTask(particleSystem_, orderKey);
    }
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->Add(orderKey);
    }
    // The script task starts after the children are added, so add_object arrives with the whole
    // subtree already added.
    if (script_) {
        StartTask(script_, orderKey);
        // Scripts give this reference back with their "Release".
        CPScriptHandles::TakeScriptReference(this);
        SendToScript("add_object", CPScriptHandles::Format(this));
    }
}

void CPGameObject::Remove() {
    if (added_ == 0) {
        return;
    }
    // Ended before added_ is cleared; the script task is not ended here, it is only told
    // delete_object.
    if (kind_ == KindParticles && particleSystem_) {
        particleSystem_->End();
    }
    added_ = 0;
    if (idleAnimation_) {
        idleAnimation_->End();
    }
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->Remove();
    }
    if (script_) {
        SendToScript("delete_object", CPScriptHandles::Format(this));
    }
}

void CPGameObject::LeftWorld() {
    Remove();
    // Objects without physics data are only removed.
    if (!physicData_) {
        return;
    }
    // The body is released before the physics service deactivates the object.
    physicData_->ReleaseBody();
    if (CPPhysics* const physics = GetPhysics()) {
        physics->DeactivateObject(CPRefPtr<CPGameObject>(this));
    }
}

void CPGameObject::OnAnimationEnd() {
    if (script_) {
        SendToScript("animation_end", CPScriptHandles::Format(this));
    }
}

void CPGameObject::SendToScript(const char* command, const std::string& params) const {
    // Without a script manager the command is dropped.
    if (CPScriptManager* const scripts = GetScriptManager()) {
        scripts->SendCommandByObject(script_, command, params);
    }
}

void CPGameObject::AddChild(const CPRefPtr<CPGameObject>& child) {
    // parent_ is a raw back pointer that DetachChildren clears. A second child with the same name
    // replaces the first in childNames_, but both stay in children_.
    child->parent_ = this;
    children_.push_back(child);
    childNames_[child->name_] = child;
}

CPRefPtr<CPGameObject> CPGameObject::GetDirectChild(const std::string& name) const {
    const auto found = childNames_.find(name);
    return found == childNames_.end() ? nullptr : found->second;
}

// A direct child with that name wins; after that, each child's subtree is searched depth-first in
// child order, and the first match found is returned.
CPRefPtr<CPGameObject> CPGameObject::FindChild(const std::string& name) const {
    const auto direct = childNames_.find(name);
    if (direct != childNames_.end()) {
        return direct->second;
    }
    for (const CPRefPtr<CPGameObject>& child : children_) {
        if (CPRefPtr<CPGameObject> found = child->FindChild(name)) {
            return found;
        }
    }
    return nullptr;
}

void CPGameObject::AddLOD(const CPRefPtr<CPGameObject>& object, int32_t distance) {
    lods_.push_back(LodEntry{object, distance});
}

std::vector<CPRefPtr<CPGameObject>> CPGameObject::GetLevelsOfDetail() const {
    std::vector<CPRefPtr<CPGameObject>> copies;
    // Entry 0 is never returned and null entries are skipped: with three entries, at most entries
    // 1 and 2 come back.
    for (size_t i = 1; i < lods_.size(); ++i) {
        if (lods_[i].object) {
            copies.push_back(lods_[i].object);
        }
    }
    return copies;
}

void CPGameObject::SetPosition(const D3DXVECTOR3& position) {
    // The copies are moved first; this node's geometryChanged_ drops to 0, and dirty_ asks
    // UpdateTransform to rebuild.
    for (const CPRefPtr<CPGameObject>& copy : GetLevelsOfDetail()) {
        copy->SetPosition(position);
    }
    position_ = position;
    geometryChanged_ = 0;
    dirty_ = 1;
    // Physics data, when present, follows to the same position.
    if (physicData_) {
        physicData_->SetPosition(position);
    }
}

void CPGameObject::SetRotation(const D3DXQUATERNION& rotation) {
    for (const CPRefPtr<CPGameObject>& copy : GetLevelsOfDetail()) {
        copy->SetRotation(rotation);
    }
    rotation_ = rotation;
    geometryChanged_ = 0;
    dirty_ = 1;
    if (physicData_) {
        physicData_->SetRotation(rotation);
    }
}

void CPGameObject::UpdateTransform() {
    // Clean nodes and their copies keep their matrices.
    if (dirty_ == 0) {
        return;
    }
    for (const CPRefPtr<CPGameObject>& copy : GetLevelsOfDetail()) {
        copy->UpdateTransform();
    }
    D3DXMATRIX rotation;
    D3DXMATRIX translation;
    plat::gfxx::D3DXMatrixRotationQuaternion(&rotation, &rotation_);
    plat::gfxx::D3DXMatrixTranslation(&translation, position_.x, position_.y, position_.z);
    // Rotation then translation: D3DX multiplies row vectors, so a point is rotated about the
    // origin before it is moved to position_.
    plat::gfxx::D3DXMatrixMultiply(&local_, &rotation, &translation);
    if (hasPartMatrix_) {
        // The part matrix is applied before the placement, in the part's own space; the copy keeps
        // the multiply's input apart from its output.
        const D3DXMATRIX placed = local_;
        plat::gfxx::D3DXMatrixMultiply(&local_, &partMatrix_, &placed);
    }
    // World = local times the parent's world, which the parent sets in PlaceVolumesAndChildren.
    plat::gfxx::D3DXMatrixMultiply(&world_, &local_, &parentMatrix_);
    PlaceVolumesAndChildren();
}

void CPGameObject::UpdateBounds(const D3DXMATRIX& local) {
    for (const CPRefPtr<CPGameObject>& copy : GetLevelsOfDetail()) {
        copy->UpdateBounds(local);
    }
    // Uses the given matrix as the local one instead of position and rotation; local_ itself stays
    // unchanged.
    plat::gfxx::D3DXMatrixMultiply(&world_, &local, &parentMatrix_);
    PlaceVolumesAndChildren();
}

void CPGameObject::PlaceVolume(CPBoundingVolume& volume) const {
    D3DXMATRIX placed;
    // A volume's world matrix is its placement within the object times the object's world.
    plat::gfxx::D3DXMatrixMultiply(&placed, &volume.GetLocalMatrix(), &world_);
    volume.SetWorldMatrix(placed);
    volume.Transform();
}

void CPGameObject::PlaceVolumesAndChildren() {
    // Order matters: the volumes are placed before the boxes are built from them, and the children
    // are updated before their boxes are merged, so both boxes cover the whole subtree.
    for (CPBoundingVolume& volume : partVolumes_) {
        PlaceVolume(volume);
    }
    PlaceVolume(ownVolume_);
    boundsBox_.FromVolume(ownVolume_);
    pickBox_.FromVolumes(partVolumes_);
    for (const CPRefPtr<CPGameObject>& child : children_) {
        // Each child is forced to rebuild against this world, even if its own placement did not
        // change.
        child->geometryChanged_ = 0;
        child->parentMatrix_ = world_;
        child->dirty_ = 1;
        child->UpdateTransform();
        pickBox_.Merge(child->pickBox_);
        boundsBox_.Merge(child->boundsBox_);
    }
    // The shadow extension comes after merging, so it covers the children as well.
    if (shadow_ != 0) {
        boundsBox_.ExtendByShadow();
    }
    boundsBox_.Recompute();
    geometryChanged_ = 1;
    dirty_ = 0;
    if (kind_ == KindMesh) {
        if (auto* const mesh = dynamic_cast<CPRenderObject*>(renderable_.Get())) {
            // Only mesh nodes pass the world matrix on to their render object.
            mesh->SetWorldMatrix(world_);
        }
    }
}

void CPGameObject::SetBoundingVolume(const CPBoundingVolume& volume) {
    // The volume is placed in the world only at the next transform update; until then boundsBox_
    // comes from its unplaced box.
    ownVolume_ = volume;
    boundsBox_.FromVolume(ownVolume_);
}

bool CPGameObject::IntersectRay(RayQuery& query) {
    if (collidable_ == 0 || query.ignore == this) {
        return false;
    }
    // Quick rejection on the merged pick box, which includes the children, before any volume is
    // tested.
    if (!pickBox_.IntersectsSegment(query.origin, query.direction, query.length)) {
        return false;
    }
    bool hit = false;
    // Every volume is tried because each hit shortens query.length, which leaves the nearest face.
    for (const CPBoundingVolume& volume : partVolumes_) {
        if (volume.IntersectRay(query.origin, query.direction, query.length, query.hitPlane)) {
            hit = true;
        }
    }
    if (!hit) {
        return false;
    }
    query.hitObject = this;
    query.scriptedObject = FindScriptedAncestor();
    // Children are tested only after this object was hit; a nearer child face then takes over
    // hitObject and the plane.
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->IntersectRay(query);
    }
    return true;
}

CPRefPtr<CPGameObject> CPGameObject::FindScriptedAncestor() {
    // The nearest node with a script, this one included, or the root when no node has one.
    if (script_ || parent_ == nullptr) {
        return this;
    }
    return parent_->FindScriptedAncestor();
}

void CPGameObject::SetStatic(int32_t isStatic) {
    static_ = static_cast<uint8_t>(isStatic);
    for (const CPRefPtr<CPGameObject>& copy : GetLevelsOfDetail()) {
        copy->SetStatic(isStatic);
    }
}

void CPGameObject::SetScript(const CPRefPtr<CPLuaScript>& script) {
    if (!script) {
        return;
    }
    // The whole subtree is marked non-static before the script is set; a null script changes
    // nothing.
    ClearStaticInSubtree();
    script_ = script;
}

void CPGameObject::ClearStaticInSubtree() {
    static_ = 0;
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->ClearStaticInSubtree();
    }
}

void CPGameObject::AddAnimation(const std::string& name, const CPRefPtr<CPPartAnimation>& animation) {
    // An animated node is never static; an animation with the same name replaces the earlier one.
    animated_ = 1;
    static_ = 0;
    animations_[name] = animation;
    // The "idle" animation loops and is the one that Add starts.
    if (name == "idle") {
        idleAnimation_ = animation;
        animation->SetLooping(true);
    }
}

CPRefPtr<CPPartAnimation> CPGameObject::FindAnimation(const std::string& name) const {
    const auto found = animations_.find(name);
    return found == animations_.end() ? nullptr : found->second;
}

void CPGameObject::SetPartMatrix(const D3DXMATRIX& matrix) {
    partMatrix_ = matrix;
    hasPartMatrix_ = true;
    // Takes effect at the next UpdateTransform.
    dirty_ = 1;
}

void CPGameObject::SetAnimation(const AnimationRequest& request, bool force) {
    // Only animated-mesh nodes start the request themselves, but every child receives it whatever
    // its kind.
    if (kind_ == KindAnimatedMesh) {
        if (auto* const animated = dynamic_cast<CPAnimatedObject*>(renderable_.Get())) {
            animated->Start(request, force);
        }
    }
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->SetAnimation(request, force);
    }
}

bool CPGameObject::LoadDescription() {
    auto document = std::make_shared<TiXmlDocument>();
    const bool loaded = LoadDescriptionDocument(descriptionFile_, *document);
    // Replaced even when loading fails; the return value only reports success.
    description_ = std::move(document);
    return loaded;
}

const TiXmlDocument& CPGameObject::GetDescription() const {
    // A shared empty document for nodes without one; copies share the same loaded document through
    // CopyFrom.
    static const TiXmlDocument kNone;
    return description_ ? *description_ : kNone;
}

void CPGameObject::SendDamage(const D3DXVECTOR3& source, const D3DXVECTOR3& direction, float amount,
                              int32_t weaponKind, bool silent) {
    if (script_ && !silent) {
        char text[64];
        // Two decimals: an amount of 7.5 is sent as 7.50.
        std::snprintf(text, sizeof(text), "%.2f", amount);
        SendToScript("damage", text);
    }
    // The controller is told even about silent damage, and the flag is passed on.
    if (controller_ != nullptr) {
        controller_->OnDamage(source, direction, amount, weaponKind, silent);
    }
}

void CPGameObject::SetControllerFlagRandomly(bool gib) {
    // Happens only when plat::Rand() returns an odd number.
    if (controller_ != nullptr && plat::Rand() % 2 == 1) {
        controller_->SetGibFlag(gib ? 1 : 0);
    }
}

void CPGameObject::ControllerOnAnimationEnd() {
    if (controller_ != nullptr) {
        controller_->OnAnimationEnd();
    }
}

void CPGameObject::ControllerOnAnimationReport() {
    if (controller_ != nullptr) {
        controller_->OnAnimationReport();
    }
}

void CPGameObject::CopyFrom(const CPRefPtr<CPGameObject>& source) {
    if (!source) {
        return;
    }
    // kind_ is copied before CopyRenderPart, which chooses the render part by it.
    const CPGameObject& from = *source;
    ownVolume_ = from.ownVolume_;
    boundsBox_ = from.boundsBox_;
    kind_ = from.kind_;
    description_ = from.description_;
    CopyRenderPart(from);
    // Rebuilt from centre, extents and placement in the object; the world
    // side follows at the transform update.
    partVolumes_.clear();
    for (const CPBoundingVolume& volume : from.partVolumes_) {
        CPBoundingVolume copy(volume.GetCentre(), volume.GetHalfExtents());
        copy.SetLocalMatrix(volume.GetLocalMatrix());
        partVolumes_.push_back(copy);
    }
    CopyAnimations(from);
    // Children are copied recursively through their own CopyFrom.
    CopyChildren(from);
    shadowMaterial_ = from.shadowMaterial_;
    burnMaterial_ = from.burnMaterial_;
    flameType_ = from.flameType_;
    position_ = from.position_;
    rotation_ = from.rotation_;
    local_ = from.local_;
    world_ = from.world_;
    parentMatrix_ = from.parentMatrix_;
    partMatrix_ = from.partMatrix_;
    hasPartMatrix_ = from.hasPartMatrix_;
    // Marked dirty so that UpdateTransform below rebuilds everything; added_, parent_, the levels
    // of detail, the controller and the car are not copied.
    geometryChanged_ = 0;
    dirty_ = 1;
    name_ = from.name_;
    typeName_ = from.typeName_;
    visible_ = from.visible_;
    static_ = from.static_;
    shadow_ = from.shadow_;
    script_ = from.script_;
    // Physics data is never shared: a new one is built for this node and takes the source's shape.
    physicData_ = nullptr;
    if (from.physicData_) {
        physicData_ = new CPPhysicData(this);
        physicData_->CopyShapeFrom(*from.physicData_);
    }
    UpdateTransform();
}

void CPGameObject::CopyRenderPart(const CPGameObject& source) {
    renderable_ = nullptr;
    // A system of this object's own would otherwise go on around it.
    if (particleSystem_) {
        particleSystem_->End();
        particleSystem_ = nullptr;
    }
    CPRenderable* const part = source.renderable_.Get();
    // Each branch needs both the part's dynamic type and this node's kind to match; with no match
    // renderable_ stays null.
    if (auto* const mesh = dynamic_cast<CPRenderObject*>(part); mesh && kind_ == KindMesh) {
        CPRefPtr<CPRenderObject> copy(new CPRenderObject(this));
        copy->CopyFrom(mesh);
        copy->SetOwner(this);
        renderable_ = copy;
    } else if (auto* const animated = dynamic_cast<CPAnimatedObject*>(part); animated && kind_ == KindAnimatedMesh) {
        CPRefPtr<CPAnimatedObject> copy(new CPAnimatedObject);
        copy->CopyFrom(*animated);
        copy->SetOwner(this);
        renderable_ = copy;
    } else if (auto* const light = dynamic_cast<CPLight*>(part); light && kind_ == KindLight) {
        CPRefPtr<CPLight> copy(new CPLight(light->GetLight()));
        copy->SetOwner(this);
        renderable_ = copy;
    } else if (auto* const sprite = dynamic_cast<CPSprite*>(part); sprite && kind_ == KindSprite) {
        CPRefPtr<CPSprite> copy(new CPSprite(0.0f));
        copy->CopyFrom(*sprite);
        copy->SetLinkedObject(this);
        renderable_ = copy;
    }
    CPParticleSource* const particles = CPParticleSource::Instance();
    // A particle system is cloned only for particle nodes whose source has one, and only while the
    // particle service exists.
    if (kind_ == KindParticles && source.particleSystem_ && particles != nullptr) {
        particleSystem_ = particles->CloneSystem(*source.particleSystem_, this);
    }
}

void CPGameObject::CopyAnimations(const CPGameObject& source) {
    // The kernel would go on stepping the old idle run, aimed at this object,
    // after the object itself is gone.
    if (idleAnimation_) {
        idleAnimation_->End();
    }
    animations_.clear();
    idleAnimation_ = nullptr;
    animated_ = 0;
    // AddAnimation marks the node animated again and picks out "idle" again.
    for (const auto& [name, animation] : source.animations_) {
        CPRefPtr<CPPartAnimation> copy(new CPPartAnimation);
        copy->CopyFrom(*animation);
        copy->SetTarget(this);
        AddAnimation(name, copy);
    }
}

// The copy's children are exactly the source's: a model copied over an
// earlier copy does not keep the earlier one's parts.
void CPGameObject::CopyChildren(const CPGameObject& source) {
    // Old children lose their back pointer before the lists are cleared.
    DetachChildren();
    children_.clear();
    childNames_.clear();
    for (const CPRefPtr<CPGameObject>& child : source.children_) {
        CPRefPtr<CPGameObject> copy(new CPGameObject(child->name_));
        copy->CopyFrom(child);
        AddChild(copy);
    }
}

void CPGameObject::DetachChildren() {
    // Only the back pointers are cleared; children_ keeps its references.
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->parent_ = nullptr;
    }
}

void CPGameObject::ApplyBurnMaterial() {
    if (burnMaterial_) {
        if (auto* const mesh = dynamic_cast<CPRenderObject*>(renderable_.Get()); mesh && kind_ == KindMesh) {
            mesh->SetMaterial(burnMaterial_);
        } else if (auto* const animated = dynamic_cast<CPAnimatedObject*>(renderable_.Get());
                   animated && kind_ == KindAnimatedMesh) {
            animated->SetMaterial(burnMaterial_);
        }
    }
    // Children are visited whether or not this node had a burn material.
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->ApplyBurnMaterial();
    }
}

void CPGameObject::StartFlame(bool unused) {
    // A negative flameType_ means no flame is pending.
    if (flameType_ >= 0) {
        AttachFlame();
    }
    // By index: a flame just attached is among the children too.
    for (size_t i = 0; i < children_.size(); ++i) {
        const CPRefPtr<CPGameObject> child = children_[i];
        child->StartFlame(unused);
    }
}

void CPGameObject::AttachFlame() {
    // flameType_ is set to -1 before anything can fail, so each pending flame is tried only once.
    const int32_t type = flameType_;
    flameType_ = -1;
    CPParticleSource* const particles = CPParticleSource::Instance();
    if (particles == nullptr) {
        return;
    }
    CPRefPtr<CPGameObject> flame(new CPGameObject(KindParticles, "flame"));
    const CPRefPtr<CPTask> system = particles->CloneFlame(type, flame.Get());
    if (!system) {
        return;
    }
    // Flame systems always run under order key 200, whatever key Add used.
    system->SetOrderKey(200);
    if (CPKernel* const kernel = GetKernel()) {
        kernel->AddTask(system);
    }
    flame->SetParticleSystem(system);
    AddChild(flame);
    // SetPosition marks this node dirty and passes the position on to the copies and the physics
    // data, so UpdateTransform places the new flame child under this world.
    SetPosition(position_);
    UpdateTransform();
}
