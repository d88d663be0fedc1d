// The whole start-up, main loop and shutdown, driven through a scripted
// message queue on a recording device.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Input/NInput.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/ScreenQuad.h"
#include "core/FrameValues.h"
#include "core/PApplication.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "core/Settings.h"
#include "game/progress/PGameData.h"
#include "game/weapons/PWeaponsSystem.h"
#include "platform/ScriptedMessageSource.h"
#include "platform/input/DirectInput.h"
#include "platform/input/ScriptedInputBackend.h"
#include "platform/gfx/Recording.h"
#include "scene/PAnimationRegistry.h"
#include "scene/PMeshLibrary.h"
#include "scene/PParticlesManager.h"
#include "script/PScriptManager.h"
#include "support/ChildWait.h"
#include "support/LogCapture.h"
#include "support/ShownBoxes.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"
#include "support/SourcePaths.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::win;

// Gives the main loop one step whenever its queue is empty: a step pushes
// messages or looks at the state between two passes. Once the steps are
// used up the window is closed.
class SteppedMessages : public ScriptedMessageSource {
public:
    // Queues a step to run the next time the message queue is empty.
    void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }

    // A step runs only when no message is pending. Once the steps are used up and the queue is
    // empty, WM_CLOSE is pushed, and only once, because closed_ is set first.
    bool PeekMessage(MSG& message) override {
        if (Pending() == 0 && !steps_.empty()) {
            // The step is taken off the queue before it runs, so a step that queues further steps
            // adds them after the ones already waiting.
            const std::function<void()> step = std::move(steps_.front());
            steps_.pop_front();
            step();
        } else if (Pending() == 0 && !closed_) {
            closed_ = true;
            Push(WM_CLOSE);
        }
        return ScriptedMessageSource::PeekMessage(message);
    }

    bool Closed() const { return closed_; }

private:
    std::deque<std::function<void()>> steps_;
    bool closed_ = false;
};

// Counts how often main's loop gets past Update, so a test can see whether scripts ran between two
// steps.
constexpr const char* kPassCounter = R"(
passes = 0
while true do
  passes = passes + 1
  Update()
end
)";

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The effects and the error texture come from the source tree so that the renderer has
        // what it loads at start.
        for (const char* file : {"effects/error.fx", "effects/simple.fx", "textures/error.tga"}) {
            WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
        }
        WriteList("main t_system\n");
        WriteScript("main", kCommandReader);
        // Without key bindings the input task, and so the game, does not start.
        WriteBytes("Actions.cfg", Bytes("menu;menu;Esc;false\r\n"));
    }

    // A failed start leaves services behind, as it does in the game.
    void TearDown() override {
        // Deleting through each getter is a no-op after a full shutdown, where they return null,
        // and frees what a failed start left.
        delete GetScriptManager();
        delete GetMeshLibrary();
        delete GetGameData();
        delete CPAnimationRegistry::Instance();
        delete GetMaterialManager();
        delete GetKernel();
        delete GetConfig();
        CollectGarbage();
        ResetSettings();
        // The main loop changes these globals, so they go back to their starting values for the
        // next test.
        FrameCounter = 0;
        DeltaTime = 0.0f;
        g_AppActive = 1;
    }

    void WriteList(const std::string& text) { WriteBytes("data/scripts/list.dat", Bytes(text)); }
    void WriteScript(const std::string& name, const std::string& source) {
        WriteBytes("data/scripts/" + name + ".lua", Bytes(source));
    }

    void Run(bool deviceBegins = true) {
        // When deviceBegins is false the factory returns null, which stands for a renderer that
        // cannot begin.
        CPApplication application(&messages_, [this, deviceBegins]() -> plat::gfx::Direct3D* {
            return deviceBegins ? plat::gfx::CreateRecordingDirect3D(&recording_) : nullptr;
        });
        application.RunApplication(nullptr);
    }

    // The main window's drawing area, looked at in the first pass.
    void LookAtWindowSize(int& width, int& height) {
        messages_.Then([&width, &height] {
            width = GetKernel()->GetMainWindow()->ClientWidth();
            height = GetKernel()->GetMainWindow()->ClientHeight();
        });
    }

    std::string Global(const std::string& script, const char* name) const {
        // Reads a script global as text; an unset one reads "nil".
        return ScriptGlobal(*GetScriptManager()->FindScript(script), name);
    }

    size_t Resets() const {
        // rfind from position 0 only matches at the start, so this counts recorded calls that
        // begin with "Reset(".
        return std::count_if(recording_.calls.begin(), recording_.calls.end(),
                             [](const std::string& call) { return call.rfind("Reset(", 0) == 0; });
    }

    ScratchFolder folder_;
    SteppedMessages messages_;
    plat::gfx::Recording recording_;
};

TEST_F(ApplicationTest, MinimiseStopsTheTasksAndRestoreResetsTheDeviceAndResumesThem) {
    WriteScript("main", kPassCounter);
    uint32_t frames = 0;
    std::string passes;
    size_t resets = 0;
    // Minimising suspends the timer and the scripts, so the next step snapshots the frame count,
    // the passes and the resets, and the step after that checks that nothing moved.
    messages_.Then([&] { messages_.Push(WM_SIZE, SIZE_MINIMIZED); });
    messages_.Then([&] {
        EXPECT_EQ(g_AppActive, 0);
        EXPECT_TRUE(GetKernel()->IsSuspended(GetGlobalTimer()));
        frames = FrameCounter;
        passes = Global("main", "passes");
        resets = Resets();
    });
    messages_.Then([&] {
        EXPECT_EQ(FrameCounter, frames);
        EXPECT_EQ(Global("main", "passes"), passes);
        EXPECT_EQ(DeltaTime, 0.0f);
        messages_.Push(WM_SIZE, SIZE_RESTORED);
    });
    messages_.Then([&] {
        EXPECT_EQ(g_AppActive, 1);
        EXPECT_EQ(Resets(), resets + 1);
        EXPECT_TRUE(GetKernel()->IsRunning(GetGlobalTimer()));
        // The device is reset exactly once, and one frame has run between the restore and this
        // step.
        EXPECT_EQ(FrameCounter, frames + 1);
        EXPECT_NE(Global("main", "passes"), passes);
    });
    Run();
}

TEST_F(ApplicationTest, TypedCharacterReachesEveryRunningInterfaceScriptAsKey) {
    WriteList("main t_system\nmenu t_interface interface\nhud t_interface interface\nscore t_system\n");
    for (const char* name : {"menu", "hud", "score"}) {
        WriteScript(name, kCommandReader);
    }
    messages_.Then([&] {
        // The scripts are started as tasks in the first step, so that all of them are running when
        // the character arrives.
        for (const char* name : {"menu", "hud", "score"}) {
            GetKernel()->AddTask(GetScriptManager()->FindScript(name));
        }
    });
    messages_.Then([&] { messages_.Push(WM_CHAR, 'a'); });
    messages_.Then([&] {
        // 'a' arrives as key(97) only in the interface scripts; the system scripts see nothing.
        EXPECT_EQ(Global("menu", "seen"), "key(97);");
        EXPECT_EQ(Global("hud", "seen"), "key(97);");
        EXPECT_EQ(Global("score", "seen"), "");
        EXPECT_EQ(Global("main", "seen"), "");
    });
    Run();
}

TEST_F(ApplicationTest, ClosingEndsEveryTaskAndWritesTheSettingsAndTheBindings) {
    // Held past the shutdown for a look afterwards.
    std::vector<CPRefPtr<CPTask>> tasks;
    CPRefPtr<CPLuaScript> main;
    for (const char* file : {"particles.dat", "spots.dat", "particlesystems.dat", "flames.dat", "weapons.dat"}) {
        WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
    }
    messages_.Then([&] {
        main = GetScriptManager()->FindScript("main");
        tasks = {GetRender(), GetGlobalTimer(), main, GetParticlesManager(), GetWeaponsSystem()};
        EXPECT_TRUE(GetKernel()->IsRunning(GetParticlesManager()));
        EXPECT_EQ(GetParticlesManager()->GetOrderKey(), 9000);
        EXPECT_TRUE(GetKernel()->IsRunning(GetWeaponsSystem()));
        EXPECT_EQ(GetWeaponsSystem()->GetOrderKey(), 390);
        ASSERT_NE(GetWeaponsSystem()->FindWeapon("sparks"), nullptr);
        EXPECT_EQ(GetWeaponsSystem()->FindWeapon("sparks")->size(), 1u);
        messages_.Push(WM_CLOSE);
    });
    Run();

    for (const CPRefPtr<CPTask>& task : tasks) {
        EXPECT_FALSE(task->IsRunning()) << task->GetTypeName();
    }
    // The shutdown tells main to release everything, writes config.cfg as the default settings'
    // text, and leaves the bindings as they were.
    EXPECT_EQ(ScriptGlobal(*main, "seen"), "release_all();");
    EXPECT_EQ(GetKernel(), nullptr);
    EXPECT_EQ(GetScriptManager(), nullptr);
    EXPECT_EQ(GetMaterialManager(), nullptr);
    EXPECT_EQ(GetConfig(), nullptr);
    EXPECT_EQ(ReadBytes("config.cfg"), Bytes(CPConfig().ToText()));
    EXPECT_EQ(ReadBytes("Actions.cfg"), Bytes("menu;menu;Esc;false\r\n"));
}

TEST_F(ApplicationTest, BindingsThatCannotBeReadAreKeptAndTheGamePlaysWithItsOwn) {
    fs::remove("Actions.cfg");
    // Actions.cfg becomes a link to a file that does not exist, so the bindings cannot be read;
    // the game falls back to data/actions.cfg.
    fs::create_symlink("elsewhere/actions.cfg", "Actions.cfg");
    WriteBytes("data/actions.cfg", Bytes("menu;menu;Esc;false\r\n"));
    bool inputRan = false;
    messages_.Then([&] {
        inputRan = GetInput() != nullptr && GetInput()->IsRunning();
        messages_.Push(WM_CLOSE);
    });
    Run();
    EXPECT_TRUE(inputRan);
    EXPECT_TRUE(fs::is_symlink("Actions.cfg")) << "the player's file is not written over";
    // exists follows the link, so false shows that the target was never created and the link was
    // left as it is.
    EXPECT_FALSE(fs::exists("Actions.cfg"));
}

// The id of a process that has ended.
pid_t EndedProcess() {
    // The child exits at once and is waited for, so the id names a process that has ended.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(0);
    }
    EXPECT_EQ(WaitForChild(pid), 0);
    return pid;
}

// What our writer names its temporary file for the file, in that process.
std::string TemporaryOf(const std::string& file, pid_t writer) {
    // For example, config.cfg written by process 123 gives "config.cfg.bf-writing-123-0".
    return file + ".bf-writing-" + std::to_string(writer) + "-0";
}

TEST_F(ApplicationTest, StartUpRemovesOnlyTheTemporaryFilesOfWritersThatNoLongerRun) {
    const pid_t ended = EndedProcess();
    // Those of the ended process are removed, and so is one named for this test's own process.
    const std::vector<std::string> strays = {TemporaryOf("config.cfg", ended), TemporaryOf("data/scores.dat", ended),
                                             TemporaryOf("data/saves/save0.sav", ended),
                                             TemporaryOf("actions.cfg", ::getpid())};
    // Another game's save in progress, and the player's own files.
    const std::vector<std::string> kept = {TemporaryOf("data/saves/save3.sav", ::getppid()),
                                           "notes.tmp",
                                           "notes.tmp-abc123",
                                           "data/saves/save1.sav.tmp-ab",
                                           "data/saves/save2.sav",
                                           "config.cfg.bf-writing-x-0"};
    for (const std::string& file : strays) {
        WriteBytes(file, Bytes("half"));
    }
    for (const std::string& file : kept) {
        WriteBytes(file, Bytes("theirs"));
    }
    messages_.Then([&] { messages_.Push(WM_CLOSE); });
    Run();
    for (const std::string& file : strays) {
        EXPECT_FALSE(fs::exists(file)) << file;
    }
    for (const std::string& file : kept) {
        EXPECT_EQ(ReadBytes(file), Bytes("theirs")) << file;
    }
}

// A file of the game that the player keeps elsewhere, behind links.
struct LinkedFileCase {
    const char* name;
    const char* file;
    const char* before;  // the linked file's text
    const char* after;   // a line it holds once the shutdown has written it
    int links;
};

std::ostream& operator<<(std::ostream& out, const LinkedFileCase& c) { return out << c.name; }

class ApplicationLinkTest : public ApplicationTest, public ::testing::WithParamInterface<LinkedFileCase> {};

TEST_P(ApplicationLinkTest, TheShutdownWritesThroughTheLinksAndKeepsThem) {
    const LinkedFileCase& c = GetParam();
    const fs::path target = fs::path("elsewhere") / c.file;
    WriteBytes(target, Bytes(c.before));
    // Each hop in links/ leads to the one before, the first to the target.
    fs::create_directories("links");
    // For 3 links, hop1 leads to ../elsewhere/config.cfg, hop2 leads to hop1, and config.cfg leads
    // to links/hop2; with 1 link the file leads straight to the target.
    fs::path hopLeadsTo = fs::path("..") / target;
    for (int hop = 1; hop < c.links; ++hop) {
        const std::string name = "hop" + std::to_string(hop);
        fs::create_symlink(hopLeadsTo, fs::path("links") / name);
        hopLeadsTo = name;
    }
    fs::remove(c.file);
    fs::create_symlink(c.links == 1 ? target : fs::path("links") / hopLeadsTo, c.file);
    messages_.Then([&] { messages_.Push(WM_CLOSE); });
    Run();

    EXPECT_TRUE(fs::is_symlink(c.file));
    const std::vector<uint8_t> written = ReadBytes(target);
    // The leading "\n" in after requires the line to follow other written text.
    EXPECT_NE(std::string(written.begin(), written.end()).find(c.after), std::string::npos);
    // Only the target stays in elsewhere, so the temporary written beside it has replaced it.
    EXPECT_EQ(std::distance(fs::directory_iterator("elsewhere"), {}), 1) << "no temporary file stays";
}

INSTANTIATE_TEST_SUITE_P(
    Files, ApplicationLinkTest,
    ::testing::Values(LinkedFileCase{"Settings", "config.cfg", "screenWidth = 800\r\n", "\nscreenWidth = 800\r\n", 1},
                      LinkedFileCase{"Bindings", "Actions.cfg", "// mine\r\nmenu;menu;Esc;false\r\n",
                                     "menu;menu;Esc;false\r\n", 1},
                      LinkedFileCase{"SettingsThroughThreeLinks", "config.cfg", "screenWidth = 800\r\n",
                                     "\nscreenWidth = 800\r\n", 3}),
    [](const ::testing::TestParamInfo<LinkedFileCase>& info) { return info.param.name; });

// Sets the umask until destroyed.
class Umask {
public:
    // The previous mask is kept so the destructor can put it back.
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

// The permission bits of the file the name leads to.
mode_t ModeOf(const char* file) { return static_cast<mode_t>(fs::status(file).permissions()); }

TEST_F(ApplicationTest, ANewFileTakesTheModeTheUmaskLeavesAndAReplacedOneKeepsItsOwn) {
    fs::permissions("Actions.cfg", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // With 077, a new file gets 0666 & ~077 = 0600, while Actions.cfg, set to 0640 beforehand,
    // keeps 0640 when it is replaced.
    const Umask umask(077);
    messages_.Then([&] { messages_.Push(WM_CLOSE); });
    Run();

    EXPECT_EQ(ModeOf("config.cfg"), 0600u);
    EXPECT_EQ(ModeOf("Actions.cfg"), 0640u);
}

TEST_F(ApplicationTest, RendererThatCannotBeginGoesStraightToTheLastStage) {
    // Without a device, start-up ends before the kernel, materials, config and timer remain. The
    // script manager is still there, main never ran, and no file is written.
    Run(false);

    EXPECT_EQ(GetKernel(), nullptr);
    EXPECT_EQ(GetMaterialManager(), nullptr);
    EXPECT_EQ(GetConfig(), nullptr);
    EXPECT_EQ(GetGlobalTimer(), nullptr);
    ASSERT_NE(GetScriptManager(), nullptr);
    EXPECT_EQ(Global("main", "seen"), "nil");
    EXPECT_FALSE(std::filesystem::exists("config.cfg"));
    EXPECT_FALSE(std::filesystem::exists("actions.cfg"));
}

// Nothing can be played: the player is told why, and no lock file stays.
TEST_F(ApplicationTest, InputThatCannotBeginIsToldAndTheGameEndsWithAFailure) {
    // The keyboard is unplugged on a scripted backend, and the real backend is restored after the
    // run.
    const auto devices = std::make_shared<plat::input::ScriptedInputBackend>();
    devices->Unplug(plat::input::DeviceKind::Keyboard);
    plat::input::SetInputBackend(devices);
    const ShownBoxes boxes;
    LogCapture log;
    CPApplication application(&messages_, [this]() -> plat::gfx::Direct3D* {
        return plat::gfx::CreateRecordingDirect3D(&recording_);
    });
    application.RunApplication(nullptr);
    plat::input::SetInputBackend(nullptr);

    const std::string told = "Brackenfold cannot start: The keyboard and mouse cannot be opened: The operation could "
                             "not be completed because the device is not plugged in (DIERR_UNPLUGGED).";
    EXPECT_EQ(application.ExitStatus(), 1);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{told});
    EXPECT_TRUE(log.Contains(told));
    // The start fails with status 1 and one box, the same text goes to the log, and no lock file
    // remains.
    EXPECT_FALSE(std::filesystem::exists("brackenfold.lock"));
}

// The bar of each loading screen, as a percentage of its full 1024 pixels.
std::vector<int> LoadingBarPercents(const plat::gfx::Recording& recording) {
    std::vector<int> percents;
    // Only the first vertex of each draw is read; a draw whose corner has y = 757.5 is taken as
    // the bar.
    for (const plat::gfx::RecordedDraw& draw : recording.draws) {
        ScreenVertex corner{};
        // A draw with fewer bytes than one vertex cannot be the bar.
        if (draw.vertices.size() < sizeof(corner)) {
            continue;
        }
        std::memcpy(&corner, draw.vertices.data(), sizeof(corner));
        if (corner.y == 757.5f) {
            // Adding 0.5 to x gives the bar's width in pixels, dividing by 10.24 gives the
            // percentage, and a further 0.5 rounds it; x = 101.9 gives 102.4 / 10.24 = 10.
            percents.push_back(static_cast<int>((corner.x + 0.5f) / 10.24f + 0.5f));
        }
    }
    return percents;
}

// A screen size of the settings, and the steps whose loading screens are
// painted: the bar lies below a screen of 758 rows or fewer, where every
// step shows the picture the first one painted.
struct LoadingScreenCase {
    const char* name;
    int width;
    int height;
    std::vector<int> painted;
};

std::ostream& operator<<(std::ostream& out, const LoadingScreenCase& c) { return out << c.name; }

class ApplicationLoadingTest : public ApplicationTest, public ::testing::WithParamInterface<LoadingScreenCase> {};

TEST_P(ApplicationLoadingTest, StartUpShowsTheLoadingStepsOnTheDrawingAreaOfTheSettings) {
    const LoadingScreenCase& c = GetParam();
    WriteBytes("config.cfg", Bytes("screenWidth = " + std::to_string(c.width) + "\r\nscreenHeight = " +
                                   std::to_string(c.height) + "\r\n"));
    // The error texture is copied as load.tga, so the loading screens have a picture to draw.
    WriteBytes("data/textures/load.tga", ReadBytes("data/textures/error.tga"));
    int width = 0;
    int height = 0;
    LookAtWindowSize(width, height);
    Run();

    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // The device has to be created at the size from the settings as well.
    const std::string device = "CreateDevice(" + std::to_string(c.width) + "x" + std::to_string(c.height) + ")";
    EXPECT_NE(std::find(recording_.calls.begin(), recording_.calls.end(), device), recording_.calls.end());
    EXPECT_EQ(LoadingBarPercents(recording_), c.painted);
}

INSTANTIATE_TEST_SUITE_P(
    Screen, ApplicationLoadingTest,
    ::testing::Values(LoadingScreenCase{"BarBelowTheScreen", 800, 600, {10}},
                      LoadingScreenCase{"BarOnTheScreen", 1024, 768, {10, 20, 45, 60, 85, 100}}),
    [](const ::testing::TestParamInfo<LoadingScreenCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A folder the game is started from, set up by one function, and the file
// the player must be told is missing.
struct MissingDataCase {
    const char* name;
    void (*prepare)();
    const char* missing;
};

std::ostream& operator<<(std::ostream& out, const MissingDataCase& c) { return out << c.name; }

// Each prepare function changes the folder SetUp wrote before the game starts.
void RemoveData() { std::filesystem::remove_all("data"); }

void RemoveDataAndBindings() {
    RemoveData();
    std::filesystem::remove("Actions.cfg");
}

void ListWithoutMain() {
    WriteBytes("data/scripts/list.dat", Bytes("menu t_interface interface\n"));
    WriteBytes("data/scripts/menu.lua", Bytes("Update()\n"));
}

void MainFileMissing() { std::filesystem::remove("data/scripts/main.lua"); }

void BinaryList() { WriteBytes("data/scripts/list.dat", {0x7f, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0x89, '\n', 0xfe}); }

constexpr const char* kNoFolder = "there is no folder \"data\"";
constexpr const char* kNoMain = "there is no script \"main\" (data/scripts/main.lua, listed in data/scripts/list.dat)";

class ApplicationWithoutDataTest : public ApplicationTest, public ::testing::WithParamInterface<MissingDataCase> {};

TEST_P(ApplicationWithoutDataTest, SaysWhatIsMissingEndsWithAFailureAndWritesNothing) {
    GetParam().prepare();
    const bool hadBindings = std::filesystem::exists("Actions.cfg");
    const ShownBoxes boxes;
    // The factory still offers a device, so no recorded call shows that start-up stopped before
    // the renderer.
    CPApplication application(&messages_, [this]() -> plat::gfx::Direct3D* {
        return plat::gfx::CreateRecordingDirect3D(&recording_);
    });
    application.RunApplication(nullptr);

    EXPECT_EQ(application.ExitStatus(), 1);
    // The message names what is missing and the folder the game was started from.
    const std::string told = "Brackenfold cannot start: The game's data is missing: " +
                             std::string(GetParam().missing) + " in the folder " + folder_.Path().string() +
                             ".\nStart the game from the folder that holds its data folder.";
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{told});
    EXPECT_TRUE(recording_.calls.empty());
    EXPECT_EQ(GetKernel(), nullptr);
    EXPECT_EQ(GetScriptManager(), nullptr);
    EXPECT_FALSE(std::filesystem::exists("config.cfg"));
    // The bindings file is neither made nor removed, and when it existed before its text is
    // unchanged.
    EXPECT_EQ(std::filesystem::exists("Actions.cfg"), hadBindings);
    if (hadBindings) {
        EXPECT_EQ(ReadBytes("Actions.cfg"), Bytes("menu;menu;Esc;false\r\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, ApplicationWithoutDataTest,
                         ::testing::Values(MissingDataCase{"NoDataAndNoBindings", RemoveDataAndBindings, kNoFolder},
                                           MissingDataCase{"BindingsButNoData", RemoveData, kNoFolder},
                                           MissingDataCase{"ListWithoutMain", ListWithoutMain, kNoMain},
                                           MissingDataCase{"MainScriptFileMissing", MainFileMissing, kNoMain},
                                           MissingDataCase{"BinaryScriptList", BinaryList, kNoMain}),
                         [](const ::testing::TestParamInfo<MissingDataCase>& info) { return info.param.name; });

}  // namespace

namespace {

// A setting no game can use, and the line the shutdown writes in its place.
struct UnusableSettingCase {
    const char* name;
    const char* line;
    const char* written;
};

std::ostream& operator<<(std::ostream& out, const UnusableSettingCase& c) { return out << c.name; }

class ApplicationSettingsTest : public ApplicationTest, public ::testing::WithParamInterface<UnusableSettingCase> {};

TEST_P(ApplicationSettingsTest, AnUnusableSettingIsLoggedAndItsReplacementIsWrittenBack) {
    WriteBytes("config.cfg", Bytes(std::string(GetParam().line) + "\r\n"));
    LogCapture log;
    Run();

    // The key is the text before the first space, e.g. "screenWidth" from "screenWidth = 100000".
    const std::string key = std::string(GetParam().line).substr(0, std::string(GetParam().line).find(' '));
    EXPECT_TRUE(log.Contains("Setting " + key + ": ")) << key;
    const std::vector<uint8_t> saved = ReadBytes("config.cfg");
    // The replacement has to appear as a whole line, after a newline and ending in CRLF.
    EXPECT_NE(std::string(saved.begin(), saved.end()).find(std::string("\n") + GetParam().written + "\r\n"),
              std::string::npos);
    // The config holds only the one line, so the device is made at the default 640x480 in every
    // case.
    EXPECT_NE(std::find(recording_.calls.begin(), recording_.calls.end(), "CreateDevice(640x480)"),
              recording_.calls.end());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ApplicationSettingsTest,
    ::testing::Values(UnusableSettingCase{"HugeWidth", "screenWidth = 100000", "screenWidth = 640"},
                      UnusableSettingCase{"HugeHeight", "screenHeight = 100000", "screenHeight = 480"},
                      UnusableSettingCase{"TextureDetailBeyondEveryMipLevel", "texlod = 40", "texlod = -1"},
                      UnusableSettingCase{"FrequencyNoOneHears", "frequency = 5", "frequency = 22050"},
                      UnusableSettingCase{"NineChannels", "channels = 9", "channels = 2"},
                      UnusableSettingCase{"DifficultyBeyondHard", "cam_speed = 7", "cam_speed = 0"},
                      UnusableSettingCase{"StripFiveHigh", "screenHeight = 5", "screenHeight = 480"},
                      UnusableSettingCase{"OnePixelWide", "screenWidth = 1", "screenWidth = 640"},
                      UnusableSettingCase{"NegativeParticleSystems", "psystems = -1", "psystems = 25"},
                      UnusableSettingCase{"MultisamplingSwitchWithAFraction", "contrast = 0.5", "contrast = 1"},
                      UnusableSettingCase{"HeightWithTextAfterIt", "screenHeight = 600x", "screenHeight = 480"},
                      UnusableSettingCase{"HeightInExponentFormBelowTheLeast", "screenHeight = 4e2",
                                          "screenHeight = 480"},
                      UnusableSettingCase{"NegativeBrightness", "plane = -1", "plane = 0.5"},
                      UnusableSettingCase{"MouseThatHoldsTheCursorStill", "mouse = -1", "mouse = 0"},
                      UnusableSettingCase{"MouseThatRunsBackwards", "mouse = -5", "mouse = 0"}),
    [](const ::testing::TestParamInfo<UnusableSettingCase>& info) { return info.param.name; });

TEST_F(ApplicationTest, AWindowLargerThanTheScreenIsMadeAtTheDefaultSizeAndThatSizeIsWrittenBack) {
    // 4000x3000 is more than the screen, so the window takes the default 640x480, and that size
    // replaces the old one in the saved settings.
    WriteBytes("config.cfg", Bytes("screenWidth = 4000\r\nscreenHeight = 3000\r\n"));
    int width = 0;
    int height = 0;
    LookAtWindowSize(width, height);
    Run();

    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    const std::vector<uint8_t> saved = ReadBytes("config.cfg");
    const std::string text(saved.begin(), saved.end());
    EXPECT_NE(text.find("\nscreenWidth = 640\r\n"), std::string::npos);
    EXPECT_NE(text.find("\nscreenHeight = 480\r\n"), std::string::npos);
}

}  // namespace
