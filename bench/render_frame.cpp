// The renderer's frame of 1,000 lit boxes in 10 materials at 800 x 600 on
// OpenGL (Mesa): the first scene of the process, a warm scene (after two
// others), and the same boxes drawn the plain way, with raw OpenGL calls and
// no engine (one static buffer pair per material, the same light in a
// minimal shader, textures sampled as the engine samples its own). The same frame on the recording device measures the
// engine's own work (submission, render queue, blocks, filling the vertex
// ring) with no driver behind it. Then 30,000 boxes, 72,000 vertices a
// material, more than 16-bit indices reach: the engine's frame and the plain
// way, which draws each material in runs of at most 65,536 vertices from
// buffers made before its first frame; the engine's first frame, which
// fills its ring, is timed apart. Run from the repository root (data/).
//
// The scenes on Mesa run a fixed number of frames, once each and in the
// order registered, so "first" is the process's first scene. Every counter
// "objectsLeft" is the engine objects a scene left alive after it ended;
// "triangles" is what the last frame of a scene on Mesa drew.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/Render/BoxRenderable.h"
#include "FailingReporter.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "core/FrameValues.h"
#include "core/PKernel.h"
#include "core/Settings.h"
#include "platform/Window.h"
#include "platform/gfx/DriverMemory.h"
#include "platform/gfx/Recording.h"
#include "scene/PLight.h"

namespace {

using namespace plat::gfx;
using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kBoxes = 1000;
constexpr int kManyBoxes = 30000;
constexpr int kMostVertices = 65536;
constexpr int kMaterials = 10;
constexpr int kFramesPerScene = 300;
constexpr int kTextureLevels = 5;
constexpr float kBoxHalf = 0.5f;
constexpr float kSpacing = 1.5f;
constexpr float kFieldOfView = 1.0f;
constexpr float kAspect = static_cast<float>(kWidth) / kHeight;
const D3DXVECTOR3 kSunDirection(-0.3f, 0.8f, -0.5f);

// The boxes stand in a wall about as wide as the view, facing a camera far
// enough back to see every one of them: a frame's count is then boxes drawn,
// not boxes sent and cut away.
class Layout {
public:
    explicit Layout(int boxCount)
        : columns_(static_cast<int>(std::ceil(std::sqrt(static_cast<float>(boxCount) * kAspect)))),
          rows_((boxCount + columns_ - 1) / columns_) {
        const float halfView = std::tan(kFieldOfView / 2.0f);
        const float distance = 1.1f * std::max(HalfHeight() / halfView, HalfWidth() / (halfView * kAspect));
        eye_ = D3DXVECTOR3(0.0f, -distance - kBoxHalf, 0.0f);
        farPlane_ = distance + 10.0f;
    }

    D3DXVECTOR3 BoxCentre(int i) const {
        return D3DXVECTOR3((static_cast<float>(i % columns_) + 0.5f) * kSpacing - HalfWidth(), 0.0f,
                           (static_cast<float>(i / columns_) + 0.5f) * kSpacing - HalfHeight());
    }
    const D3DXVECTOR3& Eye() const { return eye_; }
    const D3DXVECTOR3& Target() const { return target_; }
    float FarPlane() const { return farPlane_; }

    D3DXMATRIX ViewProjection() const {
        D3DXMATRIX view;
        D3DXMATRIX projection;
        const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
        plat::gfxx::D3DXMatrixLookAtLH(&view, &eye_, &target_, &up);
        plat::gfxx::D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, kAspect, 1.0f, farPlane_);
        return view * projection;
    }

    // Whether every corner of every box lies inside the view.
    bool FramesAll(int boxCount) const {
        const D3DXMATRIX viewProjection = ViewProjection();
        for (int i = 0; i < boxCount; ++i) {
            for (int corner = 0; corner < 8; ++corner) {
                const D3DXVECTOR3 point = BoxCentre(i) + D3DXVECTOR3(corner & 1 ? kBoxHalf : -kBoxHalf,
                                                                     corner & 2 ? kBoxHalf : -kBoxHalf,
                                                                     corner & 4 ? kBoxHalf : -kBoxHalf);
                plat::gfxx::D3DXVECTOR4 clip;
                plat::gfxx::D3DXVec3Transform(&clip, &point, &viewProjection);
                if (std::abs(clip.x) > clip.w || std::abs(clip.y) > clip.w || clip.z < 0.0f || clip.z > clip.w) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    float HalfWidth() const { return static_cast<float>(columns_) * kSpacing / 2.0f; }
    float HalfHeight() const { return static_cast<float>(rows_) * kSpacing / 2.0f; }

    int columns_;
    int rows_;
    D3DXVECTOR3 eye_;
    D3DXVECTOR3 target_{0.0f, 0.0f, 0.0f};
    float farPlane_ = 0.0f;
};

// The engine's frame: the boxes submitted to the block manager, the render
// task's pass drawing them.
class EngineScene {
public:
    EngineScene(bool recording, int boxCount) {
        g_Settings.screenWidth = kWidth;
        g_Settings.screenHeight = kHeight;
        materials_ = std::make_unique<CPMaterialManager>();
        CPRender::Direct3DFactory factory;
        if (recording) {
            factory = [this] { return CreateRecordingDirect3D(&recording_); };
        } else {
            window_ = plat::win::Window::Create("render bench", kWidth, kHeight, true);
            kernel_.SetMainWindow(window_.get(), nullptr);
        }
        render_ = new CPRender(factory);
        ready_ = render_->Begin();
        if (!ready_) {
            return;
        }
        const Layout layout(boxCount);
        const CPRefPtr<CPPerspectiveCamera> camera = boxes::LookAt(layout.Eye(), layout.Target());
        camera->SetFieldOfView(kFieldOfView);
        camera->SetFar(layout.FarPlane());
        camera->Update();
        render_->SetLayerCamera(20, camera);
        D3DLIGHT9 sun{};
        sun.Type = D3DLIGHT_DIRECTIONAL;
        sun.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        sun.Direction = {kSunDirection.x, kSunDirection.y, kSunDirection.z};
        light_ = new CPGameObject(CPGameObject::KindLight);
        light_->SetRenderable(new CPLight(sun));
        for (int i = 0; i < boxCount; ++i) {
            const CPRefPtr<CPMaterial> material =
                materials_->GetMaterial(20, "simple.fx", {"error.tga,m" + std::to_string(i % kMaterials)});
            CPRefPtr<CPGameObject> box(new CPGameObject(CPGameObject::KindMesh));
            box->SetRenderable(new boxes::BoxRenderable(material, layout.BoxCentre(i), kBoxHalf));
            boxes_.push_back(box);
        }
    }

    ~EngineScene() {
        boxes_.clear();
        light_ = nullptr;
        render_ = nullptr;
        CollectGarbage();
        materials_.reset();
        CollectGarbage();
    }

    bool Ready() const { return ready_; }
    int BoxCount() const { return static_cast<int>(boxes_.size()); }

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

// The same boxes with nothing but OpenGL: a static buffer pair and a
// texture per material, one program lighting the vertices by the sun. The
// heap is set up for the driver as the engine's device sets it up, so the
// floor is the same whether or not an engine scene ran before it.
class PlainScene {
public:
    explicit PlainScene(int boxCount) : layout_(boxCount), boxCount_(boxCount) {
        window_ = plat::win::Window::Create("plain bench", kWidth, kHeight, true);
        if (window_ == nullptr) {
            return;
        }
        plat::gfx::KeepDriverMemory();
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        context_ = SDL_GL_CreateContext(window_->GetSdlWindow());
        if (context_ == nullptr || !BuildProgram()) {
            return;
        }
        SDL_GL_SetSwapInterval(0);
        // The engine's matrices are D3D's: row vectors, depth 0..1.
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glViewport(0, 0, kWidth, kHeight);
        for (Material& material : materials_) {
            MakeMaterial(material, static_cast<int>(&material - materials_.data()), boxCount);
        }
        ready_ = true;
    }

    ~PlainScene() {
        if (context_ == nullptr) {
            return;
        }
        for (const Material& material : materials_) {
            const GLuint buffers[] = {material.vertices, material.indices};
            glDeleteBuffers(2, buffers);
            glDeleteVertexArrays(1, &material.layout);
            glDeleteTextures(1, &material.texture);
        }
        glDeleteProgram(program_);
        SDL_GL_MakeCurrent(window_->GetSdlWindow(), nullptr);
        SDL_GL_DeleteContext(context_);
    }

    bool Ready() const { return ready_; }
    int BoxCount() const { return boxCount_; }

    void Frame() {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program_);
        const D3DXMATRIX viewProjection = layout_.ViewProjection();
        // Row-major as it is: M * v in the shader is v x M here.
        glUniformMatrix4fv(0, 1, GL_FALSE, &viewProjection._11);
        glUniform3f(1, -kSunDirection.x, -kSunDirection.y, -kSunDirection.z);
        for (const Material& material : materials_) {
            glBindTexture(GL_TEXTURE_2D, material.texture);
            glBindVertexArray(material.layout);
            for (const Run& run : material.runs) {
                glDrawElementsBaseVertex(GL_TRIANGLES, run.indexCount, GL_UNSIGNED_SHORT,
                                         reinterpret_cast<const void*>(run.firstIndex * sizeof(uint16_t)),
                                         run.baseVertex);
            }
        }
        SDL_GL_SwapWindow(window_->GetSdlWindow());
    }

private:
    // Indices of 16 bits reach 65,536 vertices from a run's base vertex.
    struct Run {
        GLint baseVertex = 0;
        size_t firstIndex = 0;
        GLsizei indexCount = 0;
    };
    struct Material {
        GLuint layout = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        GLuint texture = 0;
        std::vector<Run> runs;
    };

    static GLuint Compile(GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }

    bool BuildProgram() {
        static const char* kVertex = R"(#version 450
layout(location = 0) uniform mat4 viewProjection;
layout(location = 1) uniform vec3 toSun;
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 diffuse;
layout(location = 3) in vec2 uv;
out vec4 color;
out vec2 texCoord;
void main() {
    gl_Position = viewProjection * vec4(position, 1.0);
    color = vec4(diffuse.rgb * max(dot(normal, normalize(toSun)), 0.0), diffuse.a);
    texCoord = uv;
})";
        static const char* kFragment = R"(#version 450
layout(binding = 0) uniform sampler2D tex0;
in vec4 color;
in vec2 texCoord;
out vec4 pixel;
void main() { pixel = texture(tex0, texCoord) * color; })";
        program_ = glCreateProgram();
        const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertex);
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragment);
        glAttachShader(program_, vertex);
        glAttachShader(program_, fragment);
        glLinkProgram(program_);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint linked = GL_FALSE;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        return linked == GL_TRUE;
    }

    void MakeMaterial(Material& material, int index, int boxCount) const {
        std::vector<CPVertex> vertices;
        std::vector<uint16_t> indices;
        for (int i = index; i < boxCount; i += kMaterials) {
            const std::vector<CPVertex> box = boxes::BoxVertices(layout_.BoxCentre(i), kBoxHalf, 0xFFFFFFFF);
            if (material.runs.empty() ||
                static_cast<int>(vertices.size()) - material.runs.back().baseVertex + static_cast<int>(box.size()) >
                    kMostVertices) {
                material.runs.push_back(Run{static_cast<GLint>(vertices.size()), indices.size(), 0});
            }
            Run& run = material.runs.back();
            const auto base = static_cast<uint16_t>(static_cast<int>(vertices.size()) - run.baseVertex);
            vertices.insert(vertices.end(), box.begin(), box.end());
            for (const uint16_t corner : boxes::BoxIndices()) {
                indices.push_back(static_cast<uint16_t>(base + corner));
            }
            run.indexCount = static_cast<GLsizei>(indices.size() - run.firstIndex);
        }
        glGenVertexArrays(1, &material.layout);
        glBindVertexArray(material.layout);
        glGenBuffers(1, &material.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, material.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(CPVertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &material.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, material.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
        constexpr auto kStride = static_cast<GLsizei>(sizeof(CPVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(offsetof(CPVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(offsetof(CPVertex, nx)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                              reinterpret_cast<const void*>(offsetof(CPVertex, diffuse)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(offsetof(CPVertex, u0)));
        // A 16 x 16 checker, the size of the engine's error texture, with
        // its levels down to 1 x 1 sampled between levels, as the engine's
        // textures and samplers are.
        std::array<uint32_t, 16 * 16> pixels{};
        for (size_t p = 0; p < pixels.size(); ++p) {
            pixels[p] = ((p / 16 + p % 16) % 2 == 0) ? 0xFFFF00FFu : 0xFF000000u;
        }
        glGenTextures(1, &material.texture);
        glBindTexture(GL_TEXTURE_2D, material.texture);
        glTexStorage2D(GL_TEXTURE_2D, kTextureLevels, GL_RGBA8, 16, 16);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 16, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }

    std::unique_ptr<plat::win::Window> window_;
    SDL_GLContext context_ = nullptr;
    GLuint program_ = 0;
    Layout layout_;
    int boxCount_;
    std::array<Material, kMaterials> materials_{};
    bool ready_ = false;
};

// The triangles one more frame of the scene draws, counted by OpenGL.
template <class Scene>
double CountTriangles(Scene& scene) {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    scene.Frame();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint64 triangles = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &triangles);
    glDeleteQueries(1, &query);
    return static_cast<double>(triangles);
}

template <class Scene>
void RunScene(benchmark::State& state, Scene& scene, bool onMesa) {
    if (!scene.Ready()) {
        state.SkipWithError("the scene could not start");
        return;
    }
    if (!Layout(scene.BoxCount()).FramesAll(scene.BoxCount())) {
        state.SkipWithError("the camera does not see every box");
        return;
    }
    for (auto _ : state) {
        scene.Frame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (onMesa) {
        state.counters["triangles"] = CountTriangles(scene);
    }
}

// Runs a whole engine scene and counts what it left alive after it ended.
// With the first frame apart, that frame (which writes every box into the
// ring and grows it) is timed on its own, as "firstFrameMs", and the frames
// after it are the scene's time.
void RunEngineScene(benchmark::State& state, bool recording, int boxCount = kBoxes, bool firstFrameApart = false) {
    const size_t before = LiveObjectCount();
    {
        EngineScene scene(recording, boxCount);
        if (firstFrameApart && scene.Ready()) {
            const auto start = std::chrono::steady_clock::now();
            scene.Frame();
            const std::chrono::duration<double, std::milli> first = std::chrono::steady_clock::now() - start;
            state.counters["firstFrameMs"] = first.count();
        }
        RunScene(state, scene, !recording);
    }
    state.counters["objectsLeft"] = static_cast<double>(LiveObjectCount() - before);
}

// A scene of the fixed length, untimed; false when it could not start.
bool WarmUp() {
    EngineScene scene(false, kBoxes);
    for (int frame = 0; scene.Ready() && frame < kFramesPerScene; ++frame) {
        scene.Frame();
    }
    return scene.Ready();
}

void BM_FirstSceneOnMesa(benchmark::State& state) { RunEngineScene(state, false); }

void BM_PlainFramesOnMesa(benchmark::State& state) {
    PlainScene scene(kBoxes);
    RunScene(state, scene, true);
}

void BM_WarmSceneOnMesa(benchmark::State& state) {
    if (!WarmUp()) {
        state.SkipWithError("the warm-up scene could not start");
        return;
    }
    RunEngineScene(state, false);
}

void BM_FrameEngineOnly(benchmark::State& state) { RunEngineScene(state, true); }

void BM_ManyBoxesOnMesa(benchmark::State& state) { RunEngineScene(state, false, kManyBoxes, true); }

void BM_ManyBoxesPlainOnMesa(benchmark::State& state) {
    PlainScene scene(kManyBoxes);
    RunScene(state, scene, true);
}

}  // namespace

BENCHMARK(BM_FirstSceneOnMesa)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kFramesPerScene);
BENCHMARK(BM_PlainFramesOnMesa)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kFramesPerScene);
BENCHMARK(BM_WarmSceneOnMesa)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kFramesPerScene);
BENCHMARK(BM_FrameEngineOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ManyBoxesOnMesa)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kFramesPerScene / 3);
BENCHMARK(BM_ManyBoxesPlainOnMesa)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kFramesPerScene / 3);

int main(int argc, char** argv) {
    // Headless unless another video driver is asked for.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return RunBenchmarks(argc, argv);
}
