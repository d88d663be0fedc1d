/*
 * Keeps sky geometry on the CPU as source vertices, drawn vertices and indices, and mirrors the
 * drawn vertices and indices into a managed vertex and index buffer of fixed size, created on the
 * first Fill. TransformVertices rewrites only the CPU drawn positions; a Fill with keepDrawn true
 * stores new source vertices and indices and uploads the drawn ones as they are. Draw binds both
 * buffers and draws the whole index list with the selected effect or without one, and device loss
 * and reset reach both effect slots.
 */
#include "DynamicSky/VertexObject.h"

#include <algorithm>
#include <cstring>

#include "Render/DeviceFiles.h"
#include "Render/RenderDevice.h"
#include "core/Budgets.h"
#include "core/PLog.h"
#include "platform/gfx/Device.h"

using namespace plat;
using namespace plat::gfx;
using namespace plat::gfxx;

namespace {

constexpr const char* kSource = "DynamicSky/VertexObject";

// Locks only the bytes about to be written, from offset 0; an empty list skips the lock and counts
// as copied.
template <class Buffer>
bool CopyInto(Buffer& buffer, const void* source, size_t bytes) {
    if (bytes == 0) {
        return true;
    }
    void* data = nullptr;
    if (Failed(buffer.Lock(0, static_cast<UINT>(bytes), &data, 0))) {
        return false;
    }
    std::memcpy(data, source, bytes);
    buffer.Unlock();
    return true;
}

}  // namespace

CPVertexObject::~CPVertexObject() = default;

HRESULT CPVertexObject::LoadTexture(const std::string& name) {
    texture_ = nullptr;
    HRESULT status = S_OK;
    texture_ = CPTexture::FromFile(name, kSource, 50, &status);
    return status;
}

void CPVertexObject::LoadEffect(const std::string& name) {
    effect_.reset();
    effect_ = LoadEffectFile(GetRenderDevice(), name, kSource, 114);
}

void CPVertexObject::LoadSecondEffect(const std::string& name) {
    secondEffect_.reset();
    secondEffect_ = LoadEffectFile(GetRenderDevice(), name, kSource, 149);
}

bool CPVertexObject::CreateBuffers() {
    Device* device = GetRenderDevice();
    if (device == nullptr) {
        return false;
    }
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    if (Failed(device->CreateVertexBuffer(kMostSkyVertices * sizeof(CPVertex), D3DUSAGE_WRITEONLY, kVertexFvf,
                                          D3DPOOL_MANAGED, &vertices, nullptr))) {
        return false;
    }
    vertexBuffer_.reset(vertices);
    if (Failed(device->CreateIndexBuffer(kMostSkyIndices * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_MANAGED, &indices, nullptr))) {
        // The buffers are kept as a pair: if the index buffer fails the vertex buffer goes too, so
        // Upload and Draw see both or neither.
        vertexBuffer_.reset();
        return false;
    }
    indexBuffer_.reset(indices);
    return true;
}

bool CPVertexObject::Fill(const std::vector<CPVertex>& vertices, const std::vector<uint16_t>& indices,
                          bool keepDrawn) {
    // With keepDrawn the drawn list already held is what Upload copies, so its size is the one
    // checked; keeping 600 drawn vertices while handing in 400 checks 600.
    const size_t drawnCount = keepDrawn ? drawn_.size() : vertices.size();
    if (drawnCount > kMostSkyVertices || vertices.size() > kMostSkyVertices || indices.size() > kMostSkyIndices) {
        LogMessage(GetLogStream(), 0, "Sky geometry of %zu vertices and %zu indices does not fit its buffers",
                   vertices.size(), indices.size());
        return false;
    }
    if (!vertexBuffer_ || !indexBuffer_) {
        // The result is not checked: on failure the lists are still stored and Upload then returns
        // false.
        CreateBuffers();
    }
    source_ = vertices;
    if (!keepDrawn) {
        drawn_ = vertices;
    }
    indices_ = indices;
    return Upload();
}

bool CPVertexObject::Upload() {
    if (!vertexBuffer_ || !indexBuffer_) {
        return false;
    }
    return CopyInto(*vertexBuffer_, drawn_.data(), drawn_.size() * sizeof(CPVertex)) &&
           CopyInto(*indexBuffer_, indices_.data(), indices_.size() * sizeof(uint16_t));
}

void CPVertexObject::TransformVertices(const D3DXMATRIX& matrix) {
    // Only positions are rewritten, and only up to the shorter of the two lists.
    const size_t count = std::min(source_.size(), drawn_.size());
    for (size_t i = 0; i < count; ++i) {
        const D3DXVECTOR3 from(source_[i].x, source_[i].y, source_[i].z);
        D3DXVECTOR3 to;
        D3DXVec3TransformCoord(&to, &from, &matrix);
        drawn_[i].x = to.x;
        drawn_[i].y = to.y;
        drawn_[i].z = to.z;
    }
}

HRESULT CPVertexObject::Draw(float) {
    Device* device = GetRenderDevice();
    if (device == nullptr) {
        return E_FAIL;
    }
    // Whole triangles only: 10 indices give 3 triangles.
    const auto triangles = static_cast<UINT>(indices_.size() / 3);
    if (!vertexBuffer_ || !indexBuffer_ || triangles == 0 || drawn_.empty()) {
        // Nothing to draw counts as success, unlike a missing device.
        return S_OK;
    }
    device->SetFVF(kVertexFvf);
    device->SetIndices(indexBuffer_.get());
    device->SetStreamSource(0, vertexBuffer_.get(), 0, sizeof(CPVertex));
    const auto draw = [&] {
        return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(drawn_.size()), 0, triangles);
    };
    Effect* effect = useSecond_ ? secondEffect_.get() : effect_.get();
    if (effect == nullptr) {
        return draw();
    }
    effect->SetTexture(effect->GetParameterByName(nullptr, "tex0"), GetTexture());
    HRESULT status = S_OK;
    uint32_t passes = 0;
    if (Failed(effect->Begin(&passes, 0))) {
        return E_FAIL;
    }
    for (uint32_t pass = 0; pass < passes; ++pass) {
        // A pass that fails to begin is skipped; the result is that of the last pass drawn, S_OK
        // when none is.
        if (Succeeded(effect->BeginPass(pass))) {
            status = draw();
            effect->EndPass();
        }
    }
    effect->End();
    return status;
}

void CPVertexObject::OnLostDevice() {
    for (Effect* effect : {effect_.get(), secondEffect_.get()}) {
        if (effect != nullptr) {
            effect->OnLostDevice();
        }
    }
}

void CPVertexObject::OnResetDevice() {
    for (Effect* effect : {effect_.get(), secondEffect_.get()}) {
        if (effect != nullptr) {
            effect->OnResetDevice();
        }
    }
}
