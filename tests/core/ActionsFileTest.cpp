/*
 * Writes actions files from parameterised cases and compares the bytes written. Each case gives a
 * list of action names and a bindings map. Each listed name yields one line, in list order: the
 * name, the bound action, the key's name or the mouse button's code, and whether it is a mouse
 * binding. Names with no binding get an empty line and an entry in the map, and bindings outside
 * the list are not written. PrintTo and the name generator make each case show as its name.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/ActionsFile.h"
#include "support/ScratchFolder.h"

namespace {

struct ActionsCase {
    const char* name;
    std::vector<std::string> names;
    ActionBindings bindings;
    std::string expected;
};

// gtest prints the parameter through this, so the test list shows the case's name instead of raw
// bytes.
void PrintTo(const ActionsCase& c, std::ostream* out) { *out << c.name; }

class ActionsFileTest : public ::testing::TestWithParam<ActionsCase> {
protected:
    ScratchFolder folder_;
};

TEST_P(ActionsFileTest, WritesOneLinePerActionInListOrder) {
    ActionBindings bindings = GetParam().bindings;
    ASSERT_EQ(WriteActionsFile("Actions.cfg", GetParam().names, bindings), 0);
    EXPECT_EQ(ReadBytes("actions.cfg"), Bytes(GetParam().expected));
    // Every listed name is in the map after writing, so an unbound one is added with an empty
    // binding.
    for (const std::string& name : GetParam().names) {
        EXPECT_EQ(bindings.count(name), 1u) << name;
    }
}

// A key binding writes its name (SPACE); a mouse binding writes its code, so kRightButton gives
// "1" and not "BUTTON1".
const ActionBinding kSpace{57, "SPACE", "jump", 0};
const ActionBinding kLeftButton{0, "", "fire", 1};
const ActionBinding kRightButton{1, "BUTTON1", "aim", 1};

INSTANTIATE_TEST_SUITE_P(
    Lines, ActionsFileTest,
    ::testing::Values(
        ActionsCase{"KeyNamesTheKey", {"jump"}, {{"jump", kSpace}}, "jump;jump;SPACE;false\r\n"},
        ActionsCase{"MouseNamesTheButtonCode", {"fire", "aim"}, {{"fire", kLeftButton}, {"aim", kRightButton}},
                    "fire;fire;0;true\r\naim;aim;1;true\r\n"},
        ActionsCase{"UnboundActionGetsAnEmptyBinding", {"menu", "jump"}, {{"jump", kSpace}},
                    "menu;;;false\r\njump;jump;SPACE;false\r\n"},
        ActionsCase{"BindingsOutsideTheListAreLeftOut", {"jump"}, {{"fire", kLeftButton}, {"jump", kSpace}},
                    "jump;jump;SPACE;false\r\n"},
        ActionsCase{"NoActionsGiveAnEmptyFile", {}, {}, ""}),
    [](const ::testing::TestParamInfo<ActionsCase>& info) { return std::string(info.param.name); });

}  // namespace
