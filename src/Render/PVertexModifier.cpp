/*
 * Builds a vertex modifier from a kind name and its text parameters. The name is matched, ignoring
 * case, against a table of five kinds, and the parameter count and number form are checked. The
 * kind's maker then reads each value through CheckedItems against a range, and the result is null
 * when any check fails.
 */
#include "Render/PVertexModifier.h"

#include <algorithm>

#include "Render/PFadeModifier.h"
#include "Render/PFrameModifier.h"
#include "Render/PScrollModifier.h"
#include "Render/PTexGenModifier.h"
#include "Render/PWaveModifier.h"
#include "core/Budgets.h"
#include "core/CheckedItems.h"
#include "core/TextUtils.h"

namespace {

using Parameters = std::vector<std::string>;

// Each atlas side runs from 1 to the cell cap. The product of columns and rows is capped
// separately when the frame modifier is made.
constexpr NumberRange kAtlasSide{1.0, static_cast<double>(kMostAtlasCells)};
// The environment scale divides world positions: below a thousandth of a
// unit the coordinates say nothing, and 0 divides by zero. Either sign
// works (a negative one mirrors).
constexpr double kSmallestScale = 0.001;

// The sign of the parsed text picks the range. So 0, 0.0005 and -0.0005 all fail, while -2 is
// checked against -kFarthest to -0.001.
NumberRange ScaleRange(float scale) {
    return scale < 0.0f ? NumberRange{-kFarthest, -kSmallestScale} : NumberRange{kSmallestScale, kFarthest};
}

// Rates, speeds and frequencies stay plain amounts, so a clock times one
// stays far within a float and its sine is a number.
float Amount(CheckedItems& p, size_t i, const char* field) { return p.Number(i, field, kAnyAmount); }
// Only the low 8 bits of a byte parameter count.
uint8_t Byte(CheckedItems& p, size_t i, const char* field) {
    // The mask comes after the range check, so 300 becomes 44 and -1 becomes 255.
    return static_cast<uint8_t>(p.Whole(i, field, kAnyWhole) & 0xFF);
}

std::unique_ptr<CPVertexModifier> MakeFrameModifier(CheckedItems& p) {
    const int32_t columns = p.Whole(0, "anim columns", kAtlasSide);
    const int32_t rows = p.Whole(1, "anim rows", kAtlasSide);
    const float rate = Amount(p, 2, "anim frames per second");
    // The product is widened to 64 bits, so two in-range sides cannot overflow before the cap
    // test.
    if (!p.Usable() || static_cast<int64_t>(columns) * rows > kMostAtlasCells) {
        return nullptr;
    }
    return std::make_unique<CPFrameModifier>(columns, rows, rate);
}

std::unique_ptr<CPVertexModifier> MakeWaveModifier(CheckedItems& p) {
    const float frequency = Amount(p, 0, "flick frequency");
    const uint8_t low = Byte(p, 1, "flick low");
    const uint8_t high = Byte(p, 2, "flick high");
    return p.Usable() ? std::make_unique<CPWaveModifier>(frequency, low, high) : nullptr;
}

std::unique_ptr<CPVertexModifier> MakeScrollModifier(CheckedItems& p) {
    const float u = Amount(p, 0, "movingtex u speed");
    const float v = Amount(p, 1, "movingtex v speed");
    return p.Usable() ? std::make_unique<CPScrollModifier>(u, v) : nullptr;
}

std::unique_ptr<CPVertexModifier> MakeFadeModifier(CheckedItems& p) {
    const float rate = Amount(p, 0, "fade rate");
    return p.Usable() ? std::make_unique<CPFadeModifier>(rate) : nullptr;
}

std::unique_ptr<CPVertexModifier> MakeTexGenModifier(CheckedItems& p) {
    // The range is chosen from the raw text first, and the number is then read against that range.
    const float scale = p.Number(0, "environment scale", ScaleRange(TextToFloat(p.Text(0))));
    return p.Usable() ? std::make_unique<CPTexGenModifier>(scale) : nullptr;
}

// One row per kind holds its lower-case name, the exact parameter count it needs and its maker.
struct Kind {
    const char* name;
    size_t parameterCount;
    std::unique_ptr<CPVertexModifier> (*make)(CheckedItems&);
};

const Kind kKinds[] = {
    {"anim", 3, MakeFrameModifier},       {"flick", 3, MakeWaveModifier},
    {"movingtex", 2, MakeScrollModifier}, {"fade", 1, MakeFadeModifier},
    {"environment", 1, MakeTexGenModifier},
};

}  // namespace

std::unique_ptr<CPVertexModifier> CPVertexModifier::Create(const std::string& name, const Parameters& parameters,
                                                           std::string_view file, std::string_view entry) {
    // Lower-cased so that "Anim" or "FLICK" find their row.
    std::string lower = name;
    ToLowerText(lower);
    for (const Kind& kind : kKinds) {
        if (lower != kind.name) {
            continue;
        }
        // A known kind with the wrong count, such as "fade" with two values, or with any
        // non-number text, gives null before any value is read.
        if (parameters.size() != kind.parameterCount ||
            !std::all_of(parameters.begin(), parameters.end(), IsNumberText)) {
            return nullptr;
        }
        CheckedItems items(file, entry, parameters);
        return kind.make(items);
    }
    // An unknown name also gives null.
    return nullptr;
}
