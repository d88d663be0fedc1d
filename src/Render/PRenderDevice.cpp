// The device side of the renderer: bring-up, display modes, default states,
// reset and the loading screen.
#include <algorithm>
#include <cmath>

#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/RenderDevice.h"
#include "Render/ScreenQuad.h"
#include "core/PKernel.h"
#include "core/PLog.h"
#include "core/Settings.h"
#include "platform/gfxx/TextureFromMemory.h"

using namespace plat;
using namespace plat::gfx;
using namespace plat::gfxx;

namespace {

constexpr const char* kSource = "Render/PRender";

struct DisplaySize {
    UINT width;
    UINT height;
};
constexpr DisplaySize kListedSizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};

HWND MainWindow() {
    const CPKernel* kernel = GetKernel();
    return kernel != nullptr ? kernel->GetMainWindow() : nullptr;
}

// Render and stage-0 states that a screen quad changes, kept to be put back.
class ScreenStates {
public:
    explicit ScreenStates(Device& device) : device_(device) {
        for (size_t i = 0; i < std::size(kRender); ++i) {
            device_.GetRenderState(kRender[i], &render_[i]);
        }
        for (size_t i = 0; i < std::size(kStage); ++i) {
            device_.GetTextureStageState(0, kStage[i], &stage_[i]);
        }
        device_.GetFVF(&fvf_);
    }
    ~ScreenStates() {
        for (size_t i = 0; i < std::size(kRender); ++i) {
            device_.SetRenderState(kRender[i], render_[i]);
        }
        for (size_t i = 0; i < std::size(kStage); ++i) {
            device_.SetTextureStageState(0, kStage[i], stage_[i]);
        }
        device_.SetFVF(fvf_);
    }
    ScreenStates(const ScreenStates&) = delete;
    ScreenStates& operator=(const ScreenStates&) = delete;

private:
    static constexpr D3DRENDERSTATETYPE kRender[] = {
        D3DRS_ZENABLE,         D3DRS_ZWRITEENABLE, D3DRS_LIGHTING, D3DRS_CULLMODE, D3DRS_ALPHABLENDENABLE,
        D3DRS_FOGENABLE,       D3DRS_SRCBLEND,     D3DRS_DESTBLEND};
    static constexpr D3DTEXTURESTAGESTATETYPE kStage[] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                                          D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};

    Device& device_;
    DWORD render_[std::size(kRender)] = {};
    DWORD stage_[std::size(kStage)] = {};
    DWORD fvf_ = 0;
};

}  // namespace

bool CPRender::Begin() {
    LogMessage(GetLogStream(), 0, "Инициализация рендеринга");
    beginFailure_.clear();
    d3d_.reset(makeDirect3D_());
    if (!d3d_) {
        beginFailure_ = "no graphics adapter can be had";
        return false;
    }
    const int32_t created = CreateDevice();
    if (created < 0) {
        // A negative result is a failure; the adapter's own words are preferred, and the error's
        // name is used only when it gives none.
        LogDXError(kSource, 467, static_cast<uint32_t>(created));
        beginFailure_ = d3d_->GetCreateFailure();
        if (beginFailure_.empty()) {
            beginFailure_ = ErrorName(static_cast<uint32_t>(created));
        }
        // The adapter is let go on failure, so the next Begin makes a new one through the factory.
        d3d_.reset();
        return false;
    }
    // Published at once: the block manager's ring is made on it.
    SetRenderDevice(device_.get());
    blocks_ = new CPRenderBlock;
    // Without its ring nothing could be drawn; the program then shuts down.
    if (!blocks_->Create(false, g_Settings.staticMode != 0 ? 2 : 4, 0, 0)) {
        LogMessage(GetLogStream(), 0, "Render blocks could not be made");
        beginFailure_ = "the buffers for the frame's geometry cannot be made";
        blocks_ = nullptr;
        End();
        return false;
    }
    staticBlocks_ = new CPRenderBlock;
    // The static manager is optional: a failure only leaves GetStaticBlock null.
    if (!staticBlocks_->Create(true, 1, 0, 0)) {
        LogMessage(GetLogStream(), 0, "The static render block could not be made");
        staticBlocks_ = nullptr;
    }
    D3DCAPS9 caps{};
    device_->GetDeviceCaps(&caps);
    // Read before RestoreStates, whose ApplyFiltering scales its anisotropy from this maximum.
    maxAnisotropy_ = static_cast<int32_t>(caps.MaxAnisotropy);
    RestoreStates();
    if (CPMaterialManager* materials = GetMaterialManager()) {
        shadow_ = materials->GetMaterial(16, "shad2.fx", {});
    }
    // One black frame is cleared and presented at once, so the window shows black until the first
    // real frame.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    if (CPKernel* kernel = GetKernel()) {
        // Blocks of the last frame would otherwise outlive what drew them.
        kernel->RemoveAfterLoopHooks(this);
        kernel->AddAfterLoopHook(this, [] {
            if (CPMaterialManager* materials = GetMaterialManager()) {
                materials->ClearFrame();
            }
        });
    }
    // The grid is always made so GetBlurGrid is non-null after Begin; it is built for the screen
    // size only with the blur setting on.
    blurGrid_ = std::make_unique<CPBlurGrid>();
    if (g_Settings.blur != 0) {
        blurGrid_->Build(g_Settings.screenWidth, g_Settings.screenHeight);
    }
    if (postEffect_) {
        postEffect_->Init(device_.get());
    }
    return true;
}

int32_t CPRender::CreateDevice() {
    // The parameters start from zero on every call, so nothing from an earlier device carries
    // over.
    params_ = D3DPRESENT_PARAMETERS{};
    params_.EnableAutoDepthStencil = TRUE;
    params_.AutoDepthStencilFormat = D3DFMT_D16;
    params_.BackBufferCount = 1;
    params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params_.BackBufferWidth = static_cast<UINT>(g_Settings.screenWidth);
    params_.BackBufferHeight = static_cast<UINT>(g_Settings.screenHeight);
    // Immediate presentation: Present does not wait for the display's refresh.
    params_.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    params_.hDeviceWindow = MainWindow();
    return g_Settings.fullScreen == 0 ? CreateWindowedDevice() : CreateFullScreenDevice();
}

HRESULT CPRender::MakeDevice(int reportLine) {
    Device* device = nullptr;
    const HRESULT status =
        d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, MainWindow(), creationFlags_, &params_, &device);
    if (Failed(status)) {
        LogDXError(kSource, reportLine, status);
        return status;
    }
    device_.reset(device);
    return status;
}

int32_t CPRender::CreateWindowedDevice() {
    params_.Windowed = TRUE;
    params_.BackBufferFormat = D3DFMT_A8R8G8B8;
    // With the windowed setting this only empties the list of modes.
    EnumVideoModes();
    return MakeDevice(1376);
}

int32_t CPRender::CreateFullScreenDevice() {
    // 16-bit A1R5G5B5 is offered only when the adapter accepts it for display and back buffer;
    // otherwise format16_ stays unknown.
    format16_ = Succeeded(d3d_->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5,
                                                FALSE))
                    ? D3DFMT_A1R5G5B5
                    : D3DFMT_UNKNOWN;
    format32_ = D3DFMT_A8R8G8B8;
    multisampling_ = false;
    EnumVideoModes();
    qualityLevels_ = 0;
    // A screenBPP of 16 picks the 16-bit format, any other value the 32-bit one.
    const D3DFORMAT format = g_Settings.screenBPP == 16 ? format16_ : format32_;
    DWORD levels = 0;
    const HRESULT supported = d3d_->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, FALSE,
                                                               D3DMULTISAMPLE_NONMASKABLE, &levels);
    qualityLevels_ = levels;
    // Multisampling needs both the adapter's support and a non-zero contrast setting.
    multisampling_ = Succeeded(supported) && g_Settings.contrast != 0;
    params_.MultiSampleType = multisampling_ ? D3DMULTISAMPLE_NONMASKABLE : D3DMULTISAMPLE_NONE;
    // Quality levels run from 0 to levels - 1, so the highest one is asked for.
    params_.MultiSampleQuality = multisampling_ ? qualityLevels_ - 1 : 0;
    params_.Windowed = FALSE;
    params_.BackBufferFormat = format;
    params_.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    params_.FullScreen_RefreshRateInHz = 0;
    const HRESULT status = MakeDevice(1486);
    if (Failed(status)) {
        return status;
    }
    device_->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
    // Success returns 1 rather than the status; Begin only checks for a negative result.
    return 1;
}

void CPRender::EnumVideoModes() {
    modes_.clear();
    if (g_Settings.fullScreen == 0) {
        return;
    }
    // Every mode the adapter reports in each format is checked against the four listed sizes, and
    // each match is kept once: refresh rates and repeated entries give the same size and format
    // more than once.
    for (const D3DFORMAT format : {format16_, format32_}) {
        const UINT count = d3d_->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
        for (UINT i = 0; i < count; ++i) {
            D3DDISPLAYMODE mode{};
            if (Failed(d3d_->EnumAdapterModes(D3DADAPTER_DEFAULT, format, i, &mode))) {
                continue;
            }
            for (const DisplaySize& size : kListedSizes) {
                const DisplayMode listed{static_cast<int32_t>(size.height), static_cast<int32_t>(size.width),
                                         static_cast<int32_t>(format)};
                if (mode.Width == size.width && mode.Height == size.height &&
                    std::find(modes_.begin(), modes_.end(), listed) == modes_.end()) {
                    modes_.push_back(listed);
                }
            }
        }
    }
    LogMessage(GetLogStream(), 0, "\nДоступные видеорежимы");
    for (const DisplayMode& mode : modes_) {
        // A mode is logged as 16-bit when its format is format16_, else as 32-bit.
        LogMessage(GetLogStream(), 0, "%dx%dx%d", mode.width, mode.height,
                   mode.format == static_cast<int32_t>(format16_) ? 16 : 32);
    }
    LogMessage(GetLogStream(), 0, "\n");
}

void CPRender::ApplyFiltering() {
    // An aniso setting of 0 or below gives plain linear filtering on both samplers.
    if (g_Settings.aniso <= 0.0f) {
        for (DWORD sampler = 0; sampler < 2; ++sampler) {
            device_->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            device_->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            device_->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        }
        return;
    }
    // Example: a maximum of 16 with aniso 0.5 gives ceil(8) = 8; aniso 2.0 gives 32, cut to 16.
    // The 65536 cap keeps the float within range of the integer cast.
    const float wanted = std::ceil(static_cast<float>(maxAnisotropy_) * g_Settings.aniso);
    const int32_t anisotropy = std::min(maxAnisotropy_, static_cast<int32_t>(std::min(wanted, 65536.0f)));
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, static_cast<DWORD>(anisotropy));
    // Sampler 1 stays linear whatever the setting.
    device_->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(1, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
}

void CPRender::RestoreStates() {
    if (!device_) {
        return;
    }
    Device& device = *device_;
    // The fade starts over from grey 0 after every restore.
    fadeGrey_ = 0;
    // A default camera at height 14.5 looking down at the origin, with Z up and a 4:3 aspect from
    // 0.1 to 1000.
    const D3DXVECTOR3 eye(0.0f, 0.0f, 14.5f);
    const D3DXVECTOR3 target(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 1.0995574f, 4.0f / 3.0f, 0.1f, 1000.0f);
    device.SetTransform(D3DTS_VIEW, &view);
    device.SetTransform(D3DTS_PROJECTION, &projection);

    device.SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device.SetRenderState(D3DRS_LIGHTING, TRUE);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    ApplyFiltering();

    // Stage 0 modulates texture and diffuse colour, with alpha blending off and stage alpha
    // disabled.
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

    device.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device.SetRenderState(D3DRS_DITHERENABLE, TRUE);
    device.SetRenderState(D3DRS_CLIPPING, TRUE);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device.SetRenderState(D3DRS_AMBIENT, ambient_);
    device.SetFVF(kVertexFvf);

    // Stages 1 and 2 are disabled; stage 1's arguments are preset to texture over current, so
    // enabling its ops alone layers a second texture.
    for (const D3DTEXTURESTAGESTATETYPE op : {D3DTSS_COLOROP, D3DTSS_ALPHAOP}) {
        device.SetTextureStageState(1, op, D3DTOP_DISABLE);
        device.SetTextureStageState(2, op, D3DTOP_DISABLE);
    }
    for (const D3DTEXTURESTAGESTATETYPE arg : {D3DTSS_COLORARG1, D3DTSS_ALPHAARG1}) {
        device.SetTextureStageState(1, arg, D3DTA_TEXTURE);
    }
    for (const D3DTEXTURESTAGESTATETYPE arg : {D3DTSS_COLORARG2, D3DTSS_ALPHAARG2}) {
        device.SetTextureStageState(1, arg, D3DTA_CURRENT);
    }
    device.SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device.SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);

    D3DMATERIAL9 material{};
    // A white material with every colour source set to the material, so the lit colour comes from
    // the lights and the ambient colour.
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Specular = {0.3f, 0.3f, 0.3f, 1.0f};
    material.Power = 10.0f;
    device.SetMaterial(&material);
    device.SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    device.SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    device.SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);

    const float distance = static_cast<float>(g_Settings.distance);
    device.SetRenderState(D3DRS_FOGENABLE, TRUE);
    device.SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device.SetRenderState(D3DRS_FOGDENSITY, FloatToDword(0.0f));
    device.SetRenderState(D3DRS_FOGSTART, FloatToDword(50.0f));
    // Linear fog from 50 to nine tenths of the view distance: a distance of 1000 ends the fog at
    // 900.
    device.SetRenderState(D3DRS_FOGEND, FloatToDword(distance - distance * 0.1f));
    device.SetRenderState(D3DRS_FOGCOLOR, fogColor_);

    // A reset clears the device's lights: the set last applied is put back,
    // so a restored window stays lit as it was.
    for (DWORD i = 0; i < appliedLights_.size(); ++i) {
        device.SetLight(i, &appliedLights_[i]);
        device.LightEnable(i, TRUE);
    }

    // Re-made on every restore so the layer's screen camera matches the current screen size.
    SetLayerCamera(195, CreateScreenCamera(g_Settings.screenWidth, g_Settings.screenHeight));
}

void CPRender::ResetDevice() {
    // Forgotten so the next loading screen is drawn again after the reset.
    loadingShown_.reset();
    CPDeviceResource::LoseAll();
    if (postEffect_) {
        postEffect_->OnLostDevice();
    }
    if (device_) {
        const HRESULT status = device_->Reset(&params_);
        // The resources stay lost and the states are not restored; the block manager's frame is
        // ended so no material keeps its blocks.
        if (Failed(status)) {
            LogDXError(kSource, 1880, status);
            if (blocks_) {
                blocks_->EndFrame();
            }
            return;
        }
    }
    // Resources are restored only after a successful reset, then the default states and the post
    // effect are rebuilt on the device.
    CPDeviceResource::ResetAll();
    RestoreStates();
    if (postEffect_) {
        postEffect_->Init(device_.get());
    }
}

void CPRender::LoadLoadingTextures() {
    // Tried once only: a texture that failed to load is not asked for again, and the screen draws
    // without it.
    if (loadingTried_) {
        return;
    }
    loadingTried_ = true;
    loadingBackground_ = CPTexture::FromFile("data\\textures\\back2_.jpg", kSource, 110);
    loadingBar_ = CPTexture::FromFile("data\\textures\\load.tga", kSource, 135);
}

// The bar's rows lie below a screen of 758 rows or fewer: every step then
// shows the same picture.
int32_t CPRender::LoadingPicture(int32_t percent) const {
    constexpr UINT kBarTop = 758;
    // The bar is drawn from row 758 down to 768, so it shows only when the back buffer has more
    // than 758 rows.
    return loadingBar_ && params_.BackBufferHeight > kBarTop ? percent : kBarUnseen;
}

void CPRender::ShowLoadingScreen(int32_t percent) {
    if (!device_) {
        return;
    }
    LoadLoadingTextures();
    // Drawn and presented again, the picture on the screen would change in
    // no pixel: the software rasteriser would only paint it once more.
    const int32_t picture = LoadingPicture(percent);
    // An empty optional never equals a picture, so the first call, and the first after a reset,
    // always draws.
    if (loadingShown_ == picture) {
        return;
    }
    loadingShown_ = picture;
    Device& device = *device_;
    device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device.BeginScene();
    {
        // The screen's states go back to what they were once it is drawn.
        const ScreenStates kept(device);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        device.SetTransform(D3DTS_WORLD, &identity);
        // Identity transforms let the screen quads be placed directly in screen units.
        device.SetTransform(D3DTS_PROJECTION, &identity);
        device.SetTransform(D3DTS_VIEW, &identity);
        SetScreenQuadStates(device, true);
        if (loadingBackground_) {
            device.SetTexture(0, loadingBackground_->GetTexture());
            DrawScreenQuad(device, ScreenQuad(0.0f, 0.0f, static_cast<float>(g_Settings.screenWidth),
                                              static_cast<float>(g_Settings.screenHeight), 0, 0.75f));
        }
        if (loadingBar_) {
            device.SetTexture(0, loadingBar_->GetTexture());
            // The bar grows with the step: 100 reaches 1024 pixels across, 50 reaches 512.
            DrawScreenQuad(device, ScreenQuad(0.0f, 758.0f, static_cast<float>(percent) * 10.24f, 768.0f, 0xFFFFFFFF));
        }
        // The bar's texture is unbound so later draws do not sample it by accident.
        device.SetTexture(0, nullptr);
    }
    device.EndScene();
    device.Present(nullptr, nullptr, nullptr, nullptr);
}

HRESULT CPRender::GetTextureSize(const void* data, uint32_t size, D3DXIMAGE_INFO& info) const {
    if (!device_) {
        // Without a device no header is read and E_FAIL is returned.
        return E_FAIL;
    }
    return D3DXGetImageInfoFromFileInMemory(data, size, &info);
}
