#include "Render/DeviceFiles.h"

#include "core/PFileReader.h"
#include "core/PLog.h"
#include "platform/gfxx/TextureFromMemory.h"

using namespace plat;
using namespace plat::gfx;
using namespace plat::gfxx;

namespace {

constexpr UINT kDefault = 0xFFFFFFFF;
constexpr DWORD kMipFilter = 0x80004;  // triangle with dither

}  // namespace

Owned<Texture> LoadTextureFile(Device* device, const std::string& path, const char* source, int line,
                               HRESULT* status) {
    HRESULT ignored = S_OK;
    HRESULT& result = status != nullptr ? *status : ignored;
    result = S_OK;
    CPFileReader file(path);
    if (Failed(file.Load())) {
        return nullptr;
    }
    Texture* texture = nullptr;
    result = D3DXCreateTextureFromFileInMemoryEx(device, file.GetData(), file.GetLength(), kDefault, kDefault,
                                                 kDefault, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, kDefault,
                                                 kMipFilter, 0, nullptr, nullptr, &texture);
    if (Failed(result)) {
        LogDXError(source, line, result);
        return nullptr;
    }
    return Owned<Texture>(texture);
}

Owned<Effect> LoadEffectFile(Device* device, const std::string& path, const char* source, int line) {
    CPFileReader file(path);
    if (Failed(file.Load())) {
        return nullptr;
    }
    Effect* effect = nullptr;
    std::string errors;
    const HRESULT status = D3DXCreateEffect(device, file.GetData(), file.GetLength(), 0, nullptr, &effect,
                                            &errors, path.c_str());
    if (Failed(status) || effect == nullptr) {
        LogDXError(source, line, Failed(status) ? status : E_FAIL);
        return nullptr;
    }
    D3DXHANDLE technique = nullptr;
    effect->FindNextValidTechnique(nullptr, &technique);
    effect->SetTechnique(technique);
    return Owned<Effect>(effect);
}
