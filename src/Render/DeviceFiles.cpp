/*
 * Builds effects from effect files on a graphics device. LoadEffectFile reads the file whole,
 * compiles it with no pool and selects the first valid technique. CompileEffectFile passes the
 * file's bytes and path to D3DXCreateEffect and, on failure, logs both the error code and the
 * compiler's text.
 */
#include "Render/DeviceFiles.h"

#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/TextUtils.h"

using namespace plat;
using namespace plat::gfx;
using namespace plat::gfxx;

Owned<Effect> CompileEffectFile(Device* device, const CPFileReader& file, EffectPool* pool, const char* source,
                                int line) {
    Effect* effect = nullptr;
    std::string errors;
    const HRESULT status =
        D3DXCreateEffect(device, file.GetData(), file.GetLength(), 0, pool, &effect, &errors, file.GetPath().c_str());
    // A call that succeeds but gives no effect is logged as E_FAIL.
    if (Failed(status) || effect == nullptr) {
        LogDXError(source, line, Failed(status) ? status : E_FAIL);
        LogMessage(GetLogStream(), 0, "Effect file %s does not compile: %s", ClipForLog(file.GetPath()).c_str(),
                   errors.empty() ? "no reason given" : errors.c_str());
        return nullptr;
    }
    return Owned<Effect>(effect);
}

Owned<Effect> LoadEffectFile(Device* device, const std::string& path, const char* source, int line) {
    CPFileReader file(path);
    if (Failed(file.Load())) {
        return nullptr;
    }
    Owned<Effect> effect = CompileEffectFile(device, file, nullptr, source, line);
    if (effect) {
        D3DXHANDLE technique = nullptr;
        // Searching from null starts at the first technique of the effect.
        effect->FindNextValidTechnique(nullptr, &technique);
        effect->SetTechnique(technique);
    }
    return effect;
}
