// The game's readers of files by name, each given a pipe, an endless device
// or a folder in a file's place: each goes on at once, says which file it
// could not take, and leaves what stands there as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "core/Budgets.h"
#include "core/PArchive.h"
#include "core/PFileReader.h"
#include "core/ReadDoor.h"
#include "platform/audio/MmioFile.h"
#include "platform/audio/MusicStream.h"
#include "platform/audio/SndFileStream.h"
#include "platform/video/MediaStream.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace {

// A reader, the file it opens by name, and whether it took it.
struct ReaderCase {
    const char* name;
    const char* path;
    std::function<bool()> read;
};

std::ostream& operator<<(std::ostream& out, const ReaderCase& c) { return out << c.name; }

const ReaderCase kReaders[] = {
    {"FileReader", "data/levels/level1.lvl", [] { return CPFileReader("data\\levels\\level1.lvl").Load() == plat::S_OK; }},
    {"Archive", "data/game1.dat",
     [] { return CPArchive(1, "Data\\game1.dat").Mount("data/game1.dat") == plat::S_OK; }},
    {"Wave", "data/sounds/bell.wav",
     [] {
         return plat::audio::MmioFile::Open("data/sounds/bell.wav", plat::audio::MMIO_READ, nullptr,
                                            kMostWaveFileBytes) != nullptr;
     }},
    {"Music", "data/music/theme.ogg",
     [] {
         std::unique_ptr<plat::audio::MusicStream> stream;
         return plat::audio::SndFileStream::Open("data/music/theme.ogg", stream) == plat::S_OK;
     }},
    {"Video", "data/video/intro.avi",
     [] {
         std::unique_ptr<plat::video::MediaStream> stream;
         return plat::video::MediaStream::Open("data/video/intro.avi", false, stream) == plat::S_OK;
     }},
};

// What stands in the file's place.
struct EntryCase {
    const char* name;
    void (*make)(const std::string& path);
};

std::ostream& operator<<(std::ostream& out, const EntryCase& c) { return out << c.name; }

const EntryCase kEntries[] = {
    {"Pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
    {"LinkToAnEndlessDevice", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
    {"Folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
};

class ReadDoorTest : public ::testing::TestWithParam<std::tuple<ReaderCase, EntryCase>> {
protected:
    ScratchFolder folder_;
    LogCapture log_;
};

TEST_P(ReadDoorTest, TellsWhichFileItCannotTakeAndLeavesItAsItWas) {
    const auto& [reader, entry] = GetParam();
    const std::filesystem::path path = reader.path;
    std::filesystem::create_directories(path.parent_path());
    entry.make(path);
    const std::filesystem::file_type before = std::filesystem::symlink_status(path).type();

    EXPECT_FALSE(reader.read());

    EXPECT_TRUE(log_.Contains(path.filename().string() + ": it is not a plain file"))
        << ::testing::PrintToString(log_.Lines());
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), before);
}

INSTANTIATE_TEST_SUITE_P(Readers, ReadDoorTest,
                         ::testing::Combine(::testing::ValuesIn(kReaders), ::testing::ValuesIn(kEntries)),
                         [](const ::testing::TestParamInfo<ReadDoorTest::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "Given" +
                                    std::get<1>(info.param).name;
                         });

// A reader that runs before the game may write its log (the folder's lock)
// hears why it cannot take a file, and no log line is written.
TEST(ReadDoorTellingTest, ToTheCallerOnlyTellsWhyAndLogsNothing) {
    const ScratchFolder folder;
    const LogCapture log;
    std::filesystem::create_directory("brackenfold.lock");
    const ReadDoor door("brackenfold.lock", "brackenfold.lock", ReadDoor::Telling::kToCallerOnly);
    EXPECT_FALSE(door.IsOpen());
    EXPECT_FALSE(door.IsMissing());
    EXPECT_EQ(door.Refusal(), "it is not a plain file");
    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
}

}  // namespace
