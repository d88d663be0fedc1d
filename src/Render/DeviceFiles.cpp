#include "Render/DeviceFiles.h"

#include <algorithm>
#include <string_view>

#include "core/AssetLoad.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/TextUtils.h"
#include "platform/gfxx/EffectParser.h"

using namespace plat;
using namespace plat::gfx;
using namespace plat::gfxx;

namespace {

// The GL programs the passes of the effect text would link, told from its
// text before any is built; none for a text that does not parse, which does
// not compile either.
uint64_t ProgramsOf(const CPFileReader& file) {
    EffectParser parser(std::string_view(reinterpret_cast<const char*>(file.GetData()), file.GetLength()),
                        file.GetPath());
    EffectFile parsed;
    if (!parser.Parse(&parsed)) {
        return 0;
    }
    uint64_t programs = 0;
    for (const EffectTechniqueDecl& technique : parsed.techniques) {
        programs += std::count_if(technique.passes.begin(), technique.passes.end(),
                                  [](const EffectPassDecl& pass) { return pass.HasPrograms(); });
    }
    return programs;
}

bool Affordable(const CPFileReader& file) {
    return AssetLoad::Build("Effect " + file.GetPath(), [&](AssetLoad& load) {
        return load.Take(AssetLoad::Kind::EffectFileBytes, file.GetLength(), file.GetPath()) &&
               load.Take(AssetLoad::Kind::GlPrograms, ProgramsOf(file), file.GetPath());
    });
}

}  // namespace

Owned<Effect> CompileEffectFile(Device* device, const CPFileReader& file, EffectPool* pool, const char* source,
                                int line) {
    if (!Affordable(file)) {
        return nullptr;
    }
    Effect* effect = nullptr;
    std::string errors;
    const HRESULT status =
        D3DXCreateEffect(device, file.GetData(), file.GetLength(), 0, pool, &effect, &errors, file.GetPath().c_str());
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
        effect->FindNextValidTechnique(nullptr, &technique);
        effect->SetTechnique(technique);
    }
    return effect;
}
