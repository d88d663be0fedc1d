#include "scene/PGameObject.h"

#include <cstdio>
#include <utility>

#include "core/PKernel.h"
#include "core/PScriptHandles.h"
#include "game/PCarBase.h"
#include "game/PEnemyController.h"
#include "scene/DescriptionDocument.h"
#include "scene/PRenderObject.h"
#include "platform/Random.h"
#include "scene/RayQuery.h"
#include "script/PScriptManager.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Starts a task under the given key unless it already runs.
void StartTask(const CPRefPtr<CPTask>& task, int32_t orderKey) {
    CPKernel* const kernel = GetKernel();
    if (kernel == nullptr || task->IsRunning()) {
        return;
    }
    task->SetOrderKey(orderKey);
    kernel->AddTask(task);
}

}  // namespace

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
    Remove();
    if (kind_ == KindParticles && particleSystem_) {
        particleSystem_->End();
    }
}

void CPGameObject::SetCarRef(const CPRefPtr<CPCarBase>& car) { car_ = car; }

void CPGameObject::CollectSubtree(std::vector<CPRefPtr<CPGameObject>>& objects) {
    objects.emplace_back(this);
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->CollectSubtree(objects);
    }
}

void CPGameObject::Add(int32_t orderKey) {
    if (added_ != 0) {
        return;
    }
    added_ = 1;
    if (idleAnimation_) {
        StartTask(idleAnimation_, orderKey);
    }
    if (kind_ == KindParticles && visible_ != 0 && particleSystem_) {
        StartTask(particleSystem_, orderKey);
    }
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->Add(orderKey);
    }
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

void CPGameObject::OnAnimationEnd() {
    if (script_) {
        SendToScript("animation_end", CPScriptHandles::Format(this));
    }
}

void CPGameObject::CopyFrom(const CPRefPtr<CPGameObject>& source) {
    kind_ = source->kind_;
    renderable_ = source->renderable_;
    ownVolume_ = source->ownVolume_;
    partVolumes_ = source->partVolumes_;
    descriptionFile_ = source->descriptionFile_;
    param_ = source->param_;
    visible_ = source->visible_;
    static_ = source->static_;
    collidable_ = source->collidable_;
    shadow_ = source->shadow_;
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->parent_ = nullptr;
    }
    children_.clear();
    childNames_.clear();
    for (const CPRefPtr<CPGameObject>& child : source->children_) {
        CPRefPtr<CPGameObject> copy(new CPGameObject(child->kind_, child->name_));
        copy->CopyFrom(child);
        copy->position_ = child->position_;
        copy->rotation_ = child->rotation_;
        AddChild(copy);
    }
    dirty_ = 1;
}

void CPGameObject::SendToScript(const char* command, const std::string& params) const {
    if (CPScriptManager* const scripts = GetScriptManager()) {
        scripts->SendCommandByObject(script_, command, params);
    }
}

void CPGameObject::AddChild(const CPRefPtr<CPGameObject>& child) {
    child->parent_ = this;
    children_.push_back(child);
    childNames_[child->name_] = child;
}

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
    for (size_t i = 1; i < lods_.size(); ++i) {
        if (lods_[i].object) {
            copies.push_back(lods_[i].object);
        }
    }
    return copies;
}

void CPGameObject::SetPosition(const D3DXVECTOR3& position) {
    for (const CPRefPtr<CPGameObject>& copy : GetLevelsOfDetail()) {
        copy->SetPosition(position);
    }
    position_ = position;
    geometryChanged_ = 0;
    dirty_ = 1;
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
    plat::gfxx::D3DXMatrixMultiply(&local_, &rotation, &translation);
    plat::gfxx::D3DXMatrixMultiply(&world_, &local_, &parentMatrix_);
    PlaceVolumesAndChildren();
}

void CPGameObject::UpdateBounds(const D3DXMATRIX& local) {
    for (const CPRefPtr<CPGameObject>& copy : GetLevelsOfDetail()) {
        copy->UpdateBounds(local);
    }
    plat::gfxx::D3DXMatrixMultiply(&world_, &local, &parentMatrix_);
    PlaceVolumesAndChildren();
}

void CPGameObject::PlaceVolume(CPBoundingVolume& volume) const {
    D3DXMATRIX placed;
    plat::gfxx::D3DXMatrixMultiply(&placed, &volume.GetLocalMatrix(), &world_);
    volume.SetWorldMatrix(placed);
    volume.Transform();
}

void CPGameObject::PlaceVolumesAndChildren() {
    for (CPBoundingVolume& volume : partVolumes_) {
        PlaceVolume(volume);
    }
    PlaceVolume(ownVolume_);
    boundsBox_.FromVolume(ownVolume_);
    pickBox_.FromVolumes(partVolumes_);
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->geometryChanged_ = 0;
        child->parentMatrix_ = world_;
        child->dirty_ = 1;
        child->UpdateTransform();
        pickBox_.Merge(child->pickBox_);
        boundsBox_.Merge(child->boundsBox_);
    }
    if (shadow_ != 0) {
        boundsBox_.ExtendByShadow();
    }
    boundsBox_.Recompute();
    geometryChanged_ = 1;
    dirty_ = 0;
    if (kind_ == KindMesh) {
        if (auto* const mesh = dynamic_cast<CPRenderObject*>(renderable_.Get())) {
            mesh->SetWorldMatrix(world_);
        }
    }
}

void CPGameObject::SetBoundingVolume(const CPBoundingVolume& volume) {
    ownVolume_ = volume;
    boundsBox_.FromVolume(ownVolume_);
}

bool CPGameObject::IntersectRay(RayQuery& query) {
    if (collidable_ == 0 || query.ignore == this) {
        return false;
    }
    if (!pickBox_.IntersectsSegment(query.origin, query.direction, query.length)) {
        return false;
    }
    bool hit = false;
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
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->IntersectRay(query);
    }
    return true;
}

CPRefPtr<CPGameObject> CPGameObject::FindScriptedAncestor() {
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
    ClearStaticInSubtree();
    script_ = script;
}

void CPGameObject::ClearStaticInSubtree() {
    static_ = 0;
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->ClearStaticInSubtree();
    }
}

void CPGameObject::AddAnimation(const std::string& name, const CPRefPtr<CPTask>& animation) {
    animated_ = 1;
    static_ = 0;
    animations_[name] = animation;
    if (name == "idle") {
        idleAnimation_ = animation;
    }
}

CPRefPtr<CPTask> CPGameObject::FindAnimation(const std::string& name) const {
    const auto found = animations_.find(name);
    return found == animations_.end() ? nullptr : found->second;
}

bool CPGameObject::LoadDescription() { return LoadDescriptionDocument(descriptionFile_, description_); }

void CPGameObject::SendDamage(const D3DXVECTOR3& source, const D3DXVECTOR3& direction, float amount,
                              int32_t weaponKind, bool silent) {
    if (script_ && !silent) {
        char text[64];
        std::snprintf(text, sizeof(text), "%.2f", amount);
        SendToScript("damage", text);
    }
    if (controller_ != nullptr) {
        controller_->OnDamage(source, direction, amount, weaponKind, silent);
    }
}

void CPGameObject::ApplyBurnMaterial() {
    if (burnMaterial_ && kind_ == KindMesh) {
        if (auto* part = dynamic_cast<CPRenderObject*>(renderable_.Get())) {
            part->SetMaterial(burnMaterial_);
        }
    }
    for (const CPRefPtr<CPGameObject>& child : children_) {
        child->ApplyBurnMaterial();
    }
}

void CPGameObject::SetControllerFlagRandomly(bool gib) {
    if (controller_ != nullptr && plat::Rand() % 2 == 1) {
        controller_->SetGibFlag(gib ? 1 : 0);
    }
}

void CPGameObject::ControllerOnAnimationEnd() {
    if (controller_ != nullptr) {
        controller_->OnAnimationEnd();
    }
}

void CPGameObject::ControllerUpdate() {
    if (controller_ != nullptr) {
        controller_->Update();
    }
}
