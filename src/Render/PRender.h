#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Render/MeshBufferRecord.h"
#include "Render/PBlurGrid.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PPostEffect.h"
#include "Render/PRenderBlock.h"
#include "Render/PRenderLayer.h"
#include "Render/PTexture.h"
#include "core/PTask.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Texture.h"
#include "platform/gfxx/ImageInfo.h"

class CPDynamicSky;

// The renderer: the task that owns the device and draws one frame a pass,
// the layered render queue, the block manager, lights, fade and the mesh
// buffer cache.
class CPRender : public CPTask {
public:
    using Direct3DFactory = std::function<plat::gfx::Direct3D*()>;

    static constexpr int32_t kFullLevel = 256;

    // The OpenGL adapter unless another is given (tests record).
    explicit CPRender(Direct3DFactory makeDirect3D = nullptr);
    ~CPRender() override;

    int32_t GetObjectSize() const override { return sizeof(CPRender); }
    const char* GetTypeName() const override { return "CPRender"; }
    int32_t GetKind() const override { return KindSystem; }

    // Brings the device up on the main window; false when it cannot, with
    // the reason in GetBeginFailure.
    bool Begin() override;
    // Why the last Begin failed, in words for the player; empty when it did not.
    const std::string& GetBeginFailure() const { return beginFailure_; }
    // One frame.
    void Update() override;
    void End() override;

    // Device side.
    int32_t CreateDevice();
    void EnumVideoModes();
    void ApplyFiltering();
    void RestoreStates();
    void ResetDevice();

    // The render queue.
    void QueueMaterial(CPMaterial& material);
    void SetLayerCamera(int32_t layer, const CPRefPtr<CPBaseCamera>& camera);
    void ReleaseLayer(int32_t layer);
    void SetLayerWorld(const plat::gfxx::D3DXMATRIX& matrix, int32_t layer);
    const std::map<int32_t, std::unique_ptr<CPRenderLayer>>& GetQueue() const { return queue_; }

    // Services.
    CPRefPtr<CPRenderBlock> GetRenderBlock() const { return blocks_; }
    // The block manager of the level's static geometry, made by Begin.
    CPRefPtr<CPRenderBlock> GetStaticBlock() const { return staticBlocks_; }
    CPRefPtr<CPMaterial> GetShadowMaterial() const { return shadow_; }
    void AddPendingBlock(const CPRefPtr<CPRenderBlock>& block) { pending_.push_back(block); }
    void SetFade(float x);
    void FadeToWhite(float x);
    void DrawLine(uint32_t color, const float from[3], const float to[3]);
    void SetAmbient(uint32_t color, float r, float g, float b);
    void SetFogColor(uint32_t color) { fogColor_ = color; }
    // Lists a light of this frame while fewer than 30 light it; false when
    // it is dropped.
    bool AddFrameLight(const plat::gfx::D3DLIGHT9& light);
    // Puts every light of this pass on the device, the ones applied earlier
    // in the pass included, disables the rest and empties the list. The
    // frame applies them too, so a pass that lists none draws unlit by them.
    void ApplyLights();
    // The last directional light applied; null before the first.
    const plat::gfx::D3DLIGHT9* GetMainLight() const { return hasMainLight_ ? &mainLight_ : nullptr; }
    void EvictManagedResources();
    void ShowLoadingScreen(int32_t percent);
    // A new sky from "skyscape<number>.txt" in place of the current one.
    void LoadSky(int32_t number);
    // No sky until the next LoadSky: what a refused level loaded is not kept.
    void DropSky();
    // Ten sky updates of 0.01 s, which leave the level's lighting behind.
    void WarmUpSky();
    CPDynamicSky* GetSky() const { return sky_.get(); }
    // The cached buffers for the key (any letter case), else new ones. A
    // record whose buffers could not be made is not cached and never drawn.
    std::shared_ptr<MeshBufferRecord> GetMeshBuffers(const std::string& key, const CPVertex* vertices,
                                                     const uint16_t* indices, int32_t vertexCount, int32_t indexCount);
    // Releases the buffers of every cached record (holders see records
    // without buffers) and empties the cache.
    void ClearBlockCache();
    // The bloom and blur unless another is set.
    void SetPostEffect(std::unique_ptr<CPPostEffect> effect) { postEffect_ = std::move(effect); }
    // The size and format of a picture in memory, as its header tells them:
    // nothing is decoded, so a picture too large to make costs nothing.
    plat::HRESULT GetTextureSize(const void* data, uint32_t size, plat::gfxx::D3DXIMAGE_INFO& info) const;

    // Settings scripts write and no drawing step reads.
    void SetMotionBlur(float strength);
    bool IsMotionBlurOn() const { return motionBlur_; }
    float GetMotionBlurStrength() const { return motionBlurStrength_; }
    void SetLightCoeff(float coefficient) { lightCoeff_ = coefficient; }
    float GetLightCoeff() const { return lightCoeff_; }
    CPPostEffect* GetPostEffect() const { return postEffect_.get(); }
    // The radial blur's grid, made by Begin (built only with "blur" on);
    // null before.
    CPBlurGrid* GetBlurGrid() const { return blurGrid_.get(); }

    // The camera whose view and projection feed the effect matrices; the
    // level's camera keeps it current. Held, so it never dangles.
    void SetCurrentCamera(const CPRefPtr<CPPerspectiveCamera>& camera) { currentCamera_ = camera; }
    CPPerspectiveCamera* GetCurrentCamera() const { return currentCamera_.Get(); }
    // Work run at the start of every frame, in the order added, such as
    // listing a light that lights every frame. An owner takes its hooks
    // out before it goes.
    void AddFrameHook(const void* owner, std::function<void()> hook);
    void RemoveFrameHooks(const void* owner);
    // Lets go of a camera that is going away: as the current camera and as
    // the camera of any layer.
    void ForgetCamera(const CPBaseCamera* camera);

    plat::gfx::Device* GetDevice() const { return device_.get(); }
    const plat::gfx::D3DPRESENT_PARAMETERS& GetPresentParameters() const { return params_; }
    bool IsMultisampling() const { return multisampling_; }
    uint32_t GetLightCount() const { return lightCount_; }
    size_t GetLineVertexCount() const { return lines_.size(); }
    float GetFadeLevel() const { return fadeLevel_; }

private:
    struct FrameMatrices;
    struct WalkFlags;

    int32_t CreateWindowedDevice();
    int32_t CreateFullScreenDevice();
    plat::HRESULT MakeDevice(int reportLine);
    CPRenderLayer& Layer(int32_t number);
    void DrawFrame();
    void DrawQueue(const FrameMatrices& matrices);
    void SwitchPostEffect(int32_t layer, WalkFlags& flags);
    void DrawLayer(CPRenderLayer& layer, const FrameMatrices& matrices, WalkFlags& flags);
    void DrawMaterial(CPRenderLayer& layer, CPEffectBucket& bucket, CPMaterial& material,
                      const FrameMatrices& matrices, WalkFlags& flags);
    void DrawStaticPart(const CPRenderLayer& layer, plat::gfxx::Effect& effect, uint32_t passes, const CPIVBlock& block,
                        const FrameMatrices& matrices, WalkFlags& flags);
    // One piece of a static part, inside one ring slot.
    void DrawPiece(const CPVertexRange& piece);
    void DrawDynamicPart(plat::gfxx::Effect& effect, uint32_t passes, const CPIVBlock& block,
                         const FrameMatrices& matrices, WalkFlags& flags);
    void BindStream(plat::gfx::VertexBuffer* vertices, plat::gfx::IndexBuffer* indices);
    void DrawLines(WalkFlags& flags);
    void DrawFade();
    void LoadLoadingTextures();
    // What the loading screen at the step shows: the step, or kBarUnseen
    // when its bar would not show.
    int32_t LoadingPicture(int32_t percent) const;
    void FinishFrame();

    Direct3DFactory makeDirect3D_;
    bool multisampling_ = false;
    std::unordered_map<std::string, std::shared_ptr<MeshBufferRecord>> meshBuffers_;
    std::vector<CPRefPtr<CPRenderBlock>> pending_;
    std::vector<std::pair<const void*, std::function<void()>>> frameHooks_;
    CPRefPtr<CPMaterial> shadow_;
    std::vector<CPVertex> lines_;
    plat::gfx::D3DLIGHT9 lights_[plat::gfx::kMaxLights] = {};
    uint32_t lightCount_ = 0;
    // The lights of this pass on the device; kept after the pass for a
    // reset, and started afresh by the next pass's first ApplyLights.
    std::vector<plat::gfx::D3DLIGHT9> appliedLights_;
    bool passEnded_ = true;
    plat::gfx::D3DLIGHT9 mainLight_ = {};
    bool hasMainLight_ = false;
    plat::gfx::VertexBuffer* streamVertices_ = nullptr;
    plat::gfx::IndexBuffer* streamIndices_ = nullptr;
    plat::gfx::Owned<plat::gfx::Direct3D> d3d_;
    std::string beginFailure_;
    plat::gfx::Owned<plat::gfx::Device> device_;
    plat::gfx::D3DPRESENT_PARAMETERS params_{};
    struct DisplayMode {
        int32_t height;
        int32_t width;
        int32_t format;
        bool operator==(const DisplayMode&) const = default;
    };
    std::vector<DisplayMode> modes_;
    plat::gfx::D3DFORMAT format16_ = plat::gfx::D3DFMT_UNKNOWN;
    plat::gfx::D3DFORMAT format32_ = plat::gfx::D3DFMT_A8R8G8B8;
    uint32_t creationFlags_ = plat::gfx::D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    uint32_t qualityLevels_ = 0;
    std::map<int32_t, std::unique_ptr<CPRenderLayer>> queue_;
    CPRefPtr<CPRenderBlock> blocks_;
    CPRefPtr<CPRenderBlock> staticBlocks_;
    uint8_t fadeGrey_ = 0;
    float fadeLevel_ = static_cast<float>(kFullLevel);
    uint32_t ambient_ = 0;
    uint32_t fogColor_ = 0;
    CPRefPtr<CPTexture> loadingBackground_;
    CPRefPtr<CPTexture> loadingBar_;
    bool loadingTried_ = false;
    static constexpr int32_t kBarUnseen = -1;
    // The loading screen's picture while it is the one on the screen.
    std::optional<int32_t> loadingShown_;
    int32_t maxAnisotropy_ = 1;
    std::unique_ptr<CPPostEffect> postEffect_;
    std::unique_ptr<CPBlurGrid> blurGrid_;
    CPRefPtr<CPPerspectiveCamera> currentCamera_;
    bool motionBlur_ = false;
    float motionBlurStrength_ = 0.0f;
    float lightCoeff_ = 2.0f;
    std::unique_ptr<CPDynamicSky> sky_;
};

// The renderer, from its construction to its destruction; null otherwise.
CPRender* GetRender();
