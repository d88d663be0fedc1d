/*
 * Turns a picture file held in memory into a texture in two stages that share a DecodedPicture.
 * DecodePictureInMemory reads what the file says of itself, settles the texture's size and faces,
 * and decodes straight into one buffer holding each face's top level, going through a separate
 * decode only to resize or pick a face. The Create...FromPicture functions then make the device
 * texture and, face by face, send the top level and box-filter each smaller level in place over
 * that buffer, which is released afterwards. The D3DX entry points chain these, refusing a size
 * the device does not take before any pixel is decoded.
 */
#include "platform/gfxx/TextureFromMemory.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/PLog.h"
#include "platform/LargeBuffer.h"
#include "platform/gfxx/ImageDecoder.h"

namespace plat::gfxx {
namespace {

using gfx::D3DFMT_A8R8G8B8;
using gfx::D3DFMT_X8R8G8B8;

// Zero and both D3DX defaults mean the picture's own size for a side and the full chain for
// levels.
bool IsDefault(UINT value) { return value == 0 || value == D3DX_DEFAULT || value == D3DX_DEFAULT_NONPOW2; }

UINT LevelsFor(UINT width, UINT height, UINT requested) {
    const UINT chain = gfx::FullMipCount(width, height);
    // A request is clamped to the full chain: with a chain of 9, asking for 20 gives 9 and asking
    // for 3 gives 3.
    return IsDefault(requested) ? chain : std::min(requested, chain);
}

HRESULT Refused(const std::string& why) {
    // Each decoding refusal is logged here once and reported to the caller as invalid data.
    LogMessage(GetLogStream(), 0, "Picture not decoded: %s", why.c_str());
    return D3DXERR_INVALIDDATA;
}

// What the picture says of itself; nothing is decoded.
HRESULT Describe(const void* data, UINT size, DecodedImage& image) {
    std::string why;
    return DescribeImage(data, size, image, why) ? S_OK : Refused(why);
}

void Inform(const DecodedImage& image, bool cube, D3DXIMAGE_INFO* info) {
    // info is optional; it receives a depth of 1, the file's level count and the file's own
    // format, not the texture's.
    if (info != nullptr) {
        *info = D3DXIMAGE_INFO{image.width,      image.height, 1,
                               image.fileLevels, image.format, cube ? gfx::D3DRTYPE_CUBETEXTURE : gfx::D3DRTYPE_TEXTURE,
                               image.fileFormat};
    }
}

D3DFORMAT TextureFormat(const DecodedImage& image, D3DFORMAT requested) {
    // Only the two 32-bit formats are honoured because the decoded texels are 32-bit ARGB; any
    // other request takes A8R8G8B8 or X8R8G8B8 by whether the picture has alpha.
    if (requested == D3DFMT_A8R8G8B8 || requested == D3DFMT_X8R8G8B8) {
        return requested;
    }
    return image.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// The nearest texel of each.
void Resize(const uint32_t* from, UINT width, UINT height, uint32_t* to, UINT toWidth, UINT toHeight) {
    for (UINT y = 0; y < toHeight; ++y) {
        // Rows and columns are picked by integer scaling: shrinking a width of 4 to 2 reads
        // columns 0 and 2; stretching 2 to 4 reads 0, 0, 1, 1.
        const uint32_t* row = from + static_cast<size_t>(y * height / toHeight) * width;
        for (UINT x = 0; x < toWidth; ++x) {
            to[static_cast<size_t>(y) * toWidth + x] = row[x * width / toWidth];
        }
    }
}

// Each channel's rounded mean, two channels at a time in 16-bit lanes.
uint32_t MeanOfFour(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // The mask leaves B and R in two 16-bit lanes (G and A after the shift by 8); four bytes sum
    // to at most 1020, plus 2 for rounding, so no lane carries into the next. Values 1, 2, 2, 2
    // give 7 + 2 = 9, shifted down by 2 to 2.
    const uint32_t even = (a & 0x00FF00FF) + (b & 0x00FF00FF) + (c & 0x00FF00FF) + (d & 0x00FF00FF) + 0x00020002;
    const uint32_t odd = ((a >> 8) & 0x00FF00FF) + ((b >> 8) & 0x00FF00FF) + ((c >> 8) & 0x00FF00FF) +
                         ((d >> 8) & 0x00FF00FF) + 0x00020002;
    // Masking after the shift drops the two low bits of the upper lane that slid into the lower
    // lane's top byte.
    return ((even >> 2) & 0x00FF00FF) | (((odd >> 2) & 0x00FF00FF) << 8);
}

// The next smaller level in place of the one it is made from: each texel
// the mean of up to four, written at or before the first of them, so
// nothing still to be read is written over.
void Halve(uint32_t* texels, UINT width, UINT height) {
    // An odd side loses its last column or row: 5 by 3 halves to 2 by 1, from rows 0 and 1 and
    // columns 0 to 3.
    const UINT toWidth = std::max(1u, width / 2);
    const UINT toHeight = std::max(1u, height / 2);
    for (UINT y = 0; y < toHeight; ++y) {
        // The clamps matter only for a side of 1, where the same row or column is read twice.
        const uint32_t* upper = texels + static_cast<size_t>(std::min(y * 2, height - 1)) * width;
        const uint32_t* lower = texels + static_cast<size_t>(std::min(y * 2 + 1, height - 1)) * width;
        uint32_t* out = texels + static_cast<size_t>(y) * toWidth;
        for (UINT x = 0; x < toWidth; ++x) {
            const UINT x0 = std::min(x * 2, width - 1);
            const UINT x1 = std::min(x * 2 + 1, width - 1);
            out[x] = MeanOfFour(upper[x0], upper[x1], lower[x0], lower[x1]);
        }
    }
}

// The picture decoded apart, then set into the top levels at their size.
bool DecodeResized(const void* data, UINT size, DecodedImage& image, FaceTexels tops, UINT width, UINT height,
                   std::string& why) {
    DecodedImage whole;
    if (!DecodeImage(data, size, whole, why)) {
        return false;
    }
    // One face is copied per top level, so a cube file resized for a plain texture gives only its
    // first face.
    for (size_t face = 0; face < tops.size(); ++face) {
        Resize(whole.faces[face].data(), whole.width, whole.height, tops[face], width, height);
    }
    // The full-size texels are freed before image takes the description, which then holds no
    // faces.
    whole.faces.clear();
    image = std::move(whole);
    return true;
}

// Pixels equal to the key (an opaque key matches pictures without alpha)
// become transparent black.
void ApplyColorKey(uint32_t* texels, size_t count, D3DCOLOR key) {
    if (key != 0) {
        std::replace(texels, texels + count, key, 0u);
    }
}

// Sends a face's top level, then each smaller level made from the one
// before in the same memory.
HRESULT SendChain(gfx::BaseTexture& texture, UINT face, uint32_t* texels, UINT width, UINT height) {
    // Levels go in order because each smaller one overwrites the one before: an 8 by 4 top gives 4
    // by 2, 2 by 1, then 1 by 1. The first failed write ends the chain.
    HRESULT status = texture.WriteLevel(face, 0, texels);
    for (UINT level = 1; level < texture.GetLevelCount() && Succeeded(status); ++level) {
        Halve(texels, width, height);
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        status = texture.WriteLevel(face, level, texels);
    }
    return status;
}

// Each face's levels made from the picture, which is used up; the texture
// is handed out once they are all sent.
template <class Made>
HRESULT SendPicture(gfx::Owned<Made> made, DecodedPicture& picture, Made** texture) {
    HRESULT status = S_OK;
    for (UINT face = 0; face < picture.faces && Succeeded(status); ++face) {
        status = SendChain(*made, face, picture.Face(face), picture.width, picture.height);
    }
    // The buffer is released whether or not every level was sent, since halving has already
    // overwritten it.
    picture.texels = LargeBuffer();
    // Only on success does made give the texture up to the caller; on failure *texture is left as
    // it was.
    if (Succeeded(status)) {
        *texture = made.release();
    }
    return status;
}

HRESULT CheckArguments(const gfx::Device* device, const void* data, const void* palette, DWORD usage,
                       const void* out) {
    // A palette or a render-target usage is refused like a missing pointer, with one logged
    // message for all of them.
    if (device == nullptr || data == nullptr || out == nullptr || palette != nullptr ||
        (usage & gfx::D3DUSAGE_RENDERTARGET) != 0) {
        LogMessage(GetLogStream(), 0,
                   "Texture from memory refused: missing device, data or result, a palette, or a render-target usage");
        return gfx::D3DERR_INVALIDCALL;
    }
    return S_OK;
}

HRESULT CheckFits(const gfx::Device& device, UINT width, UINT height) {
    if (FitsDevice(device, width, height)) {
        return S_OK;
    }
    LogMessage(GetLogStream(), 0, "Texture from memory refused: %u x %u is larger than the device takes", width,
               height);
    return gfx::D3DERR_INVALIDCALL;
}

// Decoded only once the device is known to take a texture of the size.
HRESULT DecodeFitting(const gfx::Device& device, const void* data, UINT size, UINT width, UINT height, bool cube,
                      D3DCOLOR colorKey, DecodedPicture& picture) {
    DecodedImage image;
    HRESULT status = Describe(data, size, image);
    if (Failed(status)) {
        return status;
    }
    // The size is reckoned exactly as DecodePictureInMemory reckons it, so the device check
    // matches what will be decoded; the two must change together. A default side keeps the
    // picture's own, a given one is clamped to kMostTextureSidePixels, and a cube's height is its
    // width.
    const UINT toWidth = IsDefault(width) ? image.width : std::min(width, kMostTextureSidePixels);
    const UINT toHeight = cube ? toWidth : IsDefault(height) ? image.height : std::min(height, kMostTextureSidePixels);
    status = CheckFits(device, toWidth, toHeight);
    // DecodePictureInMemory describes the file again, filling picture.image, and reserves texels
    // only after this check has passed.
    return Succeeded(status) ? DecodePictureInMemory(data, size, width, height, cube, colorKey, picture) : status;
}

// What makes a texture of a decoded picture.
template <class Made>
using FromPicture = HRESULT (*)(gfx::Device*, DecodedPicture&, UINT, DWORD, D3DFORMAT, gfx::D3DPOOL, Made**);

// A texture of the file, decoded once the device takes its size; info
// receives what the file says of itself.
template <class Made>
HRESULT MakeFromFile(gfx::Device* device, const void* data, UINT size, UINT width, UINT height, bool cube,
                     UINT mipLevels, DWORD usage, D3DFORMAT format, gfx::D3DPOOL pool, D3DCOLOR colorKey,
                     D3DXIMAGE_INFO* info, const void* palette, Made** texture, FromPicture<Made> make) {
    DecodedPicture picture;
    // Each step runs only when the one before succeeded, so the first failure is the status
    // returned.
    HRESULT status = CheckArguments(device, data, palette, usage, texture);
    status = Succeeded(status) ? DecodeFitting(*device, data, size, width, height, cube, colorKey, picture) : status;
    status = Succeeded(status) ? make(device, picture, mipLevels, usage, format, pool, texture) : status;
    if (Succeeded(status)) {
        // info is written only once the texture is made, from what the file says of itself.
        Inform(picture.image, cube, info);
    }
    return status;
}

}  // namespace

bool FitsDevice(const gfx::Device& device, UINT width, UINT height) {
    gfx::D3DCAPS9 caps{};
    // A failed caps query counts as not fitting.
    return Succeeded(device.GetDeviceCaps(&caps)) && width <= caps.MaxTextureWidth && height <= caps.MaxTextureHeight;
}

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
    if (data == nullptr || info == nullptr) {
        return gfx::D3DERR_INVALIDCALL;
    }
    DecodedImage image;
    const HRESULT status = Describe(data, size, image);
    if (Succeeded(status)) {
        // The resource type follows the file: a cube file reports a cube texture.
        Inform(image, image.cube, info);
    }
    return status;
}

// The picture decoded straight into the memory of the top levels (through
// a picture of its own only when it takes another size or fewer faces). A
// decoder writes every texel of a picture it reads whole, so the memory is
// not cleared first.
HRESULT DecodePictureInMemory(const void* data, UINT size, UINT width, UINT height, bool cube, D3DCOLOR colorKey,
                              DecodedPicture& picture) {
    HRESULT status = data != nullptr ? Describe(data, size, picture.image) : gfx::D3DERR_INVALIDCALL;
    if (Failed(status)) {
        return status;
    }
    // A plain file cannot fill six faces; a cube file for a plain texture is let through and
    // yields its first face.
    if (cube && !picture.image.cube) {
        return Refused("a cube texture needs a cube DDS file");
    }
    picture.width = IsDefault(width) ? picture.image.width : std::min(width, kMostTextureSidePixels);
    picture.height = cube ? picture.width : IsDefault(height) ? picture.image.height
                                                              : std::min(height, kMostTextureSidePixels);
    picture.faces = cube ? gfx::kCubeFaces : 1;
    // count is texels per face; faces lie one after another in the buffer, which Face indexes as
    // width * height * face.
    const size_t count = size_t{picture.width} * picture.height;
    picture.texels = LargeBuffer(count * picture.faces * sizeof(uint32_t), LargeBuffer::Holds::Texels, false);
    std::vector<uint32_t*> tops;
    for (UINT face = 0; face < picture.faces; ++face) {
        tops.push_back(picture.Face(face));
    }
    std::string why;
    // Only a picture at its own size and with the same cube-ness is decoded straight into the
    // buffer; any other goes through DecodeResized.
    const bool direct = SameSize(picture.image, picture.width, picture.height) && cube == picture.image.cube;
    const bool decoded = direct ? DecodeImageInto(data, size, picture.image, tops, why)
                                : DecodeResized(data, size, picture.image, tops, picture.width, picture.height, why);
    if (!decoded) {
        // The buffer is freed on failure so that a refused picture holds no texels.
        picture.texels = LargeBuffer();
        return Refused(why);
    }
    for (uint32_t* top : tops) {
        // The key is matched against the top levels at the texture's size; the smaller levels are
        // made from these, so keyed texels are blended into them.
        ApplyColorKey(top, count, colorKey);
    }
    return S_OK;
}

HRESULT CreateTextureFromPicture(gfx::Device* device, DecodedPicture& picture, UINT mipLevels, DWORD usage,
                                 D3DFORMAT format, gfx::D3DPOOL pool, gfx::Texture** texture) {
    gfx::Texture* created = nullptr;
    // The picture's texels take the place of file data in the check, and no palette is passed, so
    // device, texels, result and usage are what is checked.
    HRESULT status = CheckArguments(device, picture.texels.Data(), nullptr, usage, texture);
    if (Succeeded(status)) {
        // Levels are counted from the texture's size, not the file's.
        const UINT levels = LevelsFor(picture.width, picture.height, mipLevels);
        status = device->CreateTexture(picture.width, picture.height, levels, usage,
                                       TextureFormat(picture.image, format), pool, &created, nullptr);
    }
    if (Failed(status)) {
        return status;
    }
    return SendPicture(gfx::Owned<gfx::Texture>(created), picture, texture);
}

HRESULT CreateCubeTextureFromPicture(gfx::Device* device, DecodedPicture& picture, UINT mipLevels, DWORD usage,
                                     D3DFORMAT format, gfx::D3DPOOL pool, gfx::CubeTexture** texture) {
    gfx::CubeTexture* created = nullptr;
    HRESULT status = CheckArguments(device, picture.texels.Data(), nullptr, usage, texture);
    if (Succeeded(status)) {
        // A cube's faces are square, so the width gives both the edge and the level count.
        status = device->CreateCubeTexture(picture.width, LevelsFor(picture.width, picture.width, mipLevels), usage,
                                           TextureFormat(picture.image, format), pool, &created, nullptr);
    }
    if (Failed(status)) {
        return status;
    }
    return SendPicture(gfx::Owned<gfx::CubeTexture>(created), picture, texture);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(gfx::Device* device, const void* data, UINT size, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format, gfx::D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            void* palette, gfx::Texture** texture) {
    return MakeFromFile(device, data, size, width, height, false, mipLevels, usage, format, pool, colorKey, info,
                        palette, texture, CreateTextureFromPicture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(gfx::Device* device, const void* data, UINT size, UINT edge,
                                                UINT mipLevels, DWORD usage, D3DFORMAT format, gfx::D3DPOOL pool,
                                                DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                                void* palette, gfx::CubeTexture** texture) {
    // edge is passed as both width and height; for a cube the height is taken from the width in
    // any case.
    return MakeFromFile(device, data, size, edge, edge, true, mipLevels, usage, format, pool, colorKey, info, palette,
                        texture, CreateCubeTextureFromPicture);
}

}  // namespace plat::gfxx
