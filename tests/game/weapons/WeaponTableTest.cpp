/*
 * Checks how weapon table text is split into lines of name, type and parameter items. Read passes
 * the text by pointer and length to ReadWeaponTable, which calls back once for each line it keeps.
 * Each line's parameters are split by SplitShotParameters and rebuilt as "name|type|" followed by
 * every item with a semicolon after it, so a single string compares a whole line.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/weapons/WeaponTable.h"

namespace {

struct TableCase {
    std::string name;
    std::string text;
    // Each line as "name|type|item;item;...".
    std::vector<std::string> lines;
};

void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> Read(const std::string& text) {
    std::vector<std::string> lines;
    // The length is passed as int32_t, so the reader goes by that count, not by a terminator.
    ReadWeaponTable(text.data(), static_cast<int32_t>(text.size()), [&](const WeaponLine& line) {
        std::string items;
        for (const std::string& item : SplitShotParameters(line.parameters)) {
            // Every item gets its own trailing semicolon, so an empty item shows as ";;" and a
            // line without items ends right after the second bar.
            items += item + ";";
        }
        lines.push_back(line.name + "|" + line.type + "|" + items);
    });
    return lines;
}

class WeaponTableTest : public ::testing::TestWithParam<TableCase> {};

// The cases show that a line containing // is dropped whole, and that a second space leaves the
// type empty and folds the rest into the items with its spaces removed.
TEST_P(WeaponTableTest, ReadsLinesIntoNamesTypesAndItems) { EXPECT_EQ(Read(GetParam().text), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Lines, WeaponTableTest,
    ::testing::Values(
        TableCase{"PlainLine", "gun simple bullet.rdf;player;1;2;x;shot.wav\n",
                  {"gun|simple|bullet.rdf;player;1;2;x;shot.wav;"}},
        TableCase{"LineWithSlashesDropped", "gun simple a;b // old\nrocket rocket c;d\n", {"rocket|rocket|c;d;"}},
        TableCase{"BlockCommentDropped", "/* start\nhidden simple a\nend */\nshown simple b\n", {"shown|simple|b;"}},
        TableCase{"BracketedLineReadAsALine", "[gun simple a;b]\n", {"gun|simple|a;b;"}},
        TableCase{"TwoSpacesGiveAnEmptyType", "gun  simple a;b\n", {"gun||simplea;b;"}},
        TableCase{"SpacesAfterSemicolonsVanish", "gun simple a; b; c\n", {"gun|simple|a;b;c;"}},
        TableCase{"QuotedItemKeepsItsSpaces", "gun simple a;\"big gun\";c\n", {"gun|simple|a;big gun;c;"}},
        TableCase{"TrailingSemicolonAddsNoItem", "gun simple a;b;\n", {"gun|simple|a;b;"}},
        TableCase{"DoubleSemicolonGivesAnEmptyItem", "gun simple a;;b\n", {"gun|simple|a;;b;"}},
        TableCase{"NameAloneHasNoTypeOrItems", "gun\n", {"gun||"}},
        TableCase{"BlankLinesAndCarriageReturnsSkipped", "\r\n  \ngun simple a\r\n\n", {"gun|simple|a;"}},
        TableCase{"EmptyFile", "", {}}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return info.param.name; });

}  // namespace
