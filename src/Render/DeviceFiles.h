#pragma once

#include <string>

#include "platform/gfx/Texture.h"
#include "platform/gfxx/Effect.h"

// Textures and effects read whole from a file path as written and made on a
// device, for the objects that load their own outside the caches. A file
// that cannot be read gives nothing, silently; one the device refuses is
// reported as a DXError of `source` at `line`. An effect starts on its first
// valid technique. `status`, when given, receives the device's answer: a
// file that cannot be read is not an error of the device.
plat::gfx::Owned<plat::gfx::Texture> LoadTextureFile(plat::gfx::Device* device, const std::string& path,
                                                     const char* source, int line,
                                                     plat::HRESULT* status = nullptr);
plat::gfx::Owned<plat::gfxx::Effect> LoadEffectFile(plat::gfx::Device* device, const std::string& path,
                                                    const char* source, int line);
