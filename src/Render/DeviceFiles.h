#pragma once

#include <string>

#include "platform/gfxx/Effect.h"
#include "platform/gfxx/EffectPool.h"

class CPFileReader;

// Effects made on a device from effect files. A file that does not compile
// (its programs past what the driver may be handed, or past the programs
// alive at once) is reported as a DXError of `source` at `line` and a line
// naming the file and why.

// The effect compiled from a file read whole, in the pool when one is given.
plat::gfx::Owned<plat::gfxx::Effect> CompileEffectFile(plat::gfx::Device* device, const CPFileReader& file,
                                                       plat::gfxx::EffectPool* pool, const char* source, int line);
// The effect of a file at a path as written, for the objects that load
// their own outside the effect cache (the sky's, the bloom's), started on
// its first valid technique. A file that cannot be read gives nothing,
// silently.
plat::gfx::Owned<plat::gfxx::Effect> LoadEffectFile(plat::gfx::Device* device, const std::string& path,
                                                    const char* source, int line);
