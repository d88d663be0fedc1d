/*
 * Keeps a part's local vertices and a world copy. When the owner reports changed geometry,
 * FillVertices places the world copy by the owner's matrix and clears the flag. It then writes the
 * vertices out through the modifier chain, or as they are, with indices offset by base. The fill
 * mark is forgotten whenever the world copy or the batch state changes.
 */
#include "scene/PRenderObject.h"

#include <algorithm>

#include "scene/PGameObject.h"

using plat::gfxx::D3DXMATRIX;

namespace {

// Multiplies a row vector by the matrix, with w taken as 1 and no divide.
void PlacePosition(const CPVertex& from, CPVertex& to, const D3DXMATRIX& m) {
    to.x = from.x * m._11 + from.y * m._21 + from.z * m._31 + m._41;
    to.y = from.x * m._12 + from.y * m._22 + from.z * m._32 + m._42;
    to.z = from.x * m._13 + from.y * m._23 + from.z * m._33 + m._43;
}

// Uses the upper 3x3 only, so translation never reaches the normals.
void PlaceNormal(const CPVertex& from, CPVertex& to, const D3DXMATRIX& m) {
    to.nx = from.nx * m._11 + from.ny * m._21 + from.nz * m._31;
    to.ny = from.nx * m._12 + from.ny * m._22 + from.nz * m._32;
    to.nz = from.nx * m._13 + from.ny * m._23 + from.nz * m._33;
}

}  // namespace

void CPRenderObject::FillVertices(CPVertex* vertices, uint16_t* indices, uint16_t base, int32_t) {
    if (batch_ || world_.empty()) {
        return;
    }
    if (owner_ != nullptr && owner_->IsGeometryChanged()) {
        PlaceWorldVertices(owner_->GetWorldMatrix());
        owner_->ClearGeometryChanged();
    }
    const int32_t count = static_cast<int32_t>(world_.size());
    if (modifiersEnabled_ && !modifiers_.empty()) {
        // The first modifier reads the world copy and writes the output; each later one works on
        // the output in place.
        modifiers_.front()->Apply(vertices, world_.data(), count);
        for (size_t i = 1; i < modifiers_.size(); ++i) {
            modifiers_[i]->Apply(vertices, vertices, count);
        }
    } else {
        std::copy(world_.begin(), world_.end(), vertices);
    }
    for (size_t i = 0; i < indices_.size(); ++i) {
        // For example, indices 0,1,2 with base 40 become 40,41,42.
        indices[i] = static_cast<uint16_t>(indices_[i] + base);
    }
}

CPFillMark CPRenderObject::GetFillMark() const {
    const bool modified = modifiersEnabled_ && !modifiers_.empty();
    const bool moved = owner_ != nullptr && owner_->IsGeometryChanged();
    return modified || moved ? CPFillMark{} : KeptFillMark();
}

void CPRenderObject::FillIndices(uint16_t* indices, int32_t, uint16_t* first, uint16_t* last) {
    if (world_.empty() || indices_.empty()) {
        return;
    }
    std::copy(indices_.begin(), indices_.end(), indices);
    *first = indices_.front();
    *last = indices_.back();
}

void CPRenderObject::CopyFrom(const CPRefPtr<CPRenderObject>& source) {
    // The copied vertices need not match what the last filling wrote.
    ForgetFill();
    owner_ = source->owner_;
    local_ = source->local_;
    world_ = source->world_;
    indices_ = source->indices_;
    material_ = source->material_;
    batch_ = source->GetBatchFlag();
    if (batch_) {
        bufferKey_ = source->bufferKey_;
        meshBuffer_ = source->meshBuffer_;
    }
    modifiersEnabled_ = source->modifiersEnabled_;
    modifiers_.clear();
    for (const std::unique_ptr<CPVertexModifier>& modifier : source->modifiers_) {
        // Each modifier is cloned, so the two parts never share one.
        modifiers_.push_back(modifier->Clone());
    }
}

void CPRenderObject::SetGeometry(std::vector<CPVertex> vertices, std::vector<uint16_t> indices) {
    // The world copy has to be taken before local_ takes the moved vector.
    world_ = vertices;
    local_ = std::move(vertices);
    indices_ = std::move(indices);
    ForgetFill();
}

void CPRenderObject::TransformVertices(const D3DXMATRIX& matrix) {
    for (CPVertex& vertex : local_) {
        // This copy is needed: otherwise to.x would be overwritten before from.x is read again for
        // y and z.
        const CPVertex before = vertex;
        PlacePosition(before, vertex, matrix);
        PlaceNormal(before, vertex, matrix);
    }
}

void CPRenderObject::PlaceWorldVertices(const D3DXMATRIX& world) {
    ForgetFill();
    for (size_t i = 0; i < local_.size() && i < world_.size(); ++i) {
        PlacePosition(local_[i], world_[i], world);
        PlaceNormal(local_[i], world_[i], world);
        // The colour returns from the local copy, so SetWorldDiffuse lasts only until the next
        // placing.
        world_[i].diffuse = local_[i].diffuse;
    }
}
