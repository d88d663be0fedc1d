// Nesting a file gives is walked within one budget, whatever its kind: a
// model's description elements, mesh nodes of each layout, levels of detail
// and parts hung from parts, each through the real model loader. At the
// budget the model is whole; one level past it the file is refused with one
// line naming it. Fed tens of thousands of levels deep on a thread with a
// small stack, any walk that recursed over the file's nesting without the
// door would overflow the stack and end the test's process.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

#include <ctime>
#include <ostream>
#include <set>
#include <string>

#include "core/Budgets.h"
#include "scene/ModelFixture.h"
#include "support/LogCapture.h"
#include "support/ObjectImports.h"
#include "support/OwnProcess.h"
#include "support/SourceCalls.h"

namespace {

using meshwriter::AnimatedNode;
using meshwriter::MeshWriter;
using meshwriter::P3dNode;
using scene_test::Lines;
using scene_test::LinesWith;
using scene_test::ModelFixture;

// Legitimate loads, every walk within the budget, take a small part of it;
// tens of thousands of recursive calls take all of it.
constexpr size_t kSmallStackBytes = 512 << 10;
constexpr int kJoinSeconds = 300;
constexpr long kMostPeakKilobytes = 1L << 20;

void WriteText(const std::string& path, const std::string& text) { WriteBytes(path, Bytes(text)); }

// A mesh file of one node, "box".
void WriteBox() { WriteBytes("data/meshes/box.msh", MeshWriter::PlainFile({scene_test::PlainTriangle("box")})); }

// Each writer makes "deep.rdf" nesting levels deep in its own way.
void WriteElements(int32_t levels) {
    WriteText("data/descriptions/deep.xml", Lines("<a>", levels) + Lines("</a>", levels));
    WriteBox();
    WriteText("data/meshes/deep.rdf", "mesh = box.msh\ndescription = deep.xml\n");
}

void WritePlainNodes(int32_t levels) {
    WriteBytes("data/meshes/chain.msh", MeshWriter::PlainChain(scene_test::PlainTriangle("n"), levels));
    WriteText("data/meshes/deep.rdf", "mesh = chain.msh\n");
}

void WriteP3dNodes(int32_t levels) {
    P3dNode link;
    link.name = "n";
    WriteBytes("data/meshes/chain.p3d", MeshWriter::P3dChain(link, levels));
    WriteText("data/meshes/deep.rdf", "mesh = chain.p3d\n");
}

void WriteAnimatedNodes(int32_t levels) {
    AnimatedNode link;
    link.name = "n";
    link.animation = scene_test::Frames(1);
    WriteBytes("data/meshes/chain.bin", MeshWriter::AnimatedChain(link, levels));
    WriteText("data/meshes/deep.rdf", "mesh = anim;walk,chain.bin\n");
}

// deep.rdf names d1.rdf as its level of detail, which names d2.rdf...
void WriteDetails(int32_t levels) {
    WriteBox();
    for (int32_t level = 0; level < levels; ++level) {
        const std::string name = level == 0 ? "deep" : "d" + std::to_string(level);
        const std::string next = level + 1 < levels ? "lod = d" + std::to_string(level + 1) + ".rdf, 10\n" : "";
        WriteText("data/meshes/" + name + ".rdf", "mesh = box.msh\n" + next);
    }
}

// The root "box" and a record for each level below it, each hung from the
// one before.
void WriteRecordChain(int32_t levels, std::string (*record)(const std::string& name, const std::string& parent)) {
    std::string records;
    for (int32_t level = 1; level < levels; ++level) {
        records += record("p" + std::to_string(level), level == 1 ? "box" : "p" + std::to_string(level - 1));
    }
    WriteBox();
    WriteText("data/meshes/deep.rdf", "mesh = box.msh\n" + records);
}

std::string LightRecord(const std::string& name, const std::string& parent) {
    return "light = " + name + ", " + parent + ", 0, 0, 0, 0, 1, 1, 1, 10, 0\n";
}

std::string SpriteRecord(const std::string& name, const std::string& parent) {
    return "sprite = " + name + ", 0, 0, 0, 1, " + parent + "\n";
}

void WriteLights(int32_t levels) { WriteRecordChain(levels, LightRecord); }
void WriteSprites(int32_t levels) { WriteRecordChain(levels, SpriteRecord); }

// How deep each kind nests in a loaded model.
int32_t TreeLevels(const CPGameObject* object) {
    int32_t deepest = 0;
    for (const CPRefPtr<CPGameObject>& child : object->GetChildren()) {
        deepest = std::max(deepest, TreeLevels(child.Get()));
    }
    return deepest + 1;
}

int32_t ModelLevels(const CPRefPtr<CPGameObject>& model) { return model ? TreeLevels(model.Get()) : 0; }

int32_t ElementLevels(const CPRefPtr<CPGameObject>& model) {
    int32_t levels = 0;
    for (const TiXmlElement* element = model->GetDescription().RootElement(); element != nullptr;
         element = element->FirstChildElement()) {
        ++levels;
    }
    return levels;
}

int32_t DetailLevels(const CPRefPtr<CPGameObject>& model) {
    int32_t levels = 0;
    for (CPRefPtr<CPGameObject> at = model; at; at = at->GetLodEntries().empty() ? nullptr : at->GetLodEntries()[0].object) {
        ++levels;
    }
    return levels;
}

struct NestingCase {
    const char* name;
    void (*write)(int32_t levels);
    int32_t (*levels)(const CPRefPtr<CPGameObject>& model);
    // The file the refusal names, and what of it nests.
    const char* file;
    const char* what;
    // The levels a model one past the budget keeps.
    int32_t keptPast;
    // The levels fed on the small stack.
    int32_t deep;
};

void PrintTo(const NestingCase& c, std::ostream* out) { *out << c.name; }

std::string Refusal(const NestingCase& c) {
    return std::string(c.file) + " nests " + c.what + " deeper than " + std::to_string(kMostNestingLevels) +
           " levels";
}

// Runs the body on a thread of a small stack and waits for it.
template <class Body>
bool RunOnSmallStack(Body& body) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kSmallStackBytes);
    pthread_t thread;
    const auto run = [](void* argument) -> void* {
        (*static_cast<Body*>(argument))();
        return nullptr;
    };
    const bool started = pthread_create(&thread, &attributes, run, &body) == 0;
    pthread_attr_destroy(&attributes);
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += kJoinSeconds;
    return started && pthread_timedjoin_np(thread, nullptr, &deadline) == 0;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class FileNestingTest : public ModelFixture, public ::testing::WithParamInterface<NestingCase> {};

TEST_P(FileNestingTest, AModelAsDeepAsTheBudgetLoadsWhole) {
    GetParam().write(kMostNestingLevels);
    LogCapture log;
    const CPRefPtr<CPGameObject> model = library.LoadModel("deep.rdf", 0);
    ASSERT_TRUE(model);
    EXPECT_EQ(GetParam().levels(model), kMostNestingLevels);
    EXPECT_EQ(LinesWith(log, "deeper than"), 0);
}

TEST_P(FileNestingTest, OneLevelPastTheBudgetIsRefusedByName) {
    GetParam().write(kMostNestingLevels + 1);
    LogCapture log;
    const CPRefPtr<CPGameObject> model = library.LoadModel("deep.rdf", 0);
    EXPECT_EQ(GetParam().levels(model), GetParam().keptPast);
    EXPECT_EQ(LinesWith(log, "deeper than"), 1);
    EXPECT_EQ(LinesWith(log, Refusal(GetParam())), 1) << "expected: " << Refusal(GetParam());
}

// In a process of its own, so a walk around the door crashes that process
// and fails the test; the whole process stays under a gigabyte.
TEST_P(FileNestingTest, FarPastTheBudgetNoWalkGoesDeeper) {
    RunInOwnProcess([this] {
        GetParam().write(GetParam().deep);
        LogCapture log;
        CPRefPtr<CPGameObject> model;
        auto load = [&] { model = library.LoadModel("deep.rdf", 0); };
        ASSERT_TRUE(RunOnSmallStack(load));
        EXPECT_EQ(GetParam().levels(model), GetParam().keptPast);
        EXPECT_EQ(LinesWith(log, Refusal(GetParam())), 1) << "expected: " << Refusal(GetParam());
        auto release = [&] { model = nullptr; };
        ASSERT_TRUE(RunOnSmallStack(release));
        EXPECT_LT(PeakKilobytes(), kMostPeakKilobytes);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FileNestingTest,
    ::testing::Values(
        NestingCase{"DescriptionElements", WriteElements, ElementLevels, "deep.xml", "its elements", 0, 9000},
        NestingCase{"PlainMeshNodes", WritePlainNodes, ModelLevels, "chain.msh", "its nodes", 0, 20000},
        NestingCase{"P3dMeshNodes", WriteP3dNodes, ModelLevels, "chain.p3d", "its nodes", 0, 20000},
        NestingCase{"AnimatedMeshNodes", WriteAnimatedNodes, ModelLevels, "chain.bin", "its nodes", 0, 20000},
        NestingCase{"LevelsOfDetail", WriteDetails, DetailLevels, "deep.rdf", "its levels of detail",
                    kMostNestingLevels, 2000},
        NestingCase{"LightsUnderLights", WriteLights, ModelLevels, "deep.rdf", "its parts", 0, 80000},
        NestingCase{"SpritesUnderSprites", WriteSprites, ModelLevels, "deep.rdf", "its parts", 0, 20000}),
    [](const auto& info) { return std::string(info.param.name); });

// A part finds the part it hangs from by name in the model's index, never
// by a search of the tree from its root.
TEST(NestingDoorTest, ModelLoadsNeverSearchTheTreeForAParent) {
    const auto searching = ObjectsImporting({"CPGameObject::FindChild"});
    for (const char* loader : {"src/scene/PMeshLibrary.cpp", "src/scene/ModelLoad.cpp", "src/scene/ModelParts.cpp"}) {
        EXPECT_EQ(searching.count(loader), 0u) << loader;
    }
}

// Only the description door hands text to the XML parser, and it asks the
// nesting door first. The parser's entry is virtual, so no import tells:
// the sources that see the parser are read.
TEST(NestingDoorTest, OnlyTheDescriptionDoorParsesXml) {
    const std::set<std::string> seeing = SourcesCalling({"tinyxml.h", "TiXmlDocument"});
    std::set<std::string> parsing;
    for (const std::string& file : SourcesCalling({"Parse(", "LoadFile("})) {
        if (seeing.count(file) != 0) {
            parsing.insert(file);
        }
    }
    EXPECT_EQ(parsing, std::set<std::string>{"scene/DescriptionDocument.cpp"});
}

}  // namespace
