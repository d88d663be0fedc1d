#pragma once

namespace plat::gfx {

struct DeviceState;

// A program that stands in for the fixed-function stage in the draws made
// while the device holds it (an effect pass with its own programs). The
// OpenGL backend calls Apply, with the context current, right before each
// such draw.
class ProgramHook {
public:
    virtual void Apply(const DeviceState& state) = 0;

protected:
    ~ProgramHook() = default;
};

}  // namespace plat::gfx
