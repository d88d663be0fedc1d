/*
 * Reads a lens-flare description into FlareElement records, one per line. Each line is split at
 * TABs with quotes kept as plain characters. Widths, heights and texture places are scaled from
 * texture pixels to screen pixels for the given screen size; offset, scales and colour are stored
 * as read.
 */
#include "interface/FlareFile.h"

#include <cstdlib>

#include "core/NumberCast.h"
#include "core/PSectionReader.h"
#include "core/PTokenizer.h"
#include "core/TextUtils.h"

namespace {

// The screen scale of texture pixels: 2.4 / 1024 across, 2.4 / 768 down.
constexpr float kAcross = 0.00234375f;
constexpr float kDown = 0.003125f;

const std::string& Field(const std::vector<std::string>& fields, size_t index) {
    // The function-local static gives missing fields a reference that stays valid after the call
    // returns.
    static const std::string kEmpty;
    return index < fields.size() ? fields[index] : kEmpty;
}

uint32_t ColourOf(const std::string& field) {
    // strtoll reads into 64 bits, so decimals above the signed 32-bit range still read. The cast
    // then keeps the value modulo 2^32.
    return static_cast<uint32_t>(std::strtoll(field.c_str(), nullptr, 10));
}

int32_t Scaled(const std::string& field, int32_t screen, float factor) {
    // Since 1024 * kAcross is 2.4, a 100-pixel width on a 1024-wide screen becomes 100 * 1024 *
    // 0.00234375 = 240.
    return TruncateToInt32(static_cast<float>(TextToInt(field)) * static_cast<float>(screen) * factor);
}

FlareElement ReadElement(const std::string& line, int32_t screenWidth, int32_t screenHeight) {
    const std::vector<std::string> fields = CPTokenizer::Split(line, "\t", false);
    FlareElement element;
    element.Name = Field(fields, 0);
    element.Offset = TextToInt(Field(fields, 1));
    element.ScaleX = TextToFloat(Field(fields, 2));
    element.ScaleY = TextToFloat(Field(fields, 3));
    element.Colour = ColourOf(Field(fields, 4));
    element.Width = Scaled(Field(fields, 5), screenWidth, kAcross);
    element.Height = Scaled(Field(fields, 6), screenHeight, kDown);
    // U and V are scaled like Width and Height, so texture places come out in screen pixels too.
    element.U = Scaled(Field(fields, 7), screenWidth, kAcross);
    element.V = Scaled(Field(fields, 8), screenHeight, kDown);
    return element;
}

}  // namespace

std::vector<FlareElement> ReadFlareFile(const uint8_t* data, int32_t size, int32_t screenWidth,
                                        int32_t screenHeight) {
    CPSectionReader reader(data, size);
    std::vector<FlareElement> elements;
    std::string line;
    while (reader.ReadLine(line)) {
        // Every line read gives an element, including lines with missing fields.
        elements.push_back(ReadElement(line, screenWidth, screenHeight));
    }
    return elements;
}
