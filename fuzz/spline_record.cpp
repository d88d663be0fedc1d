// Reading a path record from arbitrary bytes and building its path: no
// crash, no hang, the reader never passes the data, and queries on what was
// built stay inside the ring. Read and built inside a level's load, it is
// then refused at points spread over them and gives back all it took.
#include <cstdint>
#include <vector>

#include "RefusalSweep.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "scene/SplinePath.h"
#include "scene/SplineRecord.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPFileReader reader("fuzz.spl", std::vector<uint8_t>(data, data + size));
    SplineRecord record;
    const bool read = ReadSplineRecord(reader, record);
    if (reader.GetCursor() > reader.GetLength()) {
        __builtin_trap();
    }
    fuzzrefusal::SweepInLoad("Path fuzz.spl", data, size, [data, size] {
        CPFileReader swept("fuzz.spl", std::vector<uint8_t>(data, data + size));
        SplineRecord read;
        SplinePath built;
        return ReadSplineRecord(swept, read) && built.Build(read.segments, "Path of fuzz.spl");
    });
    SplinePath path;
    if (!read || !path.Build(record.segments, "Path of fuzz.spl")) {
        return 0;
    }
    path.LiesWithin(1500.0f, 1500.0f);
    plat::gfxx::D3DXVECTOR3 point;
    plat::gfxx::D3DXVECTOR3 direction;
    for (const float distance : {-1.0f, 0.0f, 7.0f, path.GetTotalLength(), 2.5f * path.GetTotalLength()}) {
        path.GetPointAtDistance(distance, point, direction);
    }
    CPLine* node = nullptr;
    for (const plat::gfxx::D3DXVECTOR3& position : {point, plat::gfxx::D3DXVECTOR3(0, 0, 0)}) {
        float radius = 20.0f;
        path.FindNearestPoint(position, radius, 3, node);
        if (path.GetFirstNode() != nullptr && node == nullptr) {
            __builtin_trap();
        }
    }
    return 0;
}
