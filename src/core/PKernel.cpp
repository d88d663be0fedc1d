#include "core/PKernel.h"

#include <algorithm>

#include "core/FrameValues.h"
#include "core/PConfig.h"

uint8_t g_AppActive = 1;

namespace {
CPKernel* g_Kernel = nullptr;
}

CPKernel* GetKernel() { return g_Kernel; }

CPKernel::CPKernel() { g_Kernel = this; }

CPKernel::~CPKernel() {
    suspended_.clear();
    running_.clear();
    runningCount_ = 0;
    g_Kernel = nullptr;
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
    // A task whose Begin does not test its running flag could otherwise be
    // listed twice.
    if (!task || IsRunning(task.Get()) || !task->Begin()) {
        return false;
    }
    InsertRunning(task);
    return true;
}

void CPKernel::InsertRunning(const CPRefPtr<CPTask>& task) {
    const int32_t key = task->GetOrderKey();
    const auto after = std::find_if(running_.begin(), running_.end(), [key](const Entry& e) {
        return !e.removed && e.task->GetOrderKey() > key;
    });
    running_.insert(after, Entry{task, false});
    ++runningCount_;
}

void CPKernel::RemoveEntry(EntryList::iterator entry) {
    --runningCount_;
    if (walkDepth_ > 0) {
        entry->removed = true;
        entry->task = nullptr;
    } else {
        running_.erase(entry);
    }
}

void CPKernel::SuspendTask(const CPRefPtr<CPTask>& task) {
    if (!task || !IsRunning(task.Get())) {
        return;
    }
    task->Pause();
    for (auto it = running_.begin(); it != running_.end();) {
        auto next = std::next(it);
        if (!it->removed && it->task == task) {
            RemoveEntry(it);
        }
        it = next;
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
            entry.task->Kill();
        }
    }
}

void CPKernel::Walk() {
    ++walkDepth_;
    for (auto it = running_.begin(); it != running_.end(); ++it) {
        if (it->removed) {
            continue;
        }
        // Hold the task for the call: a suspend inside it drops the entry's reference.
        const CPRefPtr<CPTask> task = it->task;
        if (task->IsKilled()) {
            task->End();
            RemoveEntry(it);
        } else {
            task->Update();
        }
    }
    --walkDepth_;
    if (walkDepth_ == 0) {
        EraseRemoved();
    }
}

void CPKernel::EraseRemoved() {
    running_.remove_if([](const Entry& e) { return e.removed; });
}

bool CPKernel::TakeMessage() {
    plat::win::MSG message;
    if (messages_ == nullptr || !messages_->PeekMessage(message)) {
        return true;
    }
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
    if (!quitting_ && !TakeMessage()) {
        return false;
    }
    if (g_AppActive != 0) {
        if (RunningCount() == 0) {
            return false;
        }
        Walk();
    } else {
        DeltaTime = 0.0f;
    }
    CollectGarbage();
    return true;
}

int CPKernel::Run() {
    quitting_ = false;
    while (RunPass()) {
    }
    if (CPConfig* config = GetConfig()) {
        config->ReleaseItems();
    }
    return 0;
}
