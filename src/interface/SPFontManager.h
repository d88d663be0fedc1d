#pragma once

#include <string>
#include <unordered_map>

#include "core/PRefPtr.h"
#include "interface/SPFont.h"
#include "scene/PGameObject.h"
#include "scene/PRenderObject.h"

// Every font of "Data\Fonts\fonts.dat", loaded once at start-up and kept by
// name; lays texts out into textured quads.
class SPFontManager {
public:
    // Indices are 16-bit: four vertices a quad.
    static constexpr int32_t kMaxQuads = 16384;

    SPFontManager();
    virtual ~SPFontManager();
    SPFontManager(const SPFontManager&) = delete;
    SPFontManager& operator=(const SPFontManager&) = delete;

    void LoadFonts();
    // Empty when no font of that name was loaded.
    CPRefPtr<SPFont> FindFont(const std::string& name) const;

    // Lays the text out from (x, y), y growing downwards, into the render
    // object of a mesh target: one quad a byte, '^' starts a new line. The
    // width of the last line goes to width when given. Returns the render
    // object, or an empty reference when the target is not a mesh object.
    CPRefPtr<CPRenderObject> BuildText(CPRefPtr<CPGameObject> target, float x, float y, const std::string& font,
                                       const std::string& text, float* width = nullptr);

private:
    // False when the metrics file's header is broken: no later font loads.
    bool LoadFont(const FontListEntry& entry);

    std::unordered_map<std::string, CPRefPtr<SPFont>> fonts_;
};

SPFontManager* GetFontManager();
