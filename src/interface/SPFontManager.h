#pragma once

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "core/PRefPtr.h"
#include "interface/SPFont.h"
#include "scene/PGameObject.h"
#include "scene/PRenderObject.h"

class AssetLoad;

// Every font of "Data\Fonts\fonts.dat", loaded once at start-up and kept by
// name as the list spells it; lays texts out into textured quads. Lines
// naming one metrics file, however spelled, with the same spacing and layer
// share one font, and the file is read once.
class SPFontManager {
public:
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
    // The metrics file under the lookup's key, the spacing's bits and the
    // layer offset; a font that does not load is kept as empty.
    using FontKey = std::tuple<std::string, uint32_t, int32_t>;
    using FontsMade = std::map<FontKey, CPRefPtr<SPFont>>;

    // False when the metrics file's header is broken: no later font loads.
    bool LoadFont(AssetLoad& load, const FontListEntry& entry, FontsMade& made);
    // Empty when the font does not load.
    CPRefPtr<SPFont> MakeFont(AssetLoad& load, const FontListEntry& entry, const std::string& path, bool& broken);

    std::unordered_map<std::string, CPRefPtr<SPFont>> fonts_;
};

SPFontManager* GetFontManager();
