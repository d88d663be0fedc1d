// Reading "fonts.dat" and ".fnt" metrics from arbitrary bytes: no crash, no
// hang, every font listed has a layer offset within the layer range, and
// every glyph of a font that reads stays inside its texture. Then the font
// manager loads them over a recording device: the bytes up to a NUL (all of
// them without one) as the list, the bytes after it (or all) as the metrics
// of the first fonts it names, whose textures are the game's fonts'; that
// load refused at points spread over it leaves nothing behind.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "RecordingMaterials.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/CheckedNumber.h"
#include "core/PLog.h"
#include "core/PRefObject.h"
#include "core/PathResolver.h"
#include "interface/FontFiles.h"
#include "interface/SPFontManager.h"

namespace {

// Metrics files written for one input: the names are the input's.
constexpr size_t kMostMetricsFiles = 8;

bool InsideTexture(float value) { return value >= 0.0f && value <= 1.0f; }

void LoadThroughTheManager(const uint8_t* data, size_t size) {
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t listSize = nul != nullptr ? static_cast<size_t>(nul - data) : size;
    const uint8_t* metrics = nul != nullptr ? nul + 1 : data;
    const size_t metricsSize = nul != nullptr ? size - listSize - 1 : size;
    const fuzzscratch::Inside scratch;
    std::filesystem::remove_all("data/fonts");
    fuzzscratch::Write("data/fonts/fonts.dat", data, listSize);
    std::set<std::string> written;
    for (const FontListEntry& entry : ReadFontList("fonts.dat", data, static_cast<int32_t>(listSize))) {
        if (written.size() < kMostMetricsFiles && IsGamePath(entry.name) &&
            entry.name.find('\0') == std::string::npos && written.insert(entry.name).second) {
            fuzzscratch::Write("data/fonts/" + entry.name + ".fnt", metrics, metricsSize);
        }
    }
    fuzzrefusal::Sweep(data, size, [&written] {
        SPFontManager fonts;
        fonts.LoadFonts();
        return std::any_of(written.begin(), written.end(),
                           [&fonts](const std::string& name) { return fonts.FindFont(name) != nullptr; });
    });
    CollectGarbage();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    new RecordingMaterials({"main.tga", "title.tga"});  // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto length = static_cast<int32_t>(std::min<size_t>(size, std::numeric_limits<int32_t>::max()));
    for (const FontListEntry& entry : ReadFontList("fonts.dat", data, length)) {
        if (!(entry.layerOffset >= -kMostLayer && entry.layerOffset <= kMostLayer)) {
            __builtin_trap();
        }
    }
    FontMetrics metrics;
    if (ReadFontMetrics(data, length, 2.0f, metrics) == FontMetricsStatus::Read) {
        for (const TextureRect& glyph : metrics.glyphs) {
            if (!InsideTexture(glyph.left) || !InsideTexture(glyph.top) || !InsideTexture(glyph.right) ||
                !InsideTexture(glyph.bottom)) {
                __builtin_trap();
            }
        }
    }
    LoadThroughTheManager(data, size);
    return 0;
}
