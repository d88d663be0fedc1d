/*
 * Reads one entry's items by position on top of the checked number readers. Every number goes
 * through Checked, so the first refusal clears usable_ and each later read gives 0 without running
 * its reader or logging. Text and Triple share Item, which answers any index past the end with an
 * empty text.
 */
#include "core/CheckedItems.h"

#include <optional>

#include "core/PTokenizer.h"
#include "core/TextUtils.h"

namespace {

// One shared empty text for every missing item, so Text can return a reference that stays valid.
const std::string kMissing;

const std::string& Item(const std::vector<std::string>& items, size_t index) {
    return index < items.size() ? items[index] : kMissing;
}

}  // namespace

const std::string& CheckedItems::Text(size_t index) const { return Item(items_, index); }

// Once one number is refused the entry is, so the rest need no reading.
template <typename Value, typename Read>
Value CheckedItems::Checked(Read read) {
    if (!usable_) {
        return 0;
    }
    const std::optional<Value> value = read();
    usable_ = value.has_value();
    return value.value_or(0);
}

float CheckedItems::Number(size_t index, const char* field, const NumberRange& range) {
    // The lambda runs only while the entry is still usable, so a refused entry logs once.
    return Checked<float>([&] { return ReadCheckedFloat(Text(index), range, Source(field)); });
}

int32_t CheckedItems::Whole(size_t index, const char* field, const NumberRange& range) {
    return Checked<int32_t>([&] { return ReadCheckedInt(Text(index), range, Source(field)); });
}

float CheckedItems::Interval(size_t index, const char* field) {
    // The item is read once just to choose its range: "0" or "-1" mean none and pass within a day,
    // while "0.0005" is positive and below kShortestInterval, so it is refused.
    return Number(index, field, IntervalRange(TextToFloat(Text(index))));
}

plat::gfxx::D3DXVECTOR3 CheckedItems::Vector(size_t first, const char* field, const NumberRange& range) {
    // Separate statements fix the order x, y, z, so the first item out of range is the one logged.
    const float x = Number(first, field, range);
    const float y = Number(first + 1, field, range);
    const float z = Number(first + 2, field, range);
    return {x, y, z};
}

plat::gfxx::D3DXVECTOR3 CheckedItems::Triple(size_t index, const char* field, const NumberRange& range) {
    // A part missing after the split reads as empty text, that is 0: "1,0.5" gives z = 0, but only
    // when 0 lies within range.
    const std::vector<std::string> parts = CPTokenizer::Split(Text(index), ",", true);
    float values[3];
    for (size_t i = 0; i < 3; ++i) {
        values[i] = Checked<float>([&] { return ReadCheckedFloat(Item(parts, i), range, Source(field)); });
    }
    return {values[0], values[1], values[2]};
}
