#include "core/PApplication.h"

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <type_traits>

#include "Input/NInput.h"
#include "Render/PMaterialManager.h"
#include "Sound/NAudio.h"
#include "Sound/PMusic.h"
#include "core/AtomicFile.h"
#include "core/GameFolderLock.h"
#include "core/LiveMemory.h"
#include "core/LiveTexels.h"
#include "core/MainWindowProc.h"
#include "core/PArchive.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "core/PLog.h"
#include "core/PScriptHandles.h"
#include "core/PathResolver.h"
#include "core/ReadDoor.h"
#include "core/Settings.h"
#include "game/ai/AI_Task.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/LevelLife.h"
#include "game/weapons/PWeaponsSystem.h"
#include "interface/InterfaceRegistry.h"
#include "interface/SPFontManager.h"
#include "platform/EndSignals.h"
#include "platform/FatalMessage.h"
#include "platform/SdlMessageSource.h"
#include "scene/PAnimationRegistry.h"
#include "scene/PMeshLibrary.h"
#include "scene/PParticlesManager.h"
#include "scene/PPhysics.h"
#include "script/PScriptManager.h"

using namespace plat::win;

uint8_t g_Exiting = 0;

namespace {

CPApplication* g_Application = nullptr;

constexpr int32_t kRenderOrder = 10000;
constexpr int32_t kMainScriptOrder = 20;
constexpr int32_t kMusicOrder = 12;

// Holds the task until shutdown, gives it its order key and adds it; false
// when there is no task or its Begin fails.
template <class Task>
bool StartTask(CPRefPtr<Task>& held, const std::type_identity_t<CPRefPtr<Task>>& task, int32_t orderKey) {
    held = task;
    if (held) {
        held->SetOrderKey(orderKey);
    }
    return GetKernel()->AddTask(held);
}

// What a game that played held at its most, as it counts it, for the run
// to be judged by.
void LogLivePeaks() {
    LogMessage(GetLogStream(), 0, "Live memory at its peak: %llu bytes; textures at their peak: %llu texels",
               static_cast<unsigned long long>(LiveMemory::Peak()),
               static_cast<unsigned long long>(LiveTexels::Peak()));
}

constexpr const char* kScriptList = "data/scripts/list.dat";

// The script list or the main script when it is there and cannot be opened
// (too few descriptors, no permission), with why: such a file is not
// missing. Empty when each opens or is not there.
std::string UnopenedScriptFile() {
    for (const std::string& path : {std::string(kScriptList), CPLuaScript::FilePath("main")}) {
        const ReadDoor door(ResolveReadPath(path), path);
        if (door.OpenError() != 0) {
            return path + ": " + door.Refusal();
        }
    }
    return "";
}

// The limit the process was started with, which the player can change.
std::string MemoryRanOutText() {
    std::string text = "The system gives the game no more memory";
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        text += ": its address space is limited to " + std::to_string(limit.rlim_cur >> 20) + " MB";
    }
    return text + ".";
}

}  // namespace

CPApplication* GetApplication() { return g_Application; }

// Every task the start-up creates, held from its creation to its release in
// the shutdown, so none is deleted while the loop runs, not even one that
// the loop has ended and dropped.
struct CPApplication::Tasks {
    CPRefPtr<CPMusic> music;
    CPRefPtr<CPRender> render;
    CPRefPtr<CPGlobalTimer> timer;
    CPRefPtr<CPLuaScript> main;
    CPRefPtr<CNInput> input;
    // Held beside the input task; it steps only when something runs it.
    CPRefPtr<CPPhysics> physics;
    // Held; a level's start adds it.
    CPRefPtr<AI_Task> ai;
    CPRefPtr<CPParticlesManager> particles;
    CPRefPtr<CPWeaponsSystem> weapons;
};

CPApplication::CPApplication(MessageSource* messages, CPRender::Direct3DFactory makeDirect3D)
    : messages_(messages), makeDirect3D_(std::move(makeDirect3D)) {
    g_Application = this;
}

CPApplication::~CPApplication() {
    if (g_Application == this) {
        g_Application = nullptr;
    }
}

void CPApplication::RunApplication(HINSTANCE instance) {
    const EndSignals endSignals;
    // Before anything is read or written, the log included: a folder
    // without the game's data is left as it was found.
    if (!HasDataFolder()) {
        exitStatus_ = 1;
        return;
    }
    const GameFolderLock lock;
    if (!TakeTheFolder(lock)) {
        exitStatus_ = 1;
        return;
    }
    // Unwound to here, what the start made is left as it stands, the lock
    // going last.
    try {
        RunInTheFolder(instance);
    } catch (const std::bad_alloc&) {
        TellMemoryRanOut();
    }
}

void CPApplication::RunInTheFolder(HINSTANCE instance) {
    RemoveStrayTemporaryFiles();
    MountArchives();
    CreateServices();
    GetScriptManager()->LoadScriptList();
    // Without the game's data there is nothing to run: say so and leave
    // every file as it was.
    if (!HasGameData()) {
        DeleteServices();
        exitStatus_ = 1;
        return;
    }
    GetConfig()->Load("config.cfg");
    GetGameData()->LoadStrings();
    HWND window = nullptr;
    // Without a window there is nothing to play on: say so and leave every
    // file as it was.
    if (plat::Failed(CreateMainWindow(instance, &window, g_Settings.fullScreen == 0, g_Settings.screenWidth,
                                      g_Settings.screenHeight, "Brackenfold"))) {
        CannotStart("No window can be opened: " + windowError_ + ".");
        DeleteServices();
        return;
    }
    Tasks tasks;
    const Stage stage = StartTasks(tasks, instance, window);
    if (stage == Stage::A) {
        playing_ = true;
        GetKernel()->Run();
        ShutdownStageA();
    }
    if (stage != Stage::C) {
        ShutdownStageB(tasks);
    }
    ShutdownStageC(tasks);
    if (stage == Stage::A) {
        LogLivePeaks();
    }
    // Nothing could be drawn, or nothing played: the player is told why
    // rather than left with a window that never shows the game.
    if (stage != Stage::A) {
        CannotStart(startFailure_);
    }
    if (mainError_) {
        ReportStoppedMainScript();
        exitStatus_ = 1;
    }
}

// A second copy leaves every file of the first alone, its log too; so does
// a copy that cannot tell whether there is a first.
bool CPApplication::TakeTheFolder(const GameFolderLock& lock) {
    if (lock.HeldByAnother()) {
        plat::win::ShowFatalMessageOutsideTheLog(
            "Brackenfold cannot start", "Another copy of the game runs in the folder " +
                                            std::filesystem::current_path().string() +
                                            ".\nOnly one can play in a folder at a time, as both would write the same "
                                            "saves and settings.");
        return false;
    }
    if (!lock.CannotTell().empty()) {
        plat::win::ShowFatalMessageOutsideTheLog(
            "Brackenfold cannot start", "Whether another copy of the game runs in the folder " +
                                            std::filesystem::current_path().string() + " cannot be told: " +
                                            lock.CannotTell() + ".\nOnly one can play in a folder at a time.");
        return false;
    }
    if (!lock.Failure().empty()) {
        LogMessage(GetLogStream(), 0, "The game folder cannot be locked against a second copy: %s",
                   lock.Failure().c_str());
    }
    if (!lock.Note().empty()) {
        LogMessage(GetLogStream(), 0, "The game folder is held without the system's lock: %s", lock.Note().c_str());
    }
    return true;
}

// Told outside the log, as a log file would be a file the folder did not
// hold before.
bool CPApplication::HasDataFolder() {
    std::error_code ignored;
    if (std::filesystem::is_directory(ResolveReadPath("data"), ignored)) {
        return true;
    }
    plat::win::ShowFatalMessageOutsideTheLog(
        "Brackenfold cannot start", "The game's data is missing: there is no folder \"data\" in the folder " +
                                        std::filesystem::current_path().string() +
                                        ".\nStart the game from the folder that holds its data folder.");
    return false;
}

// Nothing is written: what was being made may be half made. The telling
// needs memory too; without it a fixed line is all that goes out.
void CPApplication::TellMemoryRanOut() {
    exitStatus_ = 1;
    try {
        plat::win::ShowFatalMessage(playing_ ? "Brackenfold stopped" : "Brackenfold cannot start", MemoryRanOutText());
    } catch (const std::bad_alloc&) {
        std::fputs("Brackenfold: the system gives the game no more memory.\n", stderr);
    }
}

void CPApplication::CannotStart(const std::string& why) {
    plat::win::ShowFatalMessage("Brackenfold cannot start", why);
    exitStatus_ = 1;
}

bool CPApplication::HasGameData() const {
    if (GetScriptManager()->FindScript("main")) {
        return true;
    }
    const std::string unopened = UnopenedScriptFile();
    if (!unopened.empty()) {
        plat::win::ShowFatalMessage("Brackenfold cannot start", "The game's data cannot be read: " + unopened + ".");
        return false;
    }
    const std::filesystem::path folder = std::filesystem::current_path();
    plat::win::ShowFatalMessage(
        "Brackenfold cannot start",
        "The game's data is missing: there is no script \"main\" (" + CPLuaScript::FilePath("main") +
            ", listed in " + kScriptList + ") in the folder " + folder.string() +
            ".\nStart the game from the folder that holds its data folder.");
    return false;
}

// The services of a start that stops before the window: nothing is written.
void CPApplication::DeleteServices() {
    delete GetScriptManager();
    delete GetGameData();
    delete CPAnimationRegistry::Instance();
    delete GetSoundBank();
    delete GetMeshLibrary();
    delete GetMaterialManager();
    delete GetKernel();
    delete GetConfig();
    CollectGarbage();
}

// A stopped main script leaves nothing to play: the game ends as a close
// does, and then says why.
void CPApplication::WatchMainScript(const CPRefPtr<CPLuaScript>& main) {
    main->SetStopHandler([this](const CPLuaScript&, const CPLuaScript::Error& error) {
        if (mainError_) {
            return;
        }
        mainError_ = std::make_unique<CPLuaScript::Error>(error);
        if (const CPKernel* kernel = GetKernel(); kernel != nullptr && kernel->GetMessageSource() != nullptr) {
            kernel->GetMessageSource()->PostQuitMessage(1);
        }
    });
}

void CPApplication::ReportStoppedMainScript() const {
    const std::string where =
        mainError_->file + (mainError_->line > 0 ? ", line " + std::to_string(mainError_->line) : std::string());
    plat::win::ShowFatalMessage("Brackenfold stopped",
                                "The script \"main\" stopped on an error (" + where + "):\n" + mainError_->message);
}

// Each constructor publishes its instance pointer.
void CPApplication::CreateServices() {
    new CPConfig;
    new CPKernel;
    new CPScriptManager;
    new CPMaterialManager;
    new CPMeshLibrary;
    new CNAudio;
    new CPAnimationRegistry;
    new CPGameData;
}

int32_t CPApplication::CreateMainWindow(HINSTANCE, HWND* windowOut, bool windowed, int32_t width, int32_t height,
                                        const std::string& title) {
    window_ = Window::Create(title, width, height, windowed, &windowError_);
    const SettingValues defaults;
    if (!window_ && width == defaults.screenWidth && height == defaults.screenHeight) {
        LogMessage(GetLogStream(), 0, "Window: %dx%d, the default size, cannot be made", width, height);
    } else if (!window_) {
        LogMessage(GetLogStream(), 0, "Window: %dx%d cannot be made; trying the default size, %dx%d", width, height,
                   defaults.screenWidth, defaults.screenHeight);
        window_ = WindowOfTheDefaultSize(title, windowed, windowError_);
    }
    if (!window_) {
        return static_cast<int32_t>(plat::E_FAIL);
    }
    *windowOut = window_.get();
    return 0;
}

// The size every screen can show, also kept in the settings, so the next
// start asks for what worked.
std::unique_ptr<Window> CPApplication::WindowOfTheDefaultSize(const std::string& title, bool windowed,
                                                              std::string& why) {
    const SettingValues defaults;
    g_Settings.screenWidth = defaults.screenWidth;
    g_Settings.screenHeight = defaults.screenHeight;
    return Window::Create(title, defaults.screenWidth, defaults.screenHeight, windowed, &why);
}

void CPApplication::ConnectKernel(HINSTANCE instance, HWND window) {
    if (messages_ == nullptr) {
        ownMessages_ = std::make_unique<SdlMessageSource>(window);
        messages_ = ownMessages_.get();
    }
    messages_->SetWindowProc(MainWindowProc);
    CPKernel* kernel = GetKernel();
    kernel->SetMessageSource(messages_);
    kernel->SetMainWindow(window, instance);
}

CPApplication::Stage CPApplication::StartTasks(Tasks& tasks, HINSTANCE instance, HWND window) {
    ConnectKernel(instance, window);
    StartTask(tasks.music, new CPMusic, kMusicOrder);
    GetSoundBank()->Init(window);
    GetSoundBank()->PlaceListener();
    if (!StartTask(tasks.render, new CPRender(makeDirect3D_), kRenderOrder)) {
        startFailure_ = "The graphics device cannot be made: " + tasks.render->GetBeginFailure() + ".";
        return Stage::C;
    }
    tasks.render->ShowLoadingScreen(10);
    StartTask(tasks.timer, new CPGlobalTimer, CPGlobalTimer::kOrderKey);
    tasks.render->ShowLoadingScreen(20);
    WatchMainScript(GetScriptManager()->FindScript("main"));
    StartTask(tasks.main, GetScriptManager()->FindScript("main"), kMainScriptOrder);
    tasks.render->ShowLoadingScreen(45);
    StartTask(tasks.particles, new CPParticlesManager, CPParticlesManager::kOrderKey);
    tasks.render->ShowLoadingScreen(60);
    StartTask(tasks.weapons, new CPWeaponsSystem, CPWeaponsSystem::kOrderKey);
    tasks.physics = new CPPhysics;
    if (!StartTask(tasks.input, new CNInput, CNInput::kOrderKey)) {
        startFailure_ = "The keyboard and mouse cannot be opened: " + tasks.input->GetBeginFailure() + ".";
        return Stage::B;
    }
    tasks.ai = new AI_Task;
    tasks.input->SetInterfaces(&GetInterfaceRegistry());
    tasks.render->ShowLoadingScreen(85);
    new SPFontManager;
    GetFontManager()->LoadFonts();
    tasks.render->ShowLoadingScreen(100);
    return Stage::A;
}

// Scripts get their last run ("release_all") while every other service
// still exists.
void CPApplication::ShutdownStageA() {
    // A level the scripts left goes while the services it uses remain.
    DestroyLevel();
    delete GetFontManager();
    delete GetScriptManager();
    CPScriptHandles::DropAllScriptReferences();
    GetSoundBank()->ReleaseSounds();
}

void CPApplication::ShutdownStageB(Tasks& tasks) {
    tasks.input->SaveActionsOnExit();
    GetConfig()->Save("config.cfg");
    delete GetMeshLibrary();
    delete GetGameData();
    delete CPAnimationRegistry::Instance();
    CollectGarbage();
    tasks.physics = nullptr;
    tasks.ai = nullptr;
    tasks.input = nullptr;
    tasks.weapons = nullptr;
    tasks.particles = nullptr;
    if (tasks.main) {
        tasks.main->SetStopHandler(nullptr);
    }
    tasks.main = nullptr;
    tasks.timer = nullptr;
}

void CPApplication::ShutdownStageC(Tasks& tasks) {
    tasks.music = nullptr;
    delete GetMaterialManager();
    delete GetKernel();
    delete GetConfig();
    delete GetSoundBank();
    tasks.render = nullptr;
    // The released tasks go while the window the renderer drew on is still
    // open.
    CollectGarbage();
}
