/*
 * Tests the script functions that read, change, save and reload the key bindings of the input
 * task. The fixture begins that task on kActions, written as Actions.cfg in a scratch folder, and
 * runs it over a scripted input backend. A listener script in the category "interface" notes what
 * it hears, and SetAssignKey's report reaches it. TearDown unhooks the backend and drops the
 * input, the script and the manager before collecting garbage and zeroing the frame time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Input/NInput.h"
#include "core/FrameValues.h"
#include "platform/input/ScriptedInputBackend.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"

using namespace plat::input;

namespace {

// Four actions of four semicolon fields each. GetActionNames gives the third field as keys and the
// second as values, the bindings go by the first, and SetAction finds an action by its second.
constexpr const char* kActions =
    "jump;Jump;Space;false\r\n"
    "walk;Walk;Left;false\r\n"
    "fire;Fire;1;true\r\n"
    "menu;Menu;Esc;false\r\n";

// The input task over scripted devices, begun on kActions; a script of the
// category "interface" writes down what it hears.
class KeyActionFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetInputBackend(backend);
        WriteBytes("Actions.cfg", Bytes(kActions));
        ASSERT_TRUE(input->Begin());
        scripts->AddScript(listener, {"interface"});
        listener->Update();
    }
    void TearDown() override {
        SetInputBackend(nullptr);
        input = nullptr;
        listener = nullptr;
        scripts.reset();
        CollectGarbage();
        DeltaTime = 0.0f;
    }

    static std::string File() {
        const std::vector<uint8_t> bytes = ReadBytes("Actions.cfg");
        return {bytes.begin(), bytes.end()};
    }

    ScratchFolder folder;
    LogCapture log;
    std::shared_ptr<ScriptedInputBackend> backend = std::make_shared<ScriptedInputBackend>();
    std::unique_ptr<CPScriptManager> scripts = std::make_unique<CPScriptManager>();
    CPRefPtr<CPLuaScript> listener = StartTestScript("listener", kCommandReader);
    CPRefPtr<CNInput> input{new CNInput};
};

TEST_F(KeyActionFunctionsTest, GetActionNamesListsKeysAndValuesInFileOrder) {
    EXPECT_EQ(ProbeResult(R"(
local n, keys, values = GetActionNames()
result = n .. "|" .. table.concat(keys, ",") .. "|" .. table.concat(values, ",")
)"),
              "4|Space,Left,1,Esc|Jump,Walk,Fire,Menu");
}

TEST_F(KeyActionFunctionsTest, SetActionThenSaveActionsWritesTheNewKey) {
    // Only the Walk call sticks: "Nobody" names no action and "NoSuchKey" is no key, so Jump keeps
    // Space.
    ProbeResult("SetAction('Walk', 'O', 1) SetAction('Nobody', 'P') SetAction('Jump', 'NoSuchKey') SaveActions()");
    EXPECT_EQ(File(),
              "jump;Jump;Space;false\r\n"
              "walk;Walk;O;false\r\n"
              "fire;Fire;1;true\r\n"
              "menu;Menu;Esc;false\r\n");
}

TEST_F(KeyActionFunctionsTest, UpdateActionsRebuildsTheBindingsFromTheFile) {
    // Once Walk takes Space, Jump is left with no key.
    ProbeResult("SetAction('Walk', 'Space') UpdateActions()");
    EXPECT_EQ(input->GetBindings().GetKeySlot(DIK_SPACE).value, "walk") << "key presses follow the new binding";
    EXPECT_EQ(input->GetBindings().FindAction("jump")->keyName, "undefined key");
}

TEST_F(KeyActionFunctionsTest, LoadActionsReadsAnotherFileAndKeepsBindingsWhenItCannot) {
    WriteBytes("other.cfg", Bytes("only;Only;Q;false\r\n"));
    // The missing file leaves the four actions and the other file holds one, so the counts join as
    // "41".
    EXPECT_EQ(ProbeResult("LoadActions('none.cfg') result = GetActionNames() "
                         "LoadActions('other.cfg') result = result .. GetActionNames()"),
              "41");
}

TEST_F(KeyActionFunctionsTest, SetAssignKeyReportsOneReleasedKey) {
    ProbeResult("SetAssignKey()");
    // Two full taps of O, yet only the first release is reported and the mode ends with it.
    for (int tap = 0; tap < 2; ++tap) {
        backend->SetKey(DIK_O, true);
        input->Update();
        backend->SetKey(DIK_O, false);
        input->Update();
    }
    listener->Update();
    EXPECT_EQ(ScriptGlobal(*listener, "seen"), "key_assign(O|false);");
    EXPECT_FALSE(input->AssignKeyMode());
}

TEST_F(KeyActionFunctionsTest, SetActionsSwitchesDispatchAndDropsThePassTime) {
    DeltaTime = 0.02f;
    ProbeResult("SetActions(false)");
    EXPECT_FALSE(input->DispatchActions());
    EXPECT_EQ(DeltaTime, 0.0f);
    // In Lua 0 is true, so this turns dispatch back on.
    ProbeResult("SetActions(0)");
    EXPECT_TRUE(input->DispatchActions());
}

}  // namespace
