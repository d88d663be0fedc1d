#pragma once

#include <cstdint>

#include "core/PRefPtr.h"

// Everything that runs once per pass is a task, run by the kernel in order
// of its order key, lower first.
class CPTask : public CPRefObject {
public:
    static constexpr int32_t kDefaultOrderKey = 5000;

    enum Kind : int32_t { KindNone = 0, KindLevel = 1, KindInterface = 2, KindSystem = 3 };

    virtual bool Begin();
    virtual void Pause() {}
    virtual void Update() = 0;
    virtual void Unpause() {}
    virtual void End();
    virtual int32_t GetKind() const { return KindNone; }
    virtual CPRefPtr<CPTask> Clone() const { return nullptr; }

    bool IsRunning() const { return running_ != 0; }
    bool IsKilled() const { return kill_ != 0; }
    void Kill() { kill_ = 1; }
    int32_t GetOrderKey() const { return orderKey_; }
    void SetOrderKey(int32_t key) { orderKey_ = key; }

protected:
    uint8_t running_ = 0;
    uint8_t kill_ = 0;
    int32_t orderKey_ = kDefaultOrderKey;
};
