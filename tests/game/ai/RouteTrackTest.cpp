#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/vehicles/TrackFixture.h"
#include "scene/SplineFile.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

struct RouteCase {
    const char* name;
    // The race route's corners, joined by straight segments and closed.
    std::vector<D3DXVECTOR3> corners;
    const char* logged;
};

void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

std::vector<SplineSegment> Segments(const std::vector<D3DXVECTOR3>& corners) {
    std::vector<SplineSegment> segments;
    for (const scene_test::PathPoints& points : scene_test::Polygon(corners)) {
        SplineSegment segment;
        segment.p0 = points.start;
        segment.p1 = points.control1;
        segment.p2 = points.control2;
        segment.p3 = points.end;
        segments.push_back(segment);
    }
    return segments;
}

// The test track whose race route "c_path" is the case's, loaded through
// the level file: the route is left out with a line naming it and the
// file, so the computer drivers take no race route and a respawned car
// stays where it is, on the ground.
class RouteOnTrack : public track_test::TrackFixture, public testing::WithParamInterface<RouteCase> {
protected:
    void SetUp() override {
        LevelFileData level = track_test::TrackLevel();
        const auto route = std::find_if(level.Paths.begin(), level.Paths.end(),
                                        [](const SplineRecord& path) { return path.name == "c_path"; });
        ASSERT_NE(route, level.Paths.end());
        route->segments = Segments(GetParam().corners);
        WriteTrack(level);
        StartTrack();
    }
};

TEST_P(RouteOnTrack, IsLeftOutWithALineAndNoCarFalls) {
    EXPECT_TRUE(log_.Contains("Path \"c_path\" of data\\levels\\level13.lvl")) << "names the route and its file";
    EXPECT_TRUE(log_.Contains(GetParam().logged));
    EXPECT_FALSE(level_->RespawnSpline);
    EXPECT_FALSE(drivers_->GetDriver(1)->GetRoutes()[0]);
    Passes(1.0f);
    CPPlayer& car = Vehicle(1);
    car.Spawn(true);
    Passes(3.0f);
    EXPECT_GT(car.GetPosition().z, track_test::kLowestZ) << "on the ground";
}

INSTANTIATE_TEST_SUITE_P(
    Routes, RouteOnTrack,
    testing::Values(RouteCase{"CornersFarOffTheGround",
                              {{-28670, -28670, 0}, {28670, -28670, 0}, {28670, 28670, 0}, {-28670, 28670, 0}},
                              "has nodes off the ground"},
                    RouteCase{"ClimbingButCollapsedInThePlane", {{0, 0, 0}, {0.0001f, 0, 860}}, "collapsed"}),
    [](const testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

}  // namespace
