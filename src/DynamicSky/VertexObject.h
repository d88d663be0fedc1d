#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Render/PDeviceResource.h"
#include "Render/PTexture.h"
#include "Render/PVertex.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfxx/Effect.h"

// A drawable of the sky module with its own buffers, texture and two effect
// slots, drawn straight onto the renderer's device outside the render queue.
class CPVertexObject : public CPDeviceResource {
public:
    CPVertexObject() = default;
    ~CPVertexObject() override;

    // Each releases what the slot held first; a file that cannot be read
    // leaves the slot empty. The texture, shared with every user of its file
    // (CPTexture::FromFile), answers the device's status: S_OK for a file
    // that cannot be read, an error for a picture it refuses.
    plat::HRESULT LoadTexture(const std::string& name);
    void LoadEffect(const std::string& name);
    void LoadSecondEffect(const std::string& name);

    // Keeps the lists and uploads them; unless `keepDrawn` the drawn
    // vertices become the given ones too. Lists beyond the sky's fixed buffers are
    // refused, with a log line, and nothing changes.
    bool Fill(const std::vector<CPVertex>& vertices, const std::vector<uint16_t>& indices, bool keepDrawn);
    // Drawn positions = source positions transformed as points.
    void TransformVertices(const plat::gfxx::D3DXMATRIX& matrix);
    // The uploaded triangles with the selected effect, or plainly without
    // one; E_FAIL without a device.
    plat::HRESULT Draw(float step);

    void OnLostDevice() override;
    void OnResetDevice() override;

    void SetSecondEffectFlag(bool second) { useSecond_ = second; }
    const std::vector<CPVertex>& GetDrawnVertices() const { return drawn_; }
    const std::vector<CPVertex>& GetSourceVertices() const { return source_; }
    const std::vector<uint16_t>& GetIndices() const { return indices_; }
    plat::gfx::Texture* GetTexture() const { return texture_ ? texture_->GetTexture() : nullptr; }
    plat::gfxx::Effect* GetEffect() const { return effect_.get(); }
    plat::gfxx::Effect* GetSecondEffect() const { return secondEffect_.get(); }

protected:
    std::vector<CPVertex>& DrawnVertices() { return drawn_; }

private:
    bool CreateBuffers();
    bool Upload();

    std::vector<CPVertex> drawn_;
    std::vector<CPVertex> source_;
    std::vector<uint16_t> indices_;
    CPRefPtr<CPTexture> texture_;
    plat::gfx::Owned<plat::gfxx::Effect> effect_;
    plat::gfx::Owned<plat::gfxx::Effect> secondEffect_;
    bool useSecond_ = false;
    plat::gfx::Owned<plat::gfx::VertexBuffer> vertexBuffer_;
    plat::gfx::Owned<plat::gfx::IndexBuffer> indexBuffer_;
};
