/*
 * Tests a script manager that registers Lua scripts by name and category, loads them from
 * data/scripts/list.dat, and routes commands to them by name, by category or by script object.
 * Each test gets its own scratch folder, log capture and manager from the fixture. TearDown drops
 * the manager before a garbage collection, so the collection sees only the references the test
 * still holds. Tests start scripts, send them commands through the manager and update them, then
 * read back what the scripts saw through their globals, chiefly the seen text that the reader
 * scripts build. Two parameterised suites cover script files that are not text and finalisers that
 * run while a command is being read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <ostream>
#include <vector>
#include <string>

#include "script/PScriptManager.h"
#include "support/FinaliserArm.h"
#include "support/LogCapture.h"
#include "support/ScriptRun.h"
#include "support/ScratchFolder.h"

namespace {

// Writes the text as the bytes of a file, so every list and script file written this way is plain
// text.
void WriteText(const std::string& path, const std::string& text) { WriteBytes(path, Bytes(text)); }

class ScriptManagerTest : public ::testing::Test {
protected:
    // The manager is reset first so that its references to scripts are gone before the collection
    // runs.
    void TearDown() override {
        manager.reset();
        CollectGarbage();
    }

    // Script files live under data/scripts with a .lua suffix. The default source only calls
    // Update(), which is enough for a script that just has to load.
    static void WriteScript(const std::string& name, const std::string& source = "Update()") {
        WriteText("data/scripts/" + name + ".lua", source);
    }

    // A running command reader registered under name.
    CPRefPtr<CPLuaScript> AddReader(const std::string& name, const std::vector<std::string>& categories = {}) {
        CPRefPtr<CPLuaScript> script = StartTestScript(name, kCommandReader);
        manager->AddScript(script, categories);
        // This Update gives the reader its first pass before the caller sends any command.
        script->Update();
        return script;
    }

    // Declared first, so the scratch folder exists before the manager is built and is destroyed
    // after it.
    ScratchFolder folder;
    LogCapture log;
    // Each test starts with a new manager; tests that need an empty registry mid-test reset it and
    // build another.
    std::unique_ptr<CPScriptManager> manager = std::make_unique<CPScriptManager>();
};

TEST_F(ScriptManagerTest, PublishesItselfWhileItLives) {
    EXPECT_EQ(GetScriptManager(), manager.get());
    manager.reset();
    EXPECT_EQ(GetScriptManager(), nullptr);
}

TEST_F(ScriptManagerTest, ListRegistersNamesKindsAndCategories) {
    // The comment line and the blank line are skipped, and script names are lowercased, so Main
    // registers as main. A category written Interface is reached by sending to interface. loud
    // shows that the kind word keeps its case: T_SYSTEM gives 0. gap has two spaces, so its kind
    // field is empty (0) and t_level lands among its categories.
    WriteText("data/scripts/list.dat",
                       "// the game's scripts\r\n"
                       "Main t_system Main Interface\r\n"
                       "\r\n"
                       "menu t_interface interface\r\n"
                       "level t_level\r\n"
                       "loud T_SYSTEM\r\n"
                       "gap  t_level\r\n");
    // Every listed name needs its .lua file, because one missing file stops the list.
    for (const char* name : {"main", "menu", "level", "loud", "gap"}) {
        WriteScript(name);
    }
    ASSERT_TRUE(manager->LoadScriptList());
    const struct {
        const char* name;
        int32_t kind;
    } expected[] = {{"main", 3}, {"menu", 2}, {"level", 1}, {"loud", 0}, {"gap", 0}};
    for (const auto& e : expected) {
        const CPRefPtr<CPLuaScript> script = manager->FindScript(e.name);
        ASSERT_TRUE(script) << e.name;
        EXPECT_EQ(script->GetKind(), e.kind) << e.name;
        EXPECT_TRUE(script->IsFinished()) << "loaded scripts wait for the kernel";
    }
    EXPECT_FALSE(manager->FindScript("Main"));

    // Only running scripts of a category receive its commands.
    for (const char* name : {"main", "menu", "gap"}) {
        manager->FindScript(name)->Begin();
    }
    manager->SendCommandByCategory("interface", "key", "97");
    // Only gap carries t_level as a category, because the double space pushed the word into its
    // category list.
    manager->SendCommandByCategory("t_level", "spaced", "");
    EXPECT_TRUE(manager->FindScript("main")->NextCommand());
    EXPECT_TRUE(manager->FindScript("menu")->NextCommand());
    EXPECT_TRUE(manager->FindScript("gap")->NextCommand());
    EXPECT_EQ(manager->FindScript("gap")->GetCurrentCommand()->GetCommand(), "spaced");
}

TEST_F(ScriptManagerTest, MissingScriptFileStopsTheList) {
    // A line with only a name is accepted, as first shows.
    WriteText("data/scripts/list.dat", "first\nmissing\nthird\n");
    WriteScript("first");
    WriteScript("third");
    // Loading stops at the missing file: first stays registered, third is never read, and the call
    // reports failure.
    EXPECT_FALSE(manager->LoadScriptList());
    EXPECT_TRUE(manager->FindScript("first"));
    EXPECT_FALSE(manager->FindScript("missing"));
    EXPECT_FALSE(manager->FindScript("third"));
    // The dropped script is logged only when it is collected, so this log check must come after
    // the collection.
    CollectGarbage();
    EXPECT_TRUE(log.Contains("CPLuaScript-missing")) << "the dropped script is reported by its name";
}

TEST_F(ScriptManagerTest, MissingListRegistersNothing) {
    // With no list file the call fails and no script is registered, not even main.
    EXPECT_FALSE(manager->LoadScriptList());
    EXPECT_FALSE(manager->FindScript("main"));
}

// Each failed list says which file and why, and never echoes a binary
// file's bytes into the log.
TEST_F(ScriptManagerTest, AListThatCannotBeReadIsLoggedWithItsFileAndWhy) {
    const struct {
        const char* name;
        std::vector<uint8_t> list;  // empty: no list file
        const char* logged;
    } cases[] = {
        {"missing list", {}, "Script list: cannot read data/scripts/list.dat: not found in the game folder or its archives"},
        {"binary list", {0x7f, 'E', 'L', 'F', 2, 1, 1, 0, 'Z', 'Q', '\n', 0xfe}, "Script list: cannot read data/scripts/list.dat: it is not text"},
        {"missing script", Bytes("first\nabsent t_system\n"),
         "Script absent: cannot read data/scripts/absent.lua: not found in the game folder or its archives"},
    };
    // first exists for the missing-script case, whose list registers first before it fails on
    // absent.
    WriteScript("first");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file each time keeps the binary list of one case from being read by the
        // next case.
        std::filesystem::remove("data/scripts/list.dat");
        if (!c.list.empty()) {
            WriteBytes("data/scripts/list.dat", c.list);
        }
        // Resetting before building the next manager means only one manager is alive, and
        // published, at a time.
        manager.reset();
        manager = std::make_unique<CPScriptManager>();
        // Clearing the log makes each expectation see only the lines of its own case.
        log.Clear();
        EXPECT_FALSE(manager->LoadScriptList());
        EXPECT_TRUE(log.Contains(c.logged));
        // Z and Q sit among the binary list's bytes, so finding ZQ would mean the file's content
        // reached the log.
        EXPECT_FALSE(log.Contains("ZQ"));
    }
}

TEST_F(ScriptManagerTest, LaterLineOfTheSameNameReplacesItByName) {
    // Both lines name twin; the second line takes the name, and the script FindScript returns
    // carries only the category new.
    WriteText("data/scripts/list.dat", "twin t_system old\ntwin t_system new\n");
    WriteScript("twin");
    ASSERT_TRUE(manager->LoadScriptList());
    const CPRefPtr<CPLuaScript> current = manager->FindScript("twin");
    current->Begin();
    manager->SendCommandByCategory("new", "hello", "");
    EXPECT_TRUE(current->NextCommand());
    manager->SendCommandByCategory("old", "hello", "");
    EXPECT_FALSE(current->NextCommand()) << "the earlier script keeps its category";
}

TEST_F(ScriptManagerTest, ScriptFileIsReadFromTheScriptsFolder) {
    WriteText("data/scripts/list.dat", "greeter\n");
    // The source sets a global before its Update, so reading greeting back proves this file's text
    // was the one that ran.
    WriteScript("greeter", "greeting = 'hi' Update()");
    ASSERT_TRUE(manager->LoadScriptList());
    const CPRefPtr<CPLuaScript> script = manager->FindScript("greeter");
    script->Begin();
    // Begin and one Update run the script up to its Update call.
    script->Update();
    EXPECT_EQ(ScriptGlobal(*script, "greeting"), "hi");
}

// A chunk's header as Lua writes it here (version 5.1, its own format,
// little-endian, 4-byte int, 8-byte size_t, 4-byte instruction, 8-byte
// fractional number), then a main function with no name, lines,
// parameters or instructions that promises 200 million constants: Lua's
// loader reserves 3.2 GB and spends many seconds before it finds the bytes
// short.
std::string ConstantsPromised() {
    std::string bytes("\x1bLua\x51\x00\x01\x04\x08\x04\x08\x00", 12);
    bytes.append(16, '\0');
    bytes.append("\x00\x00\x02\x02", 4);
    bytes.append(4, '\0');
    bytes.append("\x00\xc2\xeb\x0b", 4);
    return bytes;
}

struct NotTextCase {
    const char* name;
    std::string bytes;
};

// Prints a case by its name, so a failing case shows its name instead of its bytes.
void PrintTo(const NotTextCase& c, std::ostream* out) { *out << c.name; }

class NotTextScriptTest : public ScriptManagerTest, public ::testing::WithParamInterface<NotTextCase> {};

// A script file that is not text is refused by its script's name before its
// bytes are read as a chunk; the list goes on loading, and the script's
// first pass ends it, running none of it.
TEST_P(NotTextScriptTest, IsRefusedBeforeItsBytesAreRead) {
    // main comes first in the list, so finding next proves that a refused script, unlike a missing
    // file, does not stop the list.
    WriteText("data/scripts/list.dat", "main t_system\nnext t_system\n");
    WriteBytes("data/scripts/main.lua", Bytes(GetParam().bytes));
    WriteScript("next");
    ASSERT_TRUE(manager->LoadScriptList());
    EXPECT_TRUE(log.Contains("Script main does not compile: [string \"main\"] is not text"));
    EXPECT_TRUE(manager->FindScript("next"));
    const CPRefPtr<CPLuaScript> script = manager->FindScript("main");
    ASSERT_TRUE(script);
    script->Begin();
    // The refused script is still registered; its first pass ends it, and ran, which the
    // precompiled source would set, stays nil.
    script->Update();
    EXPECT_TRUE(script->IsFinished());
    EXPECT_EQ(ScriptGlobal(*script, "ran"), "nil");
}

// Test names come from each case's name. One case is a real precompiled chunk whose source would
// set ran; the other is the header from ConstantsPromised.
INSTANTIATE_TEST_SUITE_P(Chunks, NotTextScriptTest,
                         ::testing::Values(NotTextCase{"Precompiled", PrecompiledChunk("ran = true Update()")},
                                           NotTextCase{"PromisingMillionsOfConstants", ConstantsPromised()}),
                         [](const ::testing::TestParamInfo<NotTextCase>& info) { return std::string(info.param.name); });

TEST_F(ScriptManagerTest, CommandsByNameArriveInOrderSent) {
    const CPRefPtr<CPLuaScript> script = AddReader("reader");
    // Quoted commas stay inside one parameter and the quotes are dropped: a,"b,c",d reads as
    // a|b,c|d. Empty parameters give two(). x,,y, keeps the empty middle parameter but not the
    // trailing one, so it reads x||y.
    manager->SendCommandByName("reader", "one", "a,\"b,c\",d");
    manager->SendCommandByName("reader", "two", "");
    manager->SendCommandByName("reader", "three", "x,,y,");
    // A name that no script has is dropped without effect; the expected seen has no trace of it.
    manager->SendCommandByName("nobody", "lost", "");
    // Commands queue until the reader's next Update, which reads them all in the order they were
    // sent.
    script->Update();
    EXPECT_EQ(ScriptGlobal(*script, "seen"), "one(a|b,c|d);two();three(x||y);");
}

TEST_F(ScriptManagerTest, ASendByNameReachesTheScriptThatNowHasTheName) {
    const CPRefPtr<CPLuaScript> first = AddReader("reader");
    manager->SendCommandByName("reader", "to_first", "");
    // Adding a second reader under the same name moves the name to it, while the command already
    // queued for first stays with first.
    const CPRefPtr<CPLuaScript> second = AddReader("reader");
    manager->SendCommandByName("reader", "to_second", "");
    first->Update();
    second->Update();
    EXPECT_EQ(ScriptGlobal(*first, "seen"), "to_first();");
    EXPECT_EQ(ScriptGlobal(*second, "seen"), "to_second();");
}

TEST_F(ScriptManagerTest, CommandsForAStoppedScriptAreDropped) {
    const CPRefPtr<CPLuaScript> script = AddReader("reader", {"all"});
    // End stops the script while it stays registered, and none of the three routes queues anything
    // for it.
    script->End();
    manager->SendCommandByName("reader", "by_name", "");
    manager->SendCommandByCategory("all", "by_category", "");
    manager->SendCommandByObject(script, "by_object", "");
    EXPECT_FALSE(script->NextCommand());
}

TEST_F(ScriptManagerTest, CategoryCommandReachesEachRunningScriptInTurn) {
    const CPRefPtr<CPLuaScript> first = AddReader("first", {"listeners"});
    const CPRefPtr<CPLuaScript> second = AddReader("second", {"listeners"});
    // stopped is in the group but ended, so the category send must skip it while still reaching
    // first and second.
    const CPRefPtr<CPLuaScript> stopped = AddReader("stopped", {"listeners"});
    stopped->End();
    manager->SendCommandByCategory("listeners", "standart_action", "left,1");
    manager->SendCommandByCategory("nobody", "lost", "");
    first->Update();
    second->Update();
    EXPECT_EQ(ScriptGlobal(*first, "seen"), "standart_action(left|1);");
    EXPECT_EQ(ScriptGlobal(*second, "seen"), "standart_action(left|1);");
    EXPECT_FALSE(stopped->NextCommand());
}

TEST_F(ScriptManagerTest, CommandByObjectNeedsNoRegistration) {
    // The script is started but never added to the manager; sending by object needs only the
    // script itself.
    const CPRefPtr<CPLuaScript> script = StartTestScript("attached", kCommandReader);
    script->Update();
    manager->SendCommandByObject(script, "add_object", "12");
    // A null target is ignored, and the later Update sees only add_object.
    manager->SendCommandByObject(nullptr, "ignored", "");
    script->Update();
    EXPECT_EQ(ScriptGlobal(*script, "seen"), "add_object(12);");
}

TEST_F(ScriptManagerTest, EveryScriptGetsReleaseAllAtTheEnd) {
    const CPRefPtr<CPLuaScript> first = AddReader("first");
    const CPRefPtr<CPLuaScript> second = AddReader("second", {"group"});
    // idle is only loaded, not started like the readers, so the release_all sent to it when the
    // manager is destroyed runs nothing.
    const CPRefPtr<CPLuaScript> idle = LoadTestScript("idle", kCommandReader);
    manager->AddScript(idle, {});
    // Destroying the manager sends release_all to each registered script, and the running readers
    // have read it by the time reset returns, with no Update from the test.
    manager.reset();
    EXPECT_EQ(ScriptGlobal(*first, "seen"), "release_all();");
    EXPECT_EQ(ScriptGlobal(*second, "seen"), "release_all();");
    EXPECT_EQ(ScriptGlobal(*idle, "seen"), "nil") << "a script never added runs nothing";
    EXPECT_EQ(first->GetRefCount(), 1) << "the host let its references go";
}

// A reader whose read of its armAt-th command (the command text or the
// parameters, as armRead says) has a garbage collection fall due at its
// first push. The finaliser whenCollected waits until the reading function
// has returned: it runs when the parameters' table is made.
const char* const kArmedReader = R"(
local function pack(...) return {...} end
seen = ""
local count = 0
while true do
  while SetNextCommand(globalObject) do
    count = count + 1
    if count == armAt and armRead == "command" then arm(whenCollected) end
    local command = GetCurrentCommand(globalObject)
    if count == armAt and armRead == "params" then arm(whenCollected) end
    local params = table.concat(pack(GetCurrentParams(globalObject)), "|")
    seen = seen .. command .. "(" .. params .. ");"
  end
  Update()
end
)";

// One case of the finaliser test. armAt is skipped + 1, so the finaliser is armed on
// the_command_being_read itself, and armRead chooses whether it falls due while the command text
// or the parameters are pushed.
struct FinaliserCase {
    const char* name;
    int skipped;  // commands sent before the one read when the finaliser runs
    const char* armRead;
    const char* finaliser;
    int after;  // commands sent after it
    std::string seen;  // what the script reads after the skipped commands
};

// Joins count copies of text; a count of zero gives an empty string.
std::string Repeated(const std::string& text, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) {
        all += text;
    }
    return all;
}

void PrintTo(const FinaliserCase& c, std::ostream* out) { *out << c.name; }

class FinaliserDuringReadTest : public ScriptManagerTest, public ::testing::WithParamInterface<FinaliserCase> {};

TEST_P(FinaliserDuringReadTest, CommandBeingReadStaysWholeUntilTheReadEnds) {
    const FinaliserCase& c = GetParam();
    // The source is built from the case: globals armAt, armRead and whenCollected, then
    // kArmFinaliser, then the reader. With 17 skipped commands, armAt is 18.
    const CPRefPtr<CPLuaScript> script = StartTestScript(
        "reader", std::string("armAt = ") + std::to_string(c.skipped + 1) + " armRead = '" + c.armRead +
                      "' whenCollected = function() " + c.finaliser + " end\n" + kArmFinaliser + kArmedReader);
    manager->AddScript(script, {});
    // Lets the reader reach its first Update before any command is sent.
    script->Update();
    for (int i = 0; i < c.skipped; ++i) {
        manager->SendCommandByName("reader", "skipped", "");
    }
    manager->SendCommandByName("reader", "the_command_being_read", "its_first_parameter,its_second_parameter");
    for (int i = 0; i < c.after; ++i) {
        manager->SendCommandByName("reader", "after", "");
    }
    // One Update reads the whole queue, including anything the finaliser adds, because the inner
    // loop runs until SetNextCommand finds nothing.
    script->Update();
    // The reader loops forever, so a finished script means its run stopped early; printing seen
    // shows how far it got.
    EXPECT_FALSE(script->IsFinished()) << ScriptGlobal(*script, "seen");
    EXPECT_EQ(ScriptGlobal(*script, "seen"), Repeated("skipped();", c.skipped) + c.seen);
}

// Texts longer than the command being read, so that its memory is given
// back when a reused command takes them.
constexpr const char* kMoveOnAndSend =
    "SetNextCommand(globalObject) "
    "SendCommandByName('reader', 'sent_by_the_finaliser', 'a_parameter_longer_than_both_texts_of_the_command_being_read')";
// What the reader writes for the command sent by kMoveOnAndSend's finaliser.
constexpr const char* kSentByTheFinaliser =
    "sent_by_the_finaliser(a_parameter_longer_than_both_texts_of_the_command_being_read);";

// Texts that fit in the memory of the command being read, nearly filling it.
constexpr const char* kMoveOnAndOverwrite =
    "SetNextCommand(globalObject) "
    "SendCommandByName('reader', 'overwritten_in_place', 'by_texts_nearly_as_long_as_those_read')";

// In the last case the finaliser drains the queue during the read, so the two after commands never
// reach seen, yet the command being read still comes out whole.
INSTANTIATE_TEST_SUITE_P(
    Finalisers, FinaliserDuringReadTest,
    ::testing::Values(
        FinaliserCase{"MovesOnAndSendsWhileTheCommandIsPushed", 0, "command", kMoveOnAndSend, 0,
                      std::string("the_command_being_read(its_first_parameter|its_second_parameter);") +
                          kSentByTheFinaliser},
        FinaliserCase{"MovesOnAndSendsWhileTheParametersArePushed", 0, "params", kMoveOnAndSend, 0,
                      std::string("the_command_being_read(its_first_parameter|its_second_parameter);") +
                          kSentByTheFinaliser},
        FinaliserCase{"MovesOnAndSendsTextsThatFitWhileTheParametersArePushed", 0, "params", kMoveOnAndOverwrite, 0,
                      "the_command_being_read(its_first_parameter|its_second_parameter);"
                      "overwritten_in_place(by_texts_nearly_as_long_as_those_read);"},
        FinaliserCase{"SendsManyWhileTheParametersArePushed", 0, "params",
                      "for i = 1, 40 do SendCommandByName('reader', 'x', '') end", 0,
                      "the_command_being_read(its_first_parameter|its_second_parameter);" + Repeated("x();", 40)},
        FinaliserCase{"EmptiesALongQueueWhileTheParametersArePushed", 17, "params",
                      "while SetNextCommand(globalObject) do end", 2,
                      "the_command_being_read(its_first_parameter|its_second_parameter);"}),
    [](const ::testing::TestParamInfo<FinaliserCase>& info) { return std::string(info.param.name); });

}  // namespace
