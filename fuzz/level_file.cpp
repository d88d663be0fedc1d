// Reading a level file from arbitrary bytes: no crash, no hang, the reader
// never passes the data, and what was read describes and prints as a level
// description that reads back to the same level, names and all. A file
// that reads is then loaded as the game loads a level, in a game folder
// whose models its records may name ("chk1_tile", "chk2_fan"): "tile" a
// mesh, "fan" a tile with twenty levels of detail, each a tile with twenty
// of an empty model, so records naming it share the level's files and pass
// each model's limit while most of what they make is read from no mesh:
// an input naming it often stays well inside the fuzzer's time for one
// input on a busy machine. The load is then refused at points spread over
// it, and gives back all it took.
#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "RefusalSweep.h"
#include "ScratchFolder.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/PRefObject.h"
#include "game/puzzle/LevelDescription.h"
#include "game/puzzle/LevelFile.h"
#include "game/puzzle/PLevel.h"
#include "scene/PAnimationRegistry.h"
#include "scene/PMeshLibrary.h"

namespace {

void WriteText(const std::string& relative, const std::string& text) {
    fuzzscratch::Write(relative, text.data(), text.size());
}

std::string Details(const std::string& model) {
    std::string lines = "mesh = tile.msh\n";
    for (int i = 0; i < 20; ++i) {
        lines += "lod = " + model + ", 10\n";
    }
    return lines;
}

// "fuzz.lvl" loaded as the game loads a level, then let go; whether it
// loaded.
bool LoadWritten() {
    CPAnimationRegistry registry;
    CPMeshLibrary library;
    CPLevel level;
    return level.Load("fuzz", false, false);
}

void LoadLevel(const uint8_t* data, size_t size) {
    const fuzzscratch::Inside scratch;
    fuzzscratch::Write("data/levels/fuzz.lvl", data, size);
    fuzzrefusal::Sweep(data, size, LoadWritten);
    CollectGarbage();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    fuzzscratch::CopyGameFile("data/meshes/tile.msh");
    WriteText("data/meshes/tile.rdf", "mesh = tile.msh\n");
    WriteText("data/meshes/dot.rdf", "mesh = empty\n");
    WriteText("data/meshes/mid.rdf", Details("dot.rdf"));
    WriteText("data/meshes/fan.rdf", Details("mid.rdf"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPFileReader reader("fuzz.lvl", std::vector<uint8_t>(data, data + size));
    LevelFileData level;
    const bool read = ReadLevelFile(reader, level);
    if (reader.GetCursor() > reader.GetLength() || reader.HasOverrun()) {
        __builtin_trap();
    }
    if (!read) {
        return 0;
    }
    for (const LevelObjectRecord& object : level.Objects) {
        ClassifyLevelRecord(object.Name);
        TileTextOfRecord(object.Name);
    }
    const LevelDescription described = DescribeLevelFile(level);
    LevelDescription reread;
    std::string error;
    Check(ParseLevelDescription(PrintLevelDescription(described), reread, error) &&
          WriteLevelFile(BuildLevelFile(reread)) == WriteLevelFile(BuildLevelFile(described)));
    LoadLevel(data, size);
    return 0;
}
