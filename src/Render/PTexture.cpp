#include "Render/PTexture.h"

#include <algorithm>
#include <filesystem>

#include "Render/PTextureManager.h"
#include "Render/RenderDevice.h"
#include "core/AssetLoad.h"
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
using plat::gfxx::D3DXGetImageInfoFromFileInMemory;
using plat::gfxx::D3DXIMAGE_INFO;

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

// Paths that leave the game folder are not looked for, so a lookup logs
// nothing; the read refuses them.
bool IsFileOnDisk(const std::string& path) {
    std::string host;
    std::error_code error;
    return IsGamePath(path) && path.find('\0') == std::string::npos && ResolveGameReadPath(path, host) &&
           std::filesystem::is_regular_file(host, error);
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

// Texels of the levels made from a picture the header describes: the full
// chain unless one level is asked for, on six faces for a cube. A cube asked
// of a flat picture makes nothing.
uint64_t TexelsMade(const D3DXIMAGE_INFO& info, bool cube, UINT mipLevels) {
    if (cube && info.ResourceType != D3DRTYPE_CUBETEXTURE) {
        return 0;
    }
    const UINT width = info.Width;
    const UINT height = cube ? info.Width : info.Height;
    const UINT levels = mipLevels == 1 ? 1 : FullMipCount(width, height);
    uint64_t texels = 0;
    for (UINT level = 0; level < levels; ++level) {
        texels += uint64_t{std::max(1u, width >> level)} * std::max(1u, height >> level);
    }
    return cube ? texels * kCubeFaces : texels;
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

std::string CPTexture::KeyOf(const std::string& name) {
    const TextureRequest request = ParseRequest(name);
    return PathKey(ChoosePath(request.file)) + (request.noMip ? ",nomip" : "") + (request.cube ? ",cube" : "");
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
    D3DXIMAGE_INFO info{};
    HRESULT status = D3DXGetImageInfoFromFileInMemory(file.GetData(), file.GetLength(), &info);
    if (Succeeded(status) && !Affordable(path, info, mipLevels)) {
        return false;
    }
    if (Succeeded(status)) {
        status = request.cube ? CreateCube(file.GetData(), file.GetLength(), mipLevels)
                              : Create2D(file.GetData(), file.GetLength(), mipLevels);
    }
    if (Failed(status)) {
        LogDXError(kSource, request.cube ? 121 : 152, status);
        LogReadFailure("Texture " + name, path);
    }
    return Succeeded(status);
}

// Told from the header before a texel is decoded: a picture larger than the
// device takes is refused, and what it makes counts against the load under
// way (a load of its own when none is), each logged naming the file.
bool CPTexture::Affordable(const std::string& path, const D3DXIMAGE_INFO& info, UINT mipLevels) const {
    const Device* device = GetRenderDevice();
    const UINT width = info.Width;
    const UINT height = cubeFlag_ ? info.Width : info.Height;
    if (device != nullptr && !plat::gfxx::FitsDevice(*device, width, height)) {
        D3DCAPS9 caps{};
        device->GetDeviceCaps(&caps);
        LogMessage(GetLogStream(), 0, "Texture %s: %s is %u x %u, larger than the %u x %u the device takes",
                   name_.c_str(), path.c_str(), width, height, static_cast<unsigned>(caps.MaxTextureWidth),
                   static_cast<unsigned>(caps.MaxTextureHeight));
        return false;
    }
    AssetLoad::Scope load("Texture " + name_);
    return load.Load().Take(AssetLoad::Kind::Texels, TexelsMade(info, cubeFlag_, mipLevels), path);
}

HRESULT CPTexture::CreateCube(const uint8_t* data, uint32_t size, uint32_t mipLevels) {
    CubeTexture* cube = nullptr;
    const HRESULT status =
        D3DXCreateCubeTextureFromFileInMemoryEx(GetRenderDevice(), data, size, kDefault, mipLevels, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, kDefault, kMipFilter, 0, nullptr, nullptr, &cube);
    if (Failed(status)) {
        return status;
    }
    cube_.reset(cube);
    D3DSURFACE_DESC desc{};
    cube_->GetLevelDesc(0, &desc);
    width_ = desc.Width;
    height_ = desc.Height;
    return S_OK;
}

HRESULT CPTexture::Create2D(const uint8_t* data, uint32_t size, uint32_t mipLevels) {
    Texture* texture = nullptr;
    const HRESULT status = D3DXCreateTextureFromFileInMemoryEx(GetRenderDevice(), data, size, kDefault, kDefault,
                                                               mipLevels, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, kDefault,
                                                               kMipFilter, 0, nullptr, nullptr, &texture);
    if (Failed(status)) {
        return status;
    }
    texture_.reset(texture);
    D3DSURFACE_DESC desc{};
    texture_->GetLevelDesc(0, &desc);
    width_ = desc.Width;
    height_ = desc.Height;
    if (mipLevels != 1 && g_Settings.texlod != -1) {
        texture_->SetLOD(static_cast<DWORD>(g_Settings.texlod));
    }
    return S_OK;
}
