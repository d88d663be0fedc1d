// Reading "fonts.dat" and ".fnt" metrics from arbitrary bytes: no crash, no
// hang, every font listed has a layer offset within the layer range, and
// every glyph of a font that reads stays inside its texture.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/CheckedNumber.h"
#include "core/PLog.h"
#include "interface/FontFiles.h"

namespace {

bool InsideTexture(float value) { return value >= 0.0f && value <= 1.0f; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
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
    return 0;
}
