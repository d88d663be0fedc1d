#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Backend.h"
#include "platform/gfx/GlProgram.h"
#include "platform/gfx/PixelStretch.h"

struct SDL_Window;

namespace plat::gfx {

// The device over an OpenGL compatibility context on the SDL window. Every
// target but the window is stored top row first. The back buffer is the
// window's own when it can be (no multisampling, the window's size, and the
// depth buffer never shared with a texture target), drawn bottom row first
// and shown by a swap; otherwise it is a framebuffer object of its own (with
// alpha and depth, multisampled when asked), copied flipped onto the window
// at Present.
class GlBackend : public Backend {
public:
    GlBackend() = default;
    ~GlBackend() override;

    HRESULT Start(const D3DPRESENT_PARAMETERS& params) override;
    HRESULT Reset(const D3DPRESENT_PARAMETERS& params) override;
    std::string StartFailure() const override { return startFailure_; }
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
    bool MapsBuffers() const override { return true; }
    uint8_t* MapBuffer(BackendHandle buffer, UINT offset, UINT length, bool discard) override;
    void UnmapBuffer(BackendHandle buffer) override;
    BackendHandle CreateTexture(const TextureSpec& spec) override;
    void DestroyTexture(BackendHandle texture) override;
    void UploadTextureLevel(BackendHandle texture, bool cube, UINT face, UINT level, UINT width, UINT height,
                            const uint8_t* argb) override;
    void ReadTextureLevel(BackendHandle texture, bool cube, UINT face, UINT level, UINT width, UINT height,
                          uint8_t* argb) override;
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
    // Logs the reason and keeps it for StartFailure; the status.
    HRESULT RefuseStart(HRESULT status, const std::string& reason);
    void ApplyPresentation(const D3DPRESENT_PARAMETERS& params);
    void CreateBackBuffer(const D3DPRESENT_PARAMETERS& params);
    void CreateOffscreenBackBuffer();
    void DestroyBackBuffer();
    bool WindowFitsBackBuffer() const;
    // Moves the back buffer off the window, keeping what it holds.
    void LeaveWindow();
    bool TextureTakesWindowDepth(const DeviceState& state, bool usesDepth) const;
    void LeaveWindowForDepth(DeviceState& state, bool usesDepth);
    bool OnWindow(const Surface& surface) const;
    void ReadCaps();

    void Apply(DeviceState& state);
    void ApplyTargets(const DeviceState& state);
    void ApplyViewport(const DeviceState& state);
    void ApplyRenderStates(const DeviceState& state);
    void ApplyTextures(const DeviceState& state);
    void BindVertices(GLuint buffer, UINT offset, UINT stride, DWORD fvf);
    // Makes the buffer's store, holding the data when given, unless it has
    // one already.
    void MakeStore(BackendHandle buffer, const uint8_t* data);
    void StretchIntoTexture(const Surface& source, const RECT& sourceRect, const Surface& dest, const RECT& destRect,
                            bool linear);
    // Destination rows of a copy into a texture, held in the copy band.
    struct BandRows {
        UINT top;
        UINT count;
        UINT pitch;
    };
    // The band's rows of the stretch, each from the source rows its tap
    // mixes, read with their bytes in the order given.
    void StretchBand(const Surface& source, const RECT& sourceRect, const PixelStretch& stretch, const BandRows& band,
                     GLenum order);
    // The rectangle's pixels as B, G, R, A, top row first, pitch bytes apart.
    void ReadRect(const Surface& source, const RECT& rect, uint8_t* dest, UINT pitch);
    // Binds the framebuffer the source is read from.
    void BindReadSource(const Surface& source);
    // ReadRect from the framebuffer BindReadSource bound, leaving it bound,
    // with the bytes of each pixel in the order given (GL_BGRA or GL_RGBA).
    void ReadRows(const Surface& source, const RECT& rect, uint8_t* dest, UINT pitch, GLenum order);
    static GLenum NativeReadFormat();
    // A framebuffer to read a colour surface from, resolved if multisampled.
    GLuint ReadFramebuffer(const Surface& surface);
    GLuint BackBufferReadFramebuffer();
    void AttachColor(GLuint framebuffer, const Surface& surface);
    // Back to the framebuffer draws go to, after a copy or read.
    void RebindDrawTarget();
    void ClearWindowToBlack();
    // The framebuffer drawing into the surface: the window's, or the given
    // one with the surface attached.
    GLuint DrawFramebufferFor(GLuint framebuffer, const Surface& surface);
    // A rectangle of the surface in GL rows: flipped on the window.
    RECT GlRect(const Surface& surface, const RECT& rect) const;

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
    // A copy into a texture's source rows, and its band of destination rows.
    std::vector<uint8_t> copyRows_;
    std::vector<uint8_t> copyBand_;
    // Buffers without a store yet, with their sizes. The driver clears every
    // store it makes, so a store is made when its buffer is first written or
    // drawn from: a buffer made and never used costs nothing.
    std::unordered_map<BackendHandle, UINT> storeless_;
    bool unitsDisturbed_ = true;
    // The back buffer is the window's.
    bool onWindow_ = false;
    // The target being drawn is the window, whose rows run bottom first.
    bool flipped_ = false;
    bool depthAttached_ = false;
    bool autoDepth_ = false;
    // The driver is a software rasteriser: its pictures are in memory.
    bool rasterisesInMemory_ = false;
    // A copy into a texture went through memory, and once a frame with one
    // has been presented, such copies blit.
    bool copiedThroughMemory_ = false;
    bool blitsIntoTextures_ = false;
    std::string startFailure_;
};

}  // namespace plat::gfx
