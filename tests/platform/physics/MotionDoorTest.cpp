// Every change of a body's motion goes through the kit's RigidBody, which
// bounds what one step changes of speed and of spin: only the backends
// carry its motion to Bullet, and only RigidBody tells them of a change.
// A new path around it shows up here by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/SourcePaths.h"

namespace {

namespace fs = std::filesystem;

struct MotionCall {
    std::string name;
    std::string pattern;
    // Files under src/ that may use it.
    std::set<std::string> allowed;
};

void PrintTo(const MotionCall& c, std::ostream* out) { *out << c.name; }

// Every file under src/ whose text matches the pattern, relative to src/.
std::vector<std::string> FilesUsing(const std::string& pattern) {
    const std::regex re(pattern);
    const fs::path root = fs::path(SourceDir()) / "src";
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (std::regex_search(text, re)) {
            found.push_back(fs::relative(entry.path(), root).generic_string());
        }
    }
    return found;
}

class MotionDoor : public testing::TestWithParam<MotionCall> {};

TEST_P(MotionDoor, OnlyTheKitsOwnFilesUseIt) {
    const MotionCall& c = GetParam();
    const std::vector<std::string> files = FilesUsing(c.pattern);
    EXPECT_FALSE(files.empty()) << "the pattern still finds the door's own use";
    for (const std::string& file : files) {
        EXPECT_TRUE(c.allowed.count(file) != 0) << file << " changes a body's motion around the kit's RigidBody";
    }
}

const std::string kBullet = "platform/physics/BulletDynamics.cpp";

INSTANTIATE_TEST_SUITE_P(
    Calls, MotionDoor,
    testing::Values(
        MotionCall{"BulletVelocitiesPushesAndTurns",
                   R"(\b(setLinearVelocity|setAngularVelocity|apply(Central)?(Push)?Impulse|applyTorque(Impulse)?)"
                   R"(|apply(Central)?Force|set(Push|Turn)Velocity)\s*\()",
                   {kBullet}},
        MotionCall{"BackendMotionHooks",
                   R"(\b(MotionChanged|ImpulseApplied|ApplyForces)\s*\()",
                   {kBullet, "platform/physics/BulletDynamics.h", "platform/physics/Dynamics.h",
                    "platform/physics/FakeDynamics.cpp", "platform/physics/FakeDynamics.h",
                    "platform/physics/RigidBody.cpp"}},
        MotionCall{"MotionWrittenBack",
                   R"(\bStoreMotion\s*\()",
                   {kBullet, "platform/physics/RigidBody.h", "platform/physics/RigidBody.cpp"}}),
    [](const testing::TestParamInfo<MotionCall>& info) { return info.param.name; });

}  // namespace
