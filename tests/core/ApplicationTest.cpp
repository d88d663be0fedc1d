// The whole start-up, main loop and shutdown, driven through a scripted
// message queue on a recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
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
#include "game/weapons/PWeaponsSystem.h"
#include "platform/ScriptedMessageSource.h"
#include "platform/gfx/Recording.h"
#include "scene/PParticlesManager.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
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
    void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }

    bool PeekMessage(MSG& message) override {
        if (Pending() == 0 && !steps_.empty()) {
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
        delete GetScriptManager();
        delete GetMaterialManager();
        delete GetKernel();
        delete GetConfig();
        CollectGarbage();
        ResetSettings();
        FrameCounter = 0;
        DeltaTime = 0.0f;
        g_AppActive = 1;
    }

    void WriteList(const std::string& text) { WriteBytes("data/scripts/list.dat", Bytes(text)); }
    void WriteScript(const std::string& name, const std::string& source) {
        WriteBytes("data/scripts/" + name + ".lua", Bytes(source));
    }

    void Run(bool deviceBegins = true) {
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
        return ScriptGlobal(*GetScriptManager()->FindScript(script), name);
    }

    size_t Resets() const {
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
        for (const char* name : {"menu", "hud", "score"}) {
            GetKernel()->AddTask(GetScriptManager()->FindScript(name));
        }
    });
    messages_.Then([&] { messages_.Push(WM_CHAR, 'a'); });
    messages_.Then([&] {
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
    EXPECT_FALSE(fs::exists("Actions.cfg"));
}

TEST_F(ApplicationTest, StartUpRemovesTheTemporaryFilesOfAnInterruptedSave) {
    for (const char* file : {"config.cfg.tmp-a1B2c3", "data/scores.dat.tmp-XyZ789", "data/saves/save0.sav.tmp-000000"}) {
        WriteBytes(file, Bytes("half"));
    }
    for (const char* file : {"notes.tmp", "data/saves/save1.sav.tmp-ab", "data/saves/save2.sav"}) {
        WriteBytes(file, Bytes("theirs"));
    }
    messages_.Then([&] { messages_.Push(WM_CLOSE); });
    Run();
    for (const char* file : {"config.cfg.tmp-a1B2c3", "data/scores.dat.tmp-XyZ789", "data/saves/save0.sav.tmp-000000"}) {
        EXPECT_FALSE(fs::exists(file)) << file;
    }
    for (const char* file : {"notes.tmp", "data/saves/save1.sav.tmp-ab", "data/saves/save2.sav"}) {
        EXPECT_EQ(ReadBytes(file), Bytes("theirs")) << file;
    }
}

TEST_F(ApplicationTest, RendererThatCannotBeginGoesStraightToTheLastStage) {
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

// The bar of each loading screen, as a percentage of its full 1024 pixels.
std::vector<int> LoadingBarPercents(const plat::gfx::Recording& recording) {
    std::vector<int> percents;
    for (const plat::gfx::RecordedDraw& draw : recording.draws) {
        ScreenVertex corner{};
        if (draw.vertices.size() < sizeof(corner)) {
            continue;
        }
        std::memcpy(&corner, draw.vertices.data(), sizeof(corner));
        if (corner.y == 757.5f) {
            percents.push_back(static_cast<int>((corner.x + 0.5f) / 10.24f + 0.5f));
        }
    }
    return percents;
}

TEST_F(ApplicationTest, StartUpShowsTheLoadingStepsOnTheDrawingAreaOfTheSettings) {
    WriteBytes("config.cfg", Bytes("screenWidth = 800\r\nscreenHeight = 600\r\n"));
    WriteBytes("data/textures/load.tga", ReadBytes("data/textures/error.tga"));
    int width = 0;
    int height = 0;
    LookAtWindowSize(width, height);
    Run();

    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_NE(std::find(recording_.calls.begin(), recording_.calls.end(), "CreateDevice(800x600)"),
              recording_.calls.end());
    EXPECT_EQ(LoadingBarPercents(recording_), (std::vector<int>{10, 20, 45, 60, 85, 100}));
}

}  // namespace

namespace {

// A folder the game is started from, set up by one function, and the file
// the player must be told is missing.
struct MissingDataCase {
    const char* name;
    void (*prepare)();
};

std::ostream& operator<<(std::ostream& out, const MissingDataCase& c) { return out << c.name; }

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

class ApplicationWithoutDataTest : public ApplicationTest, public ::testing::WithParamInterface<MissingDataCase> {};

TEST_P(ApplicationWithoutDataTest, SaysWhatIsMissingEndsWithAFailureAndWritesNothing) {
    GetParam().prepare();
    const bool hadBindings = std::filesystem::exists("Actions.cfg");
    LogCapture log;
    CPApplication application(&messages_, [this]() -> plat::gfx::Direct3D* {
        return plat::gfx::CreateRecordingDirect3D(&recording_);
    });
    application.RunApplication(nullptr);

    EXPECT_EQ(application.ExitStatus(), 1);
    EXPECT_TRUE(log.Contains("The game's data is missing: there is no script \"main\" (data/scripts/main.lua, listed "
                             "in data/scripts/list.dat) in the folder " +
                             folder_.Path().string()));
    EXPECT_TRUE(recording_.calls.empty());
    EXPECT_EQ(GetKernel(), nullptr);
    EXPECT_EQ(GetScriptManager(), nullptr);
    EXPECT_FALSE(std::filesystem::exists("config.cfg"));
    EXPECT_EQ(std::filesystem::exists("Actions.cfg"), hadBindings);
    if (hadBindings) {
        EXPECT_EQ(ReadBytes("Actions.cfg"), Bytes("menu;menu;Esc;false\r\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, ApplicationWithoutDataTest,
                         ::testing::Values(MissingDataCase{"NoDataAndNoBindings", RemoveDataAndBindings},
                                           MissingDataCase{"BindingsButNoData", RemoveData},
                                           MissingDataCase{"ListWithoutMain", ListWithoutMain},
                                           MissingDataCase{"MainScriptFileMissing", MainFileMissing},
                                           MissingDataCase{"BinaryScriptList", BinaryList}),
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

    const std::string key = std::string(GetParam().line).substr(0, std::string(GetParam().line).find(' '));
    EXPECT_TRUE(log.Contains("Setting " + key + ": ")) << key;
    const std::vector<uint8_t> saved = ReadBytes("config.cfg");
    EXPECT_NE(std::string(saved.begin(), saved.end()).find(std::string("\n") + GetParam().written + "\r\n"),
              std::string::npos);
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
                      UnusableSettingCase{"MultisamplingNeitherOffNorOn", "contrast = -5", "contrast = 1"},
                      UnusableSettingCase{"NegativeBrightness", "plane = -1", "plane = 0.5"},
                      UnusableSettingCase{"MouseThatHoldsTheCursorStill", "mouse = -1", "mouse = 0"},
                      UnusableSettingCase{"MouseThatRunsBackwards", "mouse = -5", "mouse = 0"}),
    [](const ::testing::TestParamInfo<UnusableSettingCase>& info) { return info.param.name; });

TEST_F(ApplicationTest, AWindowLargerThanTheScreenIsMadeAtTheDefaultSizeAndThatSizeIsWrittenBack) {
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
