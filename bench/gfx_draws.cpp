// 10,000 small indexed draws per frame at 800 x 600 on the OpenGL device,
// from one dynamic buffer pair refilled each frame with discard locks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "FailingReporter.h"
#include "platform/Window.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/VertexBuffer.h"

namespace {

using namespace plat;
using namespace plat::gfx;

// Each draw is one quad of four vertices and six indices, so a frame fills 40,000 vertices and
// 60,000 indices; kDraws may rise to at most 16,384, where the last quad's base (16,383 × 4 =
// 65,532) still fits the 16-bit index.
constexpr int kDraws = 10000;
constexpr UINT kWidth = 800;
constexpr UINT kHeight = 600;
// Position, normal, two colours and two texture coordinate pairs, in the order Vertex lays out its
// fields.
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;

// Its fields must keep the order and size kFvf declares, since sizeof(Vertex) is the stride handed
// to SetStreamSource and the vertex buffer's size.
struct Vertex {
    float x, y, z, nx, ny, nz;
    D3DCOLOR diffuse, specular;
    float u0, v0, u1, v1;
};

// Quad i takes vertices 4i to 4i+3 and indices 6i to 6i+5; frame shifts every quad sideways, so
// each frame's data differs from the last.
void Fill(Vertex* vertices, uint16_t* indices, int frame) {
    for (int i = 0; i < kDraws; ++i) {
        // Quads of a pixel or two in clip space, spread over the screen.
        const float x = static_cast<float>((i * 37 + frame) % 400) / 200.0f - 1.0f;
        // (i × 53) % 300 runs 0 to 299, so y runs from -1 to about 0.99; for x, i = 1 in frame 0
        // gives 37 / 200 - 1 = -0.815.
        const float y = static_cast<float>((i * 53) % 300) / 150.0f - 1.0f;
        const float s = 0.01f;
        // The product wraps in 32 bits and the shift leaves 24 bits, so the opaque alpha byte is
        // kept.
        const D3DCOLOR color = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        for (int corner = 0; corner < 4; ++corner) {
            // Bit 0 of corner adds s to x and bit 1 adds it to y: corners 0 to 3 are bottom left,
            // bottom right, top left, top right.
            vertices[i * 4 + corner] = Vertex{x + s * static_cast<float>(corner & 1),
                                              y + s * static_cast<float>(corner >> 1),
                                              0.5f,
                                              0,
                                              0,
                                              -1,
                                              color,
                                              0,
                                              0,
                                              0,
                                              0,
                                              0};
        }
        const auto base = static_cast<uint16_t>(i * 4);
        // Triangles (0, 1, 2) and (2, 1, 3) share the edge from corner 1 to corner 2.
        const uint16_t quad[6] = {base,
                                  static_cast<uint16_t>(base + 1),
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 1),
                                  static_cast<uint16_t>(base + 3)};
        std::copy(quad, quad + 6, indices + i * 6);
    }
}

void BM_SmallIndexedDraws(benchmark::State& state) {
    // The last argument 0 keeps a video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto window = win::Window::Create("bench", kWidth, kHeight, true);
    Owned<Direct3D> d3d(Direct3DCreate9(D3D_SDK_VERSION));
    if (window == nullptr || d3d == nullptr) {
        state.SkipWithError("no window or adapter");
        return;
    }
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    Device* raw = nullptr;
    if (Failed(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.get(), 0, &params, &raw))) {
        state.SkipWithError("no device");
        return;
    }
    Owned<Device> device(raw);
    // 40,000 vertices: every index fits in 16 bits.
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    device->CreateVertexBuffer(kDraws * 4 * sizeof(Vertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_DONOTCLIP,
                               kFvf, D3DPOOL_DEFAULT, &vb, nullptr);
    device->CreateIndexBuffer(kDraws * 6 * 2, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                              &ib, nullptr);
    Owned<VertexBuffer> vertices(vb);
    Owned<IndexBuffer> indices(ib);
    // With lighting off, each vertex's diffuse colour is drawn as given.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetFVF(kFvf);
    int frame = 0;
    for (auto _ : state) {
        void* vdata = nullptr;
        void* idata = nullptr;
        // Locking offset 0 with size 0 takes the whole buffer; a discard lock hands back fresh
        // memory instead of waiting for the last frame's draws.
        vertices->Lock(0, 0, &vdata, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
        indices->Lock(0, 0, &idata, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
        Fill(static_cast<Vertex*>(vdata), static_cast<uint16_t*>(idata), frame++);
        vertices->Unlock();
        indices->Unlock();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        device->SetStreamSource(0, vertices.get(), 0, sizeof(Vertex));
        device->SetIndices(indices.get());
        // One call per quad, at its own start index, so each frame pays 10,000 draw calls.
        for (int i = 0; i < kDraws; ++i) {
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(i * 4), 4, static_cast<UINT>(i * 6),
                                         2);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    // A rate counter divides the iteration count by the run's time, giving frames per second.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Real time counts the driver's and the present's waiting, which processor time would not.
BENCHMARK(BM_SmallIndexedDraws)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
