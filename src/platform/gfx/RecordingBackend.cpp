/*
 * Implements the backend by appending each request to the shared Recording as a readable call
 * string, with draws and StretchRects also kept whole. Buffer and texture names come from a
 * counter and are counted with DriverNames. Texture levels are stored by handle, face and level so
 * they can be read back, while buffer contents are not kept.
 */
#include "platform/gfx/RecordingBackend.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/gfx/DriverNames.h"
#include "platform/gfx/VertexLayout.h"

namespace plat::gfx {
namespace {

const char* PrimitiveName(D3DPRIMITIVETYPE type) {
    switch (type) {
        case D3DPT_POINTLIST:
            return "POINTLIST";
        case D3DPT_LINELIST:
            return "LINELIST";
        case D3DPT_LINESTRIP:
            return "LINESTRIP";
        case D3DPT_TRIANGLELIST:
            return "TRIANGLELIST";
        case D3DPT_TRIANGLESTRIP:
            return "TRIANGLESTRIP";
        case D3DPT_TRIANGLEFAN:
            return "TRIANGLEFAN";
    }
    // Any value outside the listed types prints as "?".
    return "?";
}

// Joins the set flags with "|" in a fixed order, e.g. TARGET|ZBUFFER; with none of them set the
// string is empty.
std::string ClearFlagNames(DWORD flags) {
    std::string names;
    const struct {
        DWORD flag;
        const char* name;
    } kFlags[] = {{D3DCLEAR_TARGET, "TARGET"}, {D3DCLEAR_ZBUFFER, "ZBUFFER"}, {D3DCLEAR_STENCIL, "STENCIL"}};
    for (const auto& entry : kFlags) {
        if ((flags & entry.flag) != 0) {
            names += names.empty() ? "" : "|";
            names += entry.name;
        }
    }
    return names;
}

template <class... Args>
std::string Format(const char* format, Args... args) {
    // snprintf cuts longer text to 159 characters plus the terminator.
    char text[160];
    std::snprintf(text, sizeof(text), format, args...);
    return text;
}

}  // namespace

D3DCAPS9 Recording::DefaultCaps() {
    D3DCAPS9 caps = StandardCaps();
    caps.MaxAnisotropy = 16;
    return caps;
}

HRESULT RecordingBackend::Start(const D3DPRESENT_PARAMETERS& params) {
    recording_.calls.push_back(Format("CreateDevice(%ux%u)", params.BackBufferWidth, params.BackBufferHeight));
    return S_OK;
}

HRESULT RecordingBackend::Reset(const D3DPRESENT_PARAMETERS& params) {
    recording_.calls.push_back(Format("Reset(%ux%u)", params.BackBufferWidth, params.BackBufferHeight));
    return S_OK;
}

void RecordingBackend::BeginScene() { recording_.calls.push_back("BeginScene"); }

void RecordingBackend::EndScene() { recording_.calls.push_back("EndScene"); }

void RecordingBackend::Present() { recording_.calls.push_back("Present"); }

void RecordingBackend::Clear(DeviceState& state, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    recording_.calls.push_back(
        Format("Clear(%s, 0x%08X, %g, %u)", ClearFlagNames(flags).c_str(), color, static_cast<double>(z), stencil));
}

void RecordingBackend::Draw(DeviceState& state, const DrawCall& call) {
    // The state is copied, so later state changes leave the recorded draw as it was.
    RecordedDraw draw{call, {}, state};
    if (call.userVertices != nullptr) {
        const auto* bytes = static_cast<const uint8_t*>(call.userVertices);
        // The bytes are copied because the caller's pointer only holds during the call: the
        // primitive count gives the vertex count, which is multiplied by the stride.
        draw.vertices.assign(bytes, bytes + VertexCountOf(call.type, call.primitiveCount) * call.userStride);
        // Cleared so that no recorded draw holds the caller's pointer.
        draw.call.userVertices = nullptr;
        recording_.calls.push_back(Format("DrawPrimitiveUP(%s, %u)", PrimitiveName(call.type), call.primitiveCount));
    } else if (call.indexed) {
        recording_.calls.push_back(Format("DrawIndexedPrimitive(%s, %d, %u, %u, %u, %u)", PrimitiveName(call.type),
                                          call.baseVertex, call.minIndex, call.numVertices, call.startIndex,
                                          call.primitiveCount));
    } else {
        recording_.calls.push_back(
            Format("DrawPrimitive(%s, %u, %u)", PrimitiveName(call.type), call.startVertex, call.primitiveCount));
    }
    recording_.draws.push_back(std::move(draw));
}

BackendHandle RecordingBackend::NewName() {
    DriverNames::Made();
    // Pre-increment makes the first handle 1, so 0 is never handed out.
    return ++lastHandle_;
}

void RecordingBackend::DestroyBuffer(BackendHandle buffer) { DriverNames::Deleted(); }

void RecordingBackend::DestroyTexture(BackendHandle texture) {
    // Drops the levels kept for this texture.
    textures_.erase(texture);
    DriverNames::Deleted();
}

void RecordingBackend::UploadTextureLevel(BackendHandle texture, bool cube, UINT face, UINT level, UINT width,
                                          UINT height, const uint8_t* argb) {
    // operator[] makes the texture's and the level's entries on their first upload; a later upload
    // of the same face and level replaces the bytes. The cube flag is not part of the key.
    textures_[texture][{face, level}].assign(argb, argb + size_t{width} * height * 4);
}

void RecordingBackend::ReadTextureLevel(BackendHandle texture, bool cube, UINT face, UINT level, UINT width,
                                        UINT height, uint8_t* argb) {
    const size_t bytes = size_t{width} * height * 4;
    // operator[] adds an empty entry for a level never uploaded, which then reads as all zeros.
    const std::vector<uint8_t>& uploaded = textures_[texture][{face, level}];
    std::fill_n(argb, bytes, uint8_t{0});
    // Zeros go in first, then as many uploaded bytes as fit, so a level uploaded smaller than the
    // size asked for leaves the rest zero.
    std::copy_n(uploaded.begin(), std::min(bytes, uploaded.size()), argb);
}

void RecordingBackend::StretchRect(const Surface& source, const RECT& sourceRect, const Surface& dest,
                                   const RECT& destRect, D3DTEXTUREFILTERTYPE filter) {
    recording_.calls.push_back(Format("StretchRect(%dx%d to %dx%d, %s)", sourceRect.right - sourceRect.left,
                                      sourceRect.bottom - sourceRect.top, destRect.right - destRect.left,
                                      destRect.bottom - destRect.top, filter == D3DTEXF_LINEAR ? "LINEAR" : "POINT"));
    // Only the surfaces' addresses are kept, so a test reading them needs those surfaces still
    // alive.
    recording_.copies.push_back(RecordedCopy{&source, sourceRect, &dest, destRect, filter});
}

void RecordingBackend::ReadPixels(const Surface& source, uint8_t* dest, UINT pitch) {
    // Records the call only, as a backend without pixels.
    recording_.calls.push_back("GetRenderTargetData");
}

}  // namespace plat::gfx
