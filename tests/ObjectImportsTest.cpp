// The door tests read what objects import; this holds the reading to what
// the compiler really left for the linker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CallDoor.h"
#include "support/ObjectImports.h"

namespace {

// symbol is a name as imported by an object, pattern is what a door lists, and matches is the
// expected verdict; name labels the generated test.
struct MatchCase {
    const char* name;
    const char* symbol;
    const char* pattern;
    bool matches;
};

void PrintTo(const MatchCase& match, std::ostream* out) { *out << match.name; }

class SymbolMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(SymbolMatchTest, MatchesNamesAndFunctionsOfTheName) {
    EXPECT_EQ(SymbolMatches(GetParam().symbol, GetParam().pattern), GetParam().matches);
}

// A plain pattern matches the same name, or that name followed by a parameter list, but not a
// longer identifier sharing its prefix. A trailing * accepts any rest, but the text before it must
// start the symbol, so fopen fails against __open*.
INSTANTIATE_TEST_SUITE_P(
    Cases, SymbolMatchTest,
    testing::Values(MatchCase{"SameName", "open", "open", true},
                    MatchCase{"LongerName", "open64", "open", false},
                    MatchCase{"FunctionWithParameters", "std::filesystem::copy(std::filesystem::__cxx11::path const&)",
                              "std::filesystem::copy", true},
                    MatchCase{"OtherFunctionOfThePrefix", "std::filesystem::copy_file(int)", "std::filesystem::copy",
                              false},
                    MatchCase{"Wildcard", "__open64_2", "__open*", true},
                    MatchCase{"WildcardElsewhere", "fopen", "__open*", false}),
    [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

}  // namespace

// Uses the import table read from the engine's built objects. ReadDoor.cpp must import one of the
// listed open names, and main.cpp must import none of them.
TEST(ObjectImports, TheReadDoorImportsTheOpenCallAndTheProgramItsApplication) {
    const ObjectImportTable& table = EngineObjectImports();
    ASSERT_TRUE(table.count("src/core/ReadDoor.cpp"));
    ASSERT_TRUE(table.count("src/main.cpp"));
    // All the names under which the open call may be imported, so any one of them counts.
    const auto opening = ObjectsImporting({"open", "open64", "__open_2", "__open64_2"});
    EXPECT_TRUE(opening.count("src/core/ReadDoor.cpp"));
    EXPECT_FALSE(opening.count("src/main.cpp"));
}

// A door names each object outside it that makes the call, an allowed one
// that makes it in more places than allowed, and an allowance no longer used.
TEST(ObjectImports, ADoorNamesEachWayAroundIt) {
    // A hand-made table, so the findings below depend only on the door and not on the build.
    const ObjectImportTable objects = {{"src/core/ReadDoor.cpp", {"open"}}, {"src/core/PLog.cpp", {"open"}},
                                       {"src/core/AtomicFile.cpp", {"open"}}};
    // The door covers open and has three allowances: one place each in ReadDoor.cpp and
    // AtomicFile.cpp, and the whole of Gone.cpp, which the table does not contain.
    const CallDoor door{"Opens",
                        {"open"},
                        {{"src/core/ReadDoor.cpp", 1, "one call"},
                         {"src/core/AtomicFile.cpp", 1, "one call"},
                         {"src/core/Gone.cpp", kAllOfTheObject, "gone"}}};
    // ReadDoor.cpp stays within its allowance and is not reported. The findings must come in this
    // order: allowances exceeded, then objects calling outside the door, then allowances no longer
    // used.
    EXPECT_EQ(WaysAroundTheDoor(door, objects),
              (std::vector<std::string>{"src/core/AtomicFile.cpp refers to open in 2 places; 1 allowed (one call)",
                                        "src/core/PLog.cpp calls open outside the door",
                                        "src/core/Gone.cpp no longer makes the call (gone): drop its allowance"}));
}
