#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Render/PRender.h"
#include "platform/MessageSource.h"
#include "script/PLuaScript.h"
#include "platform/Window.h"

class GameFolderLock;

// 1 once the run has returned; the window procedure then ignores activation.
extern uint8_t g_Exiting;

// The program's outermost sequence: creates the services and the permanent
// tasks in their fixed order behind a loading screen, opens the main
// window, runs the main loop and shuts down in three stages, writing the
// key bindings and the settings back.
class CPApplication {
public:
    // Tests give their own message queue and graphics system; by default the
    // main window's SDL events are the messages and the device is OpenGL.
    explicit CPApplication(plat::win::MessageSource* messages = nullptr,
                           CPRender::Direct3DFactory makeDirect3D = nullptr);
    virtual ~CPApplication();
    CPApplication(const CPApplication&) = delete;
    CPApplication& operator=(const CPApplication&) = delete;

    void RunApplication(plat::win::HINSTANCE instance);
    // The process's exit status after the run: 0, or 1 when the game could
    // not start (another copy in its folder, or no telling whether there is
    // one; no data, no window, no graphics
    // device, no keyboard and mouse, no memory), its main script stopped on
    // an error or the system gave it no more memory.
    int ExitStatus() const { return exitStatus_; }

    // A window whose drawing area is width x height, shown at once; 0, or
    // 0x80004005 with windowOut untouched when it cannot be made.
    int32_t CreateMainWindow(plat::win::HINSTANCE instance, plat::win::HWND* windowOut, bool windowed, int32_t width,
                             int32_t height, const std::string& title);

private:
    struct Tasks;
    // Where the shutdown begins: A after a normal run, B when the input task
    // cannot begin, C when the renderer cannot; the last two tell why.
    enum class Stage { A, B, C };

    // False, after telling the player, when another copy holds the folder
    // or whether one does cannot be told.
    static bool TakeTheFolder(const GameFolderLock& lock);
    // False, after telling the player, when the working folder holds no
    // folder "data".
    static bool HasDataFolder();
    // Everything after the folder is taken.
    void RunInTheFolder(plat::win::HINSTANCE instance);
    // Tells the player why the game cannot start and makes the run fail.
    void CannotStart(const std::string& why);
    // The same when the system gave no more memory, at the start or in the
    // play.
    void TellMemoryRanOut();
    void CreateServices();
    bool HasGameData() const;
    void DeleteServices();
    void WatchMainScript(const CPRefPtr<CPLuaScript>& main);
    void ReportStoppedMainScript() const;
    static std::unique_ptr<plat::win::Window> WindowOfTheDefaultSize(const std::string& title, bool windowed,
                                                                      std::string& why);
    void ConnectKernel(plat::win::HINSTANCE instance, plat::win::HWND window);
    Stage StartTasks(Tasks& tasks, plat::win::HINSTANCE instance, plat::win::HWND window);
    void ShutdownStageA();
    void ShutdownStageB(Tasks& tasks);
    void ShutdownStageC(Tasks& tasks);

    plat::win::MessageSource* messages_;
    CPRender::Direct3DFactory makeDirect3D_;
    std::unique_ptr<plat::win::Window> window_;
    // Why the last window asked for could not be made.
    std::string windowError_;
    // Why a task the game cannot play without could not begin, once one
    // could not.
    std::string startFailure_;
    std::unique_ptr<plat::win::MessageSource> ownMessages_;
    int exitStatus_ = 0;
    // Once the main loop runs: the start is over.
    bool playing_ = false;
    // Why the main script stopped, once it has stopped on an error.
    std::unique_ptr<CPLuaScript::Error> mainError_;
};

// The application, from its construction to its destruction; null otherwise.
CPApplication* GetApplication();
