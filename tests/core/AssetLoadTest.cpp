#include "core/AssetLoad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/AllocationWatch.h"
#include "support/FileOpens.h"
#include "support/LoadRoom.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

TEST(AssetLoad, EverySpellingOfANameIsOneFileReadOnce) {
    ScratchFolder folder;
    WriteBytes("data/meshes/box.rdf", Bytes("box"));
    FileOpens opens("data/meshes");
    AssetLoad::Scope scope("Level test");
    AssetLoad& load = scope.Load();
    const auto first = load.Read("data\\meshes\\box.rdf", "Model box.rdf");
    for (const char* spelling : {"DATA/Meshes/BOX.rdf", "./data//meshes/./Box.RDF", "data\\MESHES\\box.rdf"}) {
        EXPECT_EQ(load.Read(spelling, "Model box.rdf"), first) << spelling;
    }
    EXPECT_EQ(opens.Count("box.rdf"), 1);
    EXPECT_EQ(load.Taken(AssetLoad::Kind::FileBytes), 3u);
    int made = 0;
    for (const char* spelling : {"data/meshes/box.rdf", "Data\\Meshes\\BOX.RDF"}) {
        load.Parsed<std::string>(spelling, "Model box.rdf", [&](const AssetLoad::File& file) {
            ++made;
            return std::string(file.bytes.begin(), file.bytes.end());
        });
    }
    EXPECT_EQ(made, 1);
}

TEST(AssetLoad, AScopeInsideALoadJoinsItAndTheOutermostEndsIt) {
    {
        AssetLoad::Scope outer("Level outer");
        AssetLoad::Scope inner("Fonts inner");
        EXPECT_EQ(&inner.Load(), &outer.Load());
        EXPECT_EQ(AssetLoad::Current(), &outer.Load());
        EXPECT_EQ(inner.Load().What(), "Level outer");
    }
    EXPECT_EQ(AssetLoad::Current(), nullptr);
}

TEST(AssetLoad, EachKindPastItsBudgetIsRefusedWithOneLineALoad) {
    LogCapture log;
    AssetLoad::Scope scope("Level data\\levels\\level1.txt");
    AssetLoad& load = scope.Load();
    const uint64_t budget = AssetLoad::Budget(AssetLoad::Kind::Sprites);
    EXPECT_TRUE(load.Take(AssetLoad::Kind::Sprites, budget - 1, "a.rdf"));
    EXPECT_FALSE(load.Take(AssetLoad::Kind::Sprites, 2, "b.rdf"));
    EXPECT_TRUE(load.Take(AssetLoad::Kind::Sprites, 1, "c.rdf"));
    EXPECT_FALSE(load.Take(AssetLoad::Kind::Sprites, 1, "d.rdf"));
    EXPECT_TRUE(load.Take(AssetLoad::Kind::Vertices, budget, "d.rdf"));
    EXPECT_EQ(load.Taken(AssetLoad::Kind::Sprites), budget);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("level1.txt makes more than"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("b.rdf"), std::string::npos) << log.Lines()[0];
}

TEST(AssetLoad, AMissingFileIsLoggedOnceAndReadAsNothing) {
    ScratchFolder folder;
    LogCapture log;
    AssetLoad::Scope scope("Level test");
    for (const char* spelling : {"data/none.tga", "DATA\\NONE.TGA"}) {
        EXPECT_FALSE(scope.Load().Read(spelling, "Texture none.tga")->read);
    }
    EXPECT_EQ(log.Lines().size(), 1u);
}

// A file larger than what is left of the load's budget of file bytes is
// refused before a byte of it is read, as a larger-than-its-kind one is.
TEST(AssetLoad, AFilePastWhatIsLeftOfTheBudgetIsRefusedUnread) {
    ScratchFolder folder;
    constexpr uint64_t kRoom = 1 << 20;
    WriteBytes("data/clouds/skyscape1.txt", Bytes("sky"));
    std::filesystem::resize_file("data/clouds/skyscape1.txt", 64 * kRoom);
    LogCapture log;
    AssetLoad::Scope scope("Level data\\levels\\level1.txt");
    LeaveRoom(scope.Load(), AssetLoad::Kind::FileBytes, kRoom);
    const AllocationWatch watch;

    const auto file = scope.Load().Read("data\\clouds\\skyscape1.txt", "Sky skyscape1.txt");

    EXPECT_FALSE(file->read);
    EXPECT_TRUE(file->tooLarge);
    EXPECT_LT(watch.Largest(), kRoom);
    EXPECT_TRUE(log.Contains("level1.txt makes more than")) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("skyscape1.txt and what it would make past that are left out"));
}
