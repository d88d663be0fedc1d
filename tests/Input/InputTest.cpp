/*
 * Drives CNInput over a scripted backend and records everything it sends as one text. Script
 * commands reach the script "main", and interface calls are turned into "iface" commands to the
 * same script, so one string holds both in order. Pass runs one input update and one script
 * update, and returns only what the script's "seen" global gained since the last pass. The tests
 * cover where bindings come from at start, cursor scaling and clamping, button and key edges,
 * fixed keys, held flags, assign mode, lost devices and focus, and rebinding.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Input/InterfaceInputSink.h"
#include "Input/NInput.h"
#include "core/Budgets.h"
#include "core/PKernel.h"
#include "core/PathResolver.h"
#include "core/Settings.h"
#include "platform/input/ScriptedInputBackend.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"

using namespace plat::input;

namespace {

// Scripted input whose next read can find a device lost.
class LosingBackend : public ScriptedInputBackend {
public:
    // Only records the kind; the loss itself happens in the next Pump.
    void LoseAtNextRead(DeviceKind kind) {
        pending_ = true;
        kind_ = kind;
    }
    // The flag is cleared before LoseDevice, so each LoseAtNextRead loses the device once.
    void Pump() override {
        if (pending_) {
            pending_ = false;
            LoseDevice(kind_);
        }
    }

private:
    bool pending_ = false;
    DeviceKind kind_ = DeviceKind::Keyboard;
};

// Each interface call goes to the script "main" as the command "iface", so
// the calls and the queued commands read as one sequence.
class RecordedInterfaces : public InterfaceInputSink {
public:
    void InterfaceMouseMove(float x, float y) override { Note("move", -1, x, y); }
    void InterfaceMouseDown(int32_t button, float x, float y) override { Note("down", button, x, y); }
    void InterfaceMouseUp(int32_t button, float x, float y) override { Note("up", button, x, y); }
    void InterfaceSendMenuDown() override { Note("menu_down"); }
    void InterfaceSendMenuUp() override { Note("menu_up"); }
    void InterfaceSendMenuLeft() override { Note("menu_left"); }
    void InterfaceSendMenuRight() override { Note("menu_right"); }
    void InterfaceEnterPressed() override { Note("enter_pressed"); }
    void InterfaceEnterReleased() override { Note("enter_released"); }

private:
    // The call text becomes the command's argument, so the script records it as "iface(call)".
    static void Note(const std::string& call) { GetScriptManager()->SendCommandByName("main", "iface", call); }
    // A button of -1 marks a move, which has no button. %g prints whole numbers without decimals,
    // which gives "move 10 20".
    static void Note(const char* call, int32_t button, float x, float y) {
        char text[64];
        if (button < 0) {
            std::snprintf(text, sizeof(text), "%s %g %g", call, x, y);
        } else {
            std::snprintf(text, sizeof(text), "%s %d %g %g", call, button, x, y);
        }
        Note(text);
    }
};

// Five actions: keys Space, Left, O and ";", and mouse button 1. The names "odd,name" and the
// quoted ";" key test text that needs care.
constexpr const char* kActions =
    "jump;Jump;Space;false\r\n"
    "walk;Walk;Left;false\r\n"
    "fire;Fire;1;true\r\n"
    "odd,name;Odd;O;false\r\n"
    "semi;Semi;\";\";false\r\n";

// The input task over scripted devices; one script, "main", listens to
// every category the input sends to.
class InputTest : public ::testing::Test {
protected:
    // The backend is installed and the script registered for "action_listener" and "interface"
    // before anything is sent. Begin is left to each test, through Start or directly.
    void SetUp() override {
        ResetSettings();
        SetInputBackend(backend);
        reader = StartTestScript("main", kCommandReader);
        scripts->AddScript(reader, {"action_listener", "interface"});
        reader->Update();
        input->SetInterfaces(&interfaces);
    }

    // g_AppActive is set back to 1 because one test clears it and the global outlives the test.
    // The input and script are dropped before CollectGarbage reclaims them.
    void TearDown() override {
        SetInputBackend(nullptr);
        g_AppActive = 1;
        input = nullptr;
        reader = nullptr;
        scripts.reset();
        CollectGarbage();
        ResetSettings();
    }

    // Writes the player's file before Begin reads it. An empty string makes an empty file, which
    // starts with the game's own bindings.
    void Start(const std::string& actions = kActions) {
        WriteBytes("Actions.cfg", Bytes(actions));
        ASSERT_TRUE(input->Begin());
    }

    // One pass of the input task; what it sent, in order.
    std::string Pass() {
        input->Update();
        reader->Update();
        // "seen" only grows, so the slice past seenBefore is this pass alone.
        const std::string seen = ScriptGlobal(*reader, "seen");
        const std::string pass = seen.substr(seenBefore);
        seenBefore = seen.size();
        return pass;
    }

    // Presses on one pass and releases on the next. Only the release pass is returned, which is
    // where releases and any_key come out.
    std::string Tap(BYTE code) {
        backend->SetKey(code, true);
        Pass();
        backend->SetKey(code, false);
        return Pass();
    }

    ScratchFolder folder;
    LogCapture log;
    // Shared with SetInputBackend, which holds it until TearDown clears it.
    std::shared_ptr<LosingBackend> backend = std::make_shared<LosingBackend>();
    std::unique_ptr<CPScriptManager> scripts = std::make_unique<CPScriptManager>();
    CPRefPtr<CPLuaScript> reader;
    RecordedInterfaces interfaces;
    // Created with the fixture, so GetInput already returns it before Begin.
    CPRefPtr<CNInput> input{new CNInput};
    size_t seenBefore = 0;
};

TEST_F(InputTest, PublishesItselfWhileItLives) {
    EXPECT_EQ(GetInput(), input.Get());
    EXPECT_STREQ(input->GetTypeName(), "CNInput");
    EXPECT_EQ(input->GetKind(), CPTask::KindSystem);
    input = nullptr;
    CollectGarbage();
    EXPECT_EQ(GetInput(), nullptr);
}

// The same bindings as the game's data gives: a key for every action of
// the menus.
TEST_F(InputTest, WithoutBindingsOfThePlayerOrTheGameItPlaysWithItsOwn) {
    ASSERT_TRUE(input->Begin());
    EXPECT_TRUE(log.Contains("Cannot read Data\\Actions.cfg: no default bindings; the game's own are used"));
    // The game's own bindings put restart on R. The release sends it with 0, then any_key.
    EXPECT_EQ(Tap(DIK_R), "key_action(restart|0);any_key();");
    // The bindings in use are saved under the lower-case name actions.cfg.
    input->SaveActionsOnExit();
    EXPECT_EQ(ReadBytes("actions.cfg"), Bytes("menu;menu;Esc;false\r\nrestart;restart;R;false\r\n"));
}

constexpr const char* kDefaults = "menu;menu;Esc;false\r\n";

// The player's bindings file as start-up finds it, with the game's
// defaults in data/.
struct BindingsFileCase {
    const char* label;
    // Sets up the player's file state before Begin.
    void (*make)();
    const char* bindings;  // the actions the game plays with, in order
    bool kept;             // the file stays as it was through the shutdown
};

void PrintTo(const BindingsFileCase& c, std::ostream* out) { *out << c.label; }

class BindingsFileTest : public InputTest, public ::testing::WithParamInterface<BindingsFileCase> {};

TEST_P(BindingsFileTest, TheGamePlaysWithKeysAndNeverWipesThem) {
    WriteBytes("data/actions.cfg", Bytes(kDefaults));
    GetParam().make();
    // symlink_status looks at the link itself, so a link to a missing file reports a symlink
    // rather than not_found.
    const auto before = std::filesystem::symlink_status("Actions.cfg").type();
    const std::vector<uint8_t> bytes = ReadBytes("Actions.cfg");
    ASSERT_TRUE(input->Begin());
    std::string names;
    for (const std::string& name : input->GetBindings().GetActionNames()) {
        names += name + ";";
    }
    EXPECT_EQ(names, GetParam().bindings);
    input->SaveActionsOnExit();
    // A file written anew, after the damaged one went aside, has its name
    // in lower case.
    const std::string written = ResolveReadPath("Actions.cfg");
    // A kept file keeps its type, so the dangling link stays a link. Every other case ends as a
    // regular file.
    EXPECT_EQ(std::filesystem::symlink_status(written).type(),
              GetParam().kept ? before : std::filesystem::file_type::regular);
    if (GetParam().kept) {
        EXPECT_EQ(ReadBytes(written), bytes);
    } else {
        EXPECT_FALSE(ReadBytes(written).empty());
    }
}

// Missing, empty and unknown-key-only files fall back to the defaults in data/ and are written
// anew. A dangling link and an oversized file are also played with the defaults, but are left as
// they were. A good file is played as it is.
INSTANTIATE_TEST_SUITE_P(
    Files, BindingsFileTest,
    ::testing::Values(
        BindingsFileCase{"Missing", [] {}, "menu;", false},
        BindingsFileCase{"Empty", [] { WriteBytes("Actions.cfg", {}); }, "menu;", false},
        BindingsFileCase{"OnlyUnknownKeys", [] { WriteBytes("Actions.cfg", Bytes("a;A;Nope;false\r\n")); }, "menu;",
                         false},
        BindingsFileCase{"LinkToAFileNotThere",
                         [] { std::filesystem::create_symlink("elsewhere/actions.cfg", "Actions.cfg"); }, "menu;", true},
        BindingsFileCase{"LargerThanBindingsCanBe",
                         [] {
                             WriteBytes("Actions.cfg", Bytes("go;Go;W;false\r\n"));
                             // resize_file pads with zero bytes, so the size alone makes the file
                             // one byte too large.
                             std::filesystem::resize_file("Actions.cfg", kMostActionsFileBytes + 1);
                         },
                         "menu;", true},
        BindingsFileCase{"ThePlayersOwn", [] { WriteBytes("Actions.cfg", Bytes("go;Go;W;false\r\n")); }, "go;",
                         false}),
    [](const ::testing::TestParamInfo<BindingsFileCase>& info) { return std::string(info.param.label); });

TEST_F(InputTest, EmptyActionsFileStartsWithTheGamesOwnBindings) {
    Start("");
    EXPECT_TRUE(input->IsRunning());
    EXPECT_TRUE(backend->MouseCaptured()) << "the mouse is taken exclusively";
    // data/ has no actions.cfg here, so the game's own menu and restart stand in. Space is then
    // unbound and sends only any_key on its release.
    EXPECT_EQ(input->GetBindings().GetActionNames(), (std::vector<std::string>{"menu", "restart"}));
    EXPECT_EQ(Tap(DIK_SPACE), "any_key();");
}

TEST_F(InputTest, StartsWithoutFocusAndTakesTheDevicesWhenItComes) {
    backend->SetFocus(false);
    Start();
    EXPECT_FALSE(log.Contains("DXError"));
    EXPECT_FALSE(backend->MouseCaptured());
    backend->SetKey(DIK_SPACE, true);
    // Without focus the pressed key sends nothing.
    EXPECT_EQ(Pass(), "");
    backend->SetFocus(true);
    // When the focus comes, the still-held Space is sent as a fresh press.
    EXPECT_EQ(Pass(), "key_action(jump|1);");
    EXPECT_TRUE(backend->MouseCaptured());
}

TEST_F(InputTest, ControllerIsOptional) {
    backend->AddJoystick(JoystickShape{4, 8, 1});
    Start();
    EXPECT_TRUE(backend->JoystickOpen(0));
    EXPECT_EQ(Tap(DIK_SPACE), "key_action(jump|0);any_key();");
    // Releasing the devices closes the joystick and frees the mouse.
    input->ReleaseDevices();
    EXPECT_FALSE(backend->JoystickOpen(0));
    EXPECT_FALSE(backend->MouseCaptured());
}

struct CursorCase {
    const char* label;
    float sensitivity;
    LONG dx, dy;      // first movement
    LONG dx2, dy2;    // second movement
    int32_t x, y;     // GetMousePosition afterwards
};

void PrintTo(const CursorCase& c, std::ostream* out) { *out << c.label; }

class InputCursorTest : public InputTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(InputCursorTest, MovesScaledAndClamped) {
    const CursorCase& c = GetParam();
    g_Settings.mouse = c.sensitivity;
    Start();
    backend->MoveMouse(c.dx, c.dy);
    Pass();
    backend->MoveMouse(c.dx2, c.dy2);
    Pass();
    int32_t x = -1;
    int32_t y = -1;
    input->GetMousePosition(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
}

// Each movement count is multiplied by 1 + sensitivity and truncated toward zero; with -0.5, 25
// gives 12.5, so 12, and 1 gives 0. The cursor is clamped to 0..639 and 0..479 at each move. From
// 639,479 a move of -9 therefore reaches 630,470.
INSTANTIATE_TEST_SUITE_P(
    Moves, InputCursorTest,
    ::testing::Values(CursorCase{"ThreeCountsThreePixels", 0.0f, 3, 2, 0, 0, 3, 2},
                      CursorCase{"SensitivityOneDoubles", 1.0f, 3, 2, 0, 0, 6, 4},
                      CursorCase{"TruncatesTowardZero", -0.5f, 25, 1, 0, 0, 12, 0},
                      CursorCase{"StaysAtZeroMovingLeft", 0.0f, -5, -5, 0, 0, 0, 0},
                      CursorCase{"StopsAtTheLastPixel", 0.0f, 5000, 5000, 0, 0, 639, 479},
                      CursorCase{"StaysAtTheLastPixel", 0.0f, 5000, 5000, 7, 1, 639, 479},
                      CursorCase{"ComesBackFromTheEdge", 0.0f, 5000, 5000, -9, -9, 630, 470}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.label); });

TEST_F(InputTest, MovedCursorReachesTheInterfacesOnce) {
    Start();
    backend->MoveMouse(10, 20);
    // Each move sends one iface move carrying the absolute, clamped position.
    EXPECT_EQ(Pass(), "iface(move 10 20);");
    EXPECT_EQ(Pass(), "") << "no movement, no event";
    backend->MoveMouse(-50, 0);
    // x is clamped to 0 from 10, while y stays at 20.
    EXPECT_EQ(Pass(), "iface(move 0 20);");
    backend->MoveMouse(-1, 0);
    EXPECT_EQ(Pass(), "") << "clamped where it was";
}

TEST_F(InputTest, ButtonsAreEdgesWithTheirOwnSenses) {
    Start();
    backend->MoveMouse(4, 5);
    Pass();
    backend->SetMouseButton(0, true);
    backend->SetMouseButton(1, true);
    backend->SetMouseButton(2, true);
    backend->SetMouseButton(3, true);
    // Button 0 goes only to the interfaces. Buttons 1 and 2 also send mouse1 and mouse2 actions,
    // with 0 on the press. Button 3 sends nothing. Each button uses the last known position 4,5.
    EXPECT_EQ(Pass(), "iface(down 0 4 5);iface(down 1 4 5);key_action(mouse1|0);iface(down 2 4 5);key_action(mouse2|0);")
        << "buttons that change without a move send no move";
    EXPECT_TRUE(input->LeftButtonHeld());
    EXPECT_EQ(Pass(), "") << "held buttons send nothing more";
    backend->SetMouseButton(0, false);
    backend->SetMouseButton(1, false);
    backend->SetMouseButton(2, false);
    // The mouse actions send 1 on release, the reverse of keys, where 1 is the press.
    EXPECT_EQ(Pass(), "iface(up 0 4 5);iface(up 1 4 5);key_action(mouse1|1);iface(up 2 4 5);key_action(mouse2|1);");
    EXPECT_FALSE(input->LeftButtonHeld());
}

TEST_F(InputTest, WheelSendsOneWeaponStepAPass) {
    Start();
    backend->TurnWheel(240);
    // A turn of 240 still gives one step; a positive turn is prev_weapon and a negative one
    // next_weapon.
    EXPECT_EQ(Pass(), "key_action(prev_weapon|0);");
    backend->TurnWheel(-120);
    EXPECT_EQ(Pass(), "key_action(next_weapon|0);");
    EXPECT_EQ(Pass(), "");
}

TEST_F(InputTest, OnePassSendsInItsFixedOrder) {
    Start();
    backend->SetKey(DIK_ESCAPE, true);
    backend->SetKey(DIK_O, true);
    Pass();
    backend->TurnWheel(120);
    backend->SetMouseButton(1, true);
    backend->MoveMouse(7, 8);
    backend->SetKey(DIK_ESCAPE, false);
    backend->SetKey(DIK_O, false);
    backend->SetKey(DIK_SPACE, true);
    // The order is wheel, then buttons, then the move, then the keys in code order (Escape, O,
    // Space), each as a release or a press, and any_key last. The comma in "odd,name" reaches the
    // record as "|".
    EXPECT_EQ(Pass(),
              "key_action(prev_weapon|0);"
              "iface(down 1 7 8);key_action(mouse1|0);"
              "iface(move 7 8);"
              "standart_action(escape|0);"
              "key_action(odd|name|0);"
              "key_action(jump|1);"
              "any_key();");
}

TEST_F(InputTest, BoundLeftSendsItsActionThenTheFixedOutputs) {
    Start();
    backend->SetKey(DIK_LEFT, true);
    // Left is both bound and fixed. The bound walk comes first, then standart_action(left), and on
    // the press only iface(menu_left).
    EXPECT_EQ(Pass(), "key_action(walk|1);standart_action(left|1);iface(menu_left);");
    EXPECT_TRUE(input->KeyLeftHeld());
    backend->SetKey(DIK_LEFT, false);
    EXPECT_EQ(Pass(), "key_action(walk|0);standart_action(left|0);any_key();");
    EXPECT_FALSE(input->KeyLeftHeld());
}

struct FixedKeyCase {
    const char* label;
    BYTE code;
    const char* pressed;
    const char* released;
};

void PrintTo(const FixedKeyCase& c, std::ostream* out) { *out << c.label; }

class InputFixedKeyTest : public InputTest, public ::testing::WithParamInterface<FixedKeyCase> {};

TEST_P(InputFixedKeyTest, SendsItsOwnOutputs) {
    const FixedKeyCase& c = GetParam();
    // Bindings that hold no fixed key.
    Start("walk;Walk;W;false\r\n");
    backend->SetKey(c.code, true);
    EXPECT_EQ(Pass(), c.pressed);
    backend->SetKey(c.code, false);
    // Every release pass ends with any_key, even for the unbound A.
    EXPECT_EQ(Pass(), std::string(c.released) + "any_key();");
}

// Up asks the interfaces for menu_down and Down for menu_up. Neither sends a standart_action, and
// their releases send only any_key.
INSTANTIATE_TEST_SUITE_P(
    Keys, InputFixedKeyTest,
    ::testing::Values(
        FixedKeyCase{"Escape", DIK_ESCAPE, "standart_action(escape|1);", "standart_action(escape|0);"},
        FixedKeyCase{"Backspace", DIK_BACK, "standart_action(backspace|1);", "standart_action(backspace|0);"},
        FixedKeyCase{"Enter", DIK_RETURN, "standart_action(enter|1);iface(enter_pressed);",
                     "standart_action(enter|0);iface(enter_released);"},
        FixedKeyCase{"NumPadEnter", DIK_NUMPADENTER, "standart_action(enter|1);iface(enter_pressed);",
                     "standart_action(enter|0);iface(enter_released);"},
        FixedKeyCase{"NumPad4", DIK_NUMPAD4, "standart_action(left|1);iface(menu_left);", "standart_action(left|0);"},
        FixedKeyCase{"Right", DIK_RIGHT, "standart_action(right|1);iface(menu_right);", "standart_action(right|0);"},
        FixedKeyCase{"NumPad6", DIK_NUMPAD6, "standart_action(right|1);iface(menu_right);",
                     "standart_action(right|0);"},
        FixedKeyCase{"UpAsksForMenuDown", DIK_UP, "iface(menu_down);", ""},
        FixedKeyCase{"NumPad8AsksForMenuDown", DIK_NUMPAD8, "iface(menu_down);", ""},
        FixedKeyCase{"DownAsksForMenuUp", DIK_DOWN, "iface(menu_up);", ""},
        FixedKeyCase{"NumPad2AsksForMenuUp", DIK_NUMPAD2, "iface(menu_up);", ""},
        FixedKeyCase{"UnboundKey", DIK_A, "", ""}),
    [](const ::testing::TestParamInfo<FixedKeyCase>& info) { return std::string(info.param.label); });

struct HeldCase {
    const char* label;
    BYTE key;
    BYTE twin;
    // The getter of the flag under test, called on the fixture's input through a pointer to
    // member.
    bool (CNInput::*held)() const;
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.label; }

class InputHeldTest : public InputTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(InputHeldTest, EitherKeySetsAndEitherReleaseClears) {
    const HeldCase& c = GetParam();
    Start("");
    backend->SetKey(c.key, true);
    Pass();
    EXPECT_TRUE((*input.*c.held)());
    Pass();
    EXPECT_TRUE((*input.*c.held)()) << "held across passes";
    backend->SetKey(c.twin, true);
    Pass();
    backend->SetKey(c.twin, false);
    Pass();
    EXPECT_FALSE((*input.*c.held)()) << "the twin's release clears it while the key is still down";
    backend->SetKey(c.key, false);
    Pass();
    backend->SetKey(c.twin, true);
    Pass();
    // Once both keys are up, the twin alone sets the flag again.
    EXPECT_TRUE((*input.*c.held)());
}

INSTANTIATE_TEST_SUITE_P(
    Flags, InputHeldTest,
    ::testing::Values(HeldCase{"Left", DIK_LEFT, DIK_NUMPAD4, &CNInput::KeyLeftHeld},
                      HeldCase{"Right", DIK_RIGHT, DIK_NUMPAD6, &CNInput::KeyRightHeld},
                      HeldCase{"Up", DIK_UP, DIK_NUMPAD8, &CNInput::KeyUpHeld},
                      HeldCase{"Down", DIK_DOWN, DIK_NUMPAD2, &CNInput::KeyDownHeld}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.label); });

TEST_F(InputTest, HeldKeyPressesAndReleasesOnce) {
    Start();
    backend->SetKey(DIK_SPACE, true);
    EXPECT_EQ(Pass(), "key_action(jump|1);");
    // A key held across passes sends nothing after its press.
    EXPECT_EQ(Pass(), "");
    EXPECT_EQ(Pass(), "");
    backend->SetKey(DIK_SPACE, false);
    EXPECT_EQ(Pass(), "key_action(jump|0);any_key();");
    EXPECT_EQ(Pass(), "");
}

// A tap shorter than a pass is seen as a press on the next pass and a
// release on the one after, for the held flags as for the actions.
TEST_F(InputTest, KeyDownAndUpBetweenPassesIsOnePress) {
    Start();
    backend->SetKey(DIK_SPACE, true);
    backend->SetKey(DIK_SPACE, false);
    backend->SetKey(DIK_LEFT, true);
    backend->SetKey(DIK_LEFT, false);
    // Both taps show as presses on one pass, in key code order, with Space before Left.
    EXPECT_EQ(Pass(), "key_action(jump|1);key_action(walk|1);standart_action(left|1);iface(menu_left);");
    EXPECT_TRUE(input->KeyLeftHeld());
    EXPECT_EQ(Pass(), "key_action(jump|0);key_action(walk|0);standart_action(left|0);any_key();");
    EXPECT_FALSE(input->KeyLeftHeld());
    EXPECT_EQ(Pass(), "");
}

TEST_F(InputTest, ButtonDownAndUpBetweenPassesIsOneClick) {
    Start();
    backend->MoveMouse(4, 5);
    Pass();
    backend->SetMouseButton(0, true);
    backend->SetMouseButton(0, false);
    // The press shows on this pass and the release on the next, as with keys.
    EXPECT_EQ(Pass(), "iface(down 0 4 5);");
    EXPECT_TRUE(input->LeftButtonHeld());
    EXPECT_EQ(Pass(), "iface(up 0 4 5);");
    EXPECT_FALSE(input->LeftButtonHeld());
}

TEST_F(InputTest, ManyReleasesMakeOneAnyKeyAfterThem) {
    Start();
    for (BYTE code : {DIK_A, DIK_SPACE, DIK_ESCAPE}) {
        backend->SetKey(code, true);
    }
    Pass();
    for (BYTE code : {DIK_A, DIK_SPACE, DIK_ESCAPE}) {
        backend->SetKey(code, false);
    }
    // A is unbound and sends nothing of its own, but shares the single any_key after the pass's
    // releases.
    EXPECT_EQ(Pass(), "standart_action(escape|0);key_action(jump|0);any_key();");
}

TEST_F(InputTest, AssignModeReportsTheFirstReleaseOnly) {
    Start();
    backend->SetKey(DIK_ESCAPE, true);
    EXPECT_EQ(Pass(), "standart_action(escape|1);");
    input->SetAssignKeyMode(true);
    backend->SetKey(DIK_SEMICOLON, true);
    backend->SetKey(DIK_LWIN, true);
    Pass();
    backend->SetKey(DIK_ESCAPE, false);
    backend->SetKey(DIK_SEMICOLON, false);
    // Escape was down before the mode began, yet as the first key released in code order it is the
    // one reported. The mode then ends, and the usual releases still go out on the same pass.
    EXPECT_EQ(Pass(), "key_assign(Esc|false);standart_action(escape|0);key_action(semi|0);any_key();");
    EXPECT_FALSE(input->AssignKeyMode());
    input->SetAssignKeyMode(true);
    backend->SetKey(DIK_LWIN, false);
    // LWin has no key name, so it is reported as "undefined key".
    EXPECT_EQ(Pass(), "key_assign(undefined key|false);any_key();");
    EXPECT_EQ(Tap(DIK_ESCAPE), "standart_action(escape|0);any_key();") << "the mode ended";
}

TEST_F(InputTest, WithoutDispatchOnlyBoundKeysFallSilent) {
    Start();
    input->SetDispatchActions(false);
    backend->SetKey(DIK_LEFT, true);
    backend->SetKey(DIK_SPACE, true);
    backend->SetMouseButton(1, true);
    // With dispatch off, only bound keys fall silent: Space's jump and Left's walk are not sent.
    // The mouse1 action and Left's fixed outputs still go out.
    EXPECT_EQ(Pass(), "iface(down 1 0 0);key_action(mouse1|0);standart_action(left|1);iface(menu_left);");
    input->SetDispatchActions(true);
    backend->SetKey(DIK_SPACE, false);
    // With dispatch back on, Space's release sends jump 0 even though its press was never sent.
    EXPECT_EQ(Pass(), "key_action(jump|0);any_key();");
}

// A key held as the keyboard is lost is let go, and pressed anew once the
// keyboard is taken again and the key is still down; a key held as the
// window loses the focus was let go in the other window.
TEST_F(InputTest, LostKeyboardReadsAsEveryKeyUpAndIsTakenAgain) {
    Start();
    backend->SetKey(DIK_LEFT, true);
    Pass();
    backend->LoseAtNextRead(DeviceKind::Keyboard);
    // The lost read sees every key up, so the held Left is released.
    EXPECT_EQ(Pass(), "key_action(walk|0);standart_action(left|0);any_key();");
    EXPECT_FALSE(input->KeyLeftHeld());
    // The next pass takes the keyboard again and finds Left still down, so it is pressed anew.
    EXPECT_EQ(Pass(), "key_action(walk|1);standart_action(left|1);iface(menu_left);");
    EXPECT_TRUE(input->KeyLeftHeld());
    backend->SetFocus(false);
    // Losing the focus releases the held Left.
    EXPECT_EQ(Pass(), "key_action(walk|0);standart_action(left|0);any_key();");
    EXPECT_FALSE(input->KeyLeftHeld());
    EXPECT_EQ(Pass(), "");
    backend->SetFocus(true);
    // With the focus back and Left still down, nothing is sent and the flag stays clear.
    EXPECT_EQ(Pass(), "");
    EXPECT_FALSE(input->KeyLeftHeld());
    EXPECT_EQ(Tap(DIK_SPACE), "key_action(jump|0);any_key();");
}

TEST_F(InputTest, LostMouseMakesUpNoClickAndIsTakenAgain) {
    Start();
    backend->SetMouseButton(1, true);
    Pass();
    backend->LoseAtNextRead(DeviceKind::Mouse);
    EXPECT_EQ(Pass(), "") << "a held button is not released by a lost read";
    EXPECT_TRUE(backend->MouseCaptured());
    backend->SetMouseButton(1, false);
    // The button's release arrives normally once it really happens.
    EXPECT_EQ(Pass(), "iface(up 1 0 0);key_action(mouse1|1);");
}

TEST_F(InputTest, InactiveApplicationLetsTheDevicesGo) {
    Start();
    // A cleared g_AppActive makes the next pass free the mouse, and setting it back takes the
    // mouse again.
    g_AppActive = 0;
    Pass();
    EXPECT_FALSE(backend->MouseCaptured());
    g_AppActive = 1;
    Pass();
    EXPECT_TRUE(backend->MouseCaptured());
}

TEST_F(InputTest, RebindingTakesEffectOnceTheFileIsWrittenAndRead) {
    Start();
    input->SetAction("Jump", ";");
    // SetAction changes only the bindings; the key slots keep sending the old actions until the
    // file is saved and read again.
    EXPECT_EQ(Tap(DIK_SEMICOLON), "key_action(semi|0);any_key();") << "keys send what they sent";
    ASSERT_EQ(input->SaveActions(), plat::S_OK);
    ASSERT_EQ(input->LoadActions(CNInput::kActionsFile), plat::S_OK);
    EXPECT_EQ(Tap(DIK_SEMICOLON), "key_action(jump|0);any_key();");
    // Space no longer sends jump, which moved to ";".
    EXPECT_EQ(Tap(DIK_SPACE), "any_key();");
    // semi gave up ";" to jump.
    EXPECT_EQ(input->GetBindings().FindAction("semi")->keyName, "undefined key");
}

// The game's actions the damaged file does not give keep the game's keys.
TEST_F(InputTest, AMouseBindingWithoutAButtonNumberIsLoggedAndNotWrittenBack) {
    Start("jump;Jump;Space;false\r\nfire;Fire;left;true\r\n");
    EXPECT_TRUE(log.Contains("action \"fire\" names no mouse button (\"left\")"));
    input->SaveActionsOnExit();
    // The good jump line is saved, then the game's own menu and restart that the file lacked. The
    // fire line is dropped.
    EXPECT_EQ(ReadBytes("Actions.cfg"),
              Bytes("jump;Jump;Space;false\r\nmenu;menu;Esc;false\r\nrestart;restart;R;false\r\n"));
}

TEST_F(InputTest, UnreadableFileLeavesTheBindings) {
    Start();
    // A file that cannot be read gives a negative result.
    EXPECT_LT(input->LoadActions("missing.cfg"), 0);
    // All five actions of kActions remain after the failed load.
    EXPECT_EQ(input->GetBindings().GetActionNames().size(), 5u);
    EXPECT_EQ(Tap(DIK_SPACE), "key_action(jump|0);any_key();");
}

}  // namespace
