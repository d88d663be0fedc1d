#pragma once

// A box as a render part: 24 vertices (four per face, outward normals,
// texture corners) and 36 indices, placed at a centre, or drawn from mesh
// buffers with a world matrix when batched.

#include <memory>
#include <vector>

#include "Render/PPerspectiveCamera.h"
#include "scene/PRenderable.h"

namespace boxes {

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

inline std::vector<CPVertex> BoxVertices(const D3DXVECTOR3& centre, float half, uint32_t color) {
    const D3DXVECTOR3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<CPVertex> vertices;
    for (const D3DXVECTOR3& n : normals) {
        // u x v = -n makes the corners below turn clockwise seen from outside.
        const D3DXVECTOR3 v = n.y != 0.0f ? D3DXVECTOR3(0, 0, 1) : D3DXVECTOR3(0, 1, 0);
        D3DXVECTOR3 u;
        D3DXVec3Cross(&u, &n, &v);
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners) {
            const D3DXVECTOR3 p = centre + (n + u * c[0] + v * c[1]) * half;
            vertices.push_back(CPVertex{p.x, p.y, p.z, n.x, n.y, n.z, color, 0, (c[0] + 1) * 0.5f,
                                        (1 - c[1]) * 0.5f, 0, 0});
        }
    }
    return vertices;
}

inline std::vector<uint16_t> BoxIndices() {
    std::vector<uint16_t> indices;
    for (uint16_t face = 0; face < 6; ++face) {
        for (const uint16_t corner : {0, 1, 2, 0, 2, 3}) {
            indices.push_back(static_cast<uint16_t>(face * 4 + corner));
        }
    }
    return indices;
}

// A camera at the eye looking at the target, z up, field of view 1 rad,
// near 1, far 200.
inline CPRefPtr<CPPerspectiveCamera> LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& target) {
    CPRefPtr<CPPerspectiveCamera> camera(new CPPerspectiveCamera);
    camera->SetEye(eye);
    camera->SetTarget(target);
    camera->SetUp(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    camera->SetFieldOfView(1.0f);
    camera->SetNear(1.0f);
    camera->SetFar(200.0f);
    camera->Update();
    return camera;
}

class BoxRenderable : public CPRenderable {
public:
    BoxRenderable(const CPRefPtr<CPMaterial>& material, const D3DXVECTOR3& centre, float half,
                  uint32_t color = 0xFFFFFFFF)
        : material_(material), vertices_(BoxVertices(centre, half, color)), indices_(BoxIndices()), half_(half),
          color_(color) {}

    int32_t GetObjectSize() const override { return sizeof(BoxRenderable); }
    const char* GetTypeName() const override { return "BoxRenderable"; }

    bool GetBatchFlag() const override { return batch_; }
    void SetBatchFlag(bool batch) override {
        batch_ = batch;
        ForgetFill();
    }
    int32_t GetVertexCount() const override { return static_cast<int32_t>(vertices_.size()); }
    int32_t GetIndexCount() const override { return static_cast<int32_t>(indices_.size()); }
    void FillVertices(CPVertex* vertices, uint16_t* indices, uint16_t base, int32_t) override {
        if (batch_) {
            return;
        }
        std::copy(vertices_.begin(), vertices_.end(), vertices);
        for (size_t i = 0; i < indices_.size(); ++i) {
            indices[i] = static_cast<uint16_t>(indices_[i] + base);
        }
    }
    CPRefPtr<CPMaterial> GetMaterial() const override { return material_; }
    // The box's vertices change only when it is moved or batched.
    CPFillMark GetFillMark() const override { return KeptFillMark(); }

    const D3DXMATRIX* GetWorldMatrix() const override { return &world_; }
    const MeshBufferRecord* GetMeshBuffer() const override { return record_.get(); }

    // Drawn from the record with the world matrix from now on.
    void Batch(const std::shared_ptr<MeshBufferRecord>& record, const D3DXMATRIX& world) {
        record_ = record;
        world_ = world;
        batch_ = true;
        ForgetFill();
    }
    void MoveTo(const D3DXVECTOR3& centre) {
        vertices_ = BoxVertices(centre, half_, color_);
        ForgetFill();
    }
    const std::vector<CPVertex>& Vertices() const { return vertices_; }
    const std::vector<uint16_t>& Indices() const { return indices_; }

private:
    CPRefPtr<CPMaterial> material_;
    std::vector<CPVertex> vertices_;
    std::vector<uint16_t> indices_;
    float half_;
    uint32_t color_;
    bool batch_ = false;
    D3DXMATRIX world_;
    std::shared_ptr<MeshBufferRecord> record_;
};

}  // namespace boxes
