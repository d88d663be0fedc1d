// Level data written as a hostile file would, loaded as the game loads it:
// the shipped data with a level or a model added, one load an iteration.
//   RecordsNamingOneFanOut   200 records naming top.rdf, which names mid.rdf
//                            255 times, which names the block 255 times
//   RecordsNamingOneDeepDocument  2,000 records naming a model whose
//                            description document is 65 KB nested 255 deep,
//                            filled with small elements
//   PartAnimationEntries     the block's 1,500 animation entries naming one
//                            .anm of 20,000 keys (1 MB)
//   SpriteLinesInDetails     one model load of 20 levels of detail naming a
//                            description of 3,300 sprite lines
//   SkyOfSpelledLayers       the shipped sky naming its clear layer in 1,000
//                            spellings, the layer 20,000 clouds whose cloud
//                            file is missing
// Each load must end within the level's budgets, or be refused with a log
// line, in seconds: a load slower than kMostSecondsPerLoad fails the run.
// Run each case alone under /usr/bin/time for its peak memory. Run from the
// repository root (data/).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FailingReporter.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "core/PLog.h"
#include "core/PRefObject.h"
#include "core/Settings.h"
#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelLife.h"
#include "game/puzzle/PLevel.h"
#include "platform/gfx/Recording.h"
#include "scene/PAnimationRegistry.h"
#include "scene/PMeshLibrary.h"

namespace {

namespace fs = std::filesystem;

constexpr double kMostSecondsPerLoad = 10.0;

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

// A game folder of its own: the shipped data linked entry by entry, with
// real folders for meshes, levels, clouds, animations and descriptions, so a case
// adds its files beside the shipped ones. The working folder while it lives.
class HostileFolder {
public:
    HostileFolder() : root_(fs::current_path()), folder_(fs::temp_directory_path() / ("brackenfold_hostile_" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        for (const fs::directory_entry& entry : fs::directory_iterator(root_ / "data")) {
            const std::string name = entry.path().filename().string();
            if (name == "meshes" || name == "levels" || name == "clouds") {
                for (const fs::directory_entry& file : fs::directory_iterator(entry.path())) {
                    fs::create_directories(folder_ / "data" / name);
                    fs::create_symlink(file.path(), folder_ / "data" / name / file.path().filename());
                }
            } else {
                fs::create_directories(folder_ / "data");
                fs::create_symlink(entry.path(), folder_ / "data" / name);
            }
        }
        fs::current_path(folder_);
    }
    ~HostileFolder() {
        fs::current_path(root_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    HostileFolder(const HostileFolder&) = delete;
    HostileFolder& operator=(const HostileFolder&) = delete;

    // Writes data/RELATIVE, replacing a linked shipped file.
    void Write(const std::string& relative, const std::string& text) const {
        const fs::path path = folder_ / "data" / relative;
        fs::remove(path);
        WriteText(path, text);
    }

    // Level 1 with records named after a model added.
    void WriteLevelWithRecords(const std::string& model, int records) const {
        std::ifstream in(root_ / "data/levels/level1.txt", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int i = 0; i < records; ++i) {
            text += "object 0 0 chk" + std::to_string(i + 1) + "_" + model + "\n";
        }
        LevelDescription description;
        std::string error;
        ParseLevelDescription(text, description, error);
        const std::vector<uint8_t> bytes = WriteLevelFile(BuildLevelFile(description));
        Write("levels/level1.lvl", std::string(bytes.begin(), bytes.end()));
    }

private:
    fs::path root_;
    fs::path folder_;
};

// The services a level load reaches: the renderer over a recording device,
// materials, vertex animations and models.
class LoadServices {
public:
    LoadServices() {
        g_Settings.screenWidth = 800;
        g_Settings.screenHeight = 600;
        render_ = new CPRender([this] { return plat::gfx::CreateRecordingDirect3D(&recording_); });
        ready_ = render_->Begin();
    }
    ~LoadServices() {
        DestroyLevel();
        render_ = nullptr;
        CollectGarbage();
        materials_.reset();
        CollectGarbage();
    }
    LoadServices(const LoadServices&) = delete;
    LoadServices& operator=(const LoadServices&) = delete;

    bool Ready() const { return ready_; }
    CPMeshLibrary& Library() { return library_; }
    CPRender& Render() { return *render_; }

private:
    plat::gfx::Recording recording_;
    std::unique_ptr<CPMaterialManager> materials_ = std::make_unique<CPMaterialManager>();
    CPRefPtr<CPRender> render_;
    CPAnimationRegistry registry_;
    CPMeshLibrary library_;
    bool ready_ = false;
};

// Runs load once an iteration; fails the run past kMostSecondsPerLoad.
template <class Load>
void TimeLoads(benchmark::State& state, Load load) {
    LoadServices services;
    if (!services.Ready()) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        load(services);
        DestroyLevel();
        CollectGarbage();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() > kMostSecondsPerLoad) {
            state.SkipWithError("a load took longer than its claim");
            return;
        }
    }
}

void LoadLevel1(LoadServices&) { CreateLevel("level1", false, false); }

void RecordsNamingOneFanOut(benchmark::State& state) {
    const HostileFolder folder;
    folder.Write("meshes/top.rdf", "mesh = cuboid_small1.msh\n" + Repeated("lod = mid.rdf, 10\n", 255));
    folder.Write("meshes/mid.rdf", "mesh = cuboid_small1.msh\n" + Repeated("lod = cuboid_small1.rdf, 10\n", 255));
    folder.WriteLevelWithRecords("top", 200);
    TimeLoads(state, LoadLevel1);
}

void RecordsNamingOneDeepDocument(benchmark::State& state) {
    const HostileFolder folder;
    constexpr int kDepth = 255;
    // Small elements fill it, each a node of the parsed document.
    const int fill = (65000 - 7 * kDepth) / 4;
    const std::string document = Repeated("<a>", kDepth) + Repeated("<b/>", fill) + Repeated("</a>", kDepth);
    folder.Write("descriptions/deep.xml", document);
    folder.Write("meshes/deep.rdf", "mesh = cuboid_small1.msh\ndescription = deep.xml\n");
    folder.WriteLevelWithRecords("deep", 2000);
    TimeLoads(state, LoadLevel1);
}

// 20,000 keys of one part, the block, each a tenth of a second.
std::string LargePartAnimation() {
    constexpr int32_t kKeys = 20000;
    std::string bytes;
    const auto put = [&bytes](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
    const int32_t parts = 1;
    const std::string name = "block";
    const auto nameSize = static_cast<int32_t>(name.size());
    put(&parts, 4);
    put(&nameSize, 4);
    put(name.data(), name.size());
    put(&kKeys, 4);
    const float key[13] = {0.1f, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int32_t k = 0; k < kKeys; ++k) {
        put(key, sizeof(key));
    }
    return bytes;
}

void PartAnimationEntries(benchmark::State& state) {
    const HostileFolder folder;
    folder.Write("animations/x.anm", LargePartAnimation());
    std::string entries;
    for (int i = 0; i < 1500; ++i) {
        entries += (i == 0 ? "" : ";") + std::string("a") + std::to_string(i) + ",x.anm";
    }
    folder.Write("meshes/cuboid_small1.rdf", "mesh = cuboid_small1.msh\n[block]\neffectfile = simple.fx\n"
                                             "texturefile1 = block.tga\ntype = 51\nanimation = " +
                                                 entries + "\n");
    folder.WriteLevelWithRecords("cuboid_small1", 0);
    TimeLoads(state, LoadLevel1);
}

void SpriteLinesInDetails(benchmark::State& state) {
    const HostileFolder folder;
    std::string sprites = "mesh = empty\n";
    for (int i = 0; i < 3300; ++i) {
        sprites += "sprite = s" + std::to_string(i) + ",0,0,0,1\n";
    }
    folder.Write("meshes/sprites.rdf", sprites);
    folder.Write("meshes/top.rdf", "mesh = cuboid_small1.msh\n" + Repeated("lod = sprites.rdf, 10\n", 20));
    TimeLoads(state, [](LoadServices& services) { services.Library().LoadModel("top.rdf", 0); });
}

// The shipped sky file with its layer lines replaced by spellings of clear.txt.
std::string SkyNamingClearLayer(int spellings) {
    std::ifstream in("data/clouds/skyscape1.txt", std::ios::binary);
    std::string sky;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("cloudlayers ", 0) == 0) {
            sky += "cloudlayers " + std::to_string(spellings) + "\n";
        } else if (line.rfind("layer ", 0) != 0) {
            sky += line + "\n";
        }
    }
    const std::string names[] = {"clear.txt", "CLEar.TXT", "./cleAr.TXT", ".\\Clear.txt"};
    for (int i = 0; i < spellings; ++i) {
        sky += "layer " + names[i % 4] + "\n";
    }
    return sky;
}

void SkyOfSpelledLayers(benchmark::State& state) {
    const HostileFolder folder;
    constexpr int kClouds = 20000;
    folder.Write("clouds/clear.txt", "offset 0 0 250\nvalue 1\nvalue 0\nvalues 0 0 0\nvalue 0\nclouds " +
                                         std::to_string(kClouds) + "\n" +
                                         Repeated("cloud missing.txt\nposition 1 2 3\nscale 1\nrotation 0\nvalue 1\n",
                                                  kClouds));
    folder.Write("clouds/skyscape1.txt", SkyNamingClearLayer(1000));
    TimeLoads(state, [](LoadServices& services) { services.Render().LoadSky(1); });
}

BENCHMARK(RecordsNamingOneFanOut)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordsNamingOneDeepDocument)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PartAnimationEntries)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SpriteLinesInDetails)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SkyOfSpelledLayers)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    GetLogStream()->SetEchoToStderr(true);
    return RunBenchmarks(argc, argv);
}
