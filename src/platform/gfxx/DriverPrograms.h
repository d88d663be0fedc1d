#pragma once

#include <cstdint>

namespace plat::gfxx {

// The GL programs effects hand the driver, alive at once in the process,
// against one ceiling (kMostLiveDriverPrograms): an effect takes room for
// all its passes' programs before it compiles any, and gives it back when
// it is freed, whichever load made it.
class DriverPrograms {
public:
    // Counts count programs more; false, counting nothing, past the ceiling.
    static bool Take(uint32_t count);
    static void Give(uint32_t count);
    static uint32_t Alive();
};

}  // namespace plat::gfxx
