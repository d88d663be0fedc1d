/*
 * Drives each frame on the device. Materials are queued into numbered layers, then per-effect
 * buckets, then per-texture-block buckets, each with a user count and a last-drawn frame. Update
 * runs the frame hooks, uploads pending blocks, draws only when the device is cooperative, and
 * then always calls FinishFrame. DrawQueue walks the layers in the queue's order: it clears depth
 * at layer 70, draws lines after 20, switches the post effect at 120 and 195, and prunes entries
 * that are unused and stale. streamVertices_ and streamIndices_ cache stream 0 and must be reset
 * whenever something else may rebind it.
 */
#include "Render/PRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DynamicSky/PDynamicSky.h"
#include "Render/PBloom.h"
#include "Render/PMaterialManager.h"
#include "Render/RenderDevice.h"
#include "Render/ScreenQuad.h"
#include "core/PKernel.h"
#include "core/PLog.h"
#include "core/Settings.h"
#include "core/TextUtils.h"

using namespace plat;
using namespace plat::gfx;
using namespace plat::gfxx;

namespace {

constexpr const char* kSource = "Render/PRender";

CPRender* g_Render = nullptr;

D3DXMATRIX Identity() {
    D3DXMATRIX matrix;
    D3DXMatrixIdentity(&matrix);
    return matrix;
}

template <class Buffer>
bool CopyInto(Buffer& buffer, const void* source, size_t bytes) {
    void* data = nullptr;
    if (Failed(buffer.Lock(0, 0, &data, 0))) {
        return false;
    }
    std::memcpy(data, source, bytes);
    buffer.Unlock();
    return true;
}

// Managed buffers holding a copy of the mesh.
bool FillMeshBuffers(Device& device, MeshBufferRecord& record, const CPVertex* vertices, const uint16_t* indices,
                     int32_t vertexCount, int32_t indexCount) {
    // Rejects empty or null input before any device call.
    if (vertexCount <= 0 || indexCount <= 0 || vertices == nullptr || indices == nullptr) {
        return false;
    }
    VertexBuffer* vertexBuffer = nullptr;
    if (Failed(device.CreateVertexBuffer(vertexCount * sizeof(CPVertex), D3DUSAGE_WRITEONLY, kVertexFvf,
                                         D3DPOOL_MANAGED, &vertexBuffer, nullptr))) {
        return false;
    }
    // The record takes ownership at once, so a later failure still leaves this buffer for the
    // caller's ReleaseBuffers.
    record.vertexBuffer.reset(vertexBuffer);
    IndexBuffer* indexBuffer = nullptr;
    if (Failed(device.CreateIndexBuffer(indexCount * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                        D3DPOOL_MANAGED, &indexBuffer, nullptr))) {
        return false;
    }
    record.indexBuffer.reset(indexBuffer);
    record.vertexCount = vertexCount;
    // Example: 10 indices make 3 triangles, and the last index is ignored.
    record.primitiveCount = indexCount / 3;
    return CopyInto(*vertexBuffer, vertices, vertexCount * sizeof(CPVertex)) &&
           CopyInto(*indexBuffer, indices, indexCount * sizeof(uint16_t));
}

void SetEffectMatrix(Effect& effect, const char* name, const D3DXMATRIX& matrix) {
    // A parameter the effect does not declare is skipped silently.
    if (const D3DXHANDLE handle = effect.GetParameterByName(nullptr, name)) {
        effect.SetMatrix(handle, &matrix);
    }
}

}  // namespace

CPRender* GetRender() { return g_Render; }

// V, P and V x P of the current camera; identity without one.
struct CPRender::FrameMatrices {
    D3DXMATRIX view = Identity();
    D3DXMATRIX projection = Identity();
    D3DXMATRIX viewProjection = Identity();
};

// State for one walk of the queue. It is fresh for each DrawQueue.
struct CPRender::WalkFlags {
    bool depthCleared = false;
    bool bloomBegun = false;
    bool bloomEnded = false;
    bool worldResetPending = false;
    bool linesDone = false;
    // Layers with a camera drawn so far. DrawLines needs exactly one.
    int32_t cameraLayers = 0;
};

CPRender::CPRender(Direct3DFactory makeDirect3D)
    : makeDirect3D_(std::move(makeDirect3D)), postEffect_(std::make_unique<CPBloom>()) {
    if (!makeDirect3D_) {
        makeDirect3D_ = [] { return Direct3DCreate9(D3D_SDK_VERSION); };
    }
    g_Render = this;
}

CPRender::~CPRender() {
    // Mesh buffers are released before End drops the device. The kernel hooks for this object are
    // removed afterwards.
    queue_.clear();
    pending_.clear();
    shadow_ = nullptr;
    blocks_ = nullptr;
    staticBlocks_ = nullptr;
    ClearBlockCache();
    End();
    if (CPKernel* kernel = GetKernel()) {
        kernel->RemoveAfterLoopHooks(this);
    }
    if (g_Render == this) {
        g_Render = nullptr;
    }
}

void CPRender::End() {
    // The global device is cleared only while it still points at this device.
    if (GetRenderDevice() == device_.get()) {
        SetRenderDevice(nullptr);
    }
    loadingBackground_ = nullptr;
    loadingBar_ = nullptr;
    loadingShown_.reset();
    device_.reset();
    d3d_.reset();
    if (postEffect_) {
        postEffect_->Release();
    }
}

// ---- The render queue -------------------------------------------------------

CPRenderLayer& CPRender::Layer(int32_t number) {
    // operator[] makes an empty slot, which is filled on first use.
    std::unique_ptr<CPRenderLayer>& layer = queue_[number];
    if (!layer) {
        layer = std::make_unique<CPRenderLayer>();
    }
    return *layer;
}

void CPRender::QueueMaterial(CPMaterial& material) {
    CPRenderLayer& layer = Layer(material.GetLayer());
    // Each queueing adds a layer user and ReleaseLayer takes one away. A layer below one user is
    // skipped and erased once stale.
    ++layer.users;
    layer.number = material.GetLayer();
    CPEffectBucket& effects = layer.BucketFor(material.GetEffect());
    // The first user of a bucket sets its effect, and later users only count.
    if (++effects.users == 1) {
        effects.effect = material.GetEffect();
    }
    CPTextureBucket& textures = effects.BucketFor(material.GetTextureBlock());
    // Only the first material queued for a texture block is recorded. Later queueings only add
    // users, and drawing uses the recorded material's blocks.
    if (++textures.users == 1) {
        textures.textureBlock = material.GetTextureBlock();
        textures.material = &material;
    }
}

void CPRender::SetLayerCamera(int32_t number, const CPRefPtr<CPBaseCamera>& camera) {
    CPRenderLayer& layer = Layer(number);
    // Setting a camera also counts as a layer user.
    ++layer.users;
    layer.number = number;
    layer.camera = camera;
}

void CPRender::ReleaseLayer(int32_t number) { --Layer(number).users; }

void CPRender::AddFrameHook(const void* owner, std::function<void()> hook) {
    frameHooks_.emplace_back(owner, std::move(hook));
}

void CPRender::RemoveFrameHooks(const void* owner) {
    // Removes every hook registered under owner.
    std::erase_if(frameHooks_, [owner](const auto& entry) { return entry.first == owner; });
}

void CPRender::ForgetCamera(const CPBaseCamera* camera) {
    // Drops every reference to the camera, both current and per layer.
    if (currentCamera_.Get() == camera) {
        currentCamera_ = nullptr;
    }
    for (const auto& [number, layer] : queue_) {
        if (layer->camera.Get() == camera) {
            layer->camera = nullptr;
        }
    }
}

void CPRender::SetLayerWorld(const D3DXMATRIX& matrix, int32_t number) {
    CPRenderLayer& layer = Layer(number);
    ++layer.users;
    // The world stays set on the layer and is applied each time the layer is drawn.
    layer.hasWorld = true;
    layer.world = matrix;
}

// ---- Services ---------------------------------------------------------------

void CPRender::SetFade(float x) {
    // SetFade fades to black. FadeToWhite sets the grey after calling this.
    fadeGrey_ = 0;
    // Scripts can pass anything; a value that is not a number shows no fade.
    const float level = std::isnan(x) ? 1.0f : std::clamp(x, 0.0f, 1.0f);
    // 1 maps to kFullLevel, which DrawFade treats as no fade. 0 gives fadeLevel_ 0 and a fully
    // opaque quad. Values outside 0..1 are clamped.
    fadeLevel_ = static_cast<float>(kFullLevel) * level;
}

void CPRender::FadeToWhite(float x) {
    SetFade(x);
    fadeGrey_ = 255;
}

void CPRender::DrawLine(uint32_t color, const float from[3], const float to[3]) {
    CPVertex vertex{};
    vertex.diffuse = color;
    // Each call appends a pair of vertices, which the line list draws as one segment.
    for (const float* point : {from, to}) {
        vertex.x = point[0];
        vertex.y = point[1];
        vertex.z = point[2];
        lines_.push_back(vertex);
    }
}

void CPRender::SetAmbient(uint32_t color, float, float, float) {
    // Kept for a later device and set at once if one exists.
    ambient_ = color;
    if (device_) {
        device_->SetRenderState(D3DRS_AMBIENT, color);
    }
}

bool CPRender::AddFrameLight(const D3DLIGHT9& light) {
    // After a pass has ended, the applied lights will be cleared by the next ApplyLights, so only
    // pending ones count. Otherwise applied plus pending, after this one, must not exceed
    // kMaxLights.
    const size_t applied = passEnded_ ? 0 : appliedLights_.size();
    if (applied + lightCount_ >= kMaxLights) {
        return false;
    }
    lights_[lightCount_++] = light;
    return true;
}

void CPRender::ApplyLights() {
    // The first ApplyLights after FinishFrame starts a new applied set. Within a frame, calls
    // append.
    if (passEnded_) {
        appliedLights_.clear();
        passEnded_ = false;
    }
    appliedLights_.insert(appliedLights_.end(), lights_, lights_ + lightCount_);
    lightCount_ = 0;
    for (const D3DLIGHT9& light : appliedLights_) {
        // The main light becomes the last directional light in the applied list. hasMainLight_ is
        // not cleared here.
        if (light.Type == D3DLIGHT_DIRECTIONAL) {
            mainLight_ = light;
            hasMainLight_ = true;
        }
    }
    if (device_) {
        // Every slot up to kMaxLights is touched, so slots past the applied lights are disabled.
        for (uint32_t i = 0; i < kMaxLights; ++i) {
            if (i < appliedLights_.size()) {
                device_->SetLight(i, &appliedLights_[i]);
            }
            device_->LightEnable(i, i < appliedLights_.size() ? TRUE : FALSE);
        }
    }
}

void CPRender::SetMotionBlur(float strength) {
    // Zero turns blur off and keeps the old strength. Any other value turns it on with that
    // strength.
    motionBlur_ = strength != 0.0f;
    if (motionBlur_) {
        motionBlurStrength_ = strength;
    }
}

void CPRender::EvictManagedResources() {
    if (device_) {
        device_->EvictManagedResources();
    }
}

std::shared_ptr<MeshBufferRecord> CPRender::GetMeshBuffers(const std::string& key, const CPVertex* vertices,
                                                           const uint16_t* indices, int32_t vertexCount,
                                                           int32_t indexCount) {
    // Keys are matched case-insensitively through their lower-case form.
    std::string lower = key;
    ToLowerText(lower);
    if (const auto it = meshBuffers_.find(lower); it != meshBuffers_.end()) {
        return it->second;
    }
    auto record = std::make_shared<MeshBufferRecord>();
    // A failed record is returned with its buffers released but is not cached, so a later request
    // tries again.
    if (!device_ || !FillMeshBuffers(*device_, *record, vertices, indices, vertexCount, indexCount)) {
        LogMessage(GetLogStream(), 0, "Mesh buffers for \"%s\" not made; the mesh is not drawn", key.c_str());
        record->ReleaseBuffers();
        return record;
    }
    meshBuffers_[lower] = record;
    return record;
}

void CPRender::ClearBlockCache() {
    for (auto& [key, record] : meshBuffers_) {
        record->ReleaseBuffers();
    }
    meshBuffers_.clear();
}

void CPRender::LoadSky(int32_t number) {
    // A sky refused half way, or within a refused load, is not kept.
    sky_.reset();
    auto sky = std::make_unique<CPDynamicSky>();
    // On failure sky_ becomes a fresh, unloaded sky rather than null.
    sky_ = sky->Load("skyscape" + std::to_string(number) + ".txt") ? std::move(sky)
                                                                   : std::make_unique<CPDynamicSky>();
}

void CPRender::DropSky() { sky_.reset(); }

void CPRender::WarmUpSky() {
    if (!sky_) {
        return;
    }
    // Ten steps of 0.01 advance the sky by 0.1 before use.
    for (int i = 0; i < 10; ++i) {
        sky_->Update(0.01f);
    }
    sky_->SetWarmedUp(true);
    sky_->SetLightSet(false);
}

// ---- The frame --------------------------------------------------------------

void CPRender::Update() {
    // Hooks run before the blocks begin the frame and before uploads.
    for (const auto& [owner, hook] : frameHooks_) {
        hook();
    }
    if (blocks_) {
        blocks_->BeginFrame();
    }
    for (const CPRefPtr<CPRenderBlock>& block : pending_) {
        // Uploads happen and the list empties even when drawing is skipped.
        block->Upload();
    }
    pending_.clear();
    if (device_ && !Failed(device_->TestCooperativeLevel())) {
        DrawFrame();
    }
    FinishFrame();
}

// Also when nothing was drawn: what the frame collected never outlives it.
void CPRender::FinishFrame() {
    lightCount_ = 0;
    passEnded_ = true;
    lines_.clear();
    if (blocks_) {
        blocks_->EndFrame();
    }
}

void CPRender::DrawFrame() {
    loadingShown_.reset();
    // Forgets the bound stream so the first draw of the frame binds again.
    streamVertices_ = nullptr;
    streamIndices_ = nullptr;
    device_->BeginScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    FrameMatrices matrices;
    // Without a current camera the frame matrices stay identity.
    if (currentCamera_) {
        matrices.view = currentCamera_->GetView();
        matrices.projection = currentCamera_->GetProjection();
        D3DXMatrixMultiply(&matrices.viewProjection, &matrices.view, &matrices.projection);
    }
    if (multisampling_) {
        device_->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    }
    device_->SetFVF(kVertexFvf);
    const D3DXMATRIX identity = Identity();
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetTransform(D3DTS_VIEW, &matrices.view);
    device_->SetTransform(D3DTS_PROJECTION, &matrices.projection);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // The lights of this pass light this frame, and only those.
    ApplyLights();
    DrawQueue(matrices);
    streamVertices_ = nullptr;
    streamIndices_ = nullptr;
    DrawFade();
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
}

void CPRender::DrawQueue(const FrameMatrices& matrices) {
    WalkFlags flags;
    for (auto it = queue_.begin(); it != queue_.end();) {
        const int32_t number = it->first;
        CPRenderLayer& layer = *it->second;
        // Depth is cleared once, at the first layer numbered 70 or above, with fog turned off.
        // DrawFade turns fog back on.
        if (number >= 70 && !flags.depthCleared) {
            device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
            flags.depthCleared = true;
        }
        // Called at every layer past 20, but DrawLines works only once. The call after the loop
        // covers queues without such a layer.
        if (number > 20) {
            DrawLines(flags);
        }
        SwitchPostEffect(number, flags);
        // The depth, line and post effect steps above run even for unused layers. Example: a layer
        // never drawn has lastFrame 0xFFFFFFFF, so at FrameCounter 5 the unsigned difference is 6
        // and it is not yet stale.
        if (layer.users < 1) {
            it = layer.IsStale() ? queue_.erase(it) : std::next(it);
            continue;
        }
        // Negative layers stay in the queue but are never drawn.
        if (number >= 0) {
            DrawLayer(layer, matrices, flags);
        }
        ++it;
    }
    DrawLines(flags);
}

// The frame's lines, once, after layer 20 and only when exactly one layer
// with a camera has been drawn by then: they are seen through that camera.
void CPRender::DrawLines(WalkFlags& flags) {
    if (flags.linesDone) {
        return;
    }
    flags.linesDone = true;
    // linesDone is already set, so if the camera count is not 1 at the first chance, the lines are
    // dropped for this frame.
    if (lines_.empty() || flags.cameraLayers != 1) {
        return;
    }
    const D3DXMATRIX identity = Identity();
    device_->SetTransform(D3DTS_WORLD, &identity);
    // The flag makes the next static part restore the layer's world.
    flags.worldResetPending = true;
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetFVF(kVertexFvf);
    // Example: 6 vertices give 3 lines.
    device_->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<UINT>(lines_.size() / 2), lines_.data(), sizeof(CPVertex));
    // Drawing from memory unbinds stream 0.
    streamVertices_ = nullptr;
    streamIndices_ = nullptr;
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
}

void CPRender::SwitchPostEffect(int32_t layer, WalkFlags& flags) {
    bool begin = false;
    // Because of the else-if, one layer cannot both begin and end. Example: with layers 150 and
    // 200, 150 begins and 200 ends. With only 200, that layer begins and nothing ends.
    if (layer >= 120 && !flags.bloomBegun) {
        flags.bloomBegun = begin = true;
    } else if (layer >= 195 && !flags.bloomEnded) {
        flags.bloomEnded = true;
    } else {
        return;
    }
    // Multisampling is off around the post effect call and restored after it.
    if (multisampling_) {
        device_->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
    }
    // The flags advance even with bloom off.
    if (g_Settings.bloom != 0 && postEffect_) {
        if (begin) {
            postEffect_->Begin();
        } else {
            postEffect_->End();
        }
    }
    // The post effect may rebind stream 0.
    streamVertices_ = nullptr;
    streamIndices_ = nullptr;
    if (multisampling_) {
        device_->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    }
}

void CPRender::DrawLayer(CPRenderLayer& layer, const FrameMatrices& matrices, WalkFlags& flags) {
    // The layer camera sets the fixed-function transforms, which stay for later layers without a
    // camera. The effect matrices still come from the frame matrices.
    if (layer.camera) {
        ++flags.cameraLayers;
        device_->SetTransform(D3DTS_VIEW, &layer.camera->GetView());
        device_->SetTransform(D3DTS_PROJECTION, &layer.camera->GetProjection());
    }
    if (layer.hasWorld) {
        device_->SetTransform(D3DTS_WORLD, &layer.world);
    }
    // Stamped when walked, even if nothing in it draws.
    layer.Stamp();
    for (size_t e = 0; e < layer.effects.size();) {
        CPEffectBucket& bucket = *layer.effects[e];
        // An unused bucket is erased once stale. e is not advanced after an erase.
        if (bucket.users < 1) {
            if (bucket.IsStale()) {
                layer.effects.erase(layer.effects.begin() + static_cast<std::ptrdiff_t>(e));
            } else {
                ++e;
            }
            continue;
        }
        ++e;
        // An effect without a compiled effect is never begun.
        Effect* effect = bucket.effect ? bucket.effect->GetEffect() : nullptr;
        uint32_t passes = 0;
        // A bucket that cannot begin is skipped and not stamped this frame.
        if (effect == nullptr || Failed(effect->Begin(&passes, 0))) {
            continue;
        }
        bucket.Stamp();
        for (size_t t = 0; t < bucket.textures.size();) {
            CPTextureBucket& textures = *bucket.textures[t];
            CPMaterial& material = *textures.material;
            // A stale, empty texture bucket undoes its QueueMaterial counts and marks its material
            // as not queued.
            if (material.GetBlocks().empty()) {
                if (textures.IsStale()) {
                    material.SetQueued(false);
                    bucket.textures.erase(bucket.textures.begin() + static_cast<std::ptrdiff_t>(t));
                    --bucket.users;
                    --layer.users;
                } else {
                    ++t;
                }
                continue;
            }
            ++t;
            // Textures are set once per texture bucket, before its blocks.
            bucket.effect->SetTextures(*textures.textureBlock);
            textures.Stamp();
            for (const CPIVBlock* block : material.GetBlocks()) {
                if (block->IsFilled()) {
                    DrawStaticPart(layer, *effect, passes, *block, matrices, flags);
                    DrawDynamicPart(*effect, passes, *block, matrices, flags);
                }
            }
            // Blocks are cleared after drawing, so a material must be given blocks each frame.
            // Otherwise its bucket goes stale after ten frames.
            material.ClearBlocks();
        }
        effect->End();
    }
}

void CPRender::BindStream(VertexBuffer* vertices, IndexBuffer* indices) {
    // Skips a rebind only when both buffers match.
    if (vertices == streamVertices_ && indices == streamIndices_) {
        return;
    }
    device_->SetStreamSource(0, vertices, 0, sizeof(CPVertex));
    device_->SetIndices(indices);
    streamVertices_ = vertices;
    streamIndices_ = indices;
}

void CPRender::DrawStaticPart(const CPRenderLayer& layer, Effect& effect, uint32_t passes, const CPIVBlock& block,
                              const FrameMatrices& matrices, WalkFlags& flags) {
    if (block.GetVertexCount() <= 0 || block.GetPieces().empty()) {
        return;
    }
    // Restores the layer's world, or identity, after lines or dynamic objects changed it.
    if (flags.worldResetPending) {
        const D3DXMATRIX world = layer.hasWorld ? layer.world : Identity();
        device_->SetTransform(D3DTS_WORLD, &world);
        flags.worldResetPending = false;
    }
    // Static geometry gets the view-projection without a world matrix.
    SetEffectMatrix(effect, "g_mViewProjection", matrices.viewProjection);
    SetEffectMatrix(effect, "g_mView", matrices.view);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        // A pass that fails to begin is skipped, and the other passes still draw.
        if (Failed(effect.BeginPass(pass))) {
            continue;
        }
        for (const CPVertexRange& piece : block.GetPieces()) {
            DrawPiece(piece);
        }
        effect.EndPass();
    }
}

void CPRender::DrawPiece(const CPVertexRange& piece) {
    // Example: 7 indices give 2 triangles. Fewer than 3 draw nothing.
    const UINT triangles = static_cast<UINT>(piece.indexCount / 3);
    if (piece.vertexBuffer == nullptr || piece.vertexCount <= 0 || triangles == 0) {
        return;
    }
    BindStream(piece.vertexBuffer, piece.indexBuffer);
    const HRESULT status =
        device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(piece.firstVertex),
                                      static_cast<UINT>(piece.vertexCount), static_cast<UINT>(piece.firstIndex),
                                      triangles);
    if (Failed(status)) {
        // Failures are logged and not retried.
        LogDXError(kSource, 1099, status);
    }
}

void CPRender::DrawDynamicPart(Effect& effect, uint32_t passes, const CPIVBlock& block,
                               const FrameMatrices& matrices, WalkFlags& flags) {
    if (block.GetDynamicList().empty()) {
        return;
    }
    for (uint32_t pass = 0; pass < passes; ++pass) {
        if (Failed(effect.BeginPass(pass))) {
            continue;
        }
        for (const CPRefPtr<CPRenderable>& object : block.GetDynamicList()) {
            const MeshBufferRecord* record = object->GetMeshBuffer();
            const D3DXMATRIX* world = object->GetWorldMatrix();
            // Objects without drawable buffers or a world matrix are skipped.
            if (record == nullptr || !record->IsDrawable() || world == nullptr) {
                continue;
            }
            // Marks the world as changed so the next static part restores it.
            flags.worldResetPending = true;
            // D3DX row vectors: world first, then view-projection.
            SetEffectMatrix(effect, "g_mWorldViewProjection", *world * matrices.viewProjection);
            SetEffectMatrix(effect, "g_mWorldView", *world * matrices.view);
            SetEffectMatrix(effect, "g_mWorld", *world);
            // Needed because parameters change inside an active pass.
            effect.CommitChanges();
            device_->SetTransform(D3DTS_WORLD, world);
            BindStream(record->vertexBuffer.get(), record->indexBuffer.get());
            device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, record->vertexCount, 0, record->primitiveCount);
        }
        effect.EndPass();
    }
}

void CPRender::DrawFade() {
    if (fadeLevel_ >= static_cast<float>(kFullLevel)) {
        return;
    }
    // fadeLevel_ is truncated. Example: 55.7 becomes 55, giving alpha 200.
    const uint32_t alpha = 255u - static_cast<uint32_t>(static_cast<int32_t>(fadeLevel_));
    // The grey is repeated into red, green and blue. Example: alpha 200 with grey 255 gives
    // 0xC8FFFFFF.
    const uint32_t color = alpha << 24 | fadeGrey_ * 0x010101u;
    const auto quad = ScreenQuad(0.0f, 0.0f, static_cast<float>(g_Settings.screenWidth),
                                 static_cast<float>(g_Settings.screenHeight), color);
    Device& device = *device_;
    SetScreenQuadStates(device, false);
    DrawScreenQuad(device, quad);
    // Puts back the frame's usual states after the quad.
    device.SetRenderState(D3DRS_ZENABLE, TRUE);
    device.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device.SetRenderState(D3DRS_FOGENABLE, TRUE);
    device.SetRenderState(D3DRS_LIGHTING, TRUE);
    device.SetFVF(kVertexFvf);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}
