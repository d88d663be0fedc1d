/*
 * Carries out the device's calls on OpenGL 4.5 through SDL. Start makes the context, the programs,
 * one vertex array, a stream buffer, four framebuffers and per-stage samplers, then the back
 * buffer. Each Draw first brings GL up to the dirty parts of DeviceState (targets, viewport,
 * render states, textures), then binds the vertices and issues the draw. The back buffer is either
 * the window's own framebuffer, drawn with a lower-left clip origin, or offscreen renderbuffers
 * that Present blits to the window; it leaves the window for good once a texture target needs
 * depth. Buffers get their GL store lazily through storeless_, and textures keep their uploaded B,
 * G, R, A byte order, with red and blue swizzled back when sampled.
 */
#include "platform/gfx/GlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/PLog.h"
#include "platform/Window.h"
#include "platform/gfx/BaseTexture.h"
#include "platform/gfx/DriverMemory.h"
#include "platform/gfx/DriverNames.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/ProgramHook.h"
#include "platform/gfx/PixelStretch.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/VertexLayout.h"

namespace plat::gfx {
namespace {

// Any value outside the six known types falls back to triangles.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
        case D3DPT_POINTLIST:
            return GL_POINTS;
        case D3DPT_LINELIST:
            return GL_LINES;
        case D3DPT_LINESTRIP:
            return GL_LINE_STRIP;
        case D3DPT_TRIANGLELIST:
            return GL_TRIANGLES;
        case D3DPT_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN:
            return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// Indexed by the D3DCMP value: entry 0 has no D3DCMP meaning and maps to GL_ALWAYS, as does
// anything from 9 up; D3DCMP_LESSEQUAL (4) gives GL_LEQUAL.
GLenum CompareFunction(DWORD function) {
    static const GLenum kFunctions[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return function < 9 ? kFunctions[function] : GL_ALWAYS;
}

// D3DBLEND values 1 to 11 index the table directly, so D3DBLEND_INVSRCALPHA (6) gives
// GL_ONE_MINUS_SRC_ALPHA; 0 and anything past 11 give GL_ONE.
GLenum BlendFactor(DWORD blend) {
    static const GLenum kFactors[] = {GL_ONE,
                                      GL_ZERO,
                                      GL_ONE,
                                      GL_SRC_COLOR,
                                      GL_ONE_MINUS_SRC_COLOR,
                                      GL_SRC_ALPHA,
                                      GL_ONE_MINUS_SRC_ALPHA,
                                      GL_DST_ALPHA,
                                      GL_ONE_MINUS_DST_ALPHA,
                                      GL_DST_COLOR,
                                      GL_ONE_MINUS_DST_COLOR,
                                      GL_SRC_ALPHA_SATURATE};
    return blend < 12 ? kFactors[blend] : GL_ONE;
}

// Indexed by D3DBLENDOP: 0 and anything past MAX (5) add.
GLenum BlendEquation(DWORD op) {
    static const GLenum kEquations[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                        GL_MIN,      GL_MAX};
    return op < 6 ? kEquations[op] : GL_FUNC_ADD;
}

void SetEnabled(GLenum capability, bool enabled) {
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

// WRAP and any unknown value repeat.
GLint AddressMode(DWORD mode) {
    switch (mode) {
        case D3DTADDRESS_MIRROR:
            return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP:
            return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_REPEAT;
    }
}

// Any min filter other than point or none counts as linear, anisotropic included, since anisotropy
// is set apart in the sampler. A mip filter of none ignores the mips, point takes the nearest
// level, and anything else blends two levels: linear min with point mip gives
// GL_LINEAR_MIPMAP_NEAREST.
GLint MinFilter(DWORD min, DWORD mip) {
    const bool linear = min != D3DTEXF_POINT && min != D3DTEXF_NONE;
    switch (mip) {
        case D3DTEXF_NONE:
            return linear ? GL_LINEAR : GL_NEAREST;
        case D3DTEXF_POINT:
            return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        default:
            return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

// Writes one stage's D3D sampler states into a GL sampler object, which ApplyTextures then binds
// to that stage's unit.
void ApplySampler(GLuint sampler, const DWORD (&states)[kSamplerStateCount], DWORD maxAnisotropy) {
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(states[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(states[D3DSAMP_ADDRESSV]));
    const DWORD mag = states[D3DSAMP_MAGFILTER];
    const DWORD min = states[D3DSAMP_MINFILTER];
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                        mag == D3DTEXF_POINT || mag == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, MinFilter(min, states[D3DSAMP_MIPFILTER]));
    const bool anisotropic = mag == D3DTEXF_ANISOTROPIC || min == D3DTEXF_ANISOTROPIC;
    // Anisotropy counts only when either filter asks for it, and is then clamped to
    // 1..maxAnisotropy: 16 asked on a driver reporting 8 gives 8, and 0 gives 1; ReadCaps keeps
    // maxAnisotropy at least 1, as std::clamp needs.
    const DWORD anisotropy = anisotropic ? std::clamp<DWORD>(states[D3DSAMP_MAXANISOTROPY], 1, maxAnisotropy) : 1;
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(anisotropy));
    // D3D's MAXMIPLEVEL names the most detailed level allowed, so it becomes GL's lowest LOD: 2
    // keeps sampling off levels 0 and 1.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(states[D3DSAMP_MAXMIPLEVEL]));
    // The packed D3DCOLOR (A, R, G, B from the top byte down) is unpacked into GL's R, G, B, A
    // floats: 0xFF800000 gives (0.502, 0, 0, 1).
    const std::array<float, 4> border = {static_cast<float>((states[D3DSAMP_BORDERCOLOR] >> 16) & 0xFF) / 255.0f,
                                         static_cast<float>((states[D3DSAMP_BORDERCOLOR] >> 8) & 0xFF) / 255.0f,
                                         static_cast<float>(states[D3DSAMP_BORDERCOLOR] & 0xFF) / 255.0f,
                                         static_cast<float>(states[D3DSAMP_BORDERCOLOR] >> 24) / 255.0f};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border.data());
}

// Swaps rows pairwise from both ends through one row of scratch; the middle row of an odd count
// stays put. rows has to be at least 1, as bottom starts at rows - 1.
void FlipRows(uint8_t* pixels, UINT pitch, UINT rows) {
    std::vector<uint8_t> row(pitch);
    for (UINT top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        std::copy_n(pixels + top * pitch, pitch, row.data());
        std::copy_n(pixels + bottom * pitch, pitch, pixels + top * pitch);
        std::copy_n(row.data(), pitch, pixels + bottom * pitch);
    }
}

// Only these two formats keep their alpha; the others read alpha as opaque, through the texture
// swizzle or through ReadPixels.
bool HasAlpha(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5; }

// Mesa's software rasterisers draw into the process's own memory.
bool DrawsInMemory() {
    const char* const renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string_view name = renderer != nullptr ? renderer : "";
    // A null renderer string counts as not drawing in memory.
    return name.find("llvmpipe") != std::string_view::npos || name.find("softpipe") != std::string_view::npos;
}

// Right and bottom are exclusive, so {10, 20, 74, 52} is 64 x 32.
PixelSize SizeOf(const RECT& rect) {
    return {static_cast<UINT>(rect.right - rect.left), static_cast<UINT>(rect.bottom - rect.top)};
}

// The most a copy into a texture holds in memory at once: a band of the
// destination's rows.
constexpr size_t kCopyBandBytes = size_t{256} << 10;

// The pitch is 4 bytes a pixel: a 1024-wide destination gives 262144 / 4096 = 64 rows, clamped to
// at least one row and at most the height.
UINT RowsPerBand(const PixelSize& size) {
    const size_t pitch = static_cast<size_t>(size.width) * 4;
    return static_cast<UINT>(std::clamp<size_t>(kCopyBandBytes / pitch, 1, size.height));
}

// 0 means a single-sample back buffer. Non-maskable quality 0 gives 2 samples and any higher
// quality 4, the two levels the adapter reports; the counted types pass their number through.
GLsizei SampleCount(const D3DPRESENT_PARAMETERS& params) {
    switch (params.MultiSampleType) {
        case D3DMULTISAMPLE_NONE:
            return 0;
        case D3DMULTISAMPLE_NONMASKABLE:
            return params.MultiSampleQuality == 0 ? 2 : 4;
        default:
            return static_cast<GLsizei>(params.MultiSampleType);
    }
}

// A negative offset marks a component the vertex format lacks: the array is switched off and the
// program reads the constant instead. Otherwise the pointer is a byte offset into the bound array
// buffer: base, the stream's offset, plus the component's place in the vertex.
void AttributeOrConstant(GLuint slot, int offset, GLint size, GLenum type, GLboolean normalized, UINT stride, UINT base,
                         const float (&constant)[4]) {
    if (offset < 0) {
        glDisableVertexAttribArray(slot);
        glVertexAttrib4fv(slot, constant);
        return;
    }
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, size, type, normalized, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(base + static_cast<UINT>(offset))));
}

}  // namespace

// Names are freed only in this device's own context; while another
// device's context is current, the names there are that device's, and this
// context's objects go with the context itself. Either way the other
// device's context stays current.
GlBackend::~GlBackend() {
    // A backend whose context was never made has nothing to free.
    if (context_ == nullptr) {
        return;
    }
    if (SDL_GL_GetCurrentContext() == static_cast<SDL_GLContext>(context_)) {
        DestroyBackBuffer();
        const GLuint framebuffers[] = {drawFramebuffer_, readFramebuffer_, resolveFramebuffer_, copyFramebuffer_};
        glDeleteFramebuffers(4, framebuffers);
        glDeleteBuffers(1, &streamBuffer_);
        glDeleteSamplers(GlProgram::kStages, samplers_);
        glDeleteVertexArrays(1, &vertexArray_);
        // Only this device's own context is released from current; the context is then deleted
        // below in either case.
        SDL_GL_MakeCurrent(window_, nullptr);
    }
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

// Asks for a compatibility profile with alpha, depth and stencil, and retries once with none of
// them if that fails, then reads the version text and needs 4.5 or later. Every refusal goes
// through RefuseStart, which keeps the reason in startFailure_.
HRESULT GlBackend::CreateContext(const D3DPRESENT_PARAMETERS& params) {
    if (params.hDeviceWindow == nullptr || params.hDeviceWindow->GetSdlWindow() == nullptr) {
        return RefuseStart(D3DERR_INVALIDCALL, "the graphics device needs a window");
    }
    window_ = params.hDeviceWindow->GetSdlWindow();
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    // What a back buffer on the window needs; without it the back buffer
    // stays off the window.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        // A context without these bits can still draw; the back buffer then goes offscreen, as
        // WindowFitsBackBuffer will not find the bits it needs on the window.
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        context_ = SDL_GL_CreateContext(window_);
    }
    if (context_ == nullptr) {
        return RefuseStart(D3DERR_NOTAVAILABLE, std::string("no OpenGL context can be made: ") + SDL_GetError());
    }
    // The version text ("2.1 Mesa ...") is there in every version; the
    // number queries came with 3.0 and leave an older context's at 0.
    const char* const version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2) {
        return RefuseStart(D3DERR_NOTAVAILABLE, "OpenGL 4.5 needed, the driver names no version");
    }
    // Major and minor fold into one number: 4.6 gives 46 and passes, 3.3 gives 33 and is refused.
    if (major * 10 + minor < 45) {
        return RefuseStart(D3DERR_NOTAVAILABLE,
                           "OpenGL 4.5 needed, " + std::to_string(major) + "." + std::to_string(minor) + " found");
    }
    return S_OK;
}

// Logs and keeps the reason, then hands the status back, so a caller can refuse in one return.
HRESULT GlBackend::RefuseStart(HRESULT status, const std::string& reason) {
    LogMessage(GetLogStream(), 0, "Graphics device: %s", reason.c_str());
    startFailure_ = reason;
    return status;
}

// KeepDriverMemory runs before the context is made, as its own comment asks; every GL object after
// it needs the context; ApplyPresentation settles full screen before CreateBackBuffer measures the
// window's drawable.
HRESULT GlBackend::Start(const D3DPRESENT_PARAMETERS& params) {
    KeepDriverMemory();
    const HRESULT context = CreateContext(params);
    if (Failed(context)) {
        return context;
    }
    if (!program_.Build()) {
        return RefuseStart(D3DERR_NOTAVAILABLE, "the OpenGL driver does not build the drawing programs");
    }
    // D3D's clip space: y up to the top row, depth from 0 to 1.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glGenVertexArrays(1, &vertexArray_);
    // The one vertex array is made and bound here; BindVertices sets its attributes on whatever
    // array is bound.
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &streamBuffer_);
    glGenFramebuffers(1, &drawFramebuffer_);
    glGenFramebuffers(1, &readFramebuffer_);
    glGenFramebuffers(1, &resolveFramebuffer_);
    glGenFramebuffers(1, &copyFramebuffer_);
    // One sampler per program stage; ApplyTextures rewrites each one and binds it to its unit.
    glGenSamplers(GlProgram::kStages, samplers_);
    ReadCaps();
    // Chooses whether StretchRect's first-frame copies into textures go through memory.
    rasterisesInMemory_ = DrawsInMemory();
    ApplyPresentation(params);
    CreateBackBuffer(params);
    return S_OK;
}

// Only presentation and the back buffer are rebuilt; the context, programs and other objects stay.
// A back buffer that had left the window goes back onto it if the new size and bits fit.
HRESULT GlBackend::Reset(const D3DPRESENT_PARAMETERS& params) {
    DestroyBackBuffer();
    ApplyPresentation(params);
    CreateBackBuffer(params);
    return S_OK;
}

// A driver that rejects the anisotropy query raises a GL error; that, or a value below 1, leaves
// anisotropy at 1, the floor ApplySampler's clamp needs.
void GlBackend::ReadCaps() {
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    GLfloat maxAnisotropy = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy);
    if (glGetError() != GL_NO_ERROR || maxAnisotropy < 1.0f) {
        maxAnisotropy = 1.0f;
    }
    caps_ = StandardCaps();
    // The texture size limit comes from the driver; the other fields keep the values StandardCaps
    // sets.
    caps_.MaxTextureWidth = static_cast<DWORD>(maxTexture);
    caps_.MaxTextureHeight = static_cast<DWORD>(maxTexture);
    caps_.MaxAnisotropy = static_cast<DWORD>(maxAnisotropy);
}

// Switches only when the window's state disagrees with the parameters: full screen while Windowed
// is set, or windowed while it is not. Failures are logged rather than returned, so Start and
// Reset go on.
void GlBackend::ApplyPresentation(const D3DPRESENT_PARAMETERS& params) {
    const bool fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (fullScreen == (params.Windowed != FALSE) &&
        SDL_SetWindowFullscreen(window_, params.Windowed ? 0 : SDL_WINDOW_FULLSCREEN) != 0) {
        LogMessage(GetLogStream(), 0, "Full-screen switch failed: %s", SDL_GetError());
    }
    // Only IMMEDIATE turns waiting for the display off; every other interval waits one refresh.
    const int interval = params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1;
    if (SDL_GL_SetSwapInterval(interval) != 0) {
        LogMessage(GetLogStream(), 0, "Swap interval %d not available: %s", interval, SDL_GetError());
    }
}

// A multisampled back buffer always goes offscreen, as the window was asked for no samples; so
// does one whose size or bits do not match the window's.
void GlBackend::CreateBackBuffer(const D3DPRESENT_PARAMETERS& params) {
    width_ = static_cast<GLsizei>(params.BackBufferWidth);
    height_ = static_cast<GLsizei>(params.BackBufferHeight);
    samples_ = SampleCount(params);
    autoDepth_ = params.EnableAutoDepthStencil != FALSE;
    onWindow_ = samples_ == 0 && WindowFitsBackBuffer();
    if (!onWindow_) {
        CreateOffscreenBackBuffer();
    }
}

// The window's framebuffer holds the back buffer only at the exact drawable size and with at least
// 8 alpha bits, 24 depth and 8 stencil, the bits of the offscreen GL_RGBA8 and GL_DEPTH24_STENCIL8
// buffers, so LeaveWindow can blit depth and stencil across.
bool GlBackend::WindowFitsBackBuffer() const {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    if (width != width_ || height != height_) {
        return false;
    }
    // Binds the default framebuffer to both points; callers cannot count on the earlier binding
    // afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const auto size = [](GLenum attachment, GLenum what) {
        GLint bits = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, what, &bits);
        return bits;
    };
    return size(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE) >= 8 &&
           size(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) == 24 &&
           size(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) == 8;
}

// Makes the colour renderbuffer, a combined depth-stencil one when auto depth is on, and, with
// multisampling, a single-sample colour buffer that BackBufferReadFramebuffer resolves into. None
// is attached here; AttachColor, ApplyTargets and LeaveWindow attach them. A sample count of 0
// gives plain storage.
void GlBackend::CreateOffscreenBackBuffer() {
    glGenRenderbuffers(1, &backColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, backColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width_, height_);
    if (autoDepth_) {
        glGenRenderbuffers(1, &backDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, backDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width_, height_);
    }
    if (samples_ > 0) {
        glGenRenderbuffers(1, &resolveColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    }
}

// Moves the back buffer off the window in mid-frame: it makes the offscreen buffers and copies the
// window's colour, and with auto depth its depth and stencil, into them, so the frame drawn so far
// carries on. The destination runs from height_ to 0, turning the window's bottom-first rows into
// the top-first rows offscreen targets use.
void GlBackend::LeaveWindow() {
    onWindow_ = false;
    CreateOffscreenBackBuffer();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFramebuffer_);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor_);
    // Without auto depth, backDepth_ is 0 and this detaches; the depth and stencil bits are then
    // left out of the blit.
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, backDepth_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    GLbitfield what = GL_COLOR_BUFFER_BIT;
    what |= autoDepth_ ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0;
    glBlitFramebuffer(0, 0, width_, height_, 0, height_, width_, 0, what, GL_NEAREST);
    // Depth is detached again, so a later copy into copyFramebuffer_ is not tied to the back
    // buffer's depth size.
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    // Draws go to drawFramebuffer_ from here on; the caller marks the targets dirty, so
    // ApplyTargets attaches the new renderbuffers.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
}

// Only the back buffer is ever on the window; texture levels never are.
bool GlBackend::OnWindow(const Surface& surface) const {
    return onWindow_ && surface.Kind() == SurfaceKind::BackBuffer;
}

// GL ignores name 0, so buffers that were never made need no check.
void GlBackend::DestroyBackBuffer() {
    const GLuint buffers[] = {backColor_, backDepth_, resolveColor_};
    glDeleteRenderbuffers(3, buffers);
    backColor_ = backDepth_ = resolveColor_ = 0;
}

// Leaves framebuffer bound to both the read and draw points; a texture surface attaches its own
// level of a 2D texture.
void GlBackend::AttachColor(GLuint framebuffer, const Surface& surface) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (surface.Kind() == SurfaceKind::BackBuffer) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor_);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.Texture(),
                               static_cast<GLint>(surface.Level()));
    }
}

// Returns the framebuffer to draw into and leaves it bound: 0 for the back buffer on the window,
// otherwise the given framebuffer with the surface's colour attached.
GLuint GlBackend::DrawFramebufferFor(GLuint framebuffer, const Surface& surface) {
    if (OnWindow(surface)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return 0;
    }
    AttachColor(framebuffer, surface);
    return framebuffer;
}

// Window rows count from the bottom: on a 600-row back buffer, rows 0 to 100 from the top become
// 600 down to 500, so a blit reads or writes them flipped. Other surfaces keep the rect, as their
// rows are already top first.
RECT GlBackend::GlRect(const Surface& surface, const RECT& rect) const {
    if (!OnWindow(surface)) {
        return rect;
    }
    return RECT{rect.left, height_ - rect.top, rect.right, height_ - rect.bottom};
}

// The window cannot lend its depth buffer to a texture: a texture target
// that tests, writes or clears the depth moves the back buffer off the
// window for good. Targets drawn without depth (the post effects) leave it
// there, which spares a copy of the whole picture every frame.
bool GlBackend::TextureTakesWindowDepth(const DeviceState& state, bool usesDepth) const {
    return usesDepth && onWindow_ && !OnWindow(*state.renderTarget) && state.depthStencil != nullptr;
}

// Called before each draw and clear; once LeaveWindow has run, onWindow_ stays false until
// CreateBackBuffer runs again, so this moves a back buffer at most once.
void GlBackend::LeaveWindowForDepth(DeviceState& state, bool usesDepth) {
    if (TextureTakesWindowDepth(state, usesDepth)) {
        LeaveWindow();
        state.dirty |= kDirtyTargets;
    }
}

// Sets flipped_ for ApplyViewport and RebindDrawTarget: the lower-left origin for the back buffer
// on the window, upper-left for every other target, so offscreen rows stay top first as in D3D.
void GlBackend::ApplyTargets(const DeviceState& state) {
    const Surface& target = *state.renderTarget;
    flipped_ = OnWindow(target);
    glClipControl(flipped_ ? GL_LOWER_LEFT : GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    if (DrawFramebufferFor(drawFramebuffer_, target) == 0) {
        // On the window the window's own depth buffer serves whenever a depth surface is set.
        depthAttached_ = state.depthStencil != nullptr;
        return;
    }
    // Depth of another sample count, or smaller than the target, cannot join
    // it (GL would clip every draw to the depth's size); draws then go
    // without depth, as they would fail to test against it anyway.
    const Surface* depth = state.depthStencil;
    // The renderbuffer attached is always backDepth_; the depth surface only decides whether depth
    // joins, by sample type and size: a 1024 x 512 target with 800 x 600 depth draws without it,
    // as 800 < 1024. While the back buffer is still on the window a texture target gets no depth,
    // since LeaveWindowForDepth has already moved it off if the draw uses depth.
    depthAttached_ = !onWindow_ && depth != nullptr &&
                     depth->Desc().MultiSampleType == target.Desc().MultiSampleType &&
                     depth->Desc().Width >= target.Desc().Width && depth->Desc().Height >= target.Desc().Height;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthAttached_ ? backDepth_ : 0);
}

void GlBackend::ApplyViewport(const DeviceState& state) {
    const D3DVIEWPORT9& viewport = state.viewport;
    // Rows count from the top under the upper-left clip origin, from the
    // bottom on the window.
    const auto y = static_cast<GLint>(flipped_ ? static_cast<UINT>(height_) - viewport.Y - viewport.Height : viewport.Y);
    glViewport(static_cast<GLint>(viewport.X), y, static_cast<GLsizei>(viewport.Width),
               static_cast<GLsizei>(viewport.Height));
    // The scissor box matches the viewport; it applies only while the scissor test is on, as Clear
    // turns it on around its glClear.
    glScissor(static_cast<GLint>(viewport.X), y, static_cast<GLsizei>(viewport.Width),
              static_cast<GLsizei>(viewport.Height));
    glDepthRange(viewport.MinZ, viewport.MaxZ);
}

void GlBackend::ApplyRenderStates(const DeviceState& state) {
    const DWORD* rs = state.renderStates;
    // The window keeps its depth buffer when the device draws without one.
    SetEnabled(GL_DEPTH_TEST, depthAttached_ && rs[D3DRS_ZENABLE] != D3DZB_FALSE);
    glDepthMask(depthAttached_ && rs[D3DRS_ZWRITEENABLE] != FALSE ? GL_TRUE : GL_FALSE);
    glDepthFunc(CompareFunction(rs[D3DRS_ZFUNC]));
    // The upper-left origin mirrors the screen, so GL's clockwise is what
    // D3D sees as counter-clockwise.
    SetEnabled(GL_CULL_FACE, rs[D3DRS_CULLMODE] != D3DCULL_NONE);
    glFrontFace(rs[D3DRS_CULLMODE] == D3DCULL_CCW ? GL_CCW : GL_CW);
    glCullFace(GL_FRONT);
    SetEnabled(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != FALSE);
    // One pair of factors serves both colour and alpha.
    glBlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
    glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    glColorMask((mask & D3DCOLORWRITEENABLE_RED) != 0, (mask & D3DCOLORWRITEENABLE_GREEN) != 0,
                (mask & D3DCOLORWRITEENABLE_BLUE) != 0, (mask & D3DCOLORWRITEENABLE_ALPHA) != 0);
    SetEnabled(GL_MULTISAMPLE, rs[D3DRS_MULTISAMPLEANTIALIAS] != FALSE);
    SetEnabled(GL_DITHER, rs[D3DRS_DITHERENABLE] != FALSE);
    // Any fill mode other than wireframe or point fills, solid included.
    glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                     : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                                             : GL_FILL);
}

// LeaveWindowForDepth runs first, since moving off the window marks the targets dirty and has to
// be done before ApplyTargets attaches them. The dirty bits are not cleared here; Draw clears them
// once the program has read them.
void GlBackend::Apply(DeviceState& state) {
    // Depth counts as used whenever the z test is on, whatever ZWRITEENABLE says.
    LeaveWindowForDepth(state, state.renderStates[D3DRS_ZENABLE] != D3DZB_FALSE);
    if ((state.dirty & kDirtyTargets) != 0) {
        ApplyTargets(state);
        // The viewport's rows and the depth test follow the target.
        state.dirty |= kDirtyViewport | kDirtyRenderStates;
    }
    if ((state.dirty & kDirtyViewport) != 0) {
        ApplyViewport(state);
    }
    if ((state.dirty & kDirtyRenderStates) != 0) {
        ApplyRenderStates(state);
    }
    // Texture work outside a draw leaves other textures bound to the units.
    if ((state.dirty & kDirtyTextures) != 0 || unitsDisturbed_) {
        ApplyTextures(state);
        unitsDisturbed_ = false;
    }
}

// Each unit gets either a 2D or a cube binding, with the other target cleared, so no unit holds
// both. Every stage's sampler is rewritten, even when only one texture changed.
void GlBackend::ApplyTextures(const DeviceState& state) {
    for (int i = 0; i < GlProgram::kStages; ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        const BaseTexture* texture = state.textures[i];
        const bool cube = texture != nullptr && texture->GetType() == D3DRTYPE_CUBETEXTURE;
        glBindTexture(GL_TEXTURE_2D, texture != nullptr && !cube ? texture->Handle() : 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube ? texture->Handle() : 0);
        ApplySampler(samplers_[i], state.samplerStates[i], caps_.MaxAnisotropy);
        glBindSampler(static_cast<GLuint>(i), samplers_[i]);
    }
    // Leaves unit 0 active; the upload, read and LOD paths bind on whatever unit is active, which
    // is why they set unitsDisturbed_.
    glActiveTexture(GL_TEXTURE0);
}

void GlBackend::Clear(DeviceState& state, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    LeaveWindowForDepth(state, (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0);
    // The bits stay set: the program still has to see a new viewport.
    if ((state.dirty & kDirtyTargets) != 0) {
        ApplyTargets(state);
        ApplyViewport(state);
    } else if ((state.dirty & kDirtyViewport) != 0) {
        ApplyViewport(state);
    }
    // A clear ignores the write masks and covers the viewport only.
    glEnable(GL_SCISSOR_TEST);
    GLbitfield mask = 0;
    if ((flags & D3DCLEAR_TARGET) != 0) {
        // The colour mask is opened for the clear and not put back; the kDirtyRenderStates bit set
        // at the end has the next draw set it again.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // A D3DCOLOR of 0x80FF0000 clears to (1, 0, 0, 0.502).
        glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((color >> 8) & 0xFF) / 255.0f, static_cast<float>(color & 0xFF) / 255.0f,
                     static_cast<float>(color >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_ZBUFFER) != 0) {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_STENCIL) != 0) {
        glStencilMask(0xFF);
        glClearStencil(static_cast<GLint>(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
    glDisable(GL_SCISSOR_TEST);
    state.dirty |= kDirtyRenderStates;
}

// Skips all GL work when the buffer, offset, stride and format match the last binding;
// DestroyBuffer clears binding_, so a name that is reused is set up again.
void GlBackend::BindVertices(GLuint buffer, UINT offset, UINT stride, DWORD fvf) {
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const VertexBinding wanted{buffer, offset, stride, fvf};
    if (wanted.buffer == binding_.buffer && wanted.offset == binding_.offset && wanted.stride == binding_.stride &&
        wanted.fvf == binding_.fvf) {
        return;
    }
    binding_ = wanted;
    const VertexLayout layout = VertexLayout::FromFvf(fvf);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The position always sits at offset 0 of the vertex: 4 floats for a pre-transformed position,
    // 3 otherwise.
    AttributeOrConstant(kAttribPosition, 0, layout.preTransformed ? 4 : 3, GL_FLOAT, GL_FALSE, stride, offset, kZero);
    AttributeOrConstant(kAttribNormal, layout.normal, 3, GL_FLOAT, GL_FALSE, stride, offset, kZero);
    // D3DCOLOR is B, G, R, A in memory.
    AttributeOrConstant(kAttribDiffuse, layout.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset, kWhite);
    // A missing colour reads as white diffuse or black specular, and missing texture coordinates
    // as zero.
    AttributeOrConstant(kAttribSpecular, layout.specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset, kZero);
    // Only the first two texture coordinate sets reach the program.
    AttributeOrConstant(kAttribTexCoord0, layout.texCoordSets > 0 ? layout.texCoord[0] : -1, 2, GL_FLOAT, GL_FALSE,
                        stride, offset, kZero);
    AttributeOrConstant(kAttribTexCoord1, layout.texCoordSets > 1 ? layout.texCoord[1] : -1, 2, GL_FLOAT, GL_FALSE,
                        stride, offset, kZero);
}

// A program set on the state applies itself; program_ is then told to forget its binding, so its
// next Apply binds afresh. If program_ cannot be made, the draw is dropped.
void GlBackend::Draw(DeviceState& state, const DrawCall& call) {
    Apply(state);
    if (state.program != nullptr) {
        state.program->Apply(state);
        program_.ForgetBinding();
    } else if (!program_.Apply(state, state.fvf)) {
        // Why the program could not be made is in the log already.
        state.dirty = 0;
        return;
    }
    // The dirty bits are cleared only after both Apply and the program have read them.
    state.dirty = 0;
    const GLenum mode = PrimitiveMode(call.type);
    const auto count = static_cast<GLsizei>(VertexCountOf(call.type, call.primitiveCount));
    // User-pointer draws refill the one stream buffer each time with count times stride bytes, a
    // new store under the same name, so a binding_ that matches can be kept.
    if (call.userVertices != nullptr) {
        glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * call.userStride, call.userVertices,
                     GL_STREAM_DRAW);
        BindVertices(streamBuffer_, 0, call.userStride, state.fvf);
        glDrawArrays(mode, 0, count);
        return;
    }
    const StreamSource& stream = state.stream;
    // A buffer that was never stored gets its store from the memory copy first, so the draw reads
    // the bytes the engine wrote.
    MakeStore(stream.buffer->Handle(), stream.buffer->Data());
    BindVertices(stream.buffer->Handle(), stream.offset, stream.stride, state.fvf);
    if (!call.indexed) {
        glDrawArrays(mode, static_cast<GLint>(call.startVertex), count);
        return;
    }
    MakeStore(state.indices->Handle(), state.indices->Data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.indices->Handle());
    // Indices are 16-bit, so startIndex counts 2 bytes each (index 30 starts at byte 60);
    // baseVertex is added to every index.
    glDrawElementsBaseVertex(mode, count, GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(call.startIndex) * 2),
                             call.baseVertex);
}

// Gives the framebuffer to read a surface from: 0 for the back buffer on the window, the resolved
// offscreen back buffer, or readFramebuffer_ with the texture level attached.
GLuint GlBackend::ReadFramebuffer(const Surface& surface) {
    if (OnWindow(surface)) {
        return 0;
    }
    if (surface.Kind() == SurfaceKind::BackBuffer) {
        return BackBufferReadFramebuffer();
    }
    AttachColor(readFramebuffer_, surface);
    return readFramebuffer_;
}

// A multisampled back buffer is first resolved into resolveColor_ through a same-size blit, and
// that single-sample copy is what gets read or scaled. The resolve framebuffer is left bound for
// drawing.
GLuint GlBackend::BackBufferReadFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor_);
    if (samples_ == 0) {
        return readFramebuffer_;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return resolveFramebuffer_;
}

// Copies between surfaces with a framebuffer blit, flipping rows through GlRect where either side
// is the window, unless the memory path of StretchIntoTexture applies.
void GlBackend::StretchRect(const Surface& source, const RECT& sourceRect, const Surface& dest, const RECT& destRect,
                            D3DTEXTUREFILTERTYPE filter) {
    if (rasterisesInMemory_ && !blitsIntoTextures_ && dest.Kind() == SurfaceKind::TextureLevel) {
        StretchIntoTexture(source, sourceRect, dest, destRect, filter == D3DTEXF_LINEAR);
        // Marks the frame, so Present turns later copies into blits and frees the memory buffers.
        copiedThroughMemory_ = true;
        return;
    }
    const GLuint read = ReadFramebuffer(source);
    const GLuint draw = DrawFramebufferFor(copyFramebuffer_, dest);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    const RECT from = GlRect(source, sourceRect);
    const RECT to = GlRect(dest, destRect);
    glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                      GL_COLOR_BUFFER_BIT, filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    // The blit left the copy framebuffers bound; drawing resumes on the current target.
    RebindDrawTarget();
}

// On a software rasteriser the copies into textures of the first frame that
// makes any go through memory: the driver's blit would compile programs of
// its own at its first use, the costliest step of that frame (the game's
// first menu frame), where the picture is in memory already and reads back
// as a copy. Later frames blit, which costs each frame less than reading
// back. A draw could not take the blit's place, as the window's picture
// cannot be sampled. Only the source rows the copy mixes are read, and a
// band of the destination at a time is held.
void GlBackend::StretchIntoTexture(const Surface& source, const RECT& sourceRect, const Surface& dest,
                                   const RECT& destRect, bool linear) {
    const PixelSize from = SizeOf(sourceRect);
    const PixelSize to = SizeOf(destRect);
    const bool sameSize = from.width == to.width && from.height == to.height;
    const PixelStretch stretch(from, to, linear);
    const UINT toPitch = to.width * 4;
    const UINT bandRows = RowsPerBand(to);
    // Holds one band: 64 rows of a 1024-wide destination make 256 KiB.
    copyBand_.resize(static_cast<size_t>(bandRows) * toPitch);
    BindReadSource(source);
    // The bytes travel in the order the source holds them, which reads
    // as a plain copy; the stretch mixes each byte apart, and a render
    // target takes them back in the same order.
    const GLenum order = NativeReadFormat();
    glBindTexture(GL_TEXTURE_2D, dest.Texture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (UINT top = 0; top < to.height; top += bandRows) {
        const UINT rows = std::min(bandRows, to.height - top);
        // At the same size, the band's rows are read directly into copyBand_; otherwise each
        // output row is mixed from its source rows.
        if (sameSize) {
            const auto first = sourceRect.top + static_cast<int32_t>(top);
            ReadRows(source, RECT{sourceRect.left, first, sourceRect.right, first + static_cast<int32_t>(rows)},
                     copyBand_.data(), toPitch, order);
        } else {
            StretchBand(source, sourceRect, stretch, BandRows{top, rows, toPitch}, order);
        }
        // The upload uses the byte order the read used, so the texels land as the source held
        // them.
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(dest.Level()), destRect.left,
                        destRect.top + static_cast<int32_t>(top), static_cast<GLsizei>(to.width),
                        static_cast<GLsizei>(rows), order, GL_UNSIGNED_BYTE, copyBand_.data());
    }
    // glBindTexture above changed the active unit's texture, so the next Apply rebinds every unit.
    unitsDisturbed_ = true;
    RebindDrawTarget();
}

// Holds at most two source rows at a time in copyRows_ and reads again only when the tap's row
// pair changes, so an enlargement that maps many output rows to one pair reads it once;
// PixelStretch then mixes each output row into copyBand_ with the tap's share.
void GlBackend::StretchBand(const Surface& source, const RECT& sourceRect, const PixelStretch& stretch,
                            const BandRows& band, GLenum order) {
    const auto fromPitch = static_cast<UINT>(sourceRect.right - sourceRect.left) * 4;
    copyRows_.resize(static_cast<size_t>(fromPitch) * 2);
    const PixelStretch::Tap* held = nullptr;
    for (UINT row = 0; row < band.count; ++row) {
        const PixelStretch::Tap& tap = stretch.RowTap(band.top + row);
        if (held == nullptr || held->first != tap.first || held->second != tap.second) {
            const auto first = sourceRect.top + static_cast<int32_t>(tap.first);
            const auto last = sourceRect.top + static_cast<int32_t>(tap.second);
            // The pair is read as one rect from first to second inclusive: one row or two.
            ReadRows(source, RECT{sourceRect.left, first, sourceRect.right, last + 1}, copyRows_.data(), fromPitch,
                     order);
            held = &tap;
        }
        const uint8_t* const upper = copyRows_.data();
        // When both taps name the same row, that row serves as both inputs.
        stretch.StretchRow(upper, tap.second != tap.first ? upper + fromPitch : upper, tap.share,
                           copyBand_.data() + static_cast<size_t>(row) * band.pitch);
    }
}

// Reads rect into dest at pitch bytes a row, top row first whatever the source: window rows are
// read from the lower GL row up and then flipped in memory.
void GlBackend::ReadRows(const Surface& source, const RECT& rect, uint8_t* dest, UINT pitch, GLenum order) {
    const PixelSize size = SizeOf(rect);
    const RECT rows = GlRect(source, rect);
    // PACK_ROW_LENGTH, in pixels, lets the read land in a wider buffer; it is set back to 0 so
    // other reads pack tightly.
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
    // For the window GlRect gives top > bottom, so the smaller of the two is GL's first row.
    glReadPixels(rows.left, std::min(rows.top, rows.bottom), static_cast<GLsizei>(size.width),
                 static_cast<GLsizei>(size.height), order, GL_UNSIGNED_BYTE, dest);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (OnWindow(source)) {
        FlipRows(dest, pitch, size.height);
    }
}

// Red first or blue first, as the bound read framebuffer holds its bytes.
GLenum GlBackend::NativeReadFormat() {
    GLint format = GL_BGRA;
    GLint type = GL_UNSIGNED_BYTE;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &type);
    // Anything other than unsigned-byte RGBA is read as BGRA.
    return type == GL_UNSIGNED_BYTE && format == GL_RGBA ? GL_RGBA : GL_BGRA;
}

void GlBackend::BindReadSource(const Surface& source) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadFramebuffer(source));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

// Reads in BGRA, the memory layout of a D3DCOLOR, and restores the draw binding that
// BindReadSource disturbed.
void GlBackend::ReadRect(const Surface& source, const RECT& rect, uint8_t* dest, UINT pitch) {
    BindReadSource(source);
    ReadRows(source, rect, dest, pitch, GL_BGRA);
    RebindDrawTarget();
}

// Formats without alpha get their alpha byte forced to 0xFF in every pixel; pixel i sits at row i
// / width, column i % width, so on a 640-wide surface pixel 1300 has its alpha at 2 * pitch + 83.
void GlBackend::ReadPixels(const Surface& source, uint8_t* dest, UINT pitch) {
    const D3DSURFACE_DESC& desc = source.Desc();
    ReadRect(source, RECT{0, 0, static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height)}, dest, pitch);
    if (!HasAlpha(desc.Format)) {
        for (UINT i = 0; i < desc.Width * desc.Height; ++i) {
            dest[(i / desc.Width) * pitch + (i % desc.Width) * 4 + 3] = 0xFF;
        }
    }
}

// The first Present after a copy through memory switches later copies to blits for good and frees
// both band buffers, since swapping with empty vectors gives their storage back.
void GlBackend::Present() {
    if (copiedThroughMemory_ && !blitsIntoTextures_) {
        blitsIntoTextures_ = true;
        std::vector<uint8_t>().swap(copyRows_);
        std::vector<uint8_t>().swap(copyBand_);
    }
    // On the window the back buffer is the window's own, so a swap shows it.
    if (onWindow_) {
        SDL_GL_SwapWindow(window_);
        return;
    }
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(window_, &windowWidth, &windowHeight);
    const GLuint read = BackBufferReadFramebuffer();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Whenever the placed picture leaves part of the drawable uncovered, the window is cleared to
    // black first.
    const win::PictureRect shown = win::PlacePicture(width_, height_, windowWidth, windowHeight);
    if (shown.width != windowWidth || shown.height != windowHeight) {
        ClearWindowToBlack();
    }
    // Our rows run top first; the window's bottom first.
    const GLint top = windowHeight - shown.top;
    // The destination y runs down from top to top - height, which flips the rows; on a 1080-row
    // window with shown.top 60 and height 960, the picture fills GL rows 1020 down to 60, scaled
    // linearly.
    glBlitFramebuffer(0, 0, width_, height_, shown.left, top, shown.left + shown.width, top - shown.height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(window_);
    // The blit, and any clear to black, left the default framebuffer bound.
    RebindDrawTarget();
}

// The bars beside the picture. The colour mask the draws set is kept; a
// clear of the device sets its own colour.
void GlBackend::ClearWindowToBlack() {
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

// Sends both read and draw back to the target ApplyTargets chose: the window while flipped_,
// otherwise drawFramebuffer_.
void GlBackend::RebindDrawTarget() { glBindFramebuffer(GL_FRAMEBUFFER, flipped_ ? 0 : drawFramebuffer_); }

// Names a buffer without a store; its size waits in storeless_ until MakeStore, UploadBuffer or
// MapBuffer gives it one, so a buffer filled wholly in memory is stored once, together with its
// data. Returns 0 when GL makes no name.
BackendHandle GlBackend::CreateBuffer(UINT size, bool index) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    if (buffer == 0) {
        return 0;
    }
    // Noting the buffer may be refused inside a load; the name goes back then.
    try {
        storeless_[buffer] = size;
    } catch (...) {
        glDeleteBuffers(1, &buffer);
        throw;
    }
    // Counted only once the name is sure to be kept.
    DriverNames::Made();
    return buffer;
}

// Does nothing for a buffer that already has a store. data may be null, as from MapBuffer, which
// leaves the new store's bytes undefined until written.
void GlBackend::MakeStore(BackendHandle buffer, const uint8_t* data) {
    const auto storeless = storeless_.find(buffer);
    if (storeless == storeless_.end()) {
        return;
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    glBufferData(GL_COPY_WRITE_BUFFER, storeless->second, data, GL_DYNAMIC_DRAW);
    storeless_.erase(storeless);
}

void GlBackend::UploadBuffer(BackendHandle buffer, const uint8_t* data, UINT size, UINT offset, UINT length,
                             bool discard) {
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    // erase returns 1 for a buffer that has no store yet, which then gets its whole store from
    // data, whatever range was written; a discard of the full range also replaces the store.
    if (storeless_.erase(buffer) != 0 || (discard && offset == 0 && length == size)) {
        // A first store, or a fresh one: draws still queued keep reading the
        // old one.
        glBufferData(GL_COPY_WRITE_BUFFER, size, data, GL_DYNAMIC_DRAW);
    } else {
        // Only the bytes written travel; the rest of the store stays as the
        // copy in memory has it, so checks made on that copy hold here too.
        glBufferSubData(GL_COPY_WRITE_BUFFER, offset, length, data + offset);
    }
}

// A storeless buffer gets its store first, since only an existing store can have a range mapped.
uint8_t* GlBackend::MapBuffer(BackendHandle buffer, UINT offset, UINT length, bool discard) {
    MakeStore(buffer, nullptr);
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    // An invalidated store is replaced while draws still read the old one.
    const GLbitfield access = GL_MAP_WRITE_BIT | (discard ? GL_MAP_INVALIDATE_BUFFER_BIT : 0);
    return static_cast<uint8_t*>(glMapBufferRange(GL_COPY_WRITE_BUFFER, offset, length, access));
}

void GlBackend::UnmapBuffer(BackendHandle buffer) {
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
}

void GlBackend::DestroyBuffer(BackendHandle buffer) {
    storeless_.erase(buffer);
    // A later buffer can get the same name; clearing binding_ makes BindVertices set it up again.
    if (binding_.buffer == buffer) {
        binding_ = VertexBinding{};
    }
    glDeleteBuffers(1, &buffer);
    // A buffer the driver could not name is destroyed too.
    if (buffer != 0) {
        DriverNames::Deleted();
    }
}

BackendHandle GlBackend::CreateTexture(const TextureSpec& spec) {
    // Drains older errors, since glGetError reports one flag at a time, so the check below sees
    // only this texture's.
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLenum target = spec.cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(target, texture);
    // Every format is held as 4 bytes a texel in immutable storage with fixed levels and size; a
    // failure below deletes the name and returns 0.
    glTexStorage2D(target, static_cast<GLsizei>(spec.levels), GL_RGBA8, static_cast<GLsizei>(spec.width),
                   static_cast<GLsizei>(spec.height));
    // Only the levels made exist, so a one-level texture stays complete
    // under a mip filter.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(spec.levels) - 1);
    if (!spec.renderTarget) {
        // Uploads keep their B, G, R, A bytes in that order, which the driver
        // copies as they are where it would reorder every texel; sampling
        // swaps red and blue back. Render targets are drawn into, not
        // uploaded.
        glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
        glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, GL_RED);
    }
    // A format without alpha samples as opaque, whatever its fourth byte holds.
    if (!HasAlpha(spec.format)) {
        glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
    // glBindTexture replaced the active unit's binding.
    unitsDisturbed_ = true;
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    DriverNames::Made();
    return texture;
}

void GlBackend::DestroyTexture(BackendHandle texture) {
    glDeleteTextures(1, &texture);
    DriverNames::Deleted();
}

// For a cube, face 0 to 5 is added to POSITIVE_X, in the same order as D3DCUBEMAP_FACES; the rows
// arrive packed, width * 4 bytes apart.
void GlBackend::UploadTextureLevel(BackendHandle texture, bool cube, UINT face, UINT level, UINT width, UINT height,
                                   const uint8_t* argb) {
    glBindTexture(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The bytes in memory order: red and blue trade places in sampling.
    glTexSubImage2D(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0,
                    static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, argb);
    unitsDisturbed_ = true;
}

void GlBackend::ReadTextureLevel(BackendHandle texture, bool cube, UINT face, UINT level, UINT width, UINT height,
                                 uint8_t* argb) {
    glBindTexture(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The bytes come back in the order they were uploaded: the swizzle acts
    // only in sampling.
    glGetTexImage(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA,
                  GL_UNSIGNED_BYTE, argb);
    unitsDisturbed_ = true;
}

// Sets the texture's base level: lod 2 samples from level 2 down, leaving out the two most
// detailed levels.
void GlBackend::SetTextureLod(BackendHandle texture, bool cube, UINT lod) {
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    glBindTexture(target, texture);
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, static_cast<GLint>(lod));
    unitsDisturbed_ = true;
}

}  // namespace plat::gfx
