// Loading a model from an arbitrary description and mesh file, as the game
// loads one, with the material manager, the renderer and the particle
// service present: the input is the description ("fuzz.rdf") up to its
// first zero byte and then the mesh file, written under every name the
// description's mesh entry gives (a plain, solid or animated node layout
// by its name and entry). The description is also written under every
// name its "lod" records give, without that record and those before it, so
// levels of detail nest as deep as there are records, fan out and name
// each other. The same mesh bytes are also read as a part-animation file. No
// crash, no hang, memory bounded by the files; every body's mass and box
// edges are ones the physics carries. Both loads are then refused at points
// spread over them, and give back all they took.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Check.h"
#include "RecordingRenderer.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/PLog.h"
#include "core/PTokenizer.h"
#include "scene/ModelDescription.h"
#include "scene/PAnimationRegistry.h"
#include "scene/PMeshLibrary.h"
#include "scene/PParticlesManager.h"
#include "scene/PPhysicData.h"

namespace {

RecordingRenderer* g_Renderer = nullptr;

// Only names inside the meshes folder are written, and never the input's
// own in any case.
bool IsPlainName(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return !name.empty() && name.size() < 128 && name != "." && name != ".." && lower != "fuzz.rdf" &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The mesh files the description's first line names: the file itself, or
// each "animation,file" item after "anim".
std::vector<std::string> MeshNames(const std::string& spec) {
    const std::vector<std::string> items = CPTokenizer::Split(spec, ";", true);
    if (items.empty() || items[0] != "anim") {
        return {spec};
    }
    std::vector<std::string> names;
    for (size_t i = 1; i < items.size(); ++i) {
        const std::vector<std::string> parts = CPTokenizer::Split(items[i], ",", true);
        if (parts.size() > 1) {
            names.push_back(parts[1]);
        }
    }
    return names;
}

bool EdgeCarried(float edge) {
    return edge >= CPPhysicData::kShortestBodyEdgeUnits && edge <= CPPhysicData::kLongestBodyEdgeUnits;
}

// Immovable (negative), without mass (0), or between the lightest and the
// heaviest body with box edges between the shortest and the longest, in
// the whole tree.
bool MassesCarried(const CPGameObject& object) {
    const CPPhysicData* const physics = object.GetPhysicData().Get();
    const float mass = physics != nullptr ? physics->GetBodyShape().mass : 0.0f;
    if (!(mass <= 0.0f || (mass >= CPPhysicData::kLightestBody && mass <= CPPhysicData::kHeaviestBody &&
                           std::all_of(physics->GetBodyShape().size, physics->GetBodyShape().size + 3, EdgeCarried)))) {
        return false;
    }
    return std::all_of(object.GetChildren().begin(), object.GetChildren().end(),
                       [](const CPRefPtr<CPGameObject>& child) { return MassesCarried(*child); });
}

// The description cut into lines, each with its end.
std::vector<std::string> Lines(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n' || i + 1 == size) {
            lines.emplace_back(reinterpret_cast<const char*>(data) + start, i + 1 - start);
            start = i + 1;
        }
    }
    return lines;
}

// The model a "lod" line names, or nothing for a line that is no such
// record, read as the model loader reads a line after the first.
std::string LodName(const std::string& line) {
    const std::string text = "mesh\n" + line;
    const ModelDescription description(text.data(), static_cast<int32_t>(text.size()));
    if (description.GetLods().empty()) {
        return {};
    }
    const std::vector<std::string> parts = CPTokenizer::Split(description.GetLods().front(), ",", true);
    return parts.empty() || parts[0] == "null" ? std::string() : parts[0];
}

// Writes, for each model a "lod" record names, the description without
// that record and the records before it.
void WriteLevelsOfDetail(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = Lines(data, size);
    std::vector<bool> isLod(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        isLod[i] = !LodName(lines[i]).empty();
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string name = isLod[i] ? LodName(lines[i]) : std::string();
        if (!IsPlainName(name)) {
            continue;
        }
        std::string text;
        for (size_t j = 0; j < lines.size(); ++j) {
            if (!isLod[j] || j > i) {
                text += lines[j];
            }
        }
        fuzzscratch::Write("data/meshes/" + name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
}

// The model loaded as the game loads one, then let go; whether it was made.
bool LoadModel() {
    bool made = false;
    {
        CPAnimationRegistry registry;
        CPMeshLibrary library;
        const CPRefPtr<CPGameObject> model = library.LoadModel("fuzz.rdf", 0);
        Check(!model || MassesCarried(*model));
        made = static_cast<bool>(model);
    }
    g_Renderer->ForgetRecording();
    return made;
}

bool LoadPartAnimation() {
    CPMeshLibrary library;
    CPMeshLibrary::PartAnimationTable table;
    library.LoadPartAnimation("fuzz.anm", table);
    return !table.empty();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    g_Renderer = new RecordingRenderer;  // lives for the whole run
    for (const char* file : {"data/particles.dat", "data/spots.dat", "data/particlesystems.dat", "data/flames.dat",
                             "data/effects/particle.fx", "data/textures/glow.tga"}) {
        fuzzscratch::CopyGameFile(file);
    }
    const fuzzscratch::Inside scratch;
    CPParticlesManager* const particles = new CPParticlesManager;  // lives for the whole run
    particles->AddRef();
    if (!particles->Begin()) {
        __builtin_trap();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzscratch::Inside scratch;
    const uint8_t* const end = data + size;
    const uint8_t* const split = std::find(data, end, uint8_t{0});
    const uint8_t* const mesh = split == end ? end : split + 1;
    std::filesystem::remove_all(fuzzscratch::Folder() / "data/meshes");
    std::filesystem::remove_all(fuzzscratch::Folder() / "data/animations");
    fuzzscratch::Write("data/meshes/fuzz.rdf", data, static_cast<size_t>(split - data));
    const ModelDescription description(data, static_cast<int32_t>(split - data));
    for (const std::string& name : MeshNames(description.GetMeshSpec())) {
        if (IsPlainName(name)) {
            fuzzscratch::Write("data/meshes/" + name, mesh, static_cast<size_t>(end - mesh));
        }
    }
    WriteLevelsOfDetail(data, static_cast<size_t>(split - data));
    fuzzscratch::Write("data/animations/fuzz.anm", mesh, static_cast<size_t>(end - mesh));
    fuzzrefusal::Sweep(data, size, LoadModel);
    fuzzrefusal::Sweep(data, size, LoadPartAnimation);
    CollectGarbage();
    return 0;
}
