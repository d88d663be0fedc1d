/*
 * Keeps parts in a vector with a name-to-position index; adding a held name overwrites its record
 * in place, so insertion order stays.
 */
#include "game/progress/PartCatalogue.h"

void PartCatalogue::Add(const PartRecord& record) {
    const auto [found, added] = index_.try_emplace(record.Name, records_.size());
    if (added) {
        records_.push_back(record);
    } else {
        records_[found->second] = record;
    }
}

const PartRecord* PartCatalogue::Find(const std::string& name) const {
    const auto found = index_.find(name);
    return found == index_.end() ? nullptr : &records_[found->second];
}
