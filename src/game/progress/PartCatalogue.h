#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// A part on sale, filed under Name. Values holds the kind's further numbers
// in record order; their meaning belongs to the scripts that show them.
// Availability is the first mission that offers the part. The name and
// description shown are the string table's texts of their keys.
struct PartRecord {
    std::string Name;
    int32_t Price = 0;
    std::vector<float> Values;
    std::string DescriptionKey;
    int32_t Availability = 0;
    std::string NameKey;
};

// The parts of one kind, by name and in the order they were added.
class PartCatalogue {
public:
    // A name already held keeps its place and takes the new record.
    void Add(const PartRecord& record);
    // Null when the name is not held.
    const PartRecord* Find(const std::string& name) const;
    const std::vector<PartRecord>& GetRecords() const { return records_; }

private:
    std::unordered_map<std::string, size_t> index_;
    std::vector<PartRecord> records_;
};
