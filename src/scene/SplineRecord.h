#pragma once

#include <string>
#include <vector>

#include "scene/SplineSegment.h"

class CPFileReader;

// One path record, as "Data\spline.spl" and the level files hold it: a tag
// (ignored), the name, a flag, the segment count, then per segment its
// start, end, first and second control point (12 floats).
struct SplineRecord {
    std::string name;
    bool flag = false;
    std::vector<SplineSegment> segments;  // lengths not measured
    // The file it was read from, for log lines; empty for a record made in
    // memory.
    std::string file;
};

// Reads one record at the reader's cursor, which ends after it. False,
// with a log line, when the record runs past the end of the data, counts
// more segments than the bytes left hold, or holds a value that is not a
// finite number; a negative count reads as none.
bool ReadSplineRecord(CPFileReader& reader, SplineRecord& record);
