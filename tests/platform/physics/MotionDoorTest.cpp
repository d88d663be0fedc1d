// Every change of a body's motion goes through the kit's RigidBody, which
// bounds what a step changes of speed and spin, and only the kit's backend
// over Bullet carries it to Bullet. The door is held by what the engine's
// and the program's object files import, and, for Bullet's members that
// are inline in its headers (setting a transform, getWorldTransform() and
// setOrigin, setting velocities, impulses, forces and torques), by which
// objects were built with Bullet's headers at all: nm shows none of those
// as imports, since the compiler writes them into the caller, but an
// object that never read Bullet's declarations cannot call them however
// the call is spelt.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "support/ObjectImports.h"
#include "support/SourceCalls.h"
#include "support/SourcePaths.h"
#include "support/ToolRun.h"

namespace {

// The objects of the kit's backend over Bullet.
const std::set<std::string> kBulletBackend = {"src/platform/physics/BulletDynamics.cpp",
                                              "src/platform/physics/SweptWorld.cpp"};

// The object folders of the build's targets that hold the game's own code.
const char* const kTargetFolders[] = {"CMakeFiles/brackenfold_engine.dir/", "CMakeFiles/brackenfold.dir/"};

// "src/x.cpp" for "CMakeFiles/brackenfold_engine.dir/src/x.cpp.o:", or
// nothing for an object of another target.
std::string SourceOfTarget(const std::string& line) {
    for (const char* folder : kTargetFolders) {
        const std::string prefix(folder);
        const size_t end = line.find(".o:");
        if (line.rfind(prefix, 0) == 0 && end != std::string::npos) {
            return line.substr(prefix.size(), end - prefix.size());
        }
    }
    return {};
}

// Each object of the engine and the program whose compile read a header
// whose path holds the part, with the first such header, as the build's
// own record of what each compile read (ninja's deps) gives it.
std::map<std::string, std::string> ObjectsReading(const std::string& part) {
    std::istringstream lines(ProgramOutput("ninja", {"-C", BinaryDir(), "-t", "deps"}));
    std::map<std::string, std::string> found;
    std::string object;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.front() != ' ') {
            object = SourceOfTarget(line);
        } else if (!object.empty() && line.find(part) != std::string::npos && found.count(object) == 0) {
            found[object] = line.substr(line.find_first_not_of(' '));
        }
    }
    return found;
}

// Bullet's out-of-line members, the movers among them too
// (setCenterOfMassTransform, proceedToTransform, applyGravity,
// integrateVelocities, stepSimulation...), show as imports of the caller.
TEST(MotionDoor, OnlyTheKitsBackendCallsBullet) {
    const auto importing = ObjectsImporting({"bt*", "vtable for bt*", "typeinfo for bt*"});
    for (const std::string& object : kBulletBackend) {
        EXPECT_TRUE(importing.count(object) != 0) << object << ": the door's own calls no longer show";
    }
    for (const auto& [object, symbols] : importing) {
        EXPECT_TRUE(kBulletBackend.count(object) != 0)
            << object << " calls " << *symbols.begin() << " around the kit's RigidBody";
    }
}

TEST(MotionDoor, OnlyTheKitsBackendIsBuiltWithBulletsHeaders) {
    const std::map<std::string, std::string> reading = ObjectsReading("/bullet/");
    for (const std::string& object : kBulletBackend) {
        EXPECT_TRUE(reading.count(object) != 0) << object << ": the build no longer records its Bullet headers";
    }
    for (const auto& [object, header] : reading) {
        EXPECT_TRUE(kBulletBackend.count(object) != 0)
            << object << " reads " << header << ", so it may move a body around the kit's RigidBody";
    }
}

// A body's motion after a step comes back from Bullet only.
TEST(MotionDoor, OnlyTheBulletBackendWritesBackABodysMotion) {
    const auto importing = ObjectsImporting({"plat::physics::RigidBody::StoreMotion"});
    EXPECT_TRUE(importing.count("src/platform/physics/BulletDynamics.cpp") != 0) << "the door's own call shows";
    for (const auto& [object, symbols] : importing) {
        EXPECT_EQ(object, "src/platform/physics/BulletDynamics.cpp") << object << " writes a body's motion back";
    }
}

// The backends' motion hooks are virtual: a call through Dynamics leaves no
// import for its caller, so their callers are found in the source.
TEST(MotionDoor, OnlyRigidBodyTellsTheBackendsOfAChangeOfMotion) {
    const std::set<std::string> allowed = {"platform/physics/RigidBody.cpp",     "platform/physics/Dynamics.h",
                                           "platform/physics/BulletDynamics.h",  "platform/physics/BulletDynamics.cpp",
                                           "platform/physics/FakeDynamics.h",    "platform/physics/FakeDynamics.cpp"};
    const std::set<std::string> calling = SourcesCalling({"MotionChanged", "ImpulseApplied", "ApplyForces"});
    EXPECT_TRUE(calling.count("platform/physics/RigidBody.cpp") != 0) << "the door's own calls are found";
    for (const std::string& file : calling) {
        EXPECT_TRUE(allowed.count(file) != 0) << file << " changes a body's motion around the kit's RigidBody";
    }
}

}  // namespace
