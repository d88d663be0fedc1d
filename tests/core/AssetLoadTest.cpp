/*
 * Tests AssetLoad, the scope Build opens around a load. It reads each file once under its
 * normalised name, charges what it takes against a budget per kind, and refuses building that
 * would pass the live-memory ceiling. A nested Build joins the outermost one, and Current() points
 * at that load only while it runs. The ceiling cases run under a LiveRoom of one megabyte. Each
 * checks the outermost door's answer, the single log line, and that memory, Current() and the
 * building state are all back afterwards.
 */
#include "core/AssetLoad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/LiveMemory.h"

#include "support/AllocationWatch.h"
#include "support/FileOpens.h"
#include "support/LoadRoom.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

TEST(AssetLoad, EverySpellingOfANameIsOneFileReadOnce) {
    ScratchFolder folder;
    WriteBytes("data/meshes/box.rdf", Bytes("box"));
    // FileOpens counts opens under data/meshes, showing that four spellings open box.rdf once.
    FileOpens opens("data/meshes");
    AssetLoad::Build("Level test", [&](AssetLoad& load) {
        const auto first = load.Read("data\\meshes\\box.rdf", "Model box.rdf");
        for (const char* spelling : {"DATA/Meshes/BOX.rdf", "./data//meshes/./Box.RDF", "data\\MESHES\\box.rdf"}) {
            EXPECT_EQ(load.Read(spelling, "Model box.rdf"), first) << spelling;
        }
        EXPECT_EQ(opens.Count("box.rdf"), 1);
        // Three bytes taken, the size of "box" once, so cached reads are not charged again.
        EXPECT_EQ(load.Taken(AssetLoad::Kind::FileBytes), 3u);
        int made = 0;
        for (const char* spelling : {"data/meshes/box.rdf", "Data\\Meshes\\BOX.RDF"}) {
            load.Parsed<std::string>(spelling, "Model box.rdf", [&](const AssetLoad::File& file) {
                ++made;
                return std::string(file.bytes.begin(), file.bytes.end());
            });
        }
        // Both spellings share one parse, so the maker runs only once.
        EXPECT_EQ(made, 1);
    });
}

TEST(AssetLoad, ADoorInsideALoadJoinsItAndTheOutermostEndsIt) {
    AssetLoad::Build("Level outer", [](AssetLoad& outer) {
        AssetLoad::Build("Fonts inner", [&](AssetLoad& inner) {
            // The inner door hands its body the outer load itself, and What() keeps the outer
            // name.
            EXPECT_EQ(&inner, &outer);
            EXPECT_EQ(AssetLoad::Current(), &outer);
            EXPECT_EQ(inner.What(), "Level outer");
        });
    });
    EXPECT_EQ(AssetLoad::Current(), nullptr);
}

TEST(AssetLoad, EachKindPastItsBudgetIsRefusedWithOneLineALoad) {
    LogCapture log;
    AssetLoad::Build("Level data\\levels\\level1.txt", [](AssetLoad& load) {
        const uint64_t budget = AssetLoad::Budget(AssetLoad::Kind::Models);
        // Filling to one below the budget passes. Asking for 2 then would pass the budget, so it
        // is refused and charges nothing, while 1 exactly fills it.
        EXPECT_TRUE(load.Take(AssetLoad::Kind::Models, budget - 1, "a.rdf"));
        EXPECT_FALSE(load.Take(AssetLoad::Kind::Models, 2, "b.rdf"));
        EXPECT_TRUE(load.Take(AssetLoad::Kind::Models, 1, "c.rdf"));
        EXPECT_FALSE(load.Take(AssetLoad::Kind::Models, 1, "d.rdf"));
        // Each kind has its own budget, so ModelFileBytes still has room.
        EXPECT_TRUE(load.Take(AssetLoad::Kind::ModelFileBytes, 1, "d.rdf"));
        EXPECT_EQ(load.Taken(AssetLoad::Kind::Models), budget);
    });
    // Two refusals give one line, which names the level and the first file refused.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("level1.txt makes more than"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("b.rdf"), std::string::npos) << log.Lines()[0];
}

TEST(AssetLoad, AMissingFileIsLoggedOnceAndReadAsNothing) {
    ScratchFolder folder;
    LogCapture log;
    AssetLoad::Build("Level test", [](AssetLoad& load) {
        for (const char* spelling : {"data/none.tga", "DATA\\NONE.TGA"}) {
            // read is false for both spellings, and only one log line follows, so the missing file
            // is reported once under its key.
            EXPECT_FALSE(load.Read(spelling, "Texture none.tga")->read);
        }
    });
    EXPECT_EQ(log.Lines().size(), 1u);
}

// A file larger than what is left of the load's budget of file bytes is
// refused before a byte of it is read, as a larger-than-its-kind one is.
TEST(AssetLoad, AFilePastWhatIsLeftOfTheBudgetIsRefusedUnread) {
    ScratchFolder folder;
    static constexpr uint64_t kRoom = 1 << 20;
    WriteBytes("data/clouds/skyscape1.txt", Bytes("sky"));
    // The file grows to 64 MB, far past the one megabyte of budget left.
    std::filesystem::resize_file("data/clouds/skyscape1.txt", 64 * kRoom);
    LogCapture log;
    AssetLoad::Build("Level data\\levels\\level1.txt", [](AssetLoad& load) {
        LeaveRoom(load, AssetLoad::Kind::FileBytes, kRoom);
        const AllocationWatch watch;

        const auto file = load.Read("data\\clouds\\skyscape1.txt", "Sky skyscape1.txt");

        EXPECT_FALSE(file->read);
        EXPECT_TRUE(file->tooLarge);
        // No allocation reached the room's size, so the file was refused before any of it was read
        // into memory.
        EXPECT_LT(watch.Largest(), kRoom);
    });
    EXPECT_TRUE(log.Contains("level1.txt makes more than")) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("skyscape1.txt and what it would make past that are left out"));
}

namespace {

// A load that builds past the live memory ceiling, and what its doors say.
struct CeilingCase {
    const char* name;
    std::function<bool()> load;
    // true only where the refusal stays inside the load and the outermost door still reports
    // success.
    bool outermostBuilt;  // what the outermost door answers
    const char* line;
};

// gtest prints a failing case by its name instead of its bytes.
void PrintTo(const CeilingCase& c, std::ostream* out) { *out << c.name; }

// Room for one megabyte; each load asks for two.
constexpr size_t kPastTheRoom = 2 << 20;

// Returns true once the two megabytes are allocated, which the room of one megabyte is meant to
// refuse.
bool BuildPastTheRoom(AssetLoad&) { return !std::vector<char>(kPastTheRoom).empty(); }

const CeilingCase kCeilingCases[] = {
    {"AFileParsedInTheLoadIsNamed",
     [] {
         return AssetLoad::Build("Level data\\levels\\level3.txt", [](AssetLoad& load) {
             load.Parsed<std::vector<char>>("data\\big.bin", "Model big.rdf",
                                            [](const AssetLoad::File&) { return std::vector<char>(kPastTheRoom); });
         });
     },
     false, "Level data\\levels\\level3.txt is refused: building data\\big.bin would take more than the 512 MB"},
    {"AnInnerDoorPassesTheRefusalToTheOutermost",
     [] {
         return AssetLoad::Build("Level data\\levels\\level3.txt", [](AssetLoad&) {
             AssetLoad::Build("Model Data\\Meshes\\big.rdf", BuildPastTheRoom);
             // The refusal must unwind out of the outer body, so reaching this line is a failure.
             ADD_FAILURE() << "the load went on past a refusal";
         });
     },
     false, "Level data\\levels\\level3.txt is refused: building Model Data\\Meshes\\big.rdf would take more than"},
    {"ADoorAsideFromTheLoadRefusesForItselfAndTheLoadGoesOn",
     [] {
         return AssetLoad::Build("Level data\\levels\\level3.txt", [](AssetLoad&) {
             // With Aside in force, the inner door refuses only itself: it answers false and the
             // level carries on and is built.
             const LiveMemory::Aside script;
             EXPECT_FALSE(AssetLoad::Build("Interface menu", BuildPastTheRoom));
         });
     },
     true, "Interface menu is refused in Level data\\levels\\level3.txt: it would take more than the 512 MB"},
    {"APartRefusesForItselfAndTheLoadGoesOn",
     [] {
         return AssetLoad::Build("Sound list Data\\Sounds\\Sounds.dat", [](AssetLoad&) {
             // The large part is refused, yet the next part in the same load still builds.
             EXPECT_FALSE(AssetLoad::BuildPart("Sound Data\\Sounds\\big.wav", BuildPastTheRoom));
             EXPECT_TRUE(AssetLoad::BuildPart("Sound Data\\Sounds\\small.wav", [](AssetLoad&) {}));
         });
     },
     true,
     "Sound Data\\Sounds\\big.wav is refused in Sound list Data\\Sounds\\Sounds.dat: it would take more than "
     "the 512 MB"},
};

class AssetLoadCeilingTest : public ::testing::TestWithParam<CeilingCase> {};

TEST_P(AssetLoadCeilingTest, IsRefusedWithOneLineAndGivesBackWhatItBuilt) {
    ScratchFolder folder;
    WriteBytes("data/big.bin", Bytes("big"));
    LogCapture log;
    const uint64_t before = LiveMemory::Bytes();
    {
        // The room is scoped so it ends before the checks below.
        const LiveRoom room(1 << 20);
        EXPECT_EQ(GetParam().load(), GetParam().outermostBuilt);
    }
    // Within 64 KiB of the starting level, so what the refused load built has been given back.
    EXPECT_LT(LiveMemory::Bytes(), before + (64 << 10));
    EXPECT_EQ(AssetLoad::Current(), nullptr);
    EXPECT_FALSE(LiveMemory::IsBuilding());
    ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_NE(log.Lines()[0].find(GetParam().line), std::string::npos) << log.Lines()[0];
}

INSTANTIATE_TEST_SUITE_P(Doors, AssetLoadCeilingTest, ::testing::ValuesIn(kCeilingCases),
                         [](const ::testing::TestParamInfo<CeilingCase>& info) { return info.param.name; });

}  // namespace
