// Loading a model whose mesh file holds arbitrary bytes, in each of the
// three node layouts (chosen by the first byte), and a part-animation file
// of the same bytes: no crash, no hang, memory bounded by the file.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/PLog.h"
#include "scene/PAnimationRegistry.h"
#include "scene/PMeshLibrary.h"

namespace {

void Write(const char* path, const void* data, size_t size) {
    FILE* const file = std::fopen(path, "wb");
    if (file != nullptr) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

void WriteText(const char* path, const std::string& text) { Write(path, text.data(), text.size()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    std::filesystem::create_directories("data/meshes");
    std::filesystem::create_directories("data/animations");
    WriteText("data/meshes/plain.rdf", "mesh = fuzz.msh\n");
    WriteText("data/meshes/solid.rdf", "mesh = fuzz.p3d\n");
    WriteText("data/meshes/moving.rdf", "mesh = anim;walk,fuzz.bin;run,fuzz.bin\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    static const char* const kLayouts[3][2] = {
        {"data/meshes/fuzz.msh", "plain.rdf"},
        {"data/meshes/fuzz.p3d", "solid.rdf"},
        {"data/meshes/fuzz.bin", "moving.rdf"}};
    const auto& layout = kLayouts[data[0] % 3];
    Write(layout[0], data + 1, size - 1);
    Write("data/animations/fuzz.anm", data + 1, size - 1);
    CPAnimationRegistry registry;
    CPMeshLibrary library;
    library.LoadModel(layout[1], 0);
    CPMeshLibrary::PartAnimationTable table;
    library.LoadPartAnimation("fuzz.anm", table);
    CollectGarbage();
    return 0;
}
