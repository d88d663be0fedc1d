/*
 * Reads a binary part-animation file: a part count, then for each part a sized name, a key count
 * and, for each key, a time and matrix columns. Once any read does not fit, the remaining parts
 * are skipped and the file is logged as damaged, but parts already stored stay. Each part's keys
 * are checked before they are kept under the lower-cased name.
 */
#include "scene/PartAnimationFile.h"

#include <vector>

#include "core/CheckedNumber.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/TextUtils.h"
#include "scene/MeshFileReads.h"

using plat::gfxx::D3DXMATRIX;

namespace {

constexpr uint32_t kPartRecordSize = 4 + 4;
// Thirteen 4-byte values per key: the time and the matrix columns.
constexpr uint32_t kPartKeySize = 13 * 4;

// A step of no time passes at once; a positive one shorter than the
// shortest interval could never be shown.
NumberRange KeyTimeRange(float time) {
    return time > 0.0f ? NumberRange{kShortestInterval, kLongestTime} : NumberRange{0.0, kLongestTime};
}

// Times the animation can play and matrices that keep the part in the
// world; the first key that has neither is logged.
bool KeysPlayable(const std::string& path, const std::string& part, const PartAnimationKeys& keys) {
    constexpr const char* kOutcome = "the part's animation is left out";
    for (size_t k = 0; k < keys.times.size(); ++k) {
        if (!CheckNumber(keys.times[k], KeyTimeRange(keys.times[k]), {path, part, "key time", kOutcome})) {
            return false;
        }
        // Every one of the 16 entries of each key's matrix is checked.
        for (const auto& row : keys.matrices[k].m) {
            for (const float value : row) {
                if (!CheckNumber(value, kAnyDistance, {path, part, "key matrix", kOutcome})) {
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace

PartAnimationFile PartAnimationFile::Read(const AssetLoad::File& file) {
    PartAnimationFile read;
    if (!file.read) {
        return read;
    }
    CPFileReader reader(file.path, std::span<const uint8_t>(file.bytes));
    int32_t parts = 0;
    bool fits = ReadRecordCount(reader, kPartRecordSize, parts);
    for (int32_t i = 0; fits && i < parts; ++i) {
        std::string name;
        int32_t count = 0;
        fits = ReadSizedString(reader, name) && ReadRecordCount(reader, kPartKeySize, count);
        auto keys = std::make_shared<PartAnimationKeys>();
        // With fits false no keys are sized, so the inner loop reads nothing.
        keys->matrices.resize(static_cast<size_t>(fits ? count : 0));
        keys->times.resize(keys->matrices.size());
        for (size_t k = 0; fits && k < keys->matrices.size(); ++k) {
            keys->times[k] = reader.ReadFloat();
            ReadColumns(reader, keys->matrices[k]);
        }
        if (fits && KeysPlayable(file.path, name, *keys)) {
            // A later part whose name matches in lower case replaces the earlier one.
            read.parts[ToLowerText(name)] = std::move(keys);
        }
    }
    if (!fits) {
        LogMessage(GetLogStream(), 0, "Part animation file %s is damaged", file.path.c_str());
    }
    return read;
}
