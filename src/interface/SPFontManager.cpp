/*
 * Loads every font named in the font list into a table keyed by name, and lays strings out as
 * textured quads in one of those fonts. LoadFonts reads the list inside an AssetLoad build and
 * hands each entry to LoadFont. LoadFont shares one font among entries with the same key, using a
 * map that lasts only for this load, and calls MakeFont to read the metrics and fetch the
 * material. A broken metrics header stops the loop, so entries after it are not loaded. BuildText
 * looks the font up by name and fills the target's render object with one quad for each byte.
 */
#include "interface/SPFontManager.h"

#include <bit>

#include "Render/PMaterialManager.h"
#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/PathResolver.h"

namespace {

// Set by the constructor and cleared by the destructor, so GetFontManager gives null before a
// manager is built and after it is destroyed.
SPFontManager* g_FontManager = nullptr;

constexpr const char* kFontList = "Data\\Fonts\\fonts.dat";
// The first layer for font materials; each entry's layer offset is added to it.
constexpr int32_t kFontLayer = 201;
constexpr char kLineBreak = '^';
// Each quad reaches this far into the next glyph's place.
constexpr float kOverlap = 2.0f;

// Adds one glyph quad: InterfaceQuad gives the four vertices, and the kQuadIndices pattern is
// shifted so its indices point at those vertices.
void AppendQuad(std::vector<CPVertex>& vertices, std::vector<uint16_t>& indices, float x, float y, float width,
                float height, const TextureRect& glyph) {
    // Read before the insert, so it is the index of the first of the four new vertices.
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

// Fonts refused for the memory they would take are none at all.
void SPFontManager::LoadFonts() {
    // The first callback does the loading; the second empties fonts_, dropping every font added so
    // far.
    AssetLoad::Build(
        std::string("Fonts ") + kFontList,
        [this](AssetLoad& load) {
            CPFileReader list(kFontList);
            // If the list fails to load, no font is added.
            if (plat::Failed(list.Load())) {
                return;
            }
            const std::vector<FontListEntry> entries =
                ReadFontList(list.GetPath().c_str(), list.GetData(), static_cast<int32_t>(list.GetLength()));
            // Lives only for this call, so a later LoadFonts reads each metrics file again.
            FontsMade made;
            for (const FontListEntry& entry : entries) {
                // False only for a broken header; fonts loaded before it stay in fonts_.
                if (!LoadFont(load, entry, made)) {
                    return;
                }
            }
        },
        [this] { fonts_.clear(); });
}

bool SPFontManager::LoadFont(AssetLoad& load, const FontListEntry& entry, FontsMade& made) {
    const std::string path = "Data\\Fonts\\" + entry.name + ".fnt";
    // The spacing is keyed by its bit pattern, so 0.0f and -0.0f give two different keys.
    const FontKey key{PathKey(path), std::bit_cast<uint32_t>(entry.spacing), entry.layerOffset};
    auto found = made.find(key);
    if (found == made.end()) {
        bool broken = false;
        CPRefPtr<SPFont> font = MakeFont(load, entry, path, broken);
        // A broken font is not recorded in made, and the load stops here.
        if (broken) {
            return false;
        }
        // An empty result is stored as well, so a later entry with the same key neither reads the
        // file again nor gets a font.
        found = made.emplace(key, font).first;
    }
    // An empty font is never stored, so FindFont gives nothing for its name; a later entry with
    // the same name replaces an earlier one.
    if (found->second) {
        fonts_[entry.name] = found->second;
    }
    return true;
}

CPRefPtr<SPFont> SPFontManager::MakeFont(AssetLoad& load, const FontListEntry& entry, const std::string& path,
                                         bool& broken) {
    const auto file = load.Read(path, "Font \"" + entry.name + "\" metrics");
    if (!file->read) {
        // An unread file skips only this font; later entries still load.
        return nullptr;
    }
    FontMetrics metrics;
    const FontMetricsStatus status = ReadFontMetrics(file->bytes.data(), static_cast<int32_t>(file->bytes.size()),
                                                     entry.spacing, metrics);
    if (status == FontMetricsStatus::BrokenHeader) {
        LogMessage(GetLogStream(), 0,
                   "Font metrics \"%s\" do not start with width, height, x and y; it and the fonts after it are "
                   "not loaded",
                   file->path.c_str());
        broken = true;
        return nullptr;
    }
    // Unlike a broken header, a missing texture size skips only this font.
    if (status == FontMetricsStatus::NoTextureSize) {
        LogMessage(GetLogStream(), 0, "Font \"%s\" is not loaded: its metrics \"%s\" give no texture width or height",
                   entry.name.c_str(), file->path.c_str());
        return nullptr;
    }
    CPMaterialManager* const materials = GetMaterialManager();
    // With no material manager, the font is still made, with an empty material.
    const CPRefPtr<CPMaterial> material =
        materials != nullptr
            ? materials->GetMaterial(kFontLayer + entry.layerOffset, "interface.fx", {entry.name + ".tga"})
            : nullptr;
    return new SPFont(metrics, material);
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
    // With an unknown font, the geometry is still replaced below, by empty lists, and the width
    // comes out as 0.
    if (!glyphs) {
        LogMessage(GetLogStream(), 0, "Text not laid out: no font \"%s\"", font.c_str());
    } else {
        object->SetMaterial(glyphs->GetMaterial());
        size_t quads = 0;
        for (const char byte : text) {
            const auto c = static_cast<uint8_t>(byte);
            // A break is not a quad and does not count toward the cap; resetting px makes the
            // width that of the last line.
            if (c == kLineBreak) {
                px = x;
                py += glyphs->GetHeight();
                continue;
            }
            if (quads == kMostQuadsPerBatch) {
                LogMessage(GetLogStream(), 0, "Text in font \"%s\" cut at %zu glyphs", font.c_str(),
                           kMostQuadsPerBatch);
                break;
            }
            // A byte with no glyph still gets a quad, with an empty rectangle, and still advances.
            AppendQuad(vertices, indices, px, py, glyphs->GetAdvance(c), glyphs->GetHeight(), glyphs->GetGlyph(c));
            ++quads;
            // With an advance of 10, each glyph moves the pen 8, so three glyphs give a width of
            // 24.
            px += glyphs->GetAdvance(c) - kOverlap;
        }
    }
    // Any text the object held before is replaced, even when nothing was laid out.
    object->SetGeometry(std::move(vertices), std::move(indices));
    if (width != nullptr) {
        *width = px - x;
    }
    return object;
}
