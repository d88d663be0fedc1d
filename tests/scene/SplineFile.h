#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/PFileWriter.h"
#include "platform/gfxx/Math.h"

// Writes path records as "Data\spline.spl" and the level files hold them.
namespace scene_test {

struct PathPoints {
    plat::gfxx::D3DXVECTOR3 start;
    plat::gfxx::D3DXVECTOR3 control1;
    plat::gfxx::D3DXVECTOR3 control2;
    plat::gfxx::D3DXVECTOR3 end;
};

// A straight segment whose controls lie at its thirds, so that distance
// along it is proportional to t.
inline PathPoints Straight(const plat::gfxx::D3DXVECTOR3& from, const plat::gfxx::D3DXVECTOR3& to) {
    const plat::gfxx::D3DXVECTOR3 third = (to - from) * (1.0f / 3.0f);
    return {from, from + third, from + third * 2.0f, to};
}

// Straight segments through the corners, closed back to the first.
inline std::vector<PathPoints> Polygon(const std::vector<plat::gfxx::D3DXVECTOR3>& corners) {
    std::vector<PathPoints> segments;
    for (size_t i = 0; i < corners.size(); ++i) {
        segments.push_back(Straight(corners[i], corners[(i + 1) % corners.size()]));
    }
    return segments;
}

inline void WriteFloat(CPFileWriter& writer, float value) { writer.Write(&value, sizeof(value)); }

inline void WritePoint(CPFileWriter& writer, const plat::gfxx::D3DXVECTOR3& point) {
    WriteFloat(writer, point.x);
    WriteFloat(writer, point.y);
    WriteFloat(writer, point.z);
}

// Tag, name, flag, count, then start, end, first and second control.
inline void WritePathRecord(CPFileWriter& writer, const std::vector<PathPoints>& segments,
                            const std::string& name = "c_path", int32_t flag = 1) {
    writer.WriteInt(7);
    writer.WriteString(name);
    writer.WriteInt(flag);
    writer.WriteInt(static_cast<int32_t>(segments.size()));
    for (const PathPoints& segment : segments) {
        WritePoint(writer, segment.start);
        WritePoint(writer, segment.end);
        WritePoint(writer, segment.control1);
        WritePoint(writer, segment.control2);
    }
}

}  // namespace scene_test
