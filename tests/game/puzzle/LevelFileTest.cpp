/*
 * Checks the binary level file: writing must reproduce the golden bytes, reading must give back
 * its records, and every count or length read is held against the bytes left. Any truncation or
 * false count is refused with exactly one log line. A refused read leaves the data it was given as
 * it was. The file also covers how record names map to kinds and tile text, how a level number is
 * read from a name, and where a level's file lives.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/LittleEndian.h"
#include "core/PFileReader.h"
#include "game/puzzle/LevelFile.h"
#include "game/puzzle/LevelFiles.h"
#include "support/LogCapture.h"

namespace {

using level_test::GoldenLevelBytes;
using level_test::GoldenLevelData;
using level_test::Object;

// Wraps the bytes in a reader named test.lvl, so each test reads from memory and needs no file on
// disk.
bool Read(const std::vector<uint8_t>& bytes, LevelFileData& data) {
    CPFileReader reader("test.lvl", bytes);
    return ReadLevelFile(reader, data);
}

// Takes the bytes by value and overwrites the four bytes at offset with the value, little-endian,
// giving back the changed copy.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t offset, int32_t value) {
    StoreLittleEndian32(static_cast<uint32_t>(value), bytes.data() + offset);
    return bytes;
}

TEST(LevelFile, TheWriterGivesTheGoldenBytes) { EXPECT_EQ(WriteLevelFile(GoldenLevelData()), GoldenLevelBytes()); }

TEST(LevelFile, TheGoldenFileReadsItsRecordsInFileAxes) {
    LevelFileData data;
    ASSERT_TRUE(Read(GoldenLevelBytes(), data));
    ASSERT_EQ(data.Objects.size(), 3u);
    EXPECT_EQ(data.Objects[0].Name, "player");
    EXPECT_EQ(data.Objects[2].Name, "finish");
    EXPECT_EQ(data.Objects[2].Position, (std::array<float, 3>{-2.0f, 0.0f, 0.0f}));
    // The finish is stored at file x -2 and WorldPositionOf mirrors it back to world x 2.
    EXPECT_EQ(WorldPositionOf(data.Objects[2]).x, 2.0f);
    EXPECT_EQ(data.Objects[1].Rotation, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(data.Paths.empty());
}

// Each control point holds distinct numbers, so a swapped or dropped point shows up in the
// compared fields.
TEST(LevelFile, PathRecordsRoundTrip) {
    LevelFileData data = GoldenLevelData();
    SplineRecord path;
    path.name = "c_path";
    path.flag = true;
    SplineSegment segment;
    segment.p0 = {1.0f, 2.0f, 3.0f};
    segment.p1 = {4.0f, 5.0f, 6.0f};
    segment.p2 = {7.0f, 8.0f, 9.0f};
    segment.p3 = {10.0f, 11.0f, 12.0f};
    path.segments = {segment, segment};
    data.Paths = {path};
    LevelFileData read;
    ASSERT_TRUE(Read(WriteLevelFile(data), read));
    ASSERT_EQ(read.Paths.size(), 1u);
    EXPECT_EQ(read.Paths[0].name, "c_path");
    EXPECT_TRUE(read.Paths[0].flag);
    ASSERT_EQ(read.Paths[0].segments.size(), 2u);
    EXPECT_EQ(read.Paths[0].segments[1].p3, segment.p3);
    EXPECT_EQ(read.Paths[0].segments[1].p1, segment.p1);
}

// The first light record is 52 bytes, each further one 28; whatever follows
// the last path record is not looked at.
TEST(LevelFile, LightRecordsAreSkippedAndTrailingBytesIgnored) {
    // The light count at offset 16 becomes 3, so the reader must skip 52 + 28 + 28 = 108 bytes
    // before the object count.
    std::vector<uint8_t> bytes = Patched(GoldenLevelBytes(), 16, 3);
    // The filler goes in straight after the four-byte count, so the object count that was at 20
    // moves to 128.
    bytes.insert(bytes.begin() + 20, 108, 0xAB);
    // Bytes after the last path record must not cause a refusal.
    bytes.insert(bytes.end(), {1, 2, 3});
    LevelFileData data;
    ASSERT_TRUE(Read(bytes, data));
    ASSERT_EQ(data.Objects.size(), 3u);
    EXPECT_EQ(data.Objects[1].Name, "plate1");
}

TEST(LevelFile, EveryTruncationIsRejectedWithOneLogLineAndNothingRead) {
    const std::vector<uint8_t>& golden = GoldenLevelBytes();
    for (size_t length = 0; length < golden.size(); ++length) {
        LogCapture log;
        // The data starts with two records, not empty, so the test can see that a failed read
        // leaves the output untouched.
        LevelFileData data = GoldenLevelData();
        data.Objects.pop_back();
        // Every prefix, from empty up to one byte short of the whole file, must fail.
        EXPECT_FALSE(Read({golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(length)}, data)) << length;
        EXPECT_EQ(log.Lines().size(), 1u) << length;
        EXPECT_EQ(data.Objects.size(), 2u) << length;
    }
}

struct PatchCase {
    const char* name;
    size_t offset;
    int32_t value;
    bool reads;
};

void PrintTo(const PatchCase& c, std::ostream* out) { *out << c.name; }

class LevelFilePatchTest : public ::testing::TestWithParam<PatchCase> {};

TEST_P(LevelFilePatchTest, CountsAndLengthsAreCheckedAgainstTheBytesLeft) {
    const PatchCase& c = GetParam();
    LogCapture log;
    LevelFileData data;
    EXPECT_EQ(Read(Patched(GoldenLevelBytes(), c.offset, c.value), data), c.reads);
    // A refused file logs exactly one line and an accepted one logs none.
    EXPECT_EQ(log.Lines().size(), c.reads ? 0u : 1u);
}

std::string PatchCaseName(const ::testing::TestParamInfo<PatchCase>& info) { return info.param.name; }

constexpr int32_t kQuietNan = 0x7FC00000;

// Negative light and path counts are read as zero and the file is accepted. Counts or lengths
// larger than the bytes left, up to 0x7FFFFFFF, are refused, and so is a position that is not a
// number.
INSTANTIATE_TEST_SUITE_P(
    Lies, LevelFilePatchTest,
    ::testing::Values(PatchCase{"light_records_past_the_end", 16, 10, false},
                      PatchCase{"negative_light_count_is_none", 16, -5, true},
                      PatchCase{"more_objects_than_bytes", 20, 4, false},
                      PatchCase{"huge_object_count", 20, 0x7FFFFFFF, false},
                      PatchCase{"name_longer_than_the_file", 24, 1000, false},
                      PatchCase{"negative_name_length", 24, -1, false},
                      PatchCase{"position_not_a_number", 34, kQuietNan, false},
                      PatchCase{"path_without_bytes", 174, 1, false},
                      PatchCase{"negative_path_count_is_none", 174, -3, true}),
    PatchCaseName);

struct NameCase {
    const char* name;
    const char* record;
    LevelRecordKind kind;
    const char* tileText;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class LevelRecordNameTest : public ::testing::TestWithParam<NameCase> {};

// Plain tiles drop trailing digits, so plate12 gives plate. Names with commas keep their
// parameters. ring4 is kept whole, which is why LevelCheck reports it as an unknown type. A Che
// name reduces to its first token without digits.
TEST_P(LevelRecordNameTest, TheKindIsTheNameWithoutTrailingDigits) {
    const NameCase& c = GetParam();
    EXPECT_EQ(ClassifyLevelRecord(c.record), c.kind);
    if (c.kind == LevelRecordKind::Tile || c.kind == LevelRecordKind::Che) {
        EXPECT_EQ(TileTextOfRecord(c.record), c.tileText);
    }
}

std::string NameCaseName(const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Names, LevelRecordNameTest,
    ::testing::Values(NameCase{"plate", "plate", LevelRecordKind::Tile, "plate"},
                      NameCase{"plate_with_one_digit", "plate3", LevelRecordKind::Tile, "plate"},
                      NameCase{"plate_with_two_digits", "plate12", LevelRecordKind::Tile, "plate"},
                      NameCase{"ring_keeps_its_groups", "ring,4,9", LevelRecordKind::Tile, "ring,4,9"},
                      NameCase{"ring_with_a_digit_stays_unknown", "ring4", LevelRecordKind::Tile, "ring4"},
                      NameCase{"door_keeps_its_state", "doorxplus,4,1", LevelRecordKind::Tile, "doorxplus,4,1"},
                      NameCase{"teleexit_keeps_its_group", "teleexit,2", LevelRecordKind::Tile, "teleexit,2"},
                      NameCase{"player", "player", LevelRecordKind::Player, ""},
                      NameCase{"numbered_player_is_a_player", "player2", LevelRecordKind::Player, ""},
                      NameCase{"enemy", "enemy3", LevelRecordKind::Enemy, ""},
                      NameCase{"checkpoint", "chk12_flag", LevelRecordKind::CheckPoint, ""},
                      NameCase{"source", "src_pump", LevelRecordKind::Source, ""},
                      NameCase{"bare_source", "src", LevelRecordKind::Source, ""},
                      NameCase{"che_reduces_to_its_first_token", "chest2,5", LevelRecordKind::Che, "chest"}),
    NameCaseName);

struct NumberCase {
    const char* name;
    const char* level;
    int32_t number;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

class LevelNumberTest : public ::testing::TestWithParam<NumberCase> {};

// Digits are read from index 5, with a leading minus accepted. A name of five characters or fewer,
// or with a non-digit there, gives 0.
TEST_P(LevelNumberTest, TheNumberStartsAtTheSixthCharacter) {
    EXPECT_EQ(LevelNumberOf(GetParam().level), GetParam().number);
}

std::string NumberCaseName(const ::testing::TestParamInfo<NumberCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Names, LevelNumberTest,
                         ::testing::Values(NumberCase{"level8", "level8", 8}, NumberCase{"level12", "level12", 12},
                                           NumberCase{"negative", "level-2", -2},
                                           NumberCase{"five_characters", "level", 0},
                                           NumberCase{"short_name", "lvl", 0}, NumberCase{"empty", "", 0},
                                           NumberCase{"no_digits", "levelx", 0}),
                         NumberCaseName);

// The path joins Data and Levels with backslashes and adds .lvl to the level name.
TEST(LevelFile, PathOfALevelName) { EXPECT_EQ(LevelFilePath("level3"), "Data\\Levels\\level3.lvl"); }

}  // namespace
