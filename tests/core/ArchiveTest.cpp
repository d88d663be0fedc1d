/*
 * Tests packed archives in the "data" folder. Each test writes archives, either with
 * CPArchiveBuilder or as hand-made scrambled directories. It then mounts them with MountArchives
 * and reads files back through CPFileReader. The tests check which holder of a path wins, how
 * names are keyed and normalised, and what a damaged, refused or vanished archive leaves. TearDown
 * unmounts after each test because g_Archives is global. An archive must be written before
 * MountArchives is called, since only what the folder holds at mount time is mounted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "core/LiveMemory.h"
#include "core/PArchive.h"
#include "core/PArchiveBuilder.h"
#include "core/PFileReader.h"
#include "core/PFileWriter.h"
#include "core/PScrambler.h"
#include "core/TextUtils.h"
#include "support/LogCapture.h"
#include "support/RefusalSweepExpect.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using plat::E_FAIL;
using plat::S_OK;

namespace {

class ArchiveTest : public ::testing::Test {
protected:
    // Without this, the next test would start with this test's archives still in g_Archives.
    void TearDown() override { UnmountArchives(); }

    // An archive with root folder "Data" holding the given files.
    static void Pack(const std::string& archiveName, const std::vector<std::pair<std::string, std::string>>& files) {
        CPArchiveBuilder builder("Data");
        for (const auto& [path, text] : files) {
            builder.AddFile(path, Bytes(text));
        }
        std::vector<uint8_t> bytes;
        // A fatal assertion inside a void helper returns only from the helper, so a failed build
        // stops Pack while the test goes on.
        ASSERT_TRUE(builder.Build(bytes));
        WriteBytes(fs::path("data") / archiveName, bytes);
    }

    // Any status other than S_OK gives nullopt, so a missing file and a failed read look the same
    // here. The bytes are copied by length, embedded zeros included.
    static std::optional<std::string> Load(const std::string& path) {
        CPFileReader reader(path);
        if (reader.Load() != S_OK) {
            return std::nullopt;
        }
        return std::string(reinterpret_cast<const char*>(reader.GetData()), reader.GetLength());
    }

    // Lives as long as the fixture, so the files a test writes stay in place until TearDown has
    // unmounted them.
    ScratchFolder scratch;
};

// Hand-made directories, for archives the builder never writes.
void Entry(CPFileWriter& directory, const std::string& name, int32_t offset, uint32_t size, int32_t children) {
    // The record is the name, then offset, size and child count. In these tests a folder uses
    // offset -1 and size 0, and its children are the records that follow it. A file's offset
    // counts from the first byte after the directory, as DirectoryShapes shows with "c" read at
    // offset 2.
    directory.WriteString(name);
    directory.WriteInt(offset);
    directory.WriteInt(static_cast<int32_t>(size));
    directory.WriteInt(children);
}

// Each packed file is scrambled by itself.
std::vector<uint8_t> Assemble(const CPFileWriter& directory, std::vector<std::vector<uint8_t>> files,
                              std::optional<uint32_t> directorySize = std::nullopt) {
    // The layout is the magic, the directory size, the scrambled directory, then the files in the
    // given order. The directory is scrambled on a copy, so the caller's writer is left unchanged.
    std::vector<uint8_t> plain = directory.GetData();
    ScrambleBuffer(plain.data(), plain.size());
    CPFileWriter archive("unused");
    archive.WriteInt(static_cast<int32_t>(CPArchive::kMagic));
    // Without an override, the stored size is the true length of the scrambled directory; a test
    // passes an override to claim a size the bytes do not have.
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
    // game10 must come before game9, so archives are ordered by number, not by text. a.txt comes
    // from game10, b.txt from game2 (the highest holder), c.txt from the loose file over two
    // archives, and d.txt from game1 alone.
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

// A reader of headers takes a file's first bytes, packed or loose, as the
// whole file would give them, and the whole file's size.
TEST_F(ArchiveTest, AHeadIsAFilesFirstBytesWhereverTheFileLies) {
    // The text grows past 5000 characters, so the head of 9000 asks for more than the file holds.
    // substr then gives the whole text, and GetFileSize still reports the full size for every
    // head.
    std::string text;
    for (int i = 0; text.size() < 5000; ++i) {
        text += std::to_string(i) + ",";
    }
    Pack("game1.dat", {{"packed.txt", text}});
    WriteBytes("data/loose.txt", Bytes(text));
    ASSERT_EQ(MountArchives(), S_OK);
    for (const char* path : {"data\\packed.txt", "data/loose.txt"}) {
        for (const uint32_t head : {10u, 4000u, 9000u}) {
            CPFileReader reader(path);
            ASSERT_EQ(reader.LoadHead(head), S_OK) << path;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.GetData()), reader.GetLength()),
                      text.substr(0, head))
                << path << " " << head;
            EXPECT_EQ(reader.GetFileSize(), text.size()) << path;
        }
    }
}

TEST_F(ArchiveTest, KeysAreLowerCasedAsciiOnly) {
    Pack("game1.dat", {{"Textures\\Sky.TGA", "sky"}, {"\xC4.txt", "upper"}});
    ASSERT_EQ(MountArchives(), S_OK);
    // Find takes the lower-cased key but returns the entry with its stored spelling, including the
    // "Data" root.
    ASSERT_TRUE(g_Archives.front().Find("data\\textures\\sky.tga"));
    EXPECT_EQ(g_Archives.front().Find("data\\textures\\sky.tga")->name, "Data\\Textures\\Sky.TGA");
    EXPECT_EQ(Load("DATA\\TEXTURES\\SKY.TGA"), "sky");
    // A name byte above 127 matches only as stored, so the other spelling is not found.
    EXPECT_EQ(Load("data\\\xC4.txt"), "upper");
    EXPECT_EQ(Load("data\\\xE4.txt"), std::nullopt);
}

// An archive of folders and files, mounted as the game mounts one: refused
// anywhere in building its directory, it keeps nothing of it, its storage
// included, though the game keeps the archive, and holds no file open.
TEST_F(ArchiveTest, RefusedAtEveryAllocationAMountLeavesNothingBehind) {
    Pack("game2.dat", {{"a.txt", "two"},
                       {"Textures\\Sky.TGA", "sky"},
                       {"levels\\deep\\level1.txt", "1"},
                       {"a long name of a file in a folder\\b.txt", "b"}});
    const std::string hostPath = fs::absolute("data/game2.dat").string();
    // A mount counts as done only with all four entries and a lookup through two nested folders;
    // anything less is treated as refused.
    const auto mount = [&hostPath](CPArchive& archive) {
        return archive.Mount(hostPath) == S_OK && archive.GetEntries().size() == 4 &&
               archive.Find("data\\levels\\deep\\level1.txt") != nullptr;
    };
    ExpectRefusedAtEveryPointLeavingNothing(
        refusal::KeepingRefused([] { return CPArchive(2, "Data\\game2.dat"); }, mount), 10);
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
    // The cases show that IsArchiveName wants a lower-case "game" start and a "dat" end, even
    // without the dot. ArchiveNumber reads a leading signed number after "game", or 0, and still
    // reads 1 from names IsArchiveName rejects.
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
    // Game5.dat fails on letter case, readme.txt is not an archive and game9.dat is a folder,
    // which leaves game1 alone.
    ASSERT_EQ(g_Archives.size(), 1u);
    EXPECT_EQ(Load("data\\a.txt"), "one");
}

TEST_F(ArchiveTest, NoDataFolderMountsNothing) {
    EXPECT_EQ(MountArchives(), S_OK);
    EXPECT_TRUE(g_Archives.empty());
}

TEST_F(ArchiveTest, DirectoryShapes) {
    CPFileWriter rootFile("unused");
    // game1's directory has a file at the root with no "Data" folder, so it is read as
    // "readme.txt".
    Entry(rootFile, "Readme.TXT", 0, 2, 0);
    CPFileWriter folders("unused");
    // Data's four children are an empty folder, a folder with a negative count, and x.txt twice.
    // The first x.txt's child count of 99 does not pull the second x.txt under it.
    Entry(folders, "Data", -1, 0, 4);
    Entry(folders, "empty", -1, 0, 0);
    Entry(folders, "negative", -1, 0, -3);
    Entry(folders, "x.txt", 0, 2, 99);
    Entry(folders, "x.txt", 2, 1, 0);
    WriteBytes("data/game1.dat", Assemble(rootFile, {Bytes("hi")}));
    WriteBytes("data/game2.dat", Assemble(folders, {Bytes("ab"), Bytes("c")}));
    ASSERT_EQ(MountArchives(), S_OK);
    EXPECT_EQ(Load("readme.txt"), "hi");
    // front() is game2, the higher number; its only entry is the second x.txt, at offset 2.
    const auto& entries = g_Archives.front().GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->name, "Data\\x.txt") << "the stored path, letter case kept";
    EXPECT_EQ(Load("data\\x.txt"), "c");
}

// A later entry of a path replaces the one before, so a path named over and
// over is kept once however many times its length would pass the ceiling.
TEST_F(ArchiveTest, ALongPathNamedOverAndOverIsKeptOnceWithinTheCeiling) {
    constexpr int kFolders = 99;
    const std::string name = "x.txt";
    // The path is "Data\" (5), then 99 "ffff\" (495), then "x.txt" (5), giving 505 characters.
    const size_t pathChars = 5 + 5 * kFolders + name.size();
    ASSERT_LE(pathChars, kMostArchivePathChars);
    // times copies of the path would pass LiveMemory::Ceiling(), so the directory cannot be held
    // if each entry is kept.
    const auto times = static_cast<int32_t>(LiveMemory::Ceiling() / pathChars + 1);
    CPFileWriter directory("unused");
    Entry(directory, "Data", -1, 0, 1);
    for (int i = 1; i < kFolders; ++i) {
        Entry(directory, "ffff", -1, 0, 1);
    }
    Entry(directory, "ffff", -1, 0, times);
    for (int32_t i = 0; i + 1 < times; ++i) {
        // The copies alternate between two spellings; the final entry after the loop decides both
        // the spelling and the offset kept.
        Entry(directory, i % 2 == 0 ? "X.TXT" : name, 0, 1, 0);
    }
    Entry(directory, name, 1, 1, 0);
    WriteBytes("data/game1.dat", Assemble(directory, {Bytes("a"), Bytes("b")}));

    ASSERT_EQ(MountArchives(), S_OK);

    ASSERT_EQ(g_Archives.front().GetEntries().size(), 1u);
    const std::string path = g_Archives.front().GetEntries().begin()->name;
    EXPECT_EQ(path.size(), pathChars);
    EXPECT_EQ(path.substr(path.size() - name.size()), name) << "the last entry's spelling";
    EXPECT_EQ(Load(path), "b");
}

// An archive with the wrong magic is refused whole; any other damage costs
// the damaged entries alone. Each damaged directory lies between a whole
// "good.txt" and, where the damage leaves the rest readable, "after.txt".
TEST_F(ArchiveTest, ADamagedArchiveKeepsItsWholeEntriesAndLogsEachSkippedOne) {
    using Children = std::function<void(CPFileWriter&)>;
    // The Data folder claims count children. good.txt reads file "g" at offset 0, and after.txt,
    // when written, reads "a" at offset 1.
    const auto directory = [](const Children& damage, int32_t count, bool after = true) {
        CPFileWriter bytes("unused");
        Entry(bytes, "Data", -1, 0, count);
        Entry(bytes, "good.txt", 0, 1, 0);
        damage(bytes);
        if (after) {
            Entry(bytes, "after.txt", 1, 1, 0);
        }
        return Assemble(bytes, {Bytes("g"), Bytes("a")});
    };
    const std::set<std::string> both = {"data\\good.txt", "data\\after.txt"};
    // The damage runs to the end of the directory.
    const std::set<std::string> good = {"data\\good.txt"};
    // status defaults to S_OK; only the two cases that cannot hold the magic fail the mount, and
    // the others just lose entries.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::set<std::string> kept;
        plat::HRESULT status = S_OK;
    } cases[] = {
        {"bad magic", {1, 2, 3, 4, 0, 0, 0, 0}, {}, E_FAIL},
        {"too short for the magic", {0xC4, 0x27}, {}, E_FAIL},
        {"no directory size", {0xC4, 0x27, 0x16, 0xAF, 1}, {}},
        {"directory size beyond the file", Assemble(CPFileWriter("unused"), {}, 0xFFFFFFF0u), {}},
        {"name length beyond the directory",
         directory([](CPFileWriter& d) { d.WriteInt(0x7FFFFFF0); d.Write("a.txt", 5); }, 3, false), good},
        {"entry cut short", directory([](CPFileWriter& d) { d.WriteString("a.txt"); d.WriteInt(0); }, 3, false),
         good},
        {"child count beyond the directory", directory([](CPFileWriter&) {}, 0x7FFFFFFF), both},
        {"file beyond the end", directory([](CPFileWriter& d) { Entry(d, "a.txt", 0, 1000, 0); }, 3), both},
        {"offset beyond the end", directory([](CPFileWriter& d) { Entry(d, "a.txt", 0x7FFFFFF0, 1, 0); }, 3), both},
        {"folder loop",
         directory([](CPFileWriter& d) { Entry(d, "..", -1, 0, 1); Entry(d, "a.txt", 0, 1, 0); }, 3), both},
        {"name with a separator", directory([](CPFileWriter& d) { Entry(d, "sub\\a.txt", 0, 1, 0); }, 3), both},
        {"absurd depth",
         directory(
             [](CPFileWriter& d) {
                 for (int i = 0; i < 5000; ++i) {
                     Entry(d, "f", -1, 0, 1);
                 }
                 Entry(d, "a.txt", 0, 1, 0);
             },
             3),
         both},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one test, so the previous case's archives are unmounted and game1 is
        // written again.
        UnmountArchives();
        Pack("game1.dat", {{"a.txt", "good"}});
        WriteBytes("data/game2.dat", c.bytes);
        LogCapture log;
        EXPECT_EQ(MountArchives(), c.status);
        // Two archives even when game2 is refused, so a refused archive stays in the list with no
        // entries.
        ASSERT_EQ(g_Archives.size(), 2u);
        std::set<std::string> kept;
        // g_Archives[0] is game2, the higher number; its a.txt is never kept in any case.
        for (const CPArchiveEntry& entry : g_Archives[0].GetEntries()) {
            std::string key = entry.name;
            kept.insert(ToLowerText(key));
        }
        EXPECT_EQ(kept, c.kept);
        // Each case logs exactly one line, whether the archive was refused whole or only lost
        // entries.
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains(c.status == S_OK ? "Archive Data\\game2.dat: " : "Archive Data\\game2.dat refused"));
        // A damaged game2 must not hide game1's copy of a.txt.
        EXPECT_EQ(Load("data\\a.txt"), "good");
        // Where after.txt survives, this checks that both offsets still point at the right bytes
        // past the damage.
        if (c.kept.count("data\\after.txt") != 0) {
            EXPECT_EQ(Load("data\\good.txt"), "g");
            EXPECT_EQ(Load("data\\after.txt"), "a");
        }
    }
}

TEST_F(ArchiveTest, ArchivesAreListedAndOpenedInTheSameDataFolder) {
    Pack("game1.dat", {{"a.txt", "one"}});
    // The data folder now exists in two letter cases, and the one archive must still be both
    // listed and read.
    fs::create_directories("Data");
    ASSERT_EQ(MountArchives(), S_OK);
    ASSERT_EQ(g_Archives.size(), 1u);
    EXPECT_EQ(Load("data\\a.txt"), "one");
}

TEST_F(ArchiveTest, ArchivedNamesAreNormalisedAsLooseOnesAre) {
    Pack("game1.dat", {{"sub\\x.txt", "packed"}});
    ASSERT_EQ(MountArchives(), S_OK);
    // A ".", doubled separators, a leading "./" and a trailing separator all reduce to the same
    // key as "data\sub\x.txt".
    for (const char* request : {"data/./sub/x.txt", "data//sub//x.txt", "./data\\sub\\.\\x.txt", "data/sub/x.txt/"}) {
        EXPECT_EQ(Load(request), "packed") << request;
    }
}

TEST_F(ArchiveTest, ArchiveGoneAfterMountFallsBackToTheNextHolder) {
    Pack("game1.dat", {{"a.txt", "one"}});
    Pack("game2.dat", {{"a.txt", "two"}});
    ASSERT_EQ(MountArchives(), S_OK);
    // The file is removed after mounting, so the read must fall back to game1's copy instead of
    // failing.
    fs::remove("data/game2.dat");
    EXPECT_EQ(Load("data\\a.txt"), "one");
}

TEST_F(ArchiveTest, TruncatedArchiveGivesAFailedReadWithZeros) {
    Pack("game1.dat", {{"a.txt", "abcdef"}});
    ASSERT_EQ(MountArchives(), S_OK);
    // Dropping the last three bytes cuts "def" off the file's end.
    fs::resize_file("data/game1.dat", fs::file_size("data/game1.dat") - 3);
    CPFileReader reader("data\\a.txt");
    EXPECT_EQ(reader.Load(), E_FAIL);
    // The length stays the entry's six bytes, and the part that could not be read comes back as
    // zeros.
    ASSERT_EQ(reader.GetLength(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.GetData()), 6), std::string("abc\0\0\0", 6));
}
