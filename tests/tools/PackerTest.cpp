/*
 * Drives the packer program on a scratch tree. It packs a folder into an archive, lists it,
 * extracts it and compares the result with the source, then mounts the archives in this process
 * and reads one packed file back by a path cased differently. A second test checks the exit codes:
 * 1 for a file that is not an archive, 2 for a bad call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/PArchive.h"
#include "core/PFileReader.h"
#include "support/ScratchFolder.h"
#include "support/ToolRun.h"

namespace fs = std::filesystem;

namespace {

class PackerTest : public ::testing::Test {
protected:
    // The output file can be chosen, so a listing can be kept apart from tool.out.
    int Run(std::vector<std::string> args, const std::string& outputFile = "tool.out") const {
        return RunTool("packer", std::move(args), outputFile);
    }

    // Maps each regular file's path, relative to the root and with forward slashes, to its bytes.
    // Directories count only through the files inside them.
    static std::map<std::string, std::vector<uint8_t>> Tree(const fs::path& root) {
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) {
                files[entry.path().lexically_relative(root).generic_string()] = ReadBytes(entry.path());
            }
        }
        return files;
    }

    ScratchFolder scratch;
};

}  // namespace

TEST_F(PackerTest, PackListExtractRoundTrip) {
    std::vector<uint8_t> big(5000);
    for (size_t i = 0; i < big.size(); ++i) {
        // i * 31 is cut to a byte, so the values vary. For example, i = 9 gives 279, stored as 23.
        big[i] = static_cast<uint8_t>(i * 31);
    }
    WriteBytes("src/Data/Textures/Sky.TGA", big);
    WriteBytes("src/Data/Levels/Level01.LVL", {0, 0xFF, 0, 1});
    WriteBytes("src/Data/A/b/C/deep.Bin", Bytes("deep"));
    WriteBytes("src/Data/empty.txt", {});
    WriteBytes("src/Data/readme.txt", Bytes("hello"));

    // The number 3 gives the archive its name, game3.dat, inside the output folder "data".
    ASSERT_EQ(Run({"pack", "src/Data", "3", "data"}), 0);
    ASSERT_EQ(Run({"list", "data/game3.dat"}, "list.txt"), 0);
    const std::vector<uint8_t> listing = ReadBytes("list.txt");
    // Sizes are right-aligned in ten columns, and paths use backslashes starting at the packed
    // folder's name. The entries sort with capitals first, so A, Levels and Textures come before
    // empty and readme.
    EXPECT_EQ(std::string(listing.begin(), listing.end()),
              "         4  Data\\A\\b\\C\\deep.Bin\n"
              "         4  Data\\Levels\\Level01.LVL\n"
              "      5000  Data\\Textures\\Sky.TGA\n"
              "         0  Data\\empty.txt\n"
              "         5  Data\\readme.txt\n");

    ASSERT_EQ(Run({"extract", "data/game3.dat", "out"}), 0);
    // The extracted tree must keep every name's case and every byte, including the empty file.
    EXPECT_EQ(Tree("out/Data"), Tree("src/Data"));

    ASSERT_EQ(MountArchives(), plat::S_OK);
    // The file is packed as Sky.TGA but requested in lower case, so this read depends on lookups
    // that ignore case.
    CPFileReader reader("Data\\Textures\\sky.tga");
    ASSERT_EQ(reader.Load(), plat::S_OK);
    EXPECT_EQ(std::vector<uint8_t>(reader.GetData(), reader.GetData() + reader.GetLength()), big);
    UnmountArchives();
}

TEST_F(PackerTest, RefusesBadArchivesAndBadCalls) {
    WriteBytes("bad.dat", Bytes("not an archive"));
    EXPECT_EQ(Run({"list", "bad.dat"}), 1);
    EXPECT_EQ(Run({"extract", "bad.dat", "out"}), 1);
    // A failed extract must not create its target folder.
    EXPECT_FALSE(fs::exists("out"));
    // A missing folder, a number that does not parse ("x1") and an unknown command each end with
    // code 2.
    EXPECT_EQ(Run({"pack", "missing", "1"}), 2);
    EXPECT_EQ(Run({"pack", ".", "x1"}), 2);
    EXPECT_EQ(Run({"unpack"}), 2);
}
