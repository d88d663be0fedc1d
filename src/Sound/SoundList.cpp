/*
 * Parses a sound list of text lines, each split by ';' into name, file and kind. Each line that
 * has a file name is passed to add, marked 3D when the kind is "3d" in any letter case. Data
 * holding control bytes is refused whole. Lines without a file are counted in the returned damage.
 */
#include "Sound/SoundList.h"

#include <algorithm>

#include "core/PSectionReader.h"
#include "core/PTokenizer.h"
#include "core/TextUtils.h"

namespace {

// Text holds no control bytes but tabs and line ends.
bool IsText(const void* data, int32_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A negative size is treated as empty, which counts as text.
    return std::none_of(bytes, bytes + std::max(size, 0), [](uint8_t byte) {
        return byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n';
    });
}

}  // namespace

SoundListDamage ReadSoundList(const void* data, int32_t size, const SoundListEntry& add) {
    SoundListDamage damage;
    if (!IsText(data, size)) {
        damage.notText = true;
        return damage;
    }
    CPSectionReader lines(data, size);
    int32_t entry = 0;
    for (std::string line; lines.ReadLine(line);) {
        ++entry;
        CPTokenizer fields(line, ";", true);
        std::string name;
        std::string fileName;
        std::string kind;
        fields.NextToken(name);
        fields.NextToken(fileName);
        fields.NextToken(kind);
        if (fileName.empty()) {
            damage.firstLeftOut = damage.entriesLeftOut == 0 ? entry : damage.firstLeftOut;
            ++damage.entriesLeftOut;
            continue;
        }
        add(name, fileName, ToLowerText(kind) == "3d");
    }
    return damage;
}
