#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CheckedNumber.h"
#include "platform/gfxx/Math.h"

// The items of one entry of a text data file (the tokens of a line, the
// parameters of a weapon) read by position: texts as written, a missing
// item empty; numbers through the checked reader, each with its field's
// name and range. The first number out of its range is logged with the
// file, the entry and the field and leaves the entry unusable; reads after
// it log nothing more and give 0. File, entry and items must outlive the
// reader.
class CheckedItems {
public:
    CheckedItems(std::string_view file, std::string_view entry, const std::vector<std::string>& items)
        : file_(file), entry_(entry), items_(items) {}

    size_t Count() const { return items_.size(); }
    const std::string& Text(size_t index) const;
    float Number(size_t index, const char* field, const NumberRange& range);
    int32_t Whole(size_t index, const char* field, const NumberRange& range);
    // An interval: 0 or less for none, else at least the shortest interval.
    float Interval(size_t index, const char* field);
    // Three numbers from the item at first on.
    plat::gfxx::D3DXVECTOR3 Vector(size_t first, const char* field, const NumberRange& range);
    // Three numbers of one item separated by "," (a colour); those missing
    // read as 0.
    plat::gfxx::D3DXVECTOR3 Triple(size_t index, const char* field, const NumberRange& range);
    bool Usable() const { return usable_; }

private:
    template <typename Value, typename Read>
    Value Checked(Read read);
    NumberSource Source(const char* field) const { return {file_, entry_, field, {}}; }

    std::string_view file_;
    std::string_view entry_;
    const std::vector<std::string>& items_;
    bool usable_ = true;
};
