#pragma once

#include "platform/gfx/Backend.h"
#include "platform/gfx/GlProgram.h"

struct SDL_Window;

namespace plat::gfx {

// The device over an OpenGL compatibility context on the SDL window. The
// back buffer is a framebuffer object of its own (with alpha and depth,
// multisampled when asked), stored top row first like every other target,
// and flipped onto the window at Present.
class GlBackend : public Backend {
public:
    GlBackend() = default;
    ~GlBackend() override;

    HRESULT Start(const D3DPRESENT_PARAMETERS& params) override;
    HRESULT Reset(const D3DPRESENT_PARAMETERS& params) override;
    D3DCAPS9 GetCaps() const override { return caps_; }

    void BeginScene() override {}
    void EndScene() override {}
    void Clear(DeviceState& state, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    void Draw(DeviceState& state, const DrawCall& call) override;
    void Present() override;

    BackendHandle CreateBuffer(UINT size, bool index) override;
    void UploadBuffer(BackendHandle buffer, const uint8_t* data, UINT size, UINT offset, UINT length,
                      bool discard) override;
    void DestroyBuffer(BackendHandle buffer) override;
    BackendHandle CreateTexture(const TextureSpec& spec) override;
    void DestroyTexture(BackendHandle texture) override;
    void UploadTextureLevel(BackendHandle texture, bool cube, UINT face, UINT level, UINT width, UINT height,
                            const uint8_t* argb) override;
    void SetTextureLod(BackendHandle texture, bool cube, UINT lod) override;

    void StretchRect(const Surface& source, const RECT& sourceRect, const Surface& dest, const RECT& destRect,
                     D3DTEXTUREFILTERTYPE filter) override;
    void ReadPixels(const Surface& source, uint8_t* dest, UINT pitch) override;

private:
    struct VertexBinding {
        GLuint buffer = 0;
        UINT offset = 0;
        UINT stride = 0;
        DWORD fvf = 0;
    };

    HRESULT CreateContext(const D3DPRESENT_PARAMETERS& params);
    void ApplyPresentation(const D3DPRESENT_PARAMETERS& params);
    void CreateBackBuffer(const D3DPRESENT_PARAMETERS& params);
    void DestroyBackBuffer();
    void ReadCaps();

    void Apply(DeviceState& state);
    void ApplyTargets(const DeviceState& state);
    void ApplyViewport(const DeviceState& state);
    void ApplyRenderStates(const DeviceState& state);
    void ApplyTextures(const DeviceState& state);
    void BindVertices(GLuint buffer, UINT offset, UINT stride, DWORD fvf);
    // A framebuffer to read a colour surface from, resolved if multisampled.
    GLuint ReadFramebuffer(const Surface& surface);
    GLuint BackBufferReadFramebuffer();
    void AttachColor(GLuint framebuffer, const Surface& surface);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    D3DCAPS9 caps_{};
    GlProgram program_;
    GLuint vertexArray_ = 0;
    GLuint streamBuffer_ = 0;
    GLuint samplers_[GlProgram::kStages] = {};
    GLuint drawFramebuffer_ = 0;
    GLuint readFramebuffer_ = 0;
    GLuint resolveFramebuffer_ = 0;
    // The destination of copies, so the draw target's attachments stay put.
    GLuint copyFramebuffer_ = 0;
    GLuint backColor_ = 0;
    GLuint backDepth_ = 0;
    GLuint resolveColor_ = 0;
    GLsizei width_ = 0;
    GLsizei height_ = 0;
    GLsizei samples_ = 0;
    VertexBinding binding_;
    bool unitsDisturbed_ = true;
};

}  // namespace plat::gfx
