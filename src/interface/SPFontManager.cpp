#include "interface/SPFontManager.h"

#include "Render/PMaterialManager.h"
#include "core/PFileReader.h"
#include "core/PLog.h"

namespace {

SPFontManager* g_FontManager = nullptr;

constexpr const char* kFontList = "Data\\Fonts\\fonts.dat";
constexpr int32_t kFontLayer = 201;
constexpr char kLineBreak = '^';
// Each quad reaches this far into the next glyph's place.
constexpr float kOverlap = 2.0f;

void AppendQuad(std::vector<CPVertex>& vertices, std::vector<uint16_t>& indices, float x, float y, float width,
                float height, const TextureRect& glyph) {
    const auto k = static_cast<uint16_t>(vertices.size());
    const std::array<CPVertex, 4> quad = InterfaceQuad(x, y, width, height, glyph);
    vertices.insert(vertices.end(), quad.begin(), quad.end());
    for (const uint16_t corner : kQuadIndices) {
        indices.push_back(static_cast<uint16_t>(k + corner));
    }
}

}  // namespace

SPFontManager* GetFontManager() { return g_FontManager; }

SPFontManager::SPFontManager() { g_FontManager = this; }

SPFontManager::~SPFontManager() {
    fonts_.clear();
    g_FontManager = nullptr;
}

void SPFontManager::LoadFonts() {
    CPFileReader list(kFontList);
    if (plat::Failed(list.Load())) {
        return;
    }
    const std::vector<FontListEntry> entries =
        ReadFontList(list.GetPath().c_str(), list.GetData(), static_cast<int32_t>(list.GetLength()));
    for (const FontListEntry& entry : entries) {
        if (!LoadFont(entry)) {
            return;
        }
    }
}

bool SPFontManager::LoadFont(const FontListEntry& entry) {
    CPFileReader file("Data\\Fonts\\" + entry.name + ".fnt");
    if (plat::Failed(file.Load())) {
        LogMessage(GetLogStream(), 0, "Font \"%s\" has no metrics file \"%s\"", entry.name.c_str(),
                   file.GetPath().c_str());
        return true;
    }
    FontMetrics metrics;
    const FontMetricsStatus status =
        ReadFontMetrics(file.GetData(), static_cast<int32_t>(file.GetLength()), entry.spacing, metrics);
    if (status == FontMetricsStatus::BrokenHeader) {
        LogMessage(GetLogStream(), 0,
                   "Font metrics \"%s\" do not start with width, height, x and y; it and the fonts after it are "
                   "not loaded",
                   file.GetPath().c_str());
        return false;
    }
    if (status == FontMetricsStatus::NoTextureSize) {
        LogMessage(GetLogStream(), 0, "Font \"%s\" is not loaded: its metrics \"%s\" give no texture width or height",
                   entry.name.c_str(), file.GetPath().c_str());
        return true;
    }
    CPMaterialManager* const materials = GetMaterialManager();
    const CPRefPtr<CPMaterial> material =
        materials != nullptr
            ? materials->GetMaterial(kFontLayer + entry.layerOffset, "interface.fx", {entry.name + ".tga"})
            : nullptr;
    fonts_[entry.name] = new SPFont(metrics, material);
    return true;
}

CPRefPtr<SPFont> SPFontManager::FindFont(const std::string& name) const {
    const auto found = fonts_.find(name);
    return found != fonts_.end() ? found->second : nullptr;
}

CPRefPtr<CPRenderObject> SPFontManager::BuildText(CPRefPtr<CPGameObject> target, float x, float y,
                                                  const std::string& font, const std::string& text, float* width) {
    if (!target || target->GetKind() != CPGameObject::KindMesh) {
        return nullptr;
    }
    const CPRefPtr<CPRenderObject> object(dynamic_cast<CPRenderObject*>(target->GetRenderable().Get()));
    if (!object) {
        return nullptr;
    }
    std::vector<CPVertex> vertices;
    std::vector<uint16_t> indices;
    float px = x;
    float py = y;
    const CPRefPtr<SPFont> glyphs = FindFont(font);
    if (!glyphs) {
        LogMessage(GetLogStream(), 0, "Text not laid out: no font \"%s\"", font.c_str());
    } else {
        object->SetMaterial(glyphs->GetMaterial());
        int32_t quads = 0;
        for (const char byte : text) {
            const auto c = static_cast<uint8_t>(byte);
            if (c == kLineBreak) {
                px = x;
                py += glyphs->GetHeight();
                continue;
            }
            if (quads == kMaxQuads) {
                LogMessage(GetLogStream(), 0, "Text in font \"%s\" cut at %d glyphs", font.c_str(), kMaxQuads);
                break;
            }
            AppendQuad(vertices, indices, px, py, glyphs->GetAdvance(c), glyphs->GetHeight(), glyphs->GetGlyph(c));
            ++quads;
            px += glyphs->GetAdvance(c) - kOverlap;
        }
    }
    object->SetGeometry(std::move(vertices), std::move(indices));
    if (width != nullptr) {
        *width = px - x;
    }
    return object;
}
