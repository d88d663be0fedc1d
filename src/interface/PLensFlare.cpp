#include "interface/PLensFlare.h"

#include <algorithm>
#include <limits>

#include "Render/PMaterialManager.h"
#include "core/AssetLoad.h"
#include "core/ReleaseStorage.h"
#include "core/NumberCast.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/Settings.h"
#include "platform/Clock.h"

namespace {

constexpr int32_t kBaseLayer = 200;
constexpr const char* kEffect = "lensflare.fx";
// The texture sizes handed to the windows carry the cells' screen scale, so
// texture coordinates come out as texture pixels / 512.
constexpr float kTextureAcross = 1.2f;
constexpr float kTextureDown = 1.6f;
// The flare line's length in Offset units.
constexpr int64_t kLineUnits = 50;

std::string FlareFileName(const std::string& name) { return "Data\\Interface\\" + name + ".int"; }

// The elements a flare's file describes; none when it cannot be read.
std::vector<FlareElement> ReadElements(const std::string& name) {
    CPFileReader file(FlareFileName(name));
    if (plat::Failed(file.Load())) {
        LogMessage(GetLogStream(), 0, "Lens flare \"%s\": cannot read \"%s\"", name.c_str(), file.GetPath().c_str());
        return {};
    }
    const uint32_t size = std::min<uint32_t>(file.GetLength(), std::numeric_limits<int32_t>::max());
    return ReadFlareFile(file.GetData(), static_cast<int32_t>(size), g_Settings.screenWidth, g_Settings.screenHeight);
}

// Without elements the texture name is empty and the error texture stands in.
CPRefPtr<CPMaterial> FlareMaterial(int32_t layer, const std::vector<FlareElement>& flares) {
    CPMaterialManager* const materials = GetMaterialManager();
    if (materials == nullptr) {
        return CPRefPtr<CPMaterial>();
    }
    return materials->GetMaterial(kBaseLayer + layer, kEffect, {flares.empty() ? std::string() : flares[0].Name});
}

int32_t ScaledBy(int32_t value, float scale) { return TruncateToInt32(static_cast<float>(value) * scale); }

// The fade's opacity as the alpha byte over the colour's low 24 bits.
uint32_t WithAlpha(uint32_t colour, float fade) {
    const auto alpha = static_cast<uint32_t>(TruncateToInt32(fade)) & 0xFFu;
    return (alpha << 24) | (colour & 0x00FFFFFFu);
}

}  // namespace

// Everything the file makes (its elements, their windows, the material) is
// built inside the load's door; a flare refused for the memory it would
// take has no elements, as one whose file cannot be read.
void CPLensFlare::Load(const std::string& name, int32_t layer) {
    SetKind(KindMesh);
    std::vector<CPRefPtr<CPWindow>> windows;
    CPRefPtr<CPMaterial> material;
    AssetLoad::Build(
        "Lens flare " + FlareFileName(name),
        [&](AssetLoad&) {
            flares_ = ReadElements(name);
            material = FlareMaterial(layer, flares_);
            for (size_t i = 0; i < flares_.size(); ++i) {
                windows.push_back(MakeElementWindow(flares_[i], i));
            }
        },
        [&] {
            ReleaseStorage(flares_);
            windows.clear();
            material = nullptr;
        });
    GetQuadBatch()->SetMaterial(material ? material : FlareMaterial(layer, flares_));
    for (const CPRefPtr<CPWindow>& window : windows) {
        AddElement(window);
    }
    UpdateBuffers();
}

CPRefPtr<CPWindow> CPLensFlare::MakeElementWindow(FlareElement& element, size_t index) {
    const int32_t w = ScaledBy(element.Width, element.ScaleX);
    const int32_t h = ScaledBy(element.Height, element.ScaleY);
    const int32_t u = ScaledBy(element.U, element.ScaleX);
    const int32_t v = ScaledBy(element.V, element.ScaleY);
    element.HalfWidth = w / 2;
    element.HalfHeight = h / 2;
    CPRefPtr<CPWindow> window(new CPWindow(this));
    const float textureWidth = static_cast<float>(g_Settings.screenWidth) * element.ScaleX * kTextureAcross;
    const float textureHeight = static_cast<float>(g_Settings.screenHeight) * element.ScaleY * kTextureDown;
    const auto fw = static_cast<float>(w);
    const auto fh = static_cast<float>(h);
    window->Create(std::to_string(index), textureWidth, textureHeight, 0.0f, 0.0f, fw, fh, static_cast<float>(u),
                   static_cast<float>(v), fw, fh);
    window->SetColour(element.Colour);
    window->SetPosition(0.0f, 0.0f);
    return window;
}

void CPLensFlare::Update() {
    StepFade();
    PlaceElements();
    UpdateBuffers();
    Draw();
}

void CPLensFlare::StepFade() {
    const uint32_t now = plat::win::GetClock().TimeGetTime();
    const uint32_t elapsed = stepped_ ? now - lastStepTime_ : 0;
    stepped_ = true;
    lastStepTime_ = now;
    const float change = static_cast<float>(elapsed) * kFadePerMillisecond;
    fade_ = sourceVisible_ ? std::min(fade_ + change, kOpaque) : std::max(fade_ - change, 0.0f);
}

void CPLensFlare::PlaceElements() {
    const int64_t cx = g_Settings.screenWidth / 2 - sourceX_;
    const int64_t cy = g_Settings.screenHeight / 2 - sourceY_;
    const std::vector<CPRefPtr<CPWindow>>& windows = GetElements();
    for (size_t i = 0; i < flares_.size() && i < windows.size(); ++i) {
        const FlareElement& element = flares_[i];
        const int64_t x = element.Offset * cx / kLineUnits - element.HalfWidth + sourceX_;
        const int64_t y = element.Offset * cy / kLineUnits - element.HalfHeight + sourceY_;
        CPWindow& window = *windows[i];
        window.SetPosition(static_cast<float>(x), static_cast<float>(y));
        window.SetColour(WithAlpha(window.GetColour(), fade_));
    }
}
