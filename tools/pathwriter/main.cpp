// Writes the path of the path view, "Data\spline.spl": one closed loop in
// path units (twenty to a world unit). The camera flies its first stretch
// straight at the mansion's front, the rooms of the first levels one after
// another, then the loop turns round the house and back.
// Usage: pathwriter <spline.spl>
#include <cstdio>
#include <vector>

#include "core/PFileWriter.h"
#include "platform/gfxx/Math.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

struct Segment {
    D3DXVECTOR3 start, end, control1, control2;
};

constexpr float kX = -151.0f;          // the mansion's middle, in path units
constexpr float kNear = -3440.0f;      // where the approach ends, before its front
constexpr float kFar = -13540.0f;      // where it begins
constexpr float kSide = 6000.0f;       // the far side of the loop
constexpr float kLow = 90.0f;          // camera heights along the approach
constexpr float kHigh = 350.0f;
constexpr float kBulge = 2400.0f;      // how far the turns swing out

D3DXVECTOR3 Along(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float t) { return a + (b - a) * t; }

std::vector<Segment> Loop() {
    const D3DXVECTOR3 a(kX, kFar, kLow);
    const D3DXVECTOR3 b(kX, kNear, kHigh);
    const D3DXVECTOR3 c(kSide, kNear, kHigh);
    const D3DXVECTOR3 d(kSide, kFar, kLow);
    const D3DXVECTOR3 out(0.0f, kBulge, 0.0f);
    return {
        {a, b, Along(a, b, 1.0f / 3.0f), Along(a, b, 2.0f / 3.0f)},
        {b, c, b + out, c + out},
        {c, d, Along(c, d, 1.0f / 3.0f), Along(c, d, 2.0f / 3.0f)},
        {d, a, d - out, a - out},
    };
}

void WritePoint(CPFileWriter& file, const D3DXVECTOR3& p) {
    for (const float value : {p.x, p.y, p.z}) {
        file.Write(&value, sizeof(value));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: pathwriter <spline.spl>\n", stderr);
        return 2;
    }
    CPFileWriter file(argv[1]);
    const std::vector<Segment> loop = Loop();
    file.WriteInt(0);
    file.WriteString("c_path");
    file.WriteInt(1);
    file.WriteInt(static_cast<int32_t>(loop.size()));
    for (const Segment& s : loop) {
        WritePoint(file, s.start);
        WritePoint(file, s.end);
        WritePoint(file, s.control1);
        WritePoint(file, s.control2);
    }
    return file.Save() == 0 ? 0 : 1;
}
