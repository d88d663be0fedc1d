#include "Render/PTexture.h"

#include <filesystem>

#include "Render/PTextureManager.h"
#include "Render/RenderDevice.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/PTokenizer.h"
#include "core/PathResolver.h"
#include "core/ReadFailure.h"
#include "core/Settings.h"
#include "platform/gfxx/TextureFromMemory.h"

using namespace plat;
using namespace plat::gfx;
using plat::gfxx::D3DXCreateCubeTextureFromFileInMemoryEx;
using plat::gfxx::D3DXCreateTextureFromFileInMemoryEx;

namespace {

constexpr const char* kSource = "Render/PTexture";
constexpr const char* kFolder = "Data\\Textures\\";
constexpr UINT kDefault = 0xFFFFFFFF;
constexpr DWORD kMipFilter = 0x80004;  // triangle with dither

struct TextureRequest {
    std::string file;
    bool noMip = false;
    bool cube = false;
};

TextureRequest ParseRequest(const std::string& name) {
    TextureRequest request;
    CPTokenizer tokens(name, ",", true);
    tokens.NextToken(request.file);
    std::string option;
    while (tokens.NextToken(option)) {
        request.noMip = request.noMip || option == "nomip";
        request.cube = request.cube || option == "cube";
    }
    return request;
}

bool IsFileOnDisk(const std::string& path) {
    std::string host;
    std::error_code error;
    return ResolveGameReadPath(path, host) && std::filesystem::is_regular_file(host, error);
}

// The file itself when it is on disk, else the same name with "jpg" in
// place of its last three characters, else with "png" (also the name an
// archive-only texture is read under).
std::string ChoosePath(const std::string& file) {
    const std::string path = kFolder + file;
    if (file.size() < 3 || IsFileOnDisk(path)) {
        return path;
    }
    const std::string stem = path.substr(0, path.size() - 3);
    return IsFileOnDisk(stem + "jpg") ? stem + "jpg" : stem + "png";
}

}  // namespace

CPTexture::~CPTexture() {
    if (CPTextureManager* manager = GetTextureManager()) {
        manager->RemoveTexture(*this);
    }
}

void CPTexture::SetName(const std::string& name) {
    name_ = name;
    typeName_ = "CPTexture - " + name;
}

void CPTexture::SetTexture(Texture* texture) {
    if (texture != nullptr) {
        texture->AddRef();
    }
    texture_.reset(texture);
    cubeFlag_ = false;
    D3DSURFACE_DESC desc{};
    if (texture != nullptr) {
        texture->GetLevelDesc(0, &desc);
    }
    width_ = desc.Width;
    height_ = desc.Height;
}

BaseTexture* CPTexture::GetBaseTexture() const {
    return cubeFlag_ ? static_cast<BaseTexture*>(cube_.get()) : static_cast<BaseTexture*>(texture_.get());
}

bool CPTexture::Load(const std::string& name) {
    const TextureRequest request = ParseRequest(name);
    const std::string path = ChoosePath(request.file);
    SetName(name);
    const UINT mipLevels = request.noMip ? 1 : kDefault;
    CPFileReader file(path);
    const uint64_t limit = request.cube ? plat::gfxx::kMaxCubeFileSize : plat::gfxx::kMaxPictureFileSize;
    file.LimitSize(limit);
    if (Failed(file.Load())) {
        if (file.IsTooLarge()) {
            LogReadFailure("Texture " + name, path, TooLargeReason(limit));
        } else {
            LogReadFailure("Texture " + name + " (also looked for as jpg and png)", kFolder + request.file);
        }
        return false;
    }
    cubeFlag_ = request.cube;
    const bool made = request.cube ? CreateCube(file.GetData(), file.GetLength(), mipLevels)
                                   : Create2D(file.GetData(), file.GetLength(), mipLevels);
    if (!made) {
        LogReadFailure("Texture " + name, path);
    }
    return made;
}

bool CPTexture::CreateCube(const uint8_t* data, uint32_t size, uint32_t mipLevels) {
    CubeTexture* cube = nullptr;
    const HRESULT status =
        D3DXCreateCubeTextureFromFileInMemoryEx(GetRenderDevice(), data, size, kDefault, mipLevels, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, kDefault, kMipFilter, 0, nullptr, nullptr, &cube);
    if (Failed(status)) {
        LogDXError(kSource, 121, status);
        return false;
    }
    cube_.reset(cube);
    D3DSURFACE_DESC desc{};
    cube_->GetLevelDesc(0, &desc);
    width_ = desc.Width;
    height_ = desc.Height;
    return true;
}

bool CPTexture::Create2D(const uint8_t* data, uint32_t size, uint32_t mipLevels) {
    Texture* texture = nullptr;
    const HRESULT status = D3DXCreateTextureFromFileInMemoryEx(GetRenderDevice(), data, size, kDefault, kDefault,
                                                               mipLevels, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, kDefault,
                                                               kMipFilter, 0, nullptr, nullptr, &texture);
    if (Failed(status)) {
        LogDXError(kSource, 152, status);
        return false;
    }
    texture_.reset(texture);
    D3DSURFACE_DESC desc{};
    texture_->GetLevelDesc(0, &desc);
    width_ = desc.Width;
    height_ = desc.Height;
    if (mipLevels != 1 && g_Settings.texlod != -1) {
        texture_->SetLOD(static_cast<DWORD>(g_Settings.texlod));
    }
    return true;
}
