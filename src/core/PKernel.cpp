/*
 * Schedules reference-counted tasks in a list ordered by key and drives the main loop. Each pass
 * takes at most one message, updates the running tasks in key order while the application is
 * active, and then collects garbage. A removal during a walk only marks its entry, and marked
 * entries are erased after the walk. An insertion shifts the walk index so that the current task
 * is neither revisited nor skipped.
 */
#include "core/PKernel.h"

#include <algorithm>

#include "core/FrameValues.h"
#include "core/PConfig.h"

uint8_t g_AppActive = 1;

namespace {
CPKernel* g_Kernel = nullptr;
}

CPKernel* GetKernel() { return g_Kernel; }

// The kernel constructed last is the one GetKernel returns; the destructor clears it in every
// case.
CPKernel::CPKernel() { g_Kernel = this; }

CPKernel::~CPKernel() {
    suspended_.clear();
    running_.clear();
    runningCount_ = 0;
    g_Kernel = nullptr;
}

void CPKernel::AddAfterLoopHook(const void* owner, std::function<void()> hook) {
    afterLoop_.emplace_back(owner, std::move(hook));
}

void CPKernel::RemoveAfterLoopHooks(const void* owner) {
    std::erase_if(afterLoop_, [owner](const auto& entry) { return entry.first == owner; });
}

bool CPKernel::IsRunning(const CPTask* task) const {
    return std::any_of(running_.begin(), running_.end(),
                       [task](const Entry& e) { return !e.removed && e.task.Get() == task; });
}

bool CPKernel::IsSuspended(const CPTask* task) const {
    return std::any_of(suspended_.begin(), suspended_.end(),
                       [task](const CPRefPtr<CPTask>& t) { return t.Get() == task; });
}

size_t CPKernel::RunningCount() const { return runningCount_; }

bool CPKernel::AddTask(const CPRefPtr<CPTask>& task) {
    if (!task) {
        return false;
    }
    // A task whose Begin does not test its running flag could otherwise be
    // listed twice. One ended but not yet dropped is begun again in its entry.
    if (IsRunning(task.Get())) {
        // Already listed: a killed task is begun again in its entry, while a live one is refused
        // without a call to Begin.
        return task->IsKilled() && task->Begin();
    }
    if (!task->Begin()) {
        return false;
    }
    InsertRunning(task);
    return true;
}

void CPKernel::InsertRunning(const CPRefPtr<CPTask>& task) {
    const int32_t key = task->GetOrderKey();
    // Inserting before the first greater key keeps equal keys in arrival order: with keys 10, 20
    // and 30, a new 20 goes to index 2.
    const auto after = std::find_if(running_.begin(), running_.end(), [key](const Entry& e) {
        return !e.removed && e.task->GetOrderKey() > key;
    });
    const size_t index = static_cast<size_t>(after - running_.begin());
    running_.insert(after, Entry{task, false});
    ++runningCount_;
    // Keep the walk on its current task; one inserted before it waits a pass.
    if (walking_ && index <= walkIndex_) {
        ++walkIndex_;
    }
}

void CPKernel::RemoveEntry(size_t index) {
    // runningCount_ counts only unmarked entries, so RunningCount stays correct while marked ones
    // wait.
    --runningCount_;
    if (walking_) {
        running_[index].removed = true;
        running_[index].task = nullptr;
        hasRemoved_ = true;
    } else {
        running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void CPKernel::SuspendTask(const CPRefPtr<CPTask>& task) {
    if (!task || !IsRunning(task.Get())) {
        return;
    }
    task->Pause();
    // Walking backwards keeps the indices still to visit valid when entries are erased outside a
    // walk.
    for (size_t i = running_.size(); i-- > 0;) {
        if (!running_[i].removed && running_[i].task == task) {
            RemoveEntry(i);
        }
    }
    suspended_.push_back(task);
}

void CPKernel::ResumeTask(const CPRefPtr<CPTask>& task) {
    if (!task || !IsSuspended(task.Get())) {
        return;
    }
    task->Unpause();
    suspended_.remove(task);
    InsertRunning(task);
}

void CPKernel::KillAllTasks() {
    for (Entry& entry : running_) {
        if (!entry.removed) {
            // Only marks the tasks; their End runs on the next walk.
            entry.task->Kill();
        }
    }
}

void CPKernel::Walk() {
    walking_ = true;
    for (walkIndex_ = 0; walkIndex_ < running_.size(); ++walkIndex_) {
        if (running_[walkIndex_].removed) {
            continue;
        }
        // A plain pointer is enough: a task dropped mid-walk only waits in the
        // garbage list until the pass ends. The entry itself may move when a
        // task is added, so it is not held across the call.
        CPTask* const task = running_[walkIndex_].task.Get();
        if (task->IsKilled()) {
            task->End();
            RemoveEntry(walkIndex_);
        } else {
            task->Update();
        }
    }
    walking_ = false;
    EraseRemoved();
}

void CPKernel::EraseRemoved() {
    if (hasRemoved_) {
        std::erase_if(running_, [](const Entry& e) { return e.removed; });
        hasRemoved_ = false;
    }
}

bool CPKernel::TakeMessage() {
    plat::win::MSG message;
    if (messages_ == nullptr || !messages_->PeekMessage(message)) {
        return true;
    }
    // On quit every task is killed, and a walk then ends them; with none running, the loop stops
    // at once.
    if (message.message == plat::win::WM_QUIT) {
        KillAllTasks();
        quitting_ = true;
        if (RunningCount() == 0) {
            return false;
        }
        Walk();
    }
    messages_->TranslateMessage(message);
    messages_->DispatchMessage(message);
    return true;
}

bool CPKernel::RunPass() {
    if (quitting_ && RunningCount() == 0) {
        return false;
    }
    // Once quitting, no more messages are taken; passes go on until the killed tasks are gone.
    if (!quitting_ && !TakeMessage()) {
        return false;
    }
    if (g_AppActive != 0) {
        if (RunningCount() == 0) {
            return false;
        }
        Walk();
    } else {
        // While inactive, no task runs and the delta reads zero, but released objects are still
        // collected.
        DeltaTime = 0.0f;
    }
    CollectGarbage();
    return true;
}

int CPKernel::Run() {
    quitting_ = false;
    while (RunPass()) {
    }
    for (const auto& [owner, hook] : afterLoop_) {
        hook();
    }
    if (CPConfig* config = GetConfig()) {
        config->ReleaseItems();
    }
    return 0;
}
