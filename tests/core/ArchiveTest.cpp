#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/PArchive.h"
#include "core/PArchiveBuilder.h"
#include "core/PFileReader.h"
#include "core/PFileWriter.h"
#include "core/PScrambler.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using plat::E_FAIL;
using plat::S_OK;

namespace {

class ArchiveTest : public ::testing::Test {
protected:
    void TearDown() override { UnmountArchives(); }

    // An archive with root folder "Data" holding the given files.
    static void Pack(const std::string& archiveName, const std::vector<std::pair<std::string, std::string>>& files) {
        CPArchiveBuilder builder("Data");
        for (const auto& [path, text] : files) {
            builder.AddFile(path, Bytes(text));
        }
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(builder.Build(bytes));
        WriteBytes(fs::path("data") / archiveName, bytes);
    }

    static std::optional<std::string> Load(const std::string& path) {
        CPFileReader reader(path);
        if (reader.Load() != S_OK) {
            return std::nullopt;
        }
        return std::string(reinterpret_cast<const char*>(reader.GetData()), reader.GetLength());
    }

    ScratchFolder scratch;
};

// Hand-made directories, for archives the builder never writes.
void Entry(CPFileWriter& directory, const std::string& name, int32_t offset, uint32_t size, int32_t children) {
    directory.WriteString(name);
    directory.WriteInt(offset);
    directory.WriteInt(static_cast<int32_t>(size));
    directory.WriteInt(children);
}

// Each packed file is scrambled by itself.
std::vector<uint8_t> Assemble(const CPFileWriter& directory, std::vector<std::vector<uint8_t>> files,
                              std::optional<uint32_t> directorySize = std::nullopt) {
    std::vector<uint8_t> plain = directory.GetData();
    ScrambleBuffer(plain.data(), plain.size());
    CPFileWriter archive("unused");
    archive.WriteInt(static_cast<int32_t>(CPArchive::kMagic));
    archive.WriteInt(static_cast<int32_t>(directorySize.value_or(static_cast<uint32_t>(plain.size()))));
    archive.Write(plain.data(), static_cast<int32_t>(plain.size()));
    for (std::vector<uint8_t>& file : files) {
        ScrambleBuffer(file.data(), file.size());
        archive.Write(file.data(), static_cast<int32_t>(file.size()));
    }
    return archive.GetData();
}

}  // namespace

TEST_F(ArchiveTest, LooseFilesBeatArchivesAndHigherNumbersBeatLower) {
    Pack("game1.dat", {{"a.txt", "one"}, {"b.txt", "one"}, {"c.txt", "one"}, {"d.txt", "one"}});
    Pack("game2.dat", {{"a.txt", "two"}, {"b.txt", "two"}, {"c.txt", "two"}});
    Pack("game9.dat", {{"a.txt", "nine"}});
    Pack("game10.dat", {{"a.txt", "ten"}});
    WriteBytes("data/c.txt", Bytes("loose"));
    ASSERT_EQ(MountArchives(), S_OK);
    ASSERT_EQ(g_Archives.size(), 4u);
    EXPECT_EQ(g_Archives.front().GetPath(), "Data\\game10.dat");
    EXPECT_EQ(Load("data\\a.txt"), "ten");
    EXPECT_EQ(Load("data\\b.txt"), "two");
    EXPECT_EQ(Load("data\\c.txt"), "loose");
    EXPECT_EQ(Load("data/d.txt"), "one");
    EXPECT_EQ(Load("data\\e.txt"), std::nullopt);
}

TEST_F(ArchiveTest, KeysAreLowerCasedAsciiOnly) {
    Pack("game1.dat", {{"Textures\\Sky.TGA", "sky"}, {"\xC4.txt", "upper"}});
    ASSERT_EQ(MountArchives(), S_OK);
    EXPECT_TRUE(g_Archives.front().Find("data\\textures\\sky.tga"));
    EXPECT_EQ(g_Archives.front().Find("data\\textures\\sky.tga")->name, "Data\\Textures\\Sky.TGA");
    EXPECT_EQ(Load("DATA\\TEXTURES\\SKY.TGA"), "sky");
    EXPECT_EQ(Load("data\\\xC4.txt"), "upper");
    EXPECT_EQ(Load("data\\\xE4.txt"), std::nullopt);
}

TEST_F(ArchiveTest, ArchiveNamesAndNumbers) {
    const struct {
        std::string name;
        bool archive;
        int32_t number;
    } cases[] = {
        {"game1.dat", true, 1},     {"game12.dat", true, 12}, {"game.dat", true, 0},   {"gamepatch.dat", true, 0},
        {"gamedat", true, 0},       {"game -3.dat", true, -3}, {"game7x.dat", true, 7}, {"Game1.dat", false, 1},
        {"game1.DAT", false, 1},    {"readme.txt", false, 0}, {"gamdat", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsArchiveName(c.name), c.archive) << c.name;
        EXPECT_EQ(ArchiveNumber(c.name), c.number) << c.name;
    }
}

TEST_F(ArchiveTest, OnlyQualifyingFilesAreMounted) {
    Pack("game1.dat", {{"a.txt", "one"}});
    Pack("Game5.dat", {{"a.txt", "five"}});
    WriteBytes("data/readme.txt", Bytes("hello"));
    fs::create_directories("data/game9.dat");
    ASSERT_EQ(MountArchives(), S_OK);
    ASSERT_EQ(g_Archives.size(), 1u);
    EXPECT_EQ(Load("data\\a.txt"), "one");
}

TEST_F(ArchiveTest, NoDataFolderMountsNothing) {
    EXPECT_EQ(MountArchives(), S_OK);
    EXPECT_TRUE(g_Archives.empty());
}

TEST_F(ArchiveTest, DirectoryShapes) {
    CPFileWriter rootFile("unused");
    Entry(rootFile, "Readme.TXT", 0, 2, 0);
    CPFileWriter folders("unused");
    Entry(folders, "Data", -1, 0, 4);
    Entry(folders, "empty", -1, 0, 0);
    Entry(folders, "negative", -1, 0, -3);
    Entry(folders, "x.txt", 0, 2, 99);
    Entry(folders, "x.txt", 2, 1, 0);
    WriteBytes("data/game1.dat", Assemble(rootFile, {Bytes("hi")}));
    WriteBytes("data/game2.dat", Assemble(folders, {Bytes("ab"), Bytes("c")}));
    ASSERT_EQ(MountArchives(), S_OK);
    EXPECT_EQ(Load("readme.txt"), "hi");
    const auto& entries = g_Archives.front().GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->first, "data\\x.txt");
    EXPECT_EQ(Load("data\\x.txt"), "c");
}

TEST_F(ArchiveTest, CorruptArchivesAreRefusedWholeAndOthersStillServe) {
    using Maker = std::function<std::vector<uint8_t>()>;
    const auto folderWith = [](const std::function<void(CPFileWriter&)>& children, int32_t count) {
        CPFileWriter directory("unused");
        Entry(directory, "Data", -1, 0, count);
        children(directory);
        return directory;
    };
    const struct {
        const char* name;
        Maker make;
    } cases[] = {
        {"bad magic", [] { return std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}; }},
        {"too short for the magic", [] { return std::vector<uint8_t>{0xC4, 0x27}; }},
        {"no directory size", [] { return std::vector<uint8_t>{0xC4, 0x27, 0x16, 0xAF, 1}; }},
        {"directory size beyond the file",
         [&] { return Assemble(folderWith([](CPFileWriter&) {}, 0), {}, 0xFFFFFFF0u); }},
        {"name length beyond the directory",
         [&] {
             return Assemble(folderWith([](CPFileWriter& d) { d.WriteInt(0x7FFFFFF0); d.Write("a.txt", 5); }, 1),
                             {});
         }},
        {"entry cut short",
         [&] { return Assemble(folderWith([](CPFileWriter& d) { d.WriteString("a.txt"); d.WriteInt(0); }, 1), {}); }},
        {"child count beyond the directory",
         [&] { return Assemble(folderWith([](CPFileWriter& d) { Entry(d, "a.txt", 0, 1, 0); }, 0x7FFFFFFF), {{1}}); }},
        {"file beyond the end",
         [&] { return Assemble(folderWith([](CPFileWriter& d) { Entry(d, "a.txt", 0, 1000, 0); }, 1), {{1, 2}}); }},
        {"offset beyond the end",
         [&] { return Assemble(folderWith([](CPFileWriter& d) { Entry(d, "a.txt", 0x7FFFFFF0, 1, 0); }, 1), {{1}}); }},
        {"folder loop",
         [&] {
             return Assemble(folderWith([](CPFileWriter& d) { Entry(d, "..", -1, 0, 1); Entry(d, "a.txt", 0, 1, 0); }, 1),
                             {{1}});
         }},
        {"name with a separator",
         [&] { return Assemble(folderWith([](CPFileWriter& d) { Entry(d, "sub\\a.txt", 0, 1, 0); }, 1), {{1}}); }},
        {"absurd depth",
         [&] {
             return Assemble(folderWith(
                                 [](CPFileWriter& d) {
                                     for (int i = 0; i < 5000; ++i) {
                                         Entry(d, "f", -1, 0, 1);
                                     }
                                     Entry(d, "a.txt", 0, 1, 0);
                                 },
                                 1),
                             {{1}});
         }},
    };
    for (const auto& c : cases) {
        UnmountArchives();
        Pack("game1.dat", {{"a.txt", "good"}});
        WriteBytes("data/game2.dat", c.make());
        WriteBytes("data/loose.txt", Bytes("loose"));
        LogCapture log;
        EXPECT_EQ(MountArchives(), E_FAIL) << c.name;
        ASSERT_EQ(g_Archives.size(), 2u) << c.name;
        EXPECT_TRUE(g_Archives[0].GetEntries().empty()) << c.name;
        EXPECT_EQ(log.Lines().size(), 1u) << c.name;
        EXPECT_TRUE(log.Contains("Archive Data\\game2.dat refused")) << c.name;
        EXPECT_EQ(Load("data\\a.txt"), "good") << c.name;
        EXPECT_EQ(Load("data\\loose.txt"), "loose") << c.name;
    }
}

TEST_F(ArchiveTest, ArchiveGoneAfterMountFallsBackToTheNextHolder) {
    Pack("game1.dat", {{"a.txt", "one"}});
    Pack("game2.dat", {{"a.txt", "two"}});
    ASSERT_EQ(MountArchives(), S_OK);
    fs::remove("data/game2.dat");
    EXPECT_EQ(Load("data\\a.txt"), "one");
}

TEST_F(ArchiveTest, TruncatedArchiveGivesAFailedReadWithZeros) {
    Pack("game1.dat", {{"a.txt", "abcdef"}});
    ASSERT_EQ(MountArchives(), S_OK);
    fs::resize_file("data/game1.dat", fs::file_size("data/game1.dat") - 3);
    CPFileReader reader("data\\a.txt");
    EXPECT_EQ(reader.Load(), E_FAIL);
    ASSERT_EQ(reader.GetLength(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.GetData()), 3), "abc");
}
