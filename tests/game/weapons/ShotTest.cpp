/*
 * Checks behaviour shared by every shot, using a simple shot built by CreateShot: how the last
 * item of a table line picks the launch sound and its 2D mode, how Launch plays that sound and
 * stores the launch data, what Clone keeps from a prototype, and how the launch direction turns
 * the model. Shots cloned from one prototype, or naming the same file, share one sound object, so
 * a later launch rewinds it and moves it to the new position. No test steps the world; each reads
 * the shot right after Launch or creation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "WeaponsFixture.h"
#include "game/weapons/PSimpleShot.h"

namespace {

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;
using weapons_test::WeaponsTest;

class ShotTest : public WeaponsTest {
protected:
    // A simple shot for weapon gun with the given sound item last; the other fields stay the same.
    CPRefPtr<CPShot> Shot(const std::string& sound) {
        return weapons_->CreateShot("gun", "simple", "bullet.rdf;player;1;2;x;" + sound);
    }
};

// One sound item with the expected results: whether a sound is loaded and whether it is in 2D
// mode.
struct SoundCase {
    std::string name;
    std::string item;
    bool hasSound;
    bool is2D;
};

void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.name; }

class LaunchSoundTest : public ShotTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(LaunchSoundTest, LastItemNamesTheSoundAndItsMode) {
    const SoundCase& c = GetParam();
    const CPRefPtr<CPShot> shot = Shot(c.item);
    ASSERT_TRUE(shot);
    EXPECT_EQ(static_cast<bool>(shot->GetLaunchSound()), c.hasSound);
    EXPECT_EQ(shot->IsSound2D(), c.is2D);
    if (c.hasSound) {
        // A loaded sound is 3D exactly when the 2d mode was not given.
        EXPECT_EQ(shot->GetLaunchSound()->Is3D(), !c.is2D);
    }
}

// Only the mode word 2d switches to 2D, and any other mode word keeps 3D. Spaces around items are
// trimmed, and quiet.wav gives no sound at all.
INSTANTIATE_TEST_SUITE_P(Items, LaunchSoundTest,
                         ::testing::Values(SoundCase{"None", "none", false, false},
                                           SoundCase{"FileAlone", "boom.wav", true, false},
                                           SoundCase{"FileIn2D", "boom.wav,2d", true, true},
                                           SoundCase{"FileInAnotherMode", "boom.wav,stereo", true, false},
                                           SoundCase{"SpacesAroundItems", " boom.wav , 2d ", true, true},
                                           SoundCase{"MissingFile", "quiet.wav", false, false}),
                         [](const ::testing::TestParamInfo<SoundCase>& info) { return info.param.name; });

TEST_F(ShotTest, ShotsNamingOneFileShareItsSound) {
    // Two separately created shots naming boom.wav get the very same sound object.
    EXPECT_EQ(Shot("boom.wav")->GetLaunchSound(), Shot("boom.wav")->GetLaunchSound());
}

TEST_F(ShotTest, LaunchPlaysTheSoundAtTheLaunchPositionAndRestartsIt) {
    const CPRefPtr<CPShot> first = Shot("boom.wav");
    // The clone shares the prototype's sound, which the second launch relies on.
    const CPRefPtr<CPShot> second = first->Clone();
    first->Launch(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0, 0, 1), -1.0f, nullptr);
    const CPRefPtr<CNSound>& sound = first->GetLaunchSound();
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(sound->GetParams3D().vPosition.x, 1.0f);
    EXPECT_EQ(sound->GetParams3D().vPosition.z, 3.0f);

    // Moving the last voice's playback position to 2 lets the next check see whether a launch
    // rewinds it.
    record_->voices.back()->position = 2;
    second->Launch(D3DXVECTOR3(4, 0, 0), D3DXVECTOR3(0, 0, 1), -1.0f, nullptr);
    EXPECT_EQ(second->GetLaunchSound(), sound);
    // Launching again rewinds the shared sound to 0 and moves its 3D position to the new launch
    // point.
    EXPECT_EQ(record_->voices.back()->position, 0u);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(sound->GetParams3D().vPosition.x, 4.0f);
}

TEST_F(ShotTest, LaunchKeepsThePositionAndStoresWhatItWasGiven) {
    const CPRefPtr<CPShot> shot = Shot("none");
    // -1 means no damage override.
    EXPECT_EQ(shot->GetDamageOverride(), -1.0f);
    shot->SetPosition(D3DXVECTOR3(5, 5, 5));
    shot->Launch(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0, 4, 0), 12.5f, nullptr);
    // Launch records the launch position apart from the shot's own position, which stays (5, 5,
    // 5).
    EXPECT_EQ(shot->GetPosition(), D3DXVECTOR3(5, 5, 5));
    EXPECT_EQ(shot->GetLaunchPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(shot->GetLaunchDirection(), D3DXVECTOR3(0, 4, 0)) << "the direction keeps its length";
    EXPECT_EQ(shot->GetDamageOverride(), 12.5f);
}

TEST_F(ShotTest, CloneTakesTheSoundButNotTheLaunch) {
    const CPRefPtr<CPShot> prototype = Shot("boom.wav,2d");
    prototype->Launch(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(1, 0, 0), 3.0f, nullptr);
    const CPRefPtr<CPShot> clone = prototype->Clone();
    // The clone shares the sound and the 2D flag but starts with no override and a zero direction,
    // while the weapon name carries over.
    EXPECT_EQ(clone->GetLaunchSound(), prototype->GetLaunchSound());
    EXPECT_TRUE(clone->IsSound2D());
    EXPECT_EQ(clone->GetDamageOverride(), -1.0f);
    EXPECT_EQ(clone->GetLaunchDirection(), D3DXVECTOR3());
    EXPECT_EQ(clone->GetWeaponName(), "gun");
}

// A launch direction and the unit vector that the model's -Y axis must point along after the turn.
struct TurnCase {
    std::string name;
    D3DXVECTOR3 direction;
    // Where the model's -Y axis ends up.
    D3DXVECTOR3 down;
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class ShotTurnTest : public ShotTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(ShotTurnTest, LaunchTurnsTheModelsDownAxisAlongTheDirection) {
    const TurnCase& c = GetParam();
    const CPRefPtr<CPShot> shot = Shot("none");
    shot->Launch(D3DXVECTOR3(), c.direction, -1.0f, nullptr);
    D3DXMATRIX turn;
    // The rotation becomes a matrix and is applied to -Y as a normal, so translation plays no
    // part.
    plat::gfxx::D3DXMatrixRotationQuaternion(&turn, &shot->GetRotation());
    const D3DXVECTOR3 down(0, -1, 0);
    D3DXVECTOR3 turned;
    plat::gfxx::D3DXVec3TransformNormal(&turned, &down, &turn);
    EXPECT_NEAR(turned.x, c.down.x, 1e-5f);
    EXPECT_NEAR(turned.y, c.down.y, 1e-5f);
    EXPECT_NEAR(turned.z, c.down.z, 1e-5f);
}

// Lengths 7, 2 and 3 end as unit vectors; -Y along -Y needs no turn, +Y needs a half turn, the
// diagonal ends at 1/√3 per axis, and a zero direction leaves the model unturned.
INSTANTIATE_TEST_SUITE_P(
    Directions, ShotTurnTest,
    ::testing::Values(TurnCase{"AlongX", {1, 0, 0}, {1, 0, 0}}, TurnCase{"DownZ", {0, 0, -1}, {0, 0, -1}},
                      TurnCase{"LongUpZ", {0, 0, 7}, {0, 0, 1}}, TurnCase{"StraightDownY", {0, -2, 0}, {0, -1, 0}},
                      TurnCase{"StraightUpY", {0, 3, 0}, {0, 1, 0}},
                      TurnCase{"Diagonal", {1, 1, 1}, {0.57735027f, 0.57735027f, 0.57735027f}},
                      TurnCase{"ZeroKeepsTheModelAsItIs", {0, 0, 0}, {0, -1, 0}}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return info.param.name; });

}  // namespace
