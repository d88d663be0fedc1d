#pragma once

#include "core/PRefPtr.h"
#include "core/PTask.h"

// A task its holder runs in the kernel: ended when replaced and when the
// holder goes, so the kernel drops it on its next walk and it never runs
// for a holder that is gone.
class OwnedTask {
public:
    OwnedTask() = default;
    ~OwnedTask() { Reset(); }
    OwnedTask(const OwnedTask&) = delete;
    OwnedTask& operator=(const OwnedTask&) = delete;

    void Reset(const CPRefPtr<CPTask>& task = nullptr) {
        if (task_) {
            task_->End();
        }
        task_ = task;
    }
    const CPRefPtr<CPTask>& Get() const { return task_; }
    explicit operator bool() const { return static_cast<bool>(task_); }

private:
    CPRefPtr<CPTask> task_;
};
