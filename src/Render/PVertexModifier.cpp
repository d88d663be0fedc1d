#include "Render/PVertexModifier.h"

#include <algorithm>
#include <cstdlib>

#include "Render/PFadeModifier.h"
#include "Render/PFrameModifier.h"
#include "Render/PScrollModifier.h"
#include "Render/PTexGenModifier.h"
#include "Render/PWaveModifier.h"
#include "core/TextUtils.h"

namespace {

// More atlas cells than any texture could hold: refused rather than letting
// a typo allocate the tables of billions of cells.
constexpr int64_t kMaxAtlasCells = 65536;

using Parameters = std::vector<std::string>;

float Float(const Parameters& p, size_t i) { return static_cast<float>(std::atof(p[i].c_str())); }
int32_t Int(const Parameters& p, size_t i) { return std::atoi(p[i].c_str()); }
uint8_t Byte(const Parameters& p, size_t i) { return static_cast<uint8_t>(Int(p, i) & 0xFF); }

std::unique_ptr<CPVertexModifier> MakeFrameModifier(const Parameters& p) {
    const int32_t columns = Int(p, 0);
    const int32_t rows = Int(p, 1);
    // An empty atlas has no frame to show.
    if (columns < 1 || rows < 1 || static_cast<int64_t>(columns) * rows > kMaxAtlasCells) {
        return nullptr;
    }
    return std::make_unique<CPFrameModifier>(columns, rows, Float(p, 2));
}

struct Kind {
    const char* name;
    size_t parameterCount;
    std::unique_ptr<CPVertexModifier> (*make)(const Parameters&);
};

const Kind kKinds[] = {
    {"anim", 3, MakeFrameModifier},
    {"flick", 3,
     [](const Parameters& p) -> std::unique_ptr<CPVertexModifier> {
         return std::make_unique<CPWaveModifier>(Float(p, 0), Byte(p, 1), Byte(p, 2));
     }},
    {"movingtex", 2,
     [](const Parameters& p) -> std::unique_ptr<CPVertexModifier> {
         return std::make_unique<CPScrollModifier>(Float(p, 0), Float(p, 1));
     }},
    {"fade", 1,
     [](const Parameters& p) -> std::unique_ptr<CPVertexModifier> {
         return std::make_unique<CPFadeModifier>(Float(p, 0));
     }},
    {"environment", 1,
     [](const Parameters& p) -> std::unique_ptr<CPVertexModifier> {
         return std::make_unique<CPTexGenModifier>(Float(p, 0));
     }},
};

}  // namespace

std::unique_ptr<CPVertexModifier> CPVertexModifier::Create(const std::string& name, const Parameters& parameters) {
    std::string lower = name;
    ToLowerText(lower);
    for (const Kind& kind : kKinds) {
        if (lower != kind.name) {
            continue;
        }
        if (parameters.size() != kind.parameterCount ||
            !std::all_of(parameters.begin(), parameters.end(), IsNumberText)) {
            return nullptr;
        }
        return kind.make(parameters);
    }
    return nullptr;
}
