// The renderer's frame of 1,000 lit boxes in 10 materials at 800 x 600: on
// OpenGL (Mesa), and the same frame on the recording device, which does the
// engine's own work (submission, render queue, blocks, filling the vertex
// ring) with no driver behind it. Run from the repository root (data/).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/Render/BoxRenderable.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "core/FrameValues.h"
#include "core/PKernel.h"
#include "core/Settings.h"
#include "platform/Window.h"
#include "platform/gfx/Recording.h"
#include "scene/PLight.h"

namespace {

using namespace plat::gfx;
using plat::gfxx::D3DXVECTOR3;

constexpr int kBoxes = 1000;
constexpr int kMaterials = 10;
constexpr int kColumns = 40;

class Scene {
public:
    explicit Scene(bool recording) {
        g_Settings.screenWidth = 800;
        g_Settings.screenHeight = 600;
        materials_ = std::make_unique<CPMaterialManager>();
        CPRender::Direct3DFactory factory;
        if (recording) {
            factory = [this] { return CreateRecordingDirect3D(&recording_); };
        } else {
            window_ = plat::win::Window::Create("render bench", 800, 600, true);
            kernel_.SetMainWindow(window_.get(), nullptr);
        }
        render_ = new CPRender(factory);
        ready_ = render_->Begin();
        if (!ready_) {
            return;
        }
        render_->SetLayerCamera(20, boxes::LookAt(D3DXVECTOR3(0.0f, -45.0f, 10.0f),
                                                  D3DXVECTOR3(0.0f, 0.0f, 0.0f)));
        D3DLIGHT9 sun{};
        sun.Type = D3DLIGHT_DIRECTIONAL;
        sun.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        sun.Direction = {-0.3f, 0.8f, -0.5f};
        light_ = new CPGameObject(CPGameObject::KindLight);
        light_->SetRenderable(new CPLight(sun));
        for (int i = 0; i < kBoxes; ++i) {
            const CPRefPtr<CPMaterial> material =
                materials_->GetMaterial(20, "simple.fx", {"error.tga,m" + std::to_string(i % kMaterials)});
            const D3DXVECTOR3 centre(static_cast<float>(i % kColumns) * 1.5f - 30.0f, 0.0f,
                                     static_cast<float>(i / kColumns) * 1.5f - 18.0f);
            CPRefPtr<CPGameObject> box(new CPGameObject(CPGameObject::KindMesh));
            box->SetRenderable(new boxes::BoxRenderable(material, centre, 0.5f));
            boxes_.push_back(box);
        }
    }

    ~Scene() {
        boxes_.clear();
        light_ = nullptr;
        render_ = nullptr;
        CollectGarbage();
        materials_.reset();
        CollectGarbage();
    }

    bool Ready() const { return ready_; }

    void Frame() {
        const CPRefPtr<CPRenderBlock> blocks = render_->GetRenderBlock();
        blocks->DrawObject(light_);
        for (const CPRefPtr<CPGameObject>& box : boxes_) {
            blocks->DrawObject(box);
        }
        ++FrameCounter;
        render_->Update();
        recording_.calls.clear();
        recording_.draws.clear();
    }

private:
    Recording recording_;
    CPKernel kernel_;
    std::unique_ptr<plat::win::Window> window_;
    std::unique_ptr<CPMaterialManager> materials_;
    CPRefPtr<CPRender> render_;
    CPRefPtr<CPGameObject> light_;
    std::vector<CPRefPtr<CPGameObject>> boxes_;
    bool ready_ = false;
};

void RunFrames(benchmark::State& state, bool recording) {
    Scene scene(recording);
    if (!scene.Ready()) {
        state.SkipWithError("renderer did not start");
        return;
    }
    for (auto _ : state) {
        scene.Frame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FrameOnMesa(benchmark::State& state) { RunFrames(state, false); }
void BM_FrameEngineOnly(benchmark::State& state) { RunFrames(state, true); }

}  // namespace

BENCHMARK(BM_FrameOnMesa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameEngineOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
