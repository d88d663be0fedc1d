#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scriptapi/SaveSlot.h"

// The medals file beside a slot file ("save0.med" beside "save0.sav"): the
// medals won in the game the slot holds, which the slot's own layout has no
// place for. The two files are replaced one after the other, so each table
// of medals names the slot file it belongs to by a key of that file's bytes,
// and while a slot is replaced the medals file holds the tables of both the
// slot replaced and the new one: whichever slot file a stop at any instant
// leaves finds its own medals.
//
// Little-endian: "MEDS", then one or two tables, each the key of a slot
// file (64 bits) and one 32-bit medal per level of the medal table. A file
// of one medal per level and nothing more is from before the keys: its
// table belongs to whatever slot file stands beside it.
class SlotMedals {
public:
    using MedalTable = SaveSlot::MedalTable;

    static constexpr size_t kMostTables = 2;

    static uint64_t KeyOf(const std::vector<uint8_t>& slotBytes);

    // A file of another length, or with a number that is no medal, is
    // damaged (why says how): the medals that read well are kept and the
    // other levels have none. An empty file holds no table.
    static SlotMedals Read(const uint8_t* data, size_t size, std::string& why);
    // Empty when it holds no table.
    std::vector<uint8_t> Bytes() const;

    // The first table of the slot file with that key, or the table from
    // before the keys; none when it holds no table of that file.
    std::optional<MedalTable> Of(uint64_t key) const;
    // After the tables it holds, to medals made here (not read from before
    // the keys). A key it holds keeps its table; past kMostTables a table
    // is dropped.
    void Add(uint64_t key, const MedalTable& medals);

private:
    struct Table {
        uint64_t key;
        MedalTable medals;
    };

    std::vector<Table> tables_;
    std::optional<MedalTable> unkeyed_;
};
