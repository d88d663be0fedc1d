#pragma once

#include <cstdint>

namespace plat::gfx {

// The names of driver objects alive in the process: the textures and
// buffers a backend hands out (the recording backend's too) and the
// shaders and programs compiled for effects, each counted from its making
// to its deletion, so that a name held bare across a refused load shows as
// left behind.
class DriverNames {
public:
    static void Made();
    static void Deleted();
    static uint64_t Alive();
};

}  // namespace plat::gfx
