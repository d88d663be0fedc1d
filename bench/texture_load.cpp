// Loading an 8192 x 8192 picture into a texture of the OpenGL device as the
// game loads one (read, decode, full mip chain, upload), beside the floor
// of any loader: libpng's own decode of the same PNG into 32-bit pixels and
// one upload of them as a texture level. The PNG load should cost at most
// twice the floor, the two timed by turns; the program fails when it does
// not. Run-length BMP and Targa pictures of the same size are timed beside
// it.
//
// A script asking GetTextureSize a hundred times of the PNG padded to a
// quarter of a gigabyte should cost at most three times a hundred plain
// reads of the file's first 64 KB: the size comes from the header alone.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FailingReporter.h"
#include "PairedRatio.h"
#include "Render/PTexture.h"
#include "Render/RenderDevice.h"
#include "core/Budgets.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/PRefObject.h"
#include "platform/Window.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "script/PLuaScript.h"

namespace fs = std::filesystem;

namespace {

using namespace plat;
using namespace plat::gfx;

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSide = 8192;
// Squares of this side, alternately set and clear.
constexpr uint32_t kSquare = 512;
constexpr PairedRatio kLoadClaim{"PNG texture load / libpng decode and upload", 2.0, 5, 1};
constexpr PairedRatio kSizeClaim{"GetTextureSize of 250 MB x100 / 64 KB reads x100", 3.0, 11, 5};
constexpr uint64_t kPaddedBytes = uint64_t{250} << 20;
constexpr int kSizeCalls = 100;

bool IsSet(uint32_t x, uint32_t y) { return ((x / kSquare) + (y / kSquare)) % 2 == 1; }

void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A 1-bit grey PNG of squares, a few KB.
Bytes SquaresPng() {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendToBytes, nullptr);
    png_set_IHDR(png, info, kSide, kSide, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    Bytes row(kSide / 8);
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; x += 8) {
            row[x / 8] = IsSet(x, y) ? 0xFF : 0x00;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void Put16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(Bytes& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The same squares as an 8-bit run-length bitmap of two palette entries:
// runs of up to 255 pixels, an end of line after each row.
Bytes SquaresRunLengthBmp() {
    Bytes stream;
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide;) {
            const uint32_t run = std::min<uint32_t>(255, kSquare - x % kSquare);
            stream.push_back(static_cast<uint8_t>(run));
            stream.push_back(IsSet(x, y) ? 1 : 0);
            x += run;
        }
        stream.insert(stream.end(), {0, 0});
    }
    stream.insert(stream.end(), {0, 1});
    const uint32_t offset = 14 + 40 + 2 * 4;
    Bytes out = {'B', 'M'};
    Put32(out, offset + static_cast<uint32_t>(stream.size()));
    Put32(out, 0);
    Put32(out, offset);
    for (const uint32_t value : {40u, kSide, kSide}) {
        Put32(out, value);
    }
    Put16(out, 1);
    Put16(out, 8);
    for (const uint32_t value : {1u, static_cast<uint32_t>(stream.size()), 0u, 0u, 2u, 0u, 0u, 0xFFFFFFu}) {
        Put32(out, value);
    }
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

// The same squares as a 24-bit run-length Targa: one repeat packet of 128
// pixels after another, 2 MB.
Bytes SquaresRunLengthTga() {
    Bytes out = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, kSide);
    Put16(out, kSide);
    out.insert(out.end(), {24, 0x20});
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; x += 128) {
            const uint8_t level = IsSet(x, y) ? 0xFF : 0x00;
            out.insert(out.end(), {0xFF, level, level, level});
        }
    }
    return out;
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A game folder of its own holding the three pictures; the working folder
// while it lives.
class PictureFolder {
public:
    PictureFolder() : start_(fs::current_path()), folder_(fs::temp_directory_path() / "brackenfold_texture_load") {
        fs::remove_all(folder_);
        WriteFile(folder_ / "data/textures/squares.png", SquaresPng());
        WriteFile(folder_ / "data/textures/padded.png", SquaresPng());
        fs::resize_file(folder_ / "data/textures/padded.png", kPaddedBytes);
        WriteFile(folder_ / "data/textures/squares.bmp", SquaresRunLengthBmp());
        WriteFile(folder_ / "data/textures/squares.tga", SquaresRunLengthTga());
        fs::current_path(folder_);
    }
    ~PictureFolder() {
        fs::current_path(start_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

private:
    fs::path start_;
    fs::path folder_;
};

// An offscreen window and the OpenGL device, published as the renderer's.
class GlDevice {
public:
    GlDevice() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window_ = win::Window::Create("bench", 64, 64, true);
        d3d_.reset(Direct3DCreate9(D3D_SDK_VERSION));
        if (window_ == nullptr || d3d_ == nullptr) {
            return;
        }
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 64;
        params.BackBufferHeight = 64;
        params.BackBufferFormat = D3DFMT_A8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = TRUE;
        Device* raw = nullptr;
        if (Succeeded(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.get(), 0, &params, &raw))) {
            device_.reset(raw);
            SetRenderDevice(raw);
        }
    }
    ~GlDevice() { SetRenderDevice(nullptr); }
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    bool Ready() const { return device_ != nullptr; }

private:
    std::unique_ptr<win::Window> window_;
    Owned<Direct3D> d3d_;
    Owned<Device> device_;
};

// The floor: the file read, libpng's simplified reader into R, G, B, A
// bytes, the order the driver keeps, and that one level uploaded into a
// texture of its own; false when the PNG does not read.
bool DecodeAndUploadWithLibpng() {
    CPFileReader file("data\\textures\\squares.png");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (Failed(file.Load()) || png_image_begin_read_from_memory(&png, file.GetData(), file.GetLength()) == 0) {
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    const std::unique_ptr<uint8_t[]> pixels(new uint8_t[PNG_IMAGE_SIZE(png)]);
    png_image_finish_read(&png, nullptr, pixels.get(), 0, nullptr);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
    glFinish();
    glDeleteTextures(1, &texture);
    return true;
}

// The game's own load of a picture into a texture with its mip chain; false
// when it does not load.
bool LoadTexture(const char* name) {
    CPRefPtr<CPTexture> texture(new CPTexture);
    if (!texture->Load(name) || texture->GetWidth() != kSide) {
        return false;
    }
    glFinish();
    texture = nullptr;
    CollectGarbage();
    return true;
}

// A script's hundred calls; false when the size is not the picture's.
bool AskSizes() {
    CPRefPtr<CPLuaScript> script(new CPLuaScript);
    script->LoadSource("sizes", "for i = 1, " + std::to_string(kSizeCalls) +
                                    " do w, h = GetTextureSize('data/textures/padded.png') end");
    script->Begin();
    script->Update();
    lua_State* const thread = script->GetThread();
    lua_getglobal(thread, "w");
    const bool sized = lua_tonumber(thread, -1) == kSide;
    lua_pop(thread, 1);
    script = nullptr;
    CollectGarbage();
    return sized;
}

// The floor: the file opened, its first bytes read and closed, a hundred
// times.
void ReadHeads() {
    std::vector<char> head(kPictureHeadBytes);
    for (int i = 0; i < kSizeCalls; ++i) {
        std::ifstream("data/textures/padded.png", std::ios::binary).read(head.data(), kPictureHeadBytes);
    }
}

void BM_PictureSizeOfAQuarterGigabyte(benchmark::State& state) {
    for (auto _ : state) {
        if (!AskSizes()) {
            state.SkipWithError("the size is not the picture's");
            return;
        }
    }
}

void BM_LibpngDecodeAndUpload(benchmark::State& state) {
    for (auto _ : state) {
        if (!DecodeAndUploadWithLibpng()) {
            state.SkipWithError("the PNG does not read");
            return;
        }
    }
}

void Load(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        if (!LoadTexture(name)) {
            state.SkipWithError("the texture does not load");
            return;
        }
    }
}

void BM_PngTextureLoad(benchmark::State& state) { Load(state, "squares.png"); }
void BM_RunLengthBmpTextureLoad(benchmark::State& state) { Load(state, "squares.bmp"); }
void BM_RunLengthTgaTextureLoad(benchmark::State& state) { Load(state, "squares.tga"); }

// A load takes seconds: a few runs of each.
void Repeated(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_LibpngDecodeAndUpload)->Apply(Repeated);
BENCHMARK(BM_PngTextureLoad)->Apply(Repeated);
BENCHMARK(BM_RunLengthBmpTextureLoad)->Apply(Repeated);
BENCHMARK(BM_RunLengthTgaTextureLoad)->Apply(Repeated);
BENCHMARK(BM_PictureSizeOfAQuarterGigabyte)->Unit(benchmark::kMillisecond);

bool LoadClaimHolds() {
    bool read = true;
    const bool holds = CheckPairedRatio(
        kLoadClaim, [&read] { read = DecodeAndUploadWithLibpng() && read; },
        [&read] { read = LoadTexture("squares.png") && read; });
    if (!read) {
        std::fprintf(stderr, "FAILED: a load of the bench's picture failed\n");
    }
    return holds && read;
}

bool SizeClaimHolds() {
    bool sized = true;
    const bool holds = CheckPairedRatio(kSizeClaim, ReadHeads, [&sized] { sized = AskSizes() && sized; });
    if (!sized) {
        std::fprintf(stderr, "FAILED: GetTextureSize did not give the picture's size\n");
    }
    return holds && sized;
}

}  // namespace

int main(int argc, char** argv) {
    GetLogStream()->SetEchoToStderr(false);
    const PictureFolder folder;
    GlDevice device;
    if (!device.Ready()) {
        std::fprintf(stderr, "FAILED: no OpenGL device\n");
        return 1;
    }
    const int status = RunBenchmarks(argc, argv);
    const bool loadHolds = LoadClaimHolds();
    return loadHolds && SizeClaimHolds() ? status : 1;
}
