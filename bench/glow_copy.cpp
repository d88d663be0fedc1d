// The glow's copy of the screen into its small picture (256 x 192, linear)
// on the OpenGL device, as every frame after the device's first presented
// one makes it, at 640 x 480, 1600 x 1200 and 4096 x 3072, against a plain
// glBlitFramebuffer of the same screen into a texture of the same size.
// Each run copies a finished picture and waits for the copy to be done; the
// processor time of the whole process is what is timed, so work a software
// rasteriser does on its own threads counts on both sides. A screen larger
// than the display is a back buffer of the device's own.
//
// The copy should cost at most so many times the blit at every size (the
// claims below); the program fails when one does not hold.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <time.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "FailingReporter.h"
#include "PairedRatio.h"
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

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A device whose back buffer is the screen's size, with the glow's small
// target, and a texture of the same size the plain blit copies into.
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
            return;
        }
        // The first frame's copy, presented.
        TimeGlowCopy();
        device_->Present(nullptr, nullptr, nullptr, nullptr);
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

    // The glow's copy of a finished picture, done: its processor time.
    std::optional<double> TimeGlowCopy() {
        return Timed([this] {
            device_->StretchRect(backBuffer_.get(), nullptr, small_.get(), nullptr, D3DTEXF_LINEAR);
        });
    }

    // The plain blit of the same picture, done: its processor time.
    std::optional<double> TimeBlit() {
        return Timed([this] {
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

    // A finished picture of the screen, then the copy, waited for.
    template <class Copy>
    std::optional<double> Timed(const Copy& copy) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0);
        glFinish();
        const double start = ProcessSeconds();
        copy();
        glFinish();
        return ProcessSeconds() - start;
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

struct GlowClaim {
    PairedRatio ratio;
    ScreenSize size;
};

// After the first frame the copy is the driver's blit with the device's own
// binding around it: on the 8-core machine, two cores pinned and every core
// busy, the medians ran from 0.97 to 1.05; the claims leave room for that
// noise, not for a copy dearer than the blit.
constexpr GlowClaim kGlowClaims[] = {
    {{"glow copy / blit, 640 x 480", 1.25, 9, 40}, {640, 480}},
    {{"glow copy / blit, 1600 x 1200", 1.25, 9, 20}, {1600, 1200}},
    {{"glow copy / blit, 4096 x 3072", 1.25, 9, 4}, {4096, 3072}},
};

// Manual times: the processor time of each copy.
template <std::optional<double> (GlowScreen::*Copy)()>
void BM_Copy(benchmark::State& state) {
    GlowScreen screen(ScreenSize{static_cast<UINT>(state.range(0)), static_cast<UINT>(state.range(1))});
    if (!screen.Ready()) {
        state.SkipWithError("no device of that size");
        return;
    }
    (screen.*Copy)();
    for (auto _ : state) {
        state.SetIterationTime((screen.*Copy)().value_or(0.0));
    }
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    for (const GlowClaim& claim : kGlowClaims) {
        benchmark->Args({claim.size.width, claim.size.height});
    }
}

BENCHMARK_TEMPLATE(BM_Copy, &GlowScreen::TimeGlowCopy)
    ->Name("BM_GlowCopy")
    ->Apply(Sizes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Copy, &GlowScreen::TimeBlit)
    ->Name("BM_Blit")
    ->Apply(Sizes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

bool GlowClaimHolds(const GlowClaim& claim) {
    GlowScreen screen(claim.size);
    if (!screen.Ready()) {
        return pairedratio::Judge(claim.ratio, std::nullopt);
    }
    // The blit's program is made at its first use, as the copy's buffers are.
    screen.TimeBlit();
    screen.TimeGlowCopy();
    return CheckSelfTimedRatio(
        claim.ratio, [&] { return screen.TimeBlit(); }, [&] { return screen.TimeGlowCopy(); });
}

}  // namespace

int main(int argc, char** argv) {
    int status = RunBenchmarks(argc, argv);
    for (const GlowClaim& claim : kGlowClaims) {
        status = GlowClaimHolds(claim) ? status : 1;
    }
    return status;
}
