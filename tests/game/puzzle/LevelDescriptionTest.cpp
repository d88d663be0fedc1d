/*
 * Checks the text form of a level: parsing a description, building the level file's records from
 * it, and turning a file back into a printed description. Map cells are two units apart. Positions
 * go into the file with world x and y mirrored. Records a map cannot show are kept as object
 * lines. Bad text is refused with a message naming the line where the fault lies. The helpers keep
 * only each record's name and position, so the comparisons ignore rotations and other fields.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "core/PFileReader.h"
#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelFile.h"

namespace {

// A record reduced to its name and file-axes position; the defaulted equality lets whole lists be
// compared element by element.
struct Placed {
    std::string name;
    std::array<float, 3> position;

    bool operator==(const Placed&) const = default;
};

void PrintTo(const Placed& p, std::ostream* out) {
    *out << p.name << " (" << p.position[0] << ", " << p.position[1] << ", " << p.position[2] << ")";
}

std::vector<Placed> Records(const LevelFileData& data) {
    std::vector<Placed> records;
    for (const LevelObjectRecord& object : data.Objects) {
        records.push_back({object.Name, object.Position});
    }
    return records;
}

// EXPECT rather than ASSERT, so a parse failure is reported with the parser's message and the test
// goes on with what was parsed.
LevelDescription Parse(const std::string& text) {
    LevelDescription description;
    std::string error;
    EXPECT_TRUE(ParseLevelDescription(text, description, error)) << error;
    return description;
}

// The '#' line is a comment. The door names group 1, the same group as the ring, and its last
// parameter 0 has it start closed.
const char* const kRingLevel =
    "# a ring opens the door to the finish\n"
    "tile R ring,1\n"
    "tile d doorxplus,1,0\n"
    "map\n"
    "PRd\n"
    "..F\n"
    "end\n"
    "start 1 1\n";

// Left to right is world -x, top to bottom world -y; file axes mirror both.
TEST(LevelDescription, MapLettersBecomeRecordsInFileAxes) {
    // The first column lies at file x -2, the next at 0 and the third at 2, so R sits at 0 and F,
    // on the second row and third column, at (2, 2). The player goes one unit above the plate at
    // its start.
    EXPECT_EQ(Records(BuildLevelFile(Parse(kRingLevel))),
              (std::vector<Placed>{{"player", {-2.0f, 0.0f, 1.0f}},
                                   {"plate", {-2.0f, 0.0f, 0.0f}},
                                   {"ring,1", {0.0f, 0.0f, 0.0f}},
                                   {"doorxplus,1,0", {2.0f, 0.0f, 0.0f}},
                                   {"finish", {2.0f, 2.0f, 0.0f}}}));
}

TEST(LevelDescription, OriginAndObjectsPlaceRecordsInWorldAxes) {
    // The object's world (-20, 4.5) is stored mirrored as file (20, -4.5). With origin 2 0, the F
    // in the first column lands at file -2 and the P next to it at 0.
    const LevelDescription d = Parse("origin 2 0\nmap\nFP\nend\nstart 1 2\nobject -20 4.5 enemy1\n");
    EXPECT_EQ(Records(BuildLevelFile(d)), (std::vector<Placed>{{"player", {0.0f, 0.0f, 1.0f}},
                                                               {"finish", {-2.0f, 0.0f, 0.0f}},
                                                               {"plate", {0.0f, 0.0f, 0.0f}},
                                                               {"enemy1", {20.0f, -4.5f, 0.0f}}}));
}

// Text to file, file back to a printed description, and that text to the
// same file again.
TEST(LevelDescription, AFileDescribedAndPrintedReadsBackToTheSameBytes) {
    // The extra lines add a teleport pair, a plate off the even cells, a race record and a path
    // with a fractional corner, so the printer must keep each of them.
    const std::vector<uint8_t> bytes = WriteLevelFile(BuildLevelFile(Parse(
        std::string(kRingLevel) +
        "tile T teleenter,2\ntile X teleexit,2\nobject 1 1 plate\nobject 2 -4 src_pump\npath c_path 0 0 40 0 40 40.5\n")));
    LevelFileData read;
    CPFileReader reader("ring.lvl", bytes);
    ASSERT_TRUE(ReadLevelFile(reader, read));
    const std::string printed = PrintLevelDescription(DescribeLevelFile(read));
    // The printer picks its own letters, and the door shows as D, so the text is only checked for
    // its shape; the bytes decide equality.
    EXPECT_NE(printed.find("map\nPRD\n..F\nend\nstart 1 1\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\npath c_path 0 0 40 0 40 40.5\n"), std::string::npos) << printed;
    EXPECT_EQ(WriteLevelFile(BuildLevelFile(Parse(printed))), bytes) << printed;
}

// A path goes straight from corner to corner, in world axes at height 0,
// and from the last corner back to the first.
TEST(LevelDescription, APathBecomesAClosedRecordOfStraightSegments) {
    // One name and three corners give three segments, the last going from (30, -60) back to (0,
    // 0).
    const LevelFileData data = BuildLevelFile(Parse("path left 0 0 30 0 30 -60\n"));
    ASSERT_EQ(data.Paths.size(), 1u);
    const SplineRecord& path = data.Paths[0];
    EXPECT_EQ(path.name, "left");
    ASSERT_EQ(path.segments.size(), 3u);
    const std::vector<std::array<float, 2>> starts = {{0, 0}, {30, 0}, {30, -60}};
    for (size_t i = 0; i < 3; ++i) {
        const SplineSegment& segment = path.segments[i];
        const std::array<float, 2>& end = starts[(i + 1) % 3];
        EXPECT_EQ(segment.p0, plat::gfxx::D3DXVECTOR3(starts[i][0], starts[i][1], 0.0f)) << i;
        EXPECT_EQ(segment.p3, plat::gfxx::D3DXVECTOR3(end[0], end[1], 0.0f)) << i;
        // The control points lie at one and two thirds of a straight segment. Segment 0, from (0,
        // 0) to (30, 0), has p1.x 10. Segment 2, from (30, -60) to (0, 0), has p2.y 0 - 60/3 =
        // -20.
        EXPECT_NEAR(segment.p1.x, segment.p0.x + (segment.p3.x - segment.p0.x) / 3.0f, 1e-4f) << i;
        EXPECT_NEAR(segment.p2.y, segment.p3.y - (segment.p3.y - segment.p0.y) / 3.0f, 1e-4f) << i;
    }
}

// Records a map cannot show stay records: off the even cells, a second
// tile on a cell, race records, and a start when there are two.
TEST(LevelDescription, RecordsOutsideTheMapArePrintedAsObjects) {
    // Records are built directly, in file axes, so the describer is tested without the parser.
    LevelFileData data;
    const auto add = [&](const std::string& name, float x, float y) {
        LevelObjectRecord record;
        record.Name = name;
        record.Position = {x, y, 0.0f};
        data.Objects.push_back(record);
    };
    add("player", 0.0f, 0.0f);
    add("player", -2.0f, 0.0f);
    add("plate07", 0.0f, 0.0f);
    add("finish", -2.0f, 0.0f);
    add("strong", -2.0f, 0.0f);
    add("weak", 3.0f, 0.0f);
    add("enemy2", 4.0f, 4.0f);
    const LevelDescription d = DescribeLevelFile(data);
    // plate07 at 0 and the finish at -2 fill the one map line. The two-digit suffix is dropped,
    // and the finish shows left of the plate.
    EXPECT_EQ(d.Map, (std::vector<std::string>{"FP"}));
    // Two player records leave no single start, so StartLine stays 0 and both players are printed
    // as objects.
    EXPECT_EQ(d.StartLine, 0);
    std::vector<std::string> objects;
    for (const LevelDescription::Object& object : d.Objects) {
        objects.push_back(object.Name);
    }
    // The strong tile shares the finish's cell, weak sits at odd x 3 and enemy2 is a race record;
    // they keep the order they were added in.
    EXPECT_EQ(objects, (std::vector<std::string>{"player", "player", "strong", "weak", "enemy2"}));
}

struct ErrorCase {
    const char* name;
    const char* text;
    const char* error;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class LevelDescriptionErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LevelDescriptionErrorTest, ABadDescriptionSaysWhatAndWhere) {
    LevelDescription description;
    std::string error;
    EXPECT_FALSE(ParseLevelDescription(GetParam().text, description, error));
    // Faults on one line name it; faults of the whole description, such as a map without end or a
    // start outside the map, name no line.
    EXPECT_EQ(error, GetParam().error);
}

std::string ErrorCaseName(const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; }

// One message serves four different faults in a quoted name, so these cases check only that each
// is refused with it.
constexpr const char* kBadQuotedName =
    "line 1: a name in quotes needs its closing quote and a blank after it, and knows only the escapes "
    "\\\" \\\\ \\t \\n \\r and \\x with two hex digits";

INSTANTIATE_TEST_SUITE_P(
    Errors, LevelDescriptionErrorTest,
    ::testing::Values(
        ErrorCase{"unknown_word", "map\nP\nend\nstat 1 1\n", "line 4: \"stat\" is not a word of a level description"},
        ErrorCase{"letter_without_tile", "map\nPQ\nend\n", "line 2: the letter 'Q' has no tile"},
        ErrorCase{"map_without_end", "map\nP\n", "the map has no \"end\" line"},
        ErrorCase{"second_map", "map\nend\nmap\n", "line 3: a second map"},
        ErrorCase{"start_outside_the_map", "map\nP\nend\nstart 1 2\n", "the start lies outside the map"},
        ErrorCase{"start_not_a_number", "start one 1\n", "line 1: start takes a map line and a letter, counted from 1"},
        ErrorCase{"odd_origin", "origin 1 0\n", "line 1: the origin lies on a cell's centre: even numbers"},
        ErrorCase{"plain_tile_with_a_parameter", "tile Q plate,3\n",
                  "line 1: \"plate,3\" cannot be stored as a tile: plain tiles take no parameters or digits"},
        ErrorCase{"race_record_as_a_tile", "tile Q enemy\n",
                  "line 1: \"enemy\" cannot be stored as a tile: plain tiles take no parameters or digits"},
        ErrorCase{"letter_of_two_characters", "tile RR ring,1\n",
                  "line 1: a tile letter is one character other than '.', ' ' and '#'"},
        ErrorCase{"object_without_place", "object x 1 plate\n",
                  "line 1: object takes world x and y, then the record's name"},
        ErrorCase{"path_with_one_corner", "path c_path 1 2\n", "line 1: a path has a name and at least two corners"},
        ErrorCase{"path_corner_without_y", "path c_path 1 2 3\n",
                  "line 1: path takes its name, then world x and y of each corner"},
        ErrorCase{"quoted_name_without_its_closing_quote", "path \"c path 1 2 3 4\n", kBadQuotedName},
        ErrorCase{"quoted_name_with_an_unknown_escape", "object 1 2 \"c\\qpath\"\n", kBadQuotedName},
        ErrorCase{"quoted_name_with_a_short_byte_escape", "object 1 2 \"c\\x1\"\n", kBadQuotedName},
        ErrorCase{"word_glued_to_a_quoted_name", "path \"c\"path 1 2 3 4\n", kBadQuotedName}),
    ErrorCaseName);

}  // namespace
