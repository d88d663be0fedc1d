#pragma once

#include <list>

// Base of every object holding device memory that a device reset destroys.
// All instances are listed from construction to destruction, so the renderer
// can release them all before a reset and recreate them after it.
class CPDeviceResource {
public:
    CPDeviceResource();
    virtual void OnLostDevice() = 0;
    virtual void OnResetDevice() = 0;
    virtual ~CPDeviceResource();
    CPDeviceResource(const CPDeviceResource&) = delete;
    CPDeviceResource& operator=(const CPDeviceResource&) = delete;

    // Sweep the listed objects in construction order.
    static void LoseAll();
    static void ResetAll();

private:
    std::list<CPDeviceResource*>::iterator position_;
};
