/*
 * Tests the level's spatial queries: the player and interface ray crossings, RayHitsObject, the
 * sphere query QueryObjectsNear, CollectObjectsBetweenLines and IsPlayerMovingBackwards. The
 * fixture gives the level the loader's 3000-unit square and sizes its collision cells from it.
 * Test helpers build boxes, a static branch tree over a list, and direct entries in the collision
 * cells, so each query source (tree, near, target, opponent lists, player, cells) can be filled on
 * its own. Parameterised cases pin down edge rules such as line sides, heading wrap-around and
 * cell clamping at the grid edges. Brute-force cases compare the queries on seeded random scenes
 * against testing every object one by one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "game/puzzle/LevelFixture.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using ObjectList = CPLevel::ObjectList;

// The grid the loader gives every level: 150 x 150 cells of 20 units.
constexpr float kLevelSize = 3000.0f;

class LevelQueriesTest : public level_test::LevelFixture {
protected:
    // The size must be set before SizeCollisionCells, which derives the cell counts from it; the
    // cell tests and the cell indexing in BuildScene depend on the resulting 150 x 150 grid.
    LevelQueriesTest() {
        level->LevelSizeX = level->LevelSizeY = kLevelSize;
        level->SizeCollisionCells();
    }
    // One test writes g_Settings.quadlevels, so settings are reset after each test to keep that
    // change from leaking into the next.
    ~LevelQueriesTest() override { ResetSettings(); }

    // A box of the given half size that rays and spheres can meet.
    static CPRefPtr<CPGameObject> Box(const std::string& name, const D3DXVECTOR3& centre, float half = 1.0f) {
        // The same volume serves as the part volume that rays test and as the bounding volume. The
        // transform is updated after positioning so the box sits at the centre before any query
        // reads it.
        CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindMesh, name));
        const CPBoundingVolume volume(D3DXVECTOR3(), D3DXVECTOR3(half, half, half));
        object->AddPartVolume(volume);
        object->SetBoundingVolume(volume);
        object->SetPosition(centre);
        object->UpdateTransform();
        return object;
    }

    void Tree(const ObjectList& objects) {
        // Each call replaces the root with a fresh branch built over exactly the given objects, so
        // a test's static scenery is only what it passes here.
        level->BranchRoot = new CPLevelBranch();
        level->BranchRoot->SetObjects(objects);
        level->BranchRoot->Build(0);
    }

    void AddToCell(const CPRefPtr<CPGameObject>& object, int32_t x, int32_t y) {
        // The cells are laid out as one vector indexed x * CollisionCellsY + y. With the 150-row
        // grid, cell (2, 75) is entry 375.
        level->CollisionCells[static_cast<size_t>(x * level->CollisionCellsY + y)].push_back(object);
    }

    static RayQuery Ray(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float length) {
        RayQuery query;
        query.origin = origin;
        query.direction = direction;
        query.length = length;
        return query;
    }

    static std::vector<std::string> Names(const ObjectList& objects) {
        std::vector<std::string> names;
        for (const CPRefPtr<CPGameObject>& object : objects) {
            names.push_back(object->GetName());
        }
        return names;
    }
};

// As the loader leaves it: a tree over nothing, no player, empty lists.
TEST_F(LevelQueriesTest, TheLevelAsLoadedFindsNothing) {
    Tree({});
    // Both ray kinds must behave alike on an empty level.
    for (const bool interface : {false, true}) {
        RayQuery query = Ray(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0, 0.6f, 0.8f), 50.0f);
        EXPECT_FALSE(interface ? level->CrossInterfaceRay(query) : level->CrossPlayerRay(query));
        // On a miss the hit point is the origin plus direction times the full length: (1, 2, 3) +
        // 50 * (0, 0.6, 0.8) = (1, 32, 43). The length stays at 50.
        EXPECT_EQ(query.hitPoint, D3DXVECTOR3(1, 32, 43));
        EXPECT_FLOAT_EQ(query.length, 50.0f);
    }
    RayQuery query = Ray(D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0), 50.0f);
    EXPECT_FALSE(level->RayHitsObject(query));
    const CPRefPtr<CPGameObject> kept = Box("kept", D3DXVECTOR3());
    // The list starts non-empty to show that both collecting queries append to it rather than
    // clearing it.
    ObjectList found = {kept};
    level->QueryObjectsNear(D3DXVECTOR3(), 1000.0f, found);
    level->CollectObjectsBetweenLines(D3DXVECTOR3(1, 0, 100), D3DXVECTOR3(1, 0, -100), found);
    EXPECT_EQ(Names(found), std::vector<std::string>{"kept"});
    const CPRefPtr<CPGameObject> weapon = Box("weapon", D3DXVECTOR3());
    level->SetWeaponPos(D3DXVECTOR3(), weapon);
    EXPECT_EQ(weapon->GetRefCount(), 1) << "the object's reference is let go";
    EXPECT_FALSE(level->GetSpline());
}

// Every query source holds a box round the origin.
TEST_F(LevelQueriesTest, AZeroRayIsClear) {
    Tree({Box("static", D3DXVECTOR3())});
    level->NearObjects = {Box("near", D3DXVECTOR3())};
    level->TargetObjects = {Box("target", D3DXVECTOR3())};
    level->Opponents = {Box("opponent", D3DXVECTOR3())};
    for (const bool withPlayer : {false, true}) {
        level->Player = withPlayer ? Box("player", D3DXVECTOR3()) : nullptr;
        // A zero direction with a non-zero length must find nothing, even though a box surrounds
        // the origin in every source. The hit point stays at the origin.
        RayQuery query = Ray(D3DXVECTOR3(0.5f, 0, 0), D3DXVECTOR3(), 10.0f);
        EXPECT_FALSE(level->CrossPlayerRay(query));
        EXPECT_FALSE(level->CrossInterfaceRay(query));
        EXPECT_FALSE(level->RayHitsObject(query));
        EXPECT_EQ(query.hitPoint, D3DXVECTOR3(0.5f, 0, 0));
        EXPECT_FALSE(query.hitObject);
    }
}

// The first opponent in the list lies farther along the ray: were the
// second tested too, the nearer hit would win.
TEST_F(LevelQueriesTest, RayHitsObjectStopsAtTheFirstOpponentHit) {
    const CPRefPtr<CPGameObject> far = Box("far", D3DXVECTOR3(20, 0, 0));
    const CPRefPtr<CPGameObject> nearer = Box("nearer", D3DXVECTOR3(10, 0, 0));
    const CPRefPtr<CPGameObject> followed = Box("followed", D3DXVECTOR3(0, 10, 0));
    // The list order is off, far, nearer. The ray along +x hits far at x 19 before nearer is ever
    // tested, although nearer's face at x 9 is closer.
    level->Opponents = {Box("off", D3DXVECTOR3(0, -50, 0)), far, nearer};
    RayQuery along = Ray(D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0), 100.0f);
    EXPECT_TRUE(level->RayHitsObject(along));
    EXPECT_EQ(along.hitObject.Get(), far.Get());

    RayQuery up = Ray(D3DXVECTOR3(), D3DXVECTOR3(0, 1, 0), 100.0f);
    EXPECT_FALSE(level->RayHitsObject(up)) << "no opponent hit and nothing followed";
    // The followed object is tested only when no opponent was hit. It is set by raw pointer, not
    // as a counted reference.
    level->FollowedObject = followed.Get();
    EXPECT_TRUE(level->RayHitsObject(up));
    EXPECT_EQ(up.hitObject.Get(), followed.Get());
    EXPECT_EQ(up.hitPoint, D3DXVECTOR3()) << "the end point is left alone";
}

TEST_F(LevelQueriesTest, OnlyTheInterfaceRayTestsThePlayer) {
    level->Player = Box("player", D3DXVECTOR3(5, 0, 0));
    RayQuery query = Ray(D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0), 100.0f);
    EXPECT_FALSE(level->CrossPlayerRay(query));
    EXPECT_FLOAT_EQ(query.length, 100.0f);
    EXPECT_TRUE(level->CrossInterfaceRay(query));
    EXPECT_EQ(query.hitObject.Get(), level->Player.Get());
    // The player box is centred at x 5 with half size 1, so its near face is at x 4. The length
    // drops from 100 to 4, and the hit point becomes (0, 0, 0) + 4 * (1, 0, 0).
    EXPECT_FLOAT_EQ(query.hitPoint.x, 4.0f) << "the end point at the shortened length";
}

// Moving objects count only near the player; without one, everywhere.
TEST_F(LevelQueriesTest, MovingObjectsFarFromThePlayerAreLeftOut) {
    const CPRefPtr<CPGameObject> target = Box("target", D3DXVECTOR3(100, 0, 0));
    level->TargetObjects = {};
    level->NearObjects = {target};
    for (const bool withPlayer : {false, true}) {
        SCOPED_TRACE(withPlayer ? "player at the origin" : "no player");
        level->Player = withPlayer ? Box("player", D3DXVECTOR3(0, 0, 0)) : nullptr;
        // The ray runs from (100, -50) to (100, 50), through the target at (100, 0). With the
        // player at the origin the target is 100 units away and is skipped by both the ray and the
        // sphere of radius 5.
        RayQuery query = Ray(D3DXVECTOR3(100, -50, 0), D3DXVECTOR3(0, 1, 0), 100.0f);
        EXPECT_EQ(level->CrossPlayerRay(query), !withPlayer);
        ObjectList found;
        level->QueryObjectsNear(D3DXVECTOR3(100, 0, 0), 5.0f, found);
        EXPECT_EQ(found.size(), withPlayer ? 0u : 1u);
    }
}

TEST_F(LevelQueriesTest, WithQuadLevelsTheStaticTreeIsNotAsked) {
    Tree({Box("static", D3DXVECTOR3(10, 0, 0))});
    // Zero asks the static tree; any other value here leaves it out of both the ray and the sphere
    // query.
    for (const int32_t quadlevels : {0, 1}) {
        g_Settings.quadlevels = quadlevels;
        RayQuery query = Ray(D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0), 100.0f);
        EXPECT_EQ(level->CrossPlayerRay(query), quadlevels == 0);
        ObjectList found;
        level->QueryObjectsNear(D3DXVECTOR3(10, 0, 0), 1.0f, found);
        EXPECT_EQ(found.size(), quadlevels == 0 ? 1u : 0u);
    }
}

struct LineCase {
    const char* name;
    float x;
    float y;
    bool collected;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class LinePairTest : public LevelQueriesTest, public ::testing::WithParamInterface<LineCase> {};

// Line 1 is x = 0 (positive side x > 0), line 2 is y = 0 (negative side y < 0).
TEST_P(LinePairTest, CollectsTargetsStrictlyBetweenTheLines) {
    const LineCase& c = GetParam();
    // Each case moves only x and y. A point on either line counts as outside, so the test is
    // strict on both sides.
    level->TargetObjects = {Box("target", D3DXVECTOR3(c.x, c.y, 7.0f))};
    ObjectList found;
    level->CollectObjectsBetweenLines(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0), found);
    EXPECT_EQ(found.size(), c.collected ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Places, LinePairTest,
                         ::testing::Values(LineCase{"Between", 1, -1, true}, LineCase{"OnLineOne", 0, -1, false},
                                           LineCase{"OnLineTwo", 1, 0, false},
                                           LineCase{"WrongSideOfLineOne", -1, -1, false},
                                           LineCase{"WrongSideOfLineTwo", 1, 1, false}),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

struct HeadingCase {
    const char* name;
    bool reversed;
    float track;
    float player;
    bool backwards;
};

void PrintTo(const HeadingCase& c, std::ostream* out) { *out << c.name; }

class MovingBackwardsTest : public LevelQueriesTest, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(MovingBackwardsTest, ComparesThePlayerWithTheTrack) {
    const HeadingCase& c = GetParam();
    // The cases show that Reversed flips the answer for equal headings. A difference near a half
    // turn (3.0, or 7.0 - 3.86 = 3.14, or -3.0 after wrapping) is backwards, while quarter and
    // three-quarter turns are not. A non-finite or huge heading gives false.
    level->Reversed = c.reversed;
    level->TrackHeading = c.track;
    level->PlayerHeading = c.player;
    EXPECT_EQ(level->IsPlayerMovingBackwards(), c.backwards);
}

INSTANTIATE_TEST_SUITE_P(
    Headings, MovingBackwardsTest,
    ::testing::Values(HeadingCase{"ForwardsAsLoaded", false, 0, 0, false},
                      HeadingCase{"ReversedAsLoaded", true, 0, 0, true},
                      HeadingCase{"QuarterTurnIsNotBackwards", false, 0, 1.57f, false},
                      HeadingCase{"ThreeQuarterTurnIsNotBackwards", false, 0, 4.713f, false},
                      HeadingCase{"HalfTurn", false, 0, 3.0f, true},
                      HeadingCase{"TrackPastAWholeTurn", false, 7.0f, 3.86f, true},
                      HeadingCase{"NegativeDifferenceWraps", false, 0, -3.0f, true},
                      HeadingCase{"HeadingFarOutEnds", false, 1e30f, 0, false},
                      HeadingCase{"HeadingNotANumber", false, NAN, 0, false}),
    [](const ::testing::TestParamInfo<HeadingCase>& info) { return std::string(info.param.name); });

struct CellCase {
    const char* name;
    float playerX;
    std::vector<int32_t> found;  // the x cells of the row at y = 75 whose objects are found
};

void PrintTo(const CellCase& c, std::ostream* out) { *out << c.name; }

class CollisionCellTest : public LevelQueriesTest, public ::testing::WithParamInterface<CellCase> {};

// An object in every x cell of row 75 and one in row 80; the player at y =
// 0 reaches rows 74 to 76.
TEST_P(CollisionCellTest, AsksOnlyTheCellsRoundThePlayer) {
    // Objects are placed in the cells directly, each at the origin, so which ones are found
    // depends on the cells chosen round the player, not on the query centre.
    for (int32_t x = 0; x < level->CollisionCellsX; ++x) {
        AddToCell(Box(std::to_string(x), D3DXVECTOR3()), x, 75);
        AddToCell(Box("row 80", D3DXVECTOR3()), x, 80);
    }
    // The player's cell is (x + 1500) * 0.05. For x 0 that is cell 75, giving 74 to 76. For -1510
    // it is -0.5, so the range -1 to 0 is clamped to 0. For -1600 it is -5, wholly below. For 1495
    // it is 149.75, so cell 149 and the range 148 to 150 is clamped to 148 and 149. For 1600 it is
    // 155, wholly above. The player's z of 1000 does not affect the cell.
    level->Player = Box("player", D3DXVECTOR3(GetParam().playerX, 0, 1000));
    ObjectList found;
    level->QueryObjectsNear(D3DXVECTOR3(), 10.0f, found);
    std::vector<std::string> expected;
    for (const int32_t x : GetParam().found) {
        expected.push_back(std::to_string(x));
    }
    EXPECT_EQ(Names(found), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Places, CollisionCellTest,
    ::testing::Values(CellCase{"Centre", 0.0f, {74, 75, 76}}, CellCase{"ClampedAtTheLowEdge", -1510.0f, {0}},
                      CellCase{"WhollyBelow", -1600.0f, {}}, CellCase{"ClampedAtTheHighEdge", 1495.0f, {148, 149}},
                      CellCase{"WhollyAbove", 1600.0f, {}}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

// Random scenes against a test of every object one by one.
struct SceneCase {
    const char* name;
    bool withPlayer;
};

void PrintTo(const SceneCase& c, std::ostream* out) { *out << c.name; }

class QueryBruteForceTest : public LevelQueriesTest, public ::testing::WithParamInterface<SceneCase> {
protected:
    // Half the side of the square in which scenery and player-less moving objects are scattered.
    static constexpr float kWorld = 200.0f;
    // Where the player stands, with the moving objects round it.
    inline static const D3DXVECTOR3 kCrowd{40.0f, -30.0f, 0.0f};

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }
    D3DXVECTOR3 Point(float half, float height) {
        return D3DXVECTOR3(Uniform(-half, half), Uniform(-half, half), Uniform(-height, height));
    }

    // Moving objects lie within the player's square when there is one.
    // Rays do not look into the collision cells.
    CPRefPtr<CPGameObject> MovingBox(const std::string& name, bool inCell = false) {
        // With a player, moving objects fall within 15 units of it in x and y and 5 in height, so
        // the near-player filter keeps them. Cell objects go into every_ for the sphere check but
        // not into rayObjects_.
        const float half = Uniform(0.5f, 3.0f);
        const D3DXVECTOR3 place = player_ ? player_->GetPosition() + Point(15.0f, 5.0f) : Point(kWorld, 5.0f);
        CPRefPtr<CPGameObject> box = Box(name, place, half);
        every_.push_back(box);
        if (!inCell) {
            rayObjects_.push_back(box);
        }
        return box;
    }

    void BuildScene() {
        if (GetParam().withPlayer) {
            player_ = Box("player", kCrowd, 1.0f);
            level->Player = player_;
        }
        ObjectList scenery;
        for (int i = 0; i < 30; ++i) {
            scenery.push_back(Box("static" + std::to_string(i), Point(kWorld, 5.0f), Uniform(0.5f, 4.0f)));
        }
        every_ = scenery;
        rayObjects_ = scenery;
        Tree(scenery);
        for (int i = 0; i < 10; ++i) {
            level->NearObjects.push_back(MovingBox("near" + std::to_string(i)));
            level->TargetObjects.push_back(MovingBox("target" + std::to_string(i)));
            const CPRefPtr<CPGameObject> celled = MovingBox("cell" + std::to_string(i), true);
            const D3DXVECTOR3& p = celled->GetPosition();
            // This uses the same index as the grid: (p + 1500) * 0.05. A box at x 40 lands in cell
            // 77.
            AddToCell(celled, static_cast<int32_t>((p.x + kLevelSize * 0.5f) * 0.05f),
                      static_cast<int32_t>((p.y + kLevelSize * 0.5f) * 0.05f));
        }
    }

    // The nearest hit of any object of the list, each tested on its own.
    static bool NearestHit(const ObjectList& objects, const RayQuery& ray, RayQuery& nearest) {
        bool hit = false;
        // Each object gets its own copy of the ray, since a hit shortens the copy's length to the
        // hit distance. The shortest one kept is the nearest hit. When nothing is hit, nearest
        // stays equal to the input ray.
        nearest = ray;
        for (const CPRefPtr<CPGameObject>& object : objects) {
            RayQuery alone = ray;
            if (object->IntersectRay(alone) && (!hit || alone.length < nearest.length)) {
                nearest = alone;
                hit = true;
            }
        }
        return hit;
    }

    // A fixed seed makes every run build the same scenes and rays, so a failing ray index can be
    // replayed.
    std::mt19937 random_{37};
    CPRefPtr<CPGameObject> player_;
    ObjectList every_;
    ObjectList rayObjects_;
};

TEST_P(QueryBruteForceTest, RaysFindTheNearestHitOfAnyObject) {
    BuildScene();
    ObjectList withPlayer = rayObjects_;
    if (player_) {
        withPlayer.push_back(player_);
    }
    int hits = 0;
    for (int i = 0; i < 1000; ++i) {
        // Nearly level rays, every other one from round the moving objects.
        D3DXVECTOR3 direction = Point(1.0f, 0.1f);
        plat::gfxx::D3DXVec3Normalize(&direction, &direction);
        // Even rays start within 60 units of the crowd round the player. Odd rays start anywhere
        // in the world widened by 20, so some begin outside all scenery.
        const D3DXVECTOR3 origin = i % 2 == 0 ? kCrowd + Point(60.0f, 5.0f) : Point(kWorld + 20.0f, 5.0f);
        const RayQuery ray = Ray(origin, direction, Uniform(0.0f, 500.0f));
        for (const bool interface : {false, true}) {
            RayQuery asked = ray;
            RayQuery expected;
            const bool hit = interface ? level->CrossInterfaceRay(asked) : level->CrossPlayerRay(asked);
            // The interface ray also tests the player, so its reference list adds the player.
            // ASSERT stops at the first disagreement, because later rays would only repeat it.
            ASSERT_EQ(hit, NearestHit(interface ? withPlayer : rayObjects_, ray, expected)) << "ray " << i;
            EXPECT_EQ(asked.hitObject.Get(), expected.hitObject.Get()) << "ray " << i;
            EXPECT_FLOAT_EQ(asked.length, expected.length) << "ray " << i;
            hits += hit ? 1 : 0;
        }
    }
    // This guards against a scene so sparse that agreeing on misses alone would pass.
    EXPECT_GT(hits, 100) << "the scene is hit often enough to tell";
}

TEST_P(QueryBruteForceTest, SpheresFindEveryObjectTheyMeet) {
    BuildScene();
    if (player_) {
        // The sphere query includes the player's own box when there is one, so it joins the
        // reference set here.
        every_.push_back(player_);
    }
    size_t found = 0;
    for (int i = 0; i < 1000; ++i) {
        const D3DXVECTOR3 centre = i % 2 == 0 ? kCrowd + Point(60.0f, 5.0f) : Point(kWorld + 20.0f, 10.0f);
        const float radius = Uniform(0.0f, 60.0f);
        ObjectList asked;
        level->QueryObjectsNear(centre, radius, asked);
        ObjectList expected;
        for (const CPRefPtr<CPGameObject>& object : every_) {
            // The reference is each object's pick box tested against the sphere. Names are sorted
            // because only the set found matters, not the order the sources are visited.
            if (object->GetPickBox().IntersectsSphere(centre, radius)) {
                expected.push_back(object);
            }
        }
        std::vector<std::string> askedNames = Names(asked);
        std::vector<std::string> expectedNames = Names(expected);
        std::sort(askedNames.begin(), askedNames.end());
        std::sort(expectedNames.begin(), expectedNames.end());
        ASSERT_EQ(askedNames, expectedNames) << "sphere " << i;
        found += asked.size();
    }
    // Over 1000 spheres this requires more than one object found on average, so the comparison is
    // not carried by empty results.
    EXPECT_GT(found, 1000u) << "the spheres meet objects often enough to tell";
}

INSTANTIATE_TEST_SUITE_P(Scenes, QueryBruteForceTest,
                         ::testing::Values(SceneCase{"WithPlayer", true}, SceneCase{"WithoutPlayer", false}),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

}  // namespace
