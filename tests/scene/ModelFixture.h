#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Render/RendererFixture.h"
#include "core/PLog.h"
#include "meshwriter/MeshWriter.h"
#include "scene/AnimationFixtures.h"
#include "scene/PAnimationRegistry.h"
#include "scene/PMeshLibrary.h"
#include "scene/PRenderObject.h"
#include "support/LogCapture.h"

// A game folder for model loads: the renderer over a recording device, the
// material manager, the animation registry and the mesh library, with
// helpers that write mesh files and descriptions into "data/meshes".
namespace scene_test {

using meshwriter::PlainNode;

inline PlainNode PlainTriangle(const std::string& name, float x = 0.0f) {
    return PlainNode{name, Triangle(x), {}, {}};
}

// The line written times times, as descriptions repeat a record.
inline std::string Lines(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

// How many lines of the log hold part.
inline int LinesWith(const LogCapture& log, const std::string& part) {
    return static_cast<int>(std::count_if(log.Lines().begin(), log.Lines().end(),
                                          [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

class ModelFixture : public rendertest::RendererFixture {
protected:
    void SetUp() override { Start(true); }
    void TearDown() override {
        CollectGarbage();
        RendererFixture::TearDown();
    }

    static void WriteMesh(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteBytes("data/meshes/" + name, bytes);
    }
    static void WriteModel(const std::string& name, const std::string& text) {
        WriteBytes("data/meshes/" + name, Bytes(text));
    }
    // A description of one plain mesh file holding the nodes.
    static void WritePlainModel(const std::string& name, const std::vector<PlainNode>& roots,
                                const std::string& keys = "") {
        WriteMesh(name + ".msh", meshwriter::MeshWriter::PlainFile(roots));
        WriteModel(name, "mesh = " + name + ".msh\n" + keys);
    }

    static CPRenderObject* MeshOf(const CPRefPtr<CPGameObject>& object) {
        return dynamic_cast<CPRenderObject*>(object->GetRenderable().Get());
    }
    static CPMaterial* MaterialOf(const CPRefPtr<CPGameObject>& object) {
        return object->GetRenderable()->GetMaterial().Get();
    }

    CPAnimationRegistry registry;
    CPMeshLibrary library;
};

}  // namespace scene_test
