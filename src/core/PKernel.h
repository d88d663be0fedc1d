#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <utility>
#include <vector>

#include "core/PTask.h"
#include "platform/MessageSource.h"

// 1 while the application is active; while 0 the main loop runs no task.
extern uint8_t g_AppActive;

// The one task scheduler and the main loop.
class CPKernel {
public:
    CPKernel();
    virtual ~CPKernel();
    CPKernel(const CPKernel&) = delete;
    CPKernel& operator=(const CPKernel&) = delete;

    bool AddTask(const CPRefPtr<CPTask>& task);
    void SuspendTask(const CPRefPtr<CPTask>& task);
    void ResumeTask(const CPRefPtr<CPTask>& task);
    void KillAllTasks();

    // The main loop; returns 0 when it ends.
    int Run();
    // One pass of the loop; false when the loop ends.
    bool RunPass();

    void SetMessageSource(plat::win::MessageSource* source) { messages_ = source; }
    plat::win::MessageSource* GetMessageSource() const { return messages_; }

    plat::win::HWND GetMainWindow() const { return mainWindow_; }
    plat::win::HINSTANCE GetInstance() const { return instance_; }
    void SetMainWindow(plat::win::HWND window, plat::win::HINSTANCE instance) {
        mainWindow_ = window;
        instance_ = instance;
    }

    // Work run once the loop has ended, in the order added, so the kernel
    // needs to know nothing of the subsystems that leave it. An owner takes
    // its hooks out before it goes.
    void AddAfterLoopHook(const void* owner, std::function<void()> hook);
    void RemoveAfterLoopHooks(const void* owner);

    bool IsRunning(const CPTask* task) const;
    bool IsSuspended(const CPTask* task) const;
    size_t RunningCount() const;

private:
    // Entries are marked removed rather than erased while a walk is under
    // way, so a task suspended or dropped mid-walk never breaks it.
    struct Entry {
        CPRefPtr<CPTask> task;
        bool removed = false;
    };

    void InsertRunning(const CPRefPtr<CPTask>& task);
    void RemoveEntry(size_t index);
    void Walk();
    void EraseRemoved();
    bool TakeMessage();

    plat::win::HWND mainWindow_ = nullptr;
    plat::win::HINSTANCE instance_ = nullptr;
    plat::win::MessageSource* messages_ = nullptr;
    std::vector<std::pair<const void*, std::function<void()>>> afterLoop_;
    std::vector<Entry> running_;
    std::list<CPRefPtr<CPTask>> suspended_;
    size_t runningCount_ = 0;
    bool walking_ = false;
    size_t walkIndex_ = 0;
    bool hasRemoved_ = false;
    bool quitting_ = false;
};

CPKernel* GetKernel();
