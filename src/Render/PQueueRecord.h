#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/FrameValues.h"

// What every record of the render queue shares: the frame that last drew
// it and how many users hold it in the queue.
struct CPQueueRecord {
    static constexpr uint32_t kStaleFrames = 10;

    virtual ~CPQueueRecord() = default;

    // More than ten frames since it was last drawn (never drawn counts from
    // frame 0xFFFFFFFF).
    bool IsStale() const { return FrameCounter - lastFrame > kStaleFrames; }
    void Stamp() { lastFrame = FrameCounter; }

    uint32_t lastFrame = 0xFFFFFFFFu;
    int32_t users = 0;
};

// The record of `records` whose key is `key`, added at the end if missing;
// records keep the order in which they entered the queue.
template <class Record, class Key>
Record& FindOrAddRecord(std::vector<std::unique_ptr<Record>>& records, const Key* key,
                        const Key* (*keyOf)(const Record&)) {
    for (const auto& record : records) {
        if (keyOf(*record) == key) {
            return *record;
        }
    }
    records.push_back(std::make_unique<Record>());
    return *records.back();
}
