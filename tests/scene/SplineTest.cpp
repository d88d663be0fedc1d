/*
 * Checks how CPSpline turns a path record into a ring of nodes and a triangle mesh, and how it
 * answers point and nearest-node queries on that ring. The fixture's Read writes a record with a
 * CPFileWriter at CPSpline::kFileName and saves it. It then opens a CPFileReader on the same file
 * and calls BuildMesh on a new spline, so each case only gives the writer calls and the result
 * BuildMesh should return. Most cases use Square(), whose nodes lie every 10.5 along the 160-long
 * path, so the sixteenth node runs 8 past the start. The failing cases match BuildMesh's log lines
 * by substring through LogCapture.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/PFileReader.h"
#include "core/PFileWriter.h"
#include "scene/PRenderObject.h"
#include "scene/PSpline.h"
#include "scene/SplineFile.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using scene_test::PathPoints;

// Float pi, used to state the expected node headings.
constexpr float kPi = 3.1415927f;
// Absolute tolerance for the float comparisons in this file.
constexpr float kTolerance = 1e-3f;

// A square of side 40, counter-clockwise from the origin: 160 long, 16 nodes.
std::vector<PathPoints> Square() { return scene_test::Polygon({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}}); }

// Checks x, y and z each within kTolerance, so a failure names the coordinate that differs.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// Base of every suite here; the parameterised suites derive from it to get Read and the scratch
// folder.
class SplineTest : public ::testing::Test {
protected:
    // Writes the file with the given writer calls and reads a spline from it.
    CPRefPtr<CPSpline> Read(const std::function<void(CPFileWriter&)>& write, bool expected = true) {
        // Writer and reader use the same name, and the write must be saved before the reader opens
        // the file.
        CPFileWriter writer(CPSpline::kFileName);
        write(writer);
        EXPECT_EQ(writer.Save(), plat::S_OK);
        CPFileReader reader(CPSpline::kFileName);
        // The spline is returned even when BuildMesh fails, so the failing cases can inspect what
        // it left behind.
        CPRefPtr<CPSpline> spline(new CPSpline());
        EXPECT_EQ(spline->BuildMesh(reader), expected);
        return spline;
    }
    // Writes one record with the defaults of WritePathRecord: name "c_path" and flag 1.
    CPRefPtr<CPSpline> Read(const std::vector<PathPoints>& segments) {
        return Read([&](CPFileWriter& writer) { scene_test::WritePathRecord(writer, segments); });
    }

    // Lives as long as the test, so the file that Read writes is made while the scratch folder
    // exists.
    ScratchFolder scratch;
};

TEST_F(SplineTest, ASquareBuildsAClosedRingOfNodesAndItsTriangles) {
    const CPRefPtr<CPSpline> spline = Read(Square());
    EXPECT_STREQ(spline->GetTypeName(), "CPSpline");
    EXPECT_EQ(spline->GetPathName(), "c_path");
    EXPECT_TRUE(spline->GetFlag());
    // Four sides of 40 give 160.
    EXPECT_NEAR(spline->GetTotalLength(), 160.0f, kTolerance);

    const auto& nodes = spline->GetPath().GetNodes();
    // Sixteen nodes 10.5 apart cover 168, so the last node spans 157.5 to 168 and wraps 8 past the
    // start.
    ASSERT_EQ(nodes.size(), 16u);
    EXPECT_EQ(spline->GetCurrentNode(), spline->GetFirstNode());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const CPLine* const node = nodes[i].get();
        // The nodes form a closed ring: node 15's next is node 0, and each next's previous points
        // back.
        EXPECT_EQ(node->GetNext(), nodes[(i + 1) % nodes.size()].get()) << i;
        EXPECT_EQ(node->GetNext()->GetPrevious(), node) << i;
        // Node i spans 10.5 * i to 10.5 * i + 10.5, and GetDistance is its middle; node 2, for
        // example, is at 26.25.
        EXPECT_NEAR(node->GetDistance(), 10.5f * static_cast<float>(i) + 5.25f, kTolerance) << i;
    }

    ASSERT_EQ(spline->GetKind(), CPGameObject::KindMesh);
    const auto* render = dynamic_cast<const CPRenderObject*>(spline->GetRenderable().Get());
    ASSERT_NE(render, nullptr);
    // One triangle per node: 16 nodes give 48 vertices and 48 indices.
    ASSERT_EQ(render->GetLocalVertices().size(), 48u);
    EXPECT_EQ(render->GetWorldVertices().size(), 48u);
    const std::vector<uint16_t>& indices = render->GetIndices();
    ASSERT_EQ(indices.size(), 48u);
    // The indices run in vertex order, so the last triangle is 45, 46, 47.
    EXPECT_EQ((std::vector<uint16_t>{indices[45], indices[46], indices[47]}), (std::vector<uint16_t>{45, 46, 47}));
    const CPVertex& last = render->GetLocalVertices()[47];
    EXPECT_EQ(last.diffuse, 0xFFFFFFFFu);
    // The third vertex of the last triangle is opaque white and sits on node 15's second point, 8
    // past the start.
    ExpectNear({last.x, last.y, last.z}, nodes[15]->GetSecondPoint());
}

// One node of Square(), with its expected endpoints and heading.
struct NodeCase {
    std::string name;
    size_t node;
    D3DXVECTOR3 first;
    D3DXVECTOR3 second;
    float heading;
};

void PrintTo(const NodeCase& c, std::ostream* out) { *out << c.name; }

class SplineNodeTest : public SplineTest, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(SplineNodeTest, NodeLiesOnItsSideWithItsHeadingAndLine) {
    const NodeCase& c = GetParam();
    const CPRefPtr<CPSpline> spline = Read(Square());
    const CPLine& node = *spline->GetPath().GetNodes().at(c.node);
    ExpectNear(node.GetFirstPoint(), c.first);
    ExpectNear(node.GetSecondPoint(), c.second);
    // The expected headings are a half turn from the direction of travel: +x gives pi, +y gives
    // 1.5 pi, -x gives 0 and -y gives 0.5 pi.
    EXPECT_NEAR(node.GetHeading(), c.heading, kTolerance);
    for (const D3DXVECTOR3& point : {c.first, c.second}) {
        // A, B and C describe the node's line in the xy plane, so both endpoints satisfy A x + B y
        // + C = 0.
        EXPECT_NEAR(node.GetA() * point.x + node.GetB() * point.y + node.GetC(), 0.0f, kTolerance);
    }
    // Only x and y of the centre are checked, against the midpoint of the two points.
    const D3DXVECTOR3 middle = (c.first + c.second) * 0.5f;
    EXPECT_NEAR(node.GetCentre().x, middle.x, kTolerance);
    EXPECT_NEAR(node.GetCentre().y, middle.y, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Spline, SplineNodeTest,
    ::testing::Values(NodeCase{"AlongX", 1, {10.5f, 0, 0}, {21, 0, 0}, kPi},
                      NodeCase{"AlongY", 4, {40, 2, 0}, {40, 12.5f, 0}, 1.5f * kPi},
                      NodeCase{"AgainstX", 8, {36, 40, 0}, {25.5f, 40, 0}, 0.0f},
                      NodeCase{"AgainstY", 12, {0, 34, 0}, {0, 23.5f, 0}, 0.5f * kPi}),
    [](const ::testing::TestParamInfo<NodeCase>& info) { return info.param.name; });

struct DistanceCase {
    std::string name;
    float distance;
    std::optional<D3DXVECTOR3> point;  // none: the outputs stay as they were
    D3DXVECTOR3 direction;
};

void PrintTo(const DistanceCase& c, std::ostream* out) { *out << c.name; }

class SplineDistanceTest : public SplineTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(SplineDistanceTest, PointAndDirectionAtADistance) {
    const DistanceCase& c = GetParam();
    const CPRefPtr<CPSpline> spline = Read(Square());
    // A sentinel that lies off the square, so the comparisons show whether the outputs were
    // written at all.
    const D3DXVECTOR3 untouched(-7, -7, -7);
    D3DXVECTOR3 point = untouched;
    D3DXVECTOR3 direction = untouched;
    // The call returns true in every case here, even when no segment takes the distance.
    EXPECT_TRUE(spline->GetPointAtDistance(c.distance, point, direction));
    ExpectNear(point, c.point.value_or(untouched));
    ExpectNear(direction, c.point ? c.direction : untouched);
}

// Distances out of range are shifted by the total length at most twice. 400 becomes 240 and then
// 80, the end of the second side rather than the start of the third. 520 stops at 200, which no
// segment covers. -500 stops at -180, and the first segment extends backwards to reach it. Exactly
// 160 is not shifted. Every expected direction has length 4 along the side's travel.
INSTANTIATE_TEST_SUITE_P(
    Spline, SplineDistanceTest,
    ::testing::Values(DistanceCase{"Inside", 50, D3DXVECTOR3(40, 10, 0), {0, 4, 0}},
                      DistanceCase{"BelowZeroWrapsOnce", -5, D3DXVECTOR3(0, 5, 0), {0, -4, 0}},
                      DistanceCase{"PastTheEndWrapsOnce", 250, D3DXVECTOR3(30, 40, 0), {-4, 0, 0}},
                      DistanceCase{"TheWholeLengthStaysAtTheEnd", 160, D3DXVECTOR3(0, 0, 0), {0, -4, 0}},
                      DistanceCase{"TwoLengthsPastWrapsTwice", 400, D3DXVECTOR3(40, 40, 0), {0, 4, 0}},
                      DistanceCase{"ThreeLengthsPastIsTakenByNoSegment", 520, std::nullopt, {}},
                      DistanceCase{"ThreeLengthsBelowRunsBackFromTheFirstSegment", -500, D3DXVECTOR3(-180, 0, 0),
                                   {4, 0, 0}}),
    [](const ::testing::TestParamInfo<DistanceCase>& info) { return info.param.name; });

// A nearest-node search on Square(): the position, the search radius, how many nodes to count
// back, the starting node, and the expected results.
struct NearestCase {
    std::string name;
    D3DXVECTOR3 position;
    float radius;
    int32_t ahead;
    size_t start;
    size_t nearest;    // the node that becomes current
    size_t reached;    // ahead nodes back from it
    float side;        // the radius out
};

void PrintTo(const NearestCase& c, std::ostream* out) { *out << c.name; }

class SplineNearestTest : public SplineTest, public ::testing::WithParamInterface<NearestCase> {};

TEST_P(SplineNearestTest, FindsTheNearestNodeAndMeasuresFromTheNodeAhead) {
    const NearestCase& c = GetParam();
    const CPRefPtr<CPSpline> spline = Read(Square());
    const auto& nodes = spline->GetPath().GetNodes();
    CPLine* node = nodes.at(c.start).get();
    float radius = c.radius;
    // Updates node and radius in place and returns the heading of the node counted back from the
    // nearest one.
    const float heading = spline->FindNearestPoint(c.position, radius, c.ahead, node);
    EXPECT_EQ(node, nodes.at(c.nearest).get());
    EXPECT_EQ(spline->GetCurrentNode(), node);
    EXPECT_NEAR(heading, nodes.at(c.reached)->GetHeading(), kTolerance);
    // The radius comes back as the signed distance from the position to the counted-back node's
    // line, negative inside the square. In BackOverTheStartOfTheRing node 14 lies on x = 0, so (9,
    // 3, 0) gives -9.
    EXPECT_NEAR(radius, c.side, kTolerance);
}

// Counting back wraps round the 16-node ring, so 33 back from node 1 is node 0. Node 8 is eight
// steps from start node 0 either way round. With no node within 0.5 of (200, 200), node 6 stays
// current, and node 4 on x = 40 gives a side of 200 - 40 = 160.
INSTANTIATE_TEST_SUITE_P(
    Spline, SplineNearestTest,
    ::testing::Values(NearestCase{"InsideTheSquare", {15, 3, 0}, 5, 0, 0, 1, 1, -3},
                      NearestCase{"OutsideTheSquare", {15, -3, 0}, 5, 0, 0, 1, 1, 3},
                      NearestCase{"OneNodeAhead", {15, 3, 0}, 5, 1, 0, 1, 0, -3},
                      NearestCase{"BackOverTheStartOfTheRing", {9, 3, 0}, 5, 2, 2, 0, 14, -9},
                      NearestCase{"WholeTurnsOfTheRingAhead", {15, 3, 0}, 5, 33, 0, 1, 0, -3},
                      NearestCase{"WhereTheWalkersMeet", {30, 37, 0}, 8, 0, 0, 8, 8, -3},
                      NearestCase{"EveryNodeNearFindsTheClosest", {30, 37, 0}, 100, 0, 3, 8, 8, -3},
                      NearestCase{"NoNodeNearKeepsTheStart", {200, 200, 0}, 0.5f, 2, 6, 6, 4, 160}),
    [](const ::testing::TestParamInfo<NearestCase>& info) { return info.param.name; });

TEST_F(SplineTest, PointsThatCoincideInThePlaneMakeNoNode) {
    // A rise of 21 straight up, then 105 along x and back down to the start.
    const CPRefPtr<CPSpline> spline = Read({scene_test::Straight({0, 0, 0}, {0, 0, 21}),
                                            scene_test::Straight({0, 0, 21}, {105, 0, 21}),
                                            scene_test::Straight({105, 0, 21}, {0, 0, 0})});
    const auto& nodes = spline->GetPath().GetNodes();
    ASSERT_FALSE(nodes.empty());
    // The first segment only rises, so its points coincide in the plane and make no node, yet its
    // 21 units still count towards the distance.
    ExpectNear(nodes.front()->GetFirstPoint(), {0, 0, 21});
    EXPECT_NEAR(nodes.front()->GetDistance(), 21.0f + 5.25f, kTolerance);
    const auto* render = dynamic_cast<const CPRenderObject*>(spline->GetRenderable().Get());
    ASSERT_NE(render, nullptr);
    // Three vertices per node still hold when a segment made no nodes.
    EXPECT_EQ(render->GetLocalVertices().size(), 3 * nodes.size());
}

// Segments of many lengths, some of none: each node still joins the path
// points at its start and 10.5 further on, the last one round the start.
TEST_F(SplineTest, NodesJoinThePointsAtTheirDistances) {
    // x jumps unevenly as i % 7 cycles, y cycles through 0, 2.5 and 5, and every eleventh corner
    // is repeated to add a zero-length segment.
    std::vector<D3DXVECTOR3> corners;
    for (int i = 0; i < 200; ++i) {
        const float x = static_cast<float>(i * (i % 7));
        corners.push_back({x, static_cast<float>(i % 3) * 2.5f, 0});
        if (i % 11 == 0) {
            corners.push_back(corners.back());
        }
    }
    const CPRefPtr<CPSpline> spline = Read(scene_test::Polygon(corners));
    const auto& nodes = spline->GetPath().GetNodes();
    ASSERT_GT(nodes.size(), 100u);
    for (const auto& node : nodes) {
        const float start = node->GetDistance() - 5.25f;
        D3DXVECTOR3 first;
        D3DXVECTOR3 second;
        D3DXVECTOR3 direction;
        // Only the points are checked; the direction output is reused and ignored.
        spline->GetPointAtDistance(start, first, direction);
        spline->GetPointAtDistance(start + 10.5f, second, direction);
        // The comparison is exact, not within kTolerance, so a node's endpoints must equal what
        // GetPointAtDistance gives, bit for bit.
        EXPECT_EQ(node->GetFirstPoint(), first) << start;
        EXPECT_EQ(node->GetSecondPoint(), second) << start;
    }
}

TEST_F(SplineTest, APathWithoutLengthHasNoRingAndFindsNothing) {
    const D3DXVECTOR3 spot(0, 0, 0);
    const LogCapture log;
    // One segment whose four points are one spot has length 0: BuildMesh fails and logs it, yet
    // the queries still answer.
    const CPRefPtr<CPSpline> spline = Read(
        [&](CPFileWriter& writer) { scene_test::WritePathRecord(writer, {PathPoints{spot, spot, spot, spot}}); },
        false);
    EXPECT_TRUE(log.Contains("Path \"c_path\" of data\\spline.spl is 0 long"));
    EXPECT_EQ(spline->GetTotalLength(), 0.0f);
    EXPECT_EQ(spline->GetFirstNode(), nullptr);

    D3DXVECTOR3 point;
    D3DXVECTOR3 direction(1, 1, 1);
    // With no length the point is the spot itself, and the direction is zeroed over (1, 1, 1).
    spline->GetPointAtDistance(0, point, direction);
    ExpectNear(point, spot);
    ExpectNear(direction, {0, 0, 0});

    CPLine* node = nullptr;
    float radius = 20;
    // With a null start node the search returns 0 and leaves the radius and the node as given.
    EXPECT_EQ(spline->FindNearestPoint(spot, radius, 1, node), 0.0f);
    EXPECT_EQ(radius, 20);
    EXPECT_EQ(node, nullptr);
}

TEST_F(SplineTest, TheReaderEndsRightAfterTheRecord) {
    CPFileWriter writer(CPSpline::kFileName);
    // Name "left" and flag 0 differ from the defaults, so both fields must come from the file.
    scene_test::WritePathRecord(writer, Square(), "left", 0);
    writer.WriteInt(1234);
    ASSERT_EQ(writer.Save(), plat::S_OK);
    CPFileReader reader(CPSpline::kFileName);
    CPRefPtr<CPSpline> spline(new CPSpline());
    ASSERT_TRUE(spline->BuildMesh(reader));
    EXPECT_EQ(spline->GetPathName(), "left");
    EXPECT_FALSE(spline->GetFlag());
    // Reading 1234 next shows that BuildMesh consumed exactly the record and nothing after it.
    EXPECT_EQ(reader.ReadInt(), 1234);
}

// A malformed record and the text BuildMesh must log for it.
struct BrokenCase {
    std::string name;
    std::function<void(CPFileWriter&)> write;
    std::string logged;
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class SplineBrokenTest : public SplineTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(SplineBrokenTest, BuildsNothingAndSaysWhy) {
    const LogCapture log;
    const CPRefPtr<CPSpline> spline = Read(GetParam().write, false);
    // A failed build leaves no renderable and no node ring.
    EXPECT_FALSE(spline->GetRenderable());
    EXPECT_EQ(spline->GetFirstNode(), nullptr);
    EXPECT_TRUE(log.Contains(GetParam().logged)) << GetParam().logged;
}

// Writes only the header: tag 0, name "p", flag 0 and the given segment count, leaving the body to
// the case.
void Header(CPFileWriter& writer, int32_t count) {
    writer.WriteInt(0);
    writer.WriteString("p");
    writer.WriteInt(0);
    writer.WriteInt(count);
}

// A segment takes twelve floats, 48 bytes, so 0x7FFFFFFF segments cannot fit in the 12 bytes that
// follow. The path to 1e6 and back is 2,000,000 long, about 190,000 nodes at 10.5 apart. The path
// to (10, 7, 0) and back is 6 long, less than one node's 10.5. The climb to 860 is about 1720 long
// but moves only ten-thousandths across the ground.
INSTANTIATE_TEST_SUITE_P(
    Spline, SplineBrokenTest,
    ::testing::Values(BrokenCase{"CutInTheHeader", [](CPFileWriter& w) { w.WriteInt(0); }, "cut short"},
                      BrokenCase{"MoreSegmentsThanBytes",
                                 [](CPFileWriter& w) {
                                     Header(w, 0x7FFFFFFF);
                                     scene_test::WritePoint(w, {1, 2, 3});
                                 },
                                 "more segments than bytes"},
                      BrokenCase{"APointNotANumber",
                                 [](CPFileWriter& w) {
                                     Header(w, 1);
                                     const float nan = std::numeric_limits<float>::quiet_NaN();
                                     for (int i = 0; i < 4; ++i) {
                                         scene_test::WritePoint(w, {nan, 0, 0});
                                     }
                                 },
                                 "not a number"},
                      BrokenCase{"TooLongForItsNodes",
                                 [](CPFileWriter& w) {
                                     scene_test::WritePathRecord(w, scene_test::Polygon({{0, 0, 0}, {1e6f, 0, 0}}));
                                 },
                                 "too long"},
                      BrokenCase{"ShorterThanTheSpaceBetweenNodes",
                                 [](CPFileWriter& w) {
                                     scene_test::WritePathRecord(w, scene_test::Polygon({{7, 7, 0}, {10, 7, 0}}),
                                                                 "short");
                                 },
                                 "Path \"short\" of data\\spline.spl is 6 long, too short for its nodes"},
                      BrokenCase{"OnlyUpAndDown",
                                 [](CPFileWriter& w) {
                                     scene_test::WritePathRecord(w, scene_test::Polygon({{0, 0, 0}, {0, 0, 30}}));
                                 },
                                 "no length across the ground"},
                      BrokenCase{"ClimbingOnASpot",
                                 [](CPFileWriter& w) {
                                     scene_test::WritePathRecord(
                                         w, scene_test::Polygon({{0, 0, 0}, {0.0001f, 0, 860}, {0, 0.0001f, 0}}));
                                 },
                                 "long across the ground, collapsed"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

// A count of -3 is read as zero segments, so BuildMesh fails with an empty segment list and no
// nodes.
TEST_F(SplineTest, ANegativeSegmentCountReadsAsNone) {
    const CPRefPtr<CPSpline> spline = Read([](CPFileWriter& w) { Header(w, -3); }, false);
    EXPECT_TRUE(spline->GetPath().GetSegments().empty());
    EXPECT_EQ(spline->GetFirstNode(), nullptr);
}

}  // namespace
