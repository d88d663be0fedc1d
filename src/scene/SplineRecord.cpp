/*
 * Reads one path record at the reader's cursor: the header fields, then a segment count checked
 * against the bytes left before anything is read, then four points per segment in the file's order
 * of start, end, first and second control point, each checked to be finite. Any failure logs the
 * reader's path with a reason and returns false, keeping whatever was filled in before it.
 */
#include "scene/SplineRecord.h"

#include <cmath>
#include <cstdint>

#include "core/PFileReader.h"
#include "core/PLog.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// Twelve floats per segment: four points of three coordinates each.
constexpr uint32_t kSegmentBytes = 12 * sizeof(float);

D3DXVECTOR3 ReadPoint(CPFileReader& reader) {
    const float x = reader.ReadFloat();
    const float y = reader.ReadFloat();
    const float z = reader.ReadFloat();
    return {x, y, z};
}

bool IsFinite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Fail(const CPFileReader& reader, const char* why) {
    LogMessage(GetLogStream(), 0, "Path record in %s: %s", reader.GetPath().c_str(), why);
    return false;
}

}  // namespace

bool ReadSplineRecord(CPFileReader& reader, SplineRecord& record) {
    record.file = reader.GetPath();
    reader.ReadInt();
    record.name = reader.ReadString();
    record.flag = reader.ReadInt() != 0;
    const int32_t count = reader.ReadInt();
    if (reader.HasOverrun()) {
        return Fail(reader, "cut short");
    }
    const uint32_t left = reader.GetLength() - reader.GetCursor();
    // Dividing the bytes left, rather than multiplying the count, keeps the check from
    // overflowing; with 4-byte floats, 100 bytes left hold two 48-byte segments, so a count of 3
    // fails.
    if (count > 0 && static_cast<uint32_t>(count) > left / kSegmentBytes) {
        return Fail(reader, "more segments than bytes");
    }
    record.segments.clear();
    for (int32_t i = 0; i < count; ++i) {
        SplineSegment segment;
        segment.p0 = ReadPoint(reader);
        segment.p3 = ReadPoint(reader);
        segment.p1 = ReadPoint(reader);
        segment.p2 = ReadPoint(reader);
        if (!IsFinite(segment.p0) || !IsFinite(segment.p1) || !IsFinite(segment.p2) || !IsFinite(segment.p3)) {
            return Fail(reader, "a point is not a number");
        }
        record.segments.push_back(segment);
    }
    return true;
}
