#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Render/PVertexModifier.h"
#include "scene/PRenderable.h"

class CPGameObject;

// The render part of a mesh node: its vertices in the node's own space,
// placed in the world again whenever the owner has moved, run through its
// vertex modifiers and handed to the frame. A part registered as a static
// mesh buffer carries the batch flag and is drawn from that buffer instead.
class CPRenderObject : public CPRenderable {
public:
    // The owner is not counted; quad lists have none.
    explicit CPRenderObject(CPGameObject* owner) : owner_(owner) {}

    int32_t GetObjectSize() const override { return sizeof(CPRenderObject); }
    const char* GetTypeName() const override { return "CPRenderObject"; }

    bool GetBatchFlag() const override { return batch_; }
    void SetBatchFlag(bool batch) override {
        batch_ = batch;
        ForgetFill();
    }
    int32_t GetVertexCount() const override { return static_cast<int32_t>(local_.size()); }
    int32_t GetIndexCount() const override { return static_cast<int32_t>(indices_.size()); }
    // Nothing when batched; the world vertices are placed again first when
    // the owner's geometry changed.
    void FillVertices(CPVertex* vertices, uint16_t* indices, uint16_t base, int32_t unused) override;
    void FillIndices(uint16_t* indices, int32_t unused, uint16_t* first, uint16_t* last) override;
    CPRefPtr<CPMaterial> GetMaterial() const override { return material_; }
    // Empty while modifiers run or the owner has moved since the last fill.
    CPFillMark GetFillMark() const override;
    void SetMaterial(const CPRefPtr<CPMaterial>& material) { material_ = material; }

    // Takes over the source's owner, geometry and material, its batch
    // buffer when batched, and clones of its modifiers.
    virtual void CopyFrom(const CPRefPtr<CPRenderObject>& source);
    void SetOwner(CPGameObject* owner) { owner_ = owner; }
    // The part then keeps the world vertices it last placed.
    void ForgetOwner(const CPGameObject* owner) {
        if (owner_ == owner) {
            owner_ = nullptr;
        }
    }
    // Drops the node's own vertex and index copies once the renderer's
    // buffer draws it.
    void DropGeometry() {
        local_.clear();
        world_.clear();
        indices_.clear();
        ForgetFill();
    }

    // The node's geometry; the world copies start as the same vertices.
    void SetGeometry(std::vector<CPVertex> vertices, std::vector<uint16_t> indices);
    const std::vector<CPVertex>& GetLocalVertices() const { return local_; }
    const std::vector<CPVertex>& GetWorldVertices() const { return world_; }
    // Colours the world copies, which keep it until they are placed again.
    void SetWorldDiffuse(uint32_t colour) {
        for (CPVertex& vertex : world_) {
            vertex.diffuse = colour;
        }
        ForgetFill();
    }
    const std::vector<uint16_t>& GetIndices() const { return indices_; }
    // Moves the node's own vertices: positions by the whole matrix, normals
    // by its rotation part, not renormalised.
    void TransformVertices(const plat::gfxx::D3DXMATRIX& matrix);

    void AddModifier(std::unique_ptr<CPVertexModifier> modifier) { modifiers_.push_back(std::move(modifier)); }
    void SetModifiersEnabled(bool enabled) {
        modifiersEnabled_ = enabled;
        ForgetFill();
    }

    // The owner's world matrix as last handed down, for drawing from the
    // static mesh buffer.
    const plat::gfxx::D3DXMATRIX* GetWorldMatrix() const override { return &worldMatrix_; }
    void SetWorldMatrix(const plat::gfxx::D3DXMATRIX& world) { worldMatrix_ = world; }
    const MeshBufferRecord* GetMeshBuffer() const override { return meshBuffer_.get(); }
    const std::string& GetBufferKey() const { return bufferKey_; }
    // Shared with the renderer's cache, so a cleared cache leaves the part
    // a record without buffers rather than a dangling one.
    void SetMeshBuffer(const std::string& key, std::shared_ptr<const MeshBufferRecord> record) {
        bufferKey_ = key;
        meshBuffer_ = std::move(record);
    }

private:
    void PlaceWorldVertices(const plat::gfxx::D3DXMATRIX& world);

    CPGameObject* owner_;
    bool modifiersEnabled_ = false;
    std::vector<std::unique_ptr<CPVertexModifier>> modifiers_;
    std::vector<CPVertex> local_;
    std::vector<uint16_t> indices_;
    std::vector<CPVertex> world_;
    CPRefPtr<CPMaterial> material_;
    bool batch_ = false;
    plat::gfxx::D3DXMATRIX worldMatrix_ = plat::gfxx::IdentityMatrix();
    std::string bufferKey_;
    std::shared_ptr<const MeshBufferRecord> meshBuffer_;
};
