// Picture files of every format the texture loader reads, described from
// their headers, decoded and then made into textures as the game makes
// them: at their own size with the full mip chain, resized with a few
// levels, and as cube textures, on the recording device; and loaded as the
// game's textures are, with room left under the texel ceiling for a
// picture of 4096 x 4096 and its chain. Any bytes decode or fail cleanly;
// a picture that decodes was described with its size; what is made has the
// size and levels asked for; only a cube file makes a cube texture; the
// textures alive never hold more texels than the ceiling, a larger picture
// being refused from its header; a load refused at points spread over the
// texture's making leaves nothing behind. The size read from the header
// alone is the one described, and the first half of the file tells the same
// or that the header runs on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Check.h"
#include "RecordingRenderer.h"
#include "RefusalSweep.h"
#include "Render/PTexture.h"
#include "core/AssetLoad.h"
#include "core/LiveTexels.h"
#include "core/PLog.h"
#include "platform/gfxx/ImageDecoder.h"
#include "platform/gfxx/TextureFromMemory.h"

namespace {

using namespace plat::gfxx;
using plat::gfx::D3DPOOL_MANAGED;
using plat::gfx::D3DSURFACE_DESC;

RecordingRenderer* g_Renderer = nullptr;

// Pictures decoded and made every way below; larger ones cost a run more
// time and memory than their variety is worth there. The seed
// squares_1032.png is just past it, so the load alone takes it: large
// enough to reach the levels a decoder writes uncleared, small enough to
// cost an input little.
constexpr uint64_t kMostCheckedPixels = 1u << 20;
static_assert(uint64_t{1032} * 1032 > kMostCheckedPixels);
// A load takes pictures up to this size, well past those checked, and a
// level of them within the fuzzer's limit on one allocation.
constexpr uint64_t kMostLoadedPixels = 16u << 20;

template <class Made>
void CheckMade(const Made& made, UINT width, UINT height, UINT levels) {
    D3DSURFACE_DESC desc{};
    Check(plat::Succeeded(made.GetLevelDesc(0, &desc)) && desc.Width == width && desc.Height == height &&
          made.GetLevelCount() == levels);
}

void MakeFlat(const uint8_t* data, size_t size, const DecodedImage& image, UINT width, UINT height, UINT levels) {
    plat::gfx::Texture* made = nullptr;
    const plat::HRESULT status = D3DXCreateTextureFromFileInMemoryEx(
        &g_Renderer->Device(), data, static_cast<UINT>(size), width, height, levels, 0, plat::gfx::D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &made);
    const plat::gfx::Owned<plat::gfx::Texture> owned(made);
    if (plat::Succeeded(status)) {
        const UINT toWidth = width == D3DX_DEFAULT ? image.width : width;
        const UINT toHeight = height == D3DX_DEFAULT ? image.height : height;
        const UINT chain = plat::gfx::FullMipCount(toWidth, toHeight);
        CheckMade(*made, toWidth, toHeight, levels == D3DX_DEFAULT ? chain : std::min(levels, chain));
    }
}

void MakeCube(const uint8_t* data, size_t size, const DecodedImage& image, UINT edge) {
    plat::gfx::CubeTexture* made = nullptr;
    const plat::HRESULT status = D3DXCreateCubeTextureFromFileInMemoryEx(
        &g_Renderer->Device(), data, static_cast<UINT>(size), edge, D3DX_DEFAULT, 0, plat::gfx::D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &made);
    const plat::gfx::Owned<plat::gfx::CubeTexture> owned(made);
    Check(image.faces.size() == plat::gfx::kCubeFaces || status == D3DXERR_INVALIDDATA);
    if (plat::Succeeded(status)) {
        const UINT toEdge = edge == D3DX_DEFAULT ? image.width : edge;
        CheckMade(*made, toEdge, toEdge, plat::gfx::FullMipCount(toEdge, toEdge));
    }
}

void CheckSizeInHead(const uint8_t* data, size_t size, const D3DXIMAGE_INFO* described) {
    UINT width = 0;
    UINT height = 0;
    const SizeInHead whole = ReadImageSize(data, size, width, height);
    Check(described == nullptr ||
          (whole == SizeInHead::Found && width == described->Width && height == described->Height));
    UINT partWidth = 0;
    UINT partHeight = 0;
    const SizeInHead part = ReadImageSize(data, size / 2, partWidth, partHeight);
    Check(part == SizeInHead::CutShort ||
          (part == whole && (part != SizeInHead::Found || (partWidth == width && partHeight == height))));
}

// The texture file loaded inside a load, as a model or an interface loads
// its textures; whether its texture was made.
bool LoadInALoad() {
    bool made = false;
    const bool built = AssetLoad::Build("Texture fuzz.pic", [&made](AssetLoad&) {
        const CPRefPtr<CPTexture> texture(new CPTexture);
        made = texture->Load("fuzz.pic");
        Check(LiveTexels::Texels() <= LiveTexels::Ceiling());
    });
    return built && made;
}

// The bytes as a texture file of the game, loaded while the textures alive
// leave room under the ceiling for a picture of kMostLoadedPixels and its
// chain.
void LoadAsTexture(const uint8_t* data, size_t size) {
    const uint64_t others = LiveTexels::Ceiling() - LiveTexels::Texels() - (kMostLoadedPixels * 4 / 3 + 64);
    LiveTexels::Count(others);
    fuzzrefusal::SweepGameFile("data/textures/fuzz.pic", data, size, LoadInALoad);
    LiveTexels::Give(others);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    g_Renderer = new RecordingRenderer;  // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedImage image;
    std::string why;
    D3DXIMAGE_INFO info{};
    const bool described = plat::Succeeded(D3DXGetImageInfoFromFileInMemory(data, static_cast<UINT>(size), &info));
    CheckSizeInHead(data, size, described ? &info : nullptr);
    LoadAsTexture(data, size);
    if (!described || static_cast<uint64_t>(info.Width) * info.Height > kMostCheckedPixels) {
        return 0;
    }
    const bool decoded = DecodeImage(data, size, image, why);
    Check(!decoded || (info.Width == image.width && info.Height == image.height));
    if (!decoded) {
        return 0;
    }
    MakeFlat(data, size, image, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT);
    MakeFlat(data, size, image, image.width * 3 / 4 + 1, image.height / 3 + 1, 3);
    MakeCube(data, size, image, D3DX_DEFAULT);
    MakeCube(data, size, image, 5);
    g_Renderer->ForgetRecording();
    return 0;
}
