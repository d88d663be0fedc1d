// The glow's copy of the screen into its small picture (256 x 192, linear)
// on the OpenGL device, as the frames of a fresh device make it, at
// 640 x 480, 1600 x 1200 and 4096 x 3072, against a plain glBlitFramebuffer
// of the same frames into a texture of the same size on a fresh device of
// its own. On a software rasteriser the device's first frame reads the
// picture back and later frames blit; each run times a new device's first
// frames, the first frame's read-back and the first blit's programs, which
// the driver makes for each device, included. Each copy is of a finished
// picture and is waited for, and each frame is presented; the processor
// time of the whole process is what is timed, so work a software
// rasteriser does on its own threads counts on both sides. A screen larger
// than the display is a back buffer of the device's own.
//
// The copies should cost at most so many times the blits at every size (the
// claims below); the program fails when one does not hold.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "FailingReporter.h"
#include "PairedRatio.h"
#include "ProcessSeconds.h"
#include "Render/PBloom.h"
#include "platform/Window.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"

namespace {

using namespace plat;
using namespace plat::gfx;

constexpr UINT kSmallWidth = CPBloom::kSmallWidth;
constexpr UINT kSmallHeight = CPBloom::kSmallHeight;
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

struct ScreenSize {
    UINT width;
    UINT height;
};

// A fresh device whose back buffer is the screen's size, with the glow's
// small target, and a texture of the same size the plain blit copies into.
class GlowScreen {
public:
    explicit GlowScreen(ScreenSize size) : size_(size) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window_ = win::Window::Create("bench", static_cast<int>(size.width), static_cast<int>(size.height), true);
        if (!window_) {
            window_ = win::Window::Create("bench", kWindowWidth, kWindowHeight, true);
        }
        d3d_.reset(Direct3DCreate9(D3D_SDK_VERSION));
        if (!window_ || !d3d_ || !MakeDevice() || !MakeTargets()) {
            device_.reset();
        }
    }
    ~GlowScreen() {
        if (device_) {
            glDeleteFramebuffers(1, &blitFramebuffer_);
            glDeleteTextures(1, &blitTexture_);
        }
    }
    GlowScreen(const GlowScreen&) = delete;
    GlowScreen& operator=(const GlowScreen&) = delete;

    bool Ready() const { return device_ != nullptr; }

    // A frame whose picture the glow copies: the copy's processor time.
    double GlowCopyFrame() {
        return Frame([this] {
            device_->StretchRect(backBuffer_.get(), nullptr, small_.get(), nullptr, D3DTEXF_LINEAR);
        });
    }

    // The same frame with the plain blit of its picture.
    double BlitFrame() {
        return Frame([this] {
            GLint screen = 0;
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screen);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(screen));
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitFramebuffer_);
            glBlitFramebuffer(0, 0, static_cast<GLint>(size_.width), static_cast<GLint>(size_.height), 0, 0,
                              kSmallWidth, kSmallHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen));
        });
    }

private:
    bool MakeDevice() {
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = size_.width;
        params.BackBufferHeight = size_.height;
        params.BackBufferFormat = D3DFMT_A8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = TRUE;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D16;
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        Device* device = nullptr;
        if (Failed(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.get(), 0, &params, &device))) {
            return false;
        }
        device_.reset(device);
        Surface* backBuffer = nullptr;
        device_->GetRenderTarget(0, &backBuffer);
        backBuffer_.reset(backBuffer);
        return backBuffer_ != nullptr;
    }

    bool MakeTargets() {
        Texture* texture = nullptr;
        if (Failed(device_->CreateTexture(kSmallWidth, kSmallHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                          D3DPOOL_DEFAULT, &texture, nullptr))) {
            return false;
        }
        smallTexture_.reset(texture);
        Surface* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        small_.reset(surface);
        glGenTextures(1, &blitTexture_);
        glBindTexture(GL_TEXTURE_2D, blitTexture_);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSmallWidth, kSmallHeight);
        glGenFramebuffers(1, &blitFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitFramebuffer_);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blitTexture_, 0);
        // The device's own target bound again, as its draws left it.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
        return small_ != nullptr;
    }

    // A finished picture of the screen, then the copy, waited for; then
    // the frame is presented.
    template <class Copy>
    double Frame(const Copy& copy) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0);
        glFinish();
        const double start = ProcessSeconds();
        copy();
        glFinish();
        const double seconds = ProcessSeconds() - start;
        device_->Present(nullptr, nullptr, nullptr, nullptr);
        return seconds;
    }

    ScreenSize size_;
    std::unique_ptr<win::Window> window_;
    Owned<Direct3D> d3d_;
    Owned<Device> device_;
    Owned<Surface> backBuffer_;
    Owned<Texture> smallTexture_;
    Owned<Surface> small_;
    GLuint blitTexture_ = 0;
    GLuint blitFramebuffer_ = 0;
};

// The first frames of each fresh device a run times: the first, which reads
// back, the second, whose blit has the driver make its programs, and one
// more.
constexpr int kFramesPerRun = 3;

// The processor time of a fresh device's first frames' copies; nothing
// when there is no device of that size.
template <double (GlowScreen::*Copy)()>
std::optional<double> TimeRun(ScreenSize size) {
    GlowScreen screen(size);
    if (!screen.Ready()) {
        return std::nullopt;
    }
    double seconds = 0.0;
    for (int frame = 0; frame < kFramesPerRun; ++frame) {
        seconds += (screen.*Copy)();
    }
    return seconds;
}

struct GlowClaim {
    PairedRatio ratio;
    ScreenSize size;
};

// Each side pays the driver's blit programs once, some 35 to 100 ms that
// dwarf every copy of a frame (1 to 3 ms): the plain blit in its first
// frame, the glow in its second, after a read-back of about a millisecond
// at every size. On the 8-core machine, quiet and with 24 processes
// spinning, the medians ran from 0.86 to 1.05 at 640 x 480, where the
// picture is read from the window, and from 0.58 to 0.76 at the larger
// sizes; the claims leave room for that noise, not for a path that has the
// driver make its programs twice.
constexpr GlowClaim kGlowClaims[] = {
    {{"glow copy / blit, a fresh device's first frames, 640 x 480", 1.5, 11, 1}, {640, 480}},
    {{"glow copy / blit, a fresh device's first frames, 1600 x 1200", 1.2, 11, 1}, {1600, 1200}},
    {{"glow copy / blit, a fresh device's first frames, 4096 x 3072", 1.2, 11, 1}, {4096, 3072}},
};

// Manual times: the processor time of each run's copies.
template <double (GlowScreen::*Copy)()>
void BM_Run(benchmark::State& state) {
    const ScreenSize size{static_cast<UINT>(state.range(0)), static_cast<UINT>(state.range(1))};
    for (auto _ : state) {
        const std::optional<double> seconds = TimeRun<Copy>(size);
        if (!seconds) {
            state.SkipWithError("no device of that size");
            return;
        }
        state.SetIterationTime(*seconds);
    }
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    for (const GlowClaim& claim : kGlowClaims) {
        benchmark->Args({claim.size.width, claim.size.height});
    }
}

BENCHMARK_TEMPLATE(BM_Run, &GlowScreen::GlowCopyFrame)
    ->Name("BM_GlowCopyRun")
    ->Apply(Sizes)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Run, &GlowScreen::BlitFrame)
    ->Name("BM_BlitRun")
    ->Apply(Sizes)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

bool GlowClaimHolds(const GlowClaim& claim) {
    return CheckSelfTimedRatio(
        claim.ratio, [&claim] { return TimeRun<&GlowScreen::BlitFrame>(claim.size); },
        [&claim] { return TimeRun<&GlowScreen::GlowCopyFrame>(claim.size); });
}

}  // namespace

int main(int argc, char** argv) {
    int status = RunBenchmarks(argc, argv);
    for (const GlowClaim& claim : kGlowClaims) {
        status = GlowClaimHolds(claim) ? status : 1;
    }
    return status;
}
