#pragma once

#include <cstdint>
#include <vector>

#include "scene/PRenderable.h"

// The render part of a mesh object: its vertices and 16-bit indices, the
// drawn copy of the vertices that the frame takes, and its material.
class CPRenderObject : public CPRenderable {
public:
    int32_t GetObjectSize() const override { return sizeof(CPRenderObject); }
    const char* GetTypeName() const override { return "CPRenderObject"; }

    bool GetBatchFlag() const override { return batch_; }
    void SetBatchFlag(bool batch) override { batch_ = batch; }
    int32_t GetVertexCount() const override { return static_cast<int32_t>(vertices_.size()); }
    int32_t GetIndexCount() const override { return static_cast<int32_t>(indices_.size()); }
    // Writes the drawn copy and the indices offset by base (wrapping in
    // 16 bits); nothing when batched or when there is no drawn copy.
    void FillVertices(CPVertex* vertices, uint16_t* indices, uint16_t base, int32_t unused) override;
    CPRefPtr<CPMaterial> GetMaterial() const override { return material_; }
    void SetMaterial(CPRefPtr<CPMaterial> material) { material_ = material; }

    std::vector<CPVertex>& GetVertices() { return vertices_; }
    const std::vector<CPVertex>& GetVertices() const { return vertices_; }
    std::vector<uint16_t>& GetIndices() { return indices_; }
    const std::vector<uint16_t>& GetIndices() const { return indices_; }
    // The copy of the vertices that is drawn; it holds as many entries as
    // the vertex list.
    std::vector<CPVertex>& GetWorldVertices() { return worldVertices_; }
    const std::vector<CPVertex>& GetWorldVertices() const { return worldVertices_; }

private:
    std::vector<CPVertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<CPVertex> worldVertices_;
    CPRefPtr<CPMaterial> material_;
    bool batch_ = false;
};
