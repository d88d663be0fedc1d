#include "Render/PTexture.h"

#include <filesystem>

#include "Render/PTextureManager.h"
#include "Render/RenderDevice.h"
#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/LiveTexels.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/PTokenizer.h"
#include "core/PathResolver.h"
#include "core/ReadFailure.h"
#include "core/Settings.h"
#include "platform/gfxx/TextureFromMemory.h"

using namespace plat;
using namespace plat::gfx;
using plat::gfxx::CreateCubeTextureFromPicture;
using plat::gfxx::CreateTextureFromPicture;
using plat::gfxx::DecodedPicture;
using plat::gfxx::DecodePictureInMemory;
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

// Whether the level-of-detail setting applies to what a request makes.
bool TakesLevelOfDetail(const TextureRequest& request) {
    return !request.noMip && !request.cube && g_Settings.texlod != -1;
}

// The file's lookup key and what changes what is made from it.
std::string KeyFor(const std::string& path, bool noMip, bool cube, bool lod) {
    return PathKey(path) + (noMip ? ",nomip" : "") + (cube ? ",cube" : "") + (lod ? ",lod" : "");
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
    return TextureSpec{width, height, levels, D3DFMT_A8R8G8B8, false, cube}.Texels();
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
    return KeyFor(ChoosePath(request.file), request.noMip, request.cube, TakesLevelOfDetail(request));
}

std::string CPTexture::RequestKeyOf(const std::string& name) {
    const TextureRequest request = ParseRequest(name);
    return KeyFor(kFolder + request.file, request.noMip, request.cube, TakesLevelOfDetail(request));
}

std::string CPTexture::FileKeyOf(const std::string& path) { return KeyFor(path, false, false, false); }

BaseTexture* CPTexture::GetBaseTexture() const {
    return cubeFlag_ ? static_cast<BaseTexture*>(cube_.get()) : static_cast<BaseTexture*>(texture_.get());
}

bool CPTexture::Load(const std::string& name) {
    const TextureRequest request = ParseRequest(name);
    const std::string path = ChoosePath(request.file);
    SetName(name);
    CPFileReader file(path);
    const uint64_t limit = request.cube ? kMostCubeFileBytes : kMostPictureFileBytes;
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
    const Report report{kSource, request.cube ? 121 : 152};
    return Succeeded(Make(file, path, request.noMip ? 1 : kDefault, TakesLevelOfDetail(request), report));
}

CPRefPtr<CPTexture> CPTexture::FromFile(const std::string& path, const char* source, int line, HRESULT* status) {
    HRESULT ignored = S_OK;
    HRESULT& result = status != nullptr ? *status : ignored;
    result = S_OK;
    CPTextureManager* const manager = GetTextureManager();
    const std::string key = FileKeyOf(path);
    if (CPTexture* const shared = manager != nullptr ? manager->FindTexture(key) : nullptr) {
        return shared;
    }
    CPRefPtr<CPTexture> texture(new CPTexture);
    result = texture->LoadPicture(path, Report{source, line});
    if (texture->GetTexture() == nullptr) {
        return nullptr;
    }
    if (manager != nullptr) {
        manager->ShareTexture(*texture, key);
    }
    return texture;
}

// A file that cannot be read makes nothing and is no error of the device.
HRESULT CPTexture::LoadPicture(const std::string& path, const Report& report) {
    SetName(path);
    CPFileReader file(path);
    file.LimitSize(kMostPictureFileBytes);
    if (Failed(file.Load())) {
        if (file.IsTooLarge()) {
            LogReadFailure("Texture " + path, path, TooLargeReason(kMostPictureFileBytes));
        }
        return S_OK;
    }
    return Make(file, path, kDefault, false, report);
}

// The file's bytes go once the picture is decoded, before the device holds
// its texels: a picture costs no more than its decoded texels and the
// device's at any one time.
HRESULT CPTexture::Make(CPFileReader& file, const std::string& path, UINT mipLevels, bool lod, const Report& report) {
    D3DXIMAGE_INFO info{};
    HRESULT status = D3DXGetImageInfoFromFileInMemory(file.GetData(), file.GetLength(), &info);
    if (Succeeded(status) && !Affordable(path, info, mipLevels)) {
        return E_OUTOFMEMORY;
    }
    DecodedPicture picture;
    if (Succeeded(status)) {
        status = DecodePictureInMemory(file.GetData(), file.GetLength(), kDefault, kDefault, cubeFlag_, 0, picture);
    }
    file.Forget();
    if (Succeeded(status)) {
        status = cubeFlag_ ? CreateCube(picture, mipLevels) : Create2D(picture, mipLevels, lod);
    }
    if (Failed(status)) {
        LogDXError(report.source, report.line, status);
        LogReadFailure("Texture " + name_, path);
    }
    return status;
}

// Told from the header before a texel is decoded: a picture larger than the
// device takes, or one whose texels would take the textures alive past
// their ceiling, is refused with a line naming the file, once a load.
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
    const uint64_t texels = TexelsMade(info, cubeFlag_, mipLevels);
    if (LiveTexels::Fits(texels)) {
        return true;
    }
    AssetLoad::Build("Texture " + name_, [&](AssetLoad& load) {
        if (load.FirstTime("texels", path)) {
            LogMessage(GetLogStream(), 0,
                       "Texture %s: %s needs %llu texels, which would take the textures alive past %llu texels; it "
                       "is left out",
                       name_.c_str(), path.c_str(), static_cast<unsigned long long>(texels),
                       static_cast<unsigned long long>(LiveTexels::Ceiling()));
        }
    });
    return false;
}

HRESULT CPTexture::CreateCube(DecodedPicture& picture, uint32_t mipLevels) {
    CubeTexture* cube = nullptr;
    const HRESULT status = CreateCubeTextureFromPicture(GetRenderDevice(), picture, mipLevels, 0, D3DFMT_UNKNOWN,
                                                        D3DPOOL_MANAGED, &cube);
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

HRESULT CPTexture::Create2D(DecodedPicture& picture, uint32_t mipLevels, bool lod) {
    Texture* texture = nullptr;
    const HRESULT status =
        CreateTextureFromPicture(GetRenderDevice(), picture, mipLevels, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &texture);
    if (Failed(status)) {
        return status;
    }
    texture_.reset(texture);
    D3DSURFACE_DESC desc{};
    texture_->GetLevelDesc(0, &desc);
    width_ = desc.Width;
    height_ = desc.Height;
    if (lod) {
        texture_->SetLOD(static_cast<DWORD>(g_Settings.texlod));
    }
    return S_OK;
}
