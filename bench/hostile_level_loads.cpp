// Level data written as a hostile file would, loaded as the game loads it:
// the shipped data with a level or a model added, one load an iteration.
//   RecordsNamingOneFanOut   200 records naming top.rdf, which names mid.rdf
//                            255 times, which names the block 255 times
//   RecordsNamingOneDeepDocument  2,000 records naming a model whose
//                            description document is 65 KB nested as deep
//                            as one may, filled with small elements
//   PartAnimationEntries     the block's 1,500 animation entries naming one
//                            .anm of 20,000 keys (1 MB)
//   SpriteLinesInDetails     one model load of 20 levels of detail naming a
//                            description of 3,300 sprite lines
//   SkyOfSpelledLayers       the shipped sky naming its clear layer in 1,000
//                            spellings, the layer 20,000 clouds whose cloud
//                            file is missing
//   SkyOfOneHugePicture      level 1 under the shipped sky, whose dome and 16
//                            bodies name one 16 KB run-length bitmap of
//                            8192 x 8192
//   InterfacesOfHugePictures the game's ten interfaces made in one pass, each
//                            cut from a run-length bitmap of 8192 x 8192 of
//                            its own
//   EffectUnderManyTexts     one model description naming an effect of four
//                            programmed passes under 2,000 request texts
//   LightsEachUnderTheLast   a record naming a model of 80,000 lights (3.2 MB),
//                            each hung from the one before
//   EffectOfTwentyThousandTerms  a record naming the block drawn with an
//                            effect whose one pass sums 20,000 terms (40 KB)
//   FlipBooksInParticles     the particle definitions, 13,000 flip-books of
//                            256 x 256 cells (718 KB), each a table of half a
//                            megabyte: refused past the live memory ceiling
//   FrameEffectsOnTheBlock   level 1 with the block's description naming
//                            8,000 frame effects of 256 x 256 cells (120 KB):
//                            the level refused past the live memory ceiling
//   ArchiveOfDeepEntries     an archive of 4,000,000 entries without data,
//                            each path some 500 characters (86 MB), mounted:
//                            refused past the live memory ceiling
// Each load must end within the level's budgets, or be refused with a log
// line, in seconds of the processor time the whole process takes for it
// (every thread's, in the kernel and out of it), which other processes on a
// busy machine do not add to: a load dearer than kMostSecondsPerLoad fails
// the run. On the 8-core machine, with other builds running and with 24
// processes spinning besides, the loads cost (processor seconds):
//   SkyOfOneHugePicture, InterfacesOfHugePictures, FlipBooksInParticles,
//   FrameEffectsOnTheBlock   1.4 to 2.9 each: each builds some 512 MB, and
//                            the first touch of those pages costs the most
//   ArchiveOfDeepEntries     1.0 to 1.3: its paths are measured and refused
//                            before any is made
//   SpriteLinesInDetails     0.5 to 0.85
//   RecordsNamingOneFanOut   0.3 to 0.45
//   the others               0.1 or less
// Run each case alone under /usr/bin/time for its peak memory. Run from the
// repository root (data/).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FailingReporter.h"
#include "ProcessSeconds.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "core/Budgets.h"
#include "core/PArchive.h"
#include "core/PLog.h"
#include "core/PRefObject.h"
#include "core/Settings.h"
#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelLife.h"
#include "game/puzzle/PLevel.h"
#include "interface/PInterface.h"
#include "packer/DeepArchive.h"
#include "platform/gfx/Recording.h"
#include "scene/PAnimationRegistry.h"
#include "scene/PMeshLibrary.h"
#include "scene/PParticlesManager.h"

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
// real folders for meshes, levels, clouds, textures, effects, interfaces,
// animations and descriptions, so a case adds its files beside the shipped
// ones. The working folder while it lives.
class HostileFolder {
public:
    HostileFolder() : root_(fs::current_path()), folder_(fs::temp_directory_path() / ("brackenfold_hostile_" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        for (const fs::directory_entry& entry : fs::directory_iterator(root_ / "data")) {
            const std::string name = entry.path().filename().string();
            if (name == "meshes" || name == "levels" || name == "clouds" || name == "textures" || name == "effects" ||
                name == "interface") {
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

// Runs load once an iteration, its processor time the iteration's time;
// fails the run past kMostSecondsPerLoad.
template <class Load>
void TimeLoads(benchmark::State& state, Load load) {
    LoadServices services;
    if (!services.Ready()) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    for (auto _ : state) {
        const double start = ProcessSeconds();
        load(services);
        DestroyLevel();
        CollectGarbage();
        const double took = ProcessSeconds() - start;
        state.SetIterationTime(took);
        if (took > kMostSecondsPerLoad) {
            state.SkipWithError("a load took more processor time than its claim");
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
    // Small elements fill it, each a node of the parsed document, one level
    // deeper.
    constexpr int kDepth = kMostNestingLevels - 1;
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

// An 8-bit run-length bitmap of side x side that ends at once, padded to
// 16 KB: a few bytes that decode into the largest picture.
std::string HugeBitmap(uint32_t side) {
    std::string bytes = "BM";
    const auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>(value >> (8 * i) & 0xFF);
        }
    };
    const uint32_t offset = 14 + 40 + 4;
    for (const auto& [value, size] : std::vector<std::pair<uint32_t, int>>{
             {offset + 2, 4}, {0, 4}, {offset, 4}, {40, 4}, {side, 4}, {side, 4}, {1, 2}, {8, 2}, {1, 4}, {2, 4},
             {0, 4}, {0, 4}, {1, 4}, {0, 4}, {0xFF0000FF, 4}, {0x0100, 2}}) {
        put(value, size);
    }
    return bytes + std::string(16384 - bytes.size(), '\0');
}

// The shipped sky with 16 bodies in place of its one: each keyframe's four
// lines of its body and its block of six lines are written 16 times. The
// dome names dome, every body body.
std::string SkyOfBodies(const std::string& dome, const std::string& body) {
    std::ifstream in("data/clouds/skyscape1.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line + "\n");
    }
    const auto starts = [](const std::string& line, const char* label) { return line.rfind(label, 0) == 0; };
    std::string sky;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (starts(lines[i], "dometexture ")) {
            sky += "dometexture " + dome + "\n";
        } else if (starts(lines[i], "bodies ")) {
            sky += "bodies 16\n";
        } else if (starts(lines[i], "orbit ")) {
            sky += Repeated(lines[i] + lines[i + 1] + lines[i + 2] + lines[i + 3], 16);
            i += 3;
        } else if (starts(lines[i], "pole ")) {
            sky += Repeated(lines[i] + lines[i + 1] + lines[i + 2] + lines[i + 3] + lines[i + 4] + "texture " + body +
                                "\n",
                            16);
            i += 5;
        } else {
            sky += lines[i];
        }
    }
    return sky;
}

void SkyOfOneHugePicture(benchmark::State& state) {
    const HostileFolder folder;
    folder.Write("textures/huge.bmp", HugeBitmap(8192));
    folder.Write("clouds/skyscape1.txt", SkyOfBodies("data/textures/huge.bmp", "Data\\Textures\\HUGE.bmp"));
    TimeLoads(state, LoadLevel1);
}

void InterfacesOfHugePictures(benchmark::State& state) {
    const HostileFolder folder;
    const char* const names[] = {"backdrop", "menu", "newgame", "slots", "levels",
                                 "options",  "pause", "win",    "hud",   "caption"};
    for (const char* name : names) {
        folder.Write(std::string("textures/big_") + name + ".bmp", HugeBitmap(8192));
        folder.Write(std::string("interface/") + name + "1024.int",
                     std::string("none\nbig_") + name + ".bmp,512,512\nlight,off\n");
    }
    TimeLoads(state, [&names](LoadServices&) {
        std::vector<CPRefPtr<CPInterface>> made;
        for (const char* name : names) {
            made.emplace_back(new CPInterface);
            made.back()->Load(name, 0);
        }
    });
}

void EffectUnderManyTexts(benchmark::State& state) {
    const HostileFolder folder;
    std::string passes;
    for (int pass = 0; pass < 4; ++pass) {
        passes += "pass P" + std::to_string(pass) +
                  " { Lighting = false;\n"
                  "vertex { void main() { gl_Position = fx_Projection * (fx_View * (fx_World * aPosition)); } }\n"
                  "fragment { void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); } } }\n";
    }
    folder.Write("effects/prog.fx", "texture tex0;\ntechnique T {\n" + passes + "}\n");
    std::string sprites = "mesh = cuboid_small1.msh\n";
    std::string sections;
    for (int i = 0; i < 2000; ++i) {
        sprites += "sprite = s" + std::to_string(i) + ",0,0,0,1\n";
        sections += "[s" + std::to_string(i) + "]\neffectfile = prog.fx," + std::to_string(i) +
                    "\ntexturefile1 = block.tga\ntype = 60\n";
    }
    folder.Write("meshes/texts.rdf", sprites + sections);
    TimeLoads(state, [](LoadServices& services) { services.Library().LoadModel("texts.rdf", 0); });
}

void LightsEachUnderTheLast(benchmark::State& state) {
    const HostileFolder folder;
    std::string lights;
    for (int i = 1; i <= 80000; ++i) {
        const std::string parent = i == 1 ? "block" : "l" + std::to_string(i - 1);
        lights += "light = l" + std::to_string(i) + ", " + parent + ", 0, 0, 0, 1, 1, 1, 1, 10, 0\n";
    }
    folder.Write("meshes/lights.rdf", "mesh = cuboid_small1.msh\n" + lights);
    folder.WriteLevelWithRecords("lights", 1);
    TimeLoads(state, LoadLevel1);
}

void EffectOfTwentyThousandTerms(benchmark::State& state) {
    const HostileFolder folder;
    folder.Write("effects/sum.fx", "float a;\ntechnique T { pass P {\n"
                                   "vertex { void main() { gl_Position = fx_Projection * (fx_View * (fx_World * "
                                   "aPosition)); } }\n"
                                   "fragment { void main() { fragColor = vec4(a" +
                                       Repeated("+a", 19999) + "); } } } }\n");
    folder.Write("meshes/summed.rdf", "mesh = cuboid_small1.msh\n[block]\neffectfile = sum.fx\ntype = 51\n");
    folder.WriteLevelWithRecords("summed", 1);
    TimeLoads(state, LoadLevel1);
}

void FlipBooksInParticles(benchmark::State& state) {
    const HostileFolder folder;
    std::string books;
    for (int i = 0; i < 13000; ++i) {
        books += "fb" + std::to_string(i) + " glow.tga particle.fx 256 256 1 0 50 1:1:1:1:0.5\n";
    }
    folder.Write("particles.dat", books);
    TimeLoads(state, [](LoadServices&) {
        const CPRefPtr<CPParticlesManager> particles(new CPParticlesManager);
        particles->Begin();
    });
}

void FrameEffectsOnTheBlock(benchmark::State& state) {
    const HostileFolder folder;
    folder.Write("meshes/cuboid_small1.rdf", "mesh = cuboid_small1.msh\n[block]\neffectfile = simple.fx\n"
                                             "texturefile1 = block.tga\ntype = 51\nvertexeffect = anim 256,256,1" +
                                                 Repeated(";anim 256,256,1", 7999) + "\n");
    folder.WriteLevelWithRecords("cuboid_small1", 0);
    TimeLoads(state, LoadLevel1);
}

void ArchiveOfDeepEntries(benchmark::State& state) {
    const HostileFolder folder;
    const std::vector<uint8_t> archive = DeepArchive(4000000);
    folder.Write("game9.dat", std::string(archive.begin(), archive.end()));
    TimeLoads(state, [](LoadServices&) {
        CPArchive mounted(9, "Data\\game9.dat");
        mounted.Mount("data/game9.dat");
    });
}

struct HostileCase {
    const char* name;
    void (*run)(benchmark::State&);
};

constexpr HostileCase kCases[] = {
    {"RecordsNamingOneFanOut", RecordsNamingOneFanOut},
    {"RecordsNamingOneDeepDocument", RecordsNamingOneDeepDocument},
    {"PartAnimationEntries", PartAnimationEntries},
    {"SpriteLinesInDetails", SpriteLinesInDetails},
    {"SkyOfSpelledLayers", SkyOfSpelledLayers},
    {"SkyOfOneHugePicture", SkyOfOneHugePicture},
    {"InterfacesOfHugePictures", InterfacesOfHugePictures},
    {"EffectUnderManyTexts", EffectUnderManyTexts},
    {"LightsEachUnderTheLast", LightsEachUnderTheLast},
    {"EffectOfTwentyThousandTerms", EffectOfTwentyThousandTerms},
    {"FlipBooksInParticles", FlipBooksInParticles},
    {"FrameEffectsOnTheBlock", FrameEffectsOnTheBlock},
    {"ArchiveOfDeepEntries", ArchiveOfDeepEntries},
};

// Each case one load, its processor time reported.
void RegisterCases() {
    for (const HostileCase& hostile : kCases) {
        benchmark::RegisterBenchmark(hostile.name, hostile.run)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    GetLogStream()->SetEchoToStderr(true);
    RegisterCases();
    return RunBenchmarks(argc, argv);
}
