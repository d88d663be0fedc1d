// The interfaces a script makes in one pass, as the game's script makes the
// menu's at the start, are one load: what they make counts against one
// budget, and an interface made in a later pass begins a load of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Render/RendererFixture.h"
#include "core/AssetLoad.h"
#include "core/FrameValues.h"
#include "core/PScriptHandles.h"
#include "interface/InterfaceRegistry.h"
#include "interface/PInterface.h"
#include "Render/PTextureBlock.h"
#include "platform/gfxx/PictureFiles.h"
#include "support/LoadRoom.h"
#include "support/LogCapture.h"
#include "support/ScriptRun.h"

namespace {

constexpr uint64_t kPictureTexels = SquareTexels(64);
constexpr int kInterfaces = 10;

// The name of the picture an interface's quads are cut from.
std::string PictureOf(const CPInterface& ui) {
    return ui.GetRenderable()->GetMaterial()->GetTextureBlock()->GetTextures().at(0)->GetName();
}

long Refusals(const LogCapture& log) {
    return std::count_if(log.Lines().begin(), log.Lines().end(),
                         [](const std::string& line) { return line.find("makes more than") != std::string::npos; });
}

class InterfaceLoadBudgetTest : public rendertest::RendererFixture {
protected:
    // Interfaces "ui1" to "ui10", each cut from a picture of its own.
    void SetUp() override {
        WriteBytes("data/effects/interface.fx", ReadBytes(SourceDir() + "/data/effects/interface.fx"));
        for (int i = 1; i <= kInterfaces; ++i) {
            const std::string name = "ui" + std::to_string(i);
            WriteBytes("data/textures/" + name + ".bmp", picturefiles::BmpRunLengthSquare(64));
            WriteBytes("data/interface/" + name + "1024.int", Bytes("none\n" + name + ".bmp,64,64\nlight,off\n"));
        }
        Start(true);
    }

    void TearDown() override {
        CPScriptHandles::DropAllScriptReferences();
        CollectGarbage();
        RendererFixture::TearDown();
    }
};

// The load of this pass has room for one picture, as if earlier files had
// taken the rest: the first interface's picture is made, the other nine are
// refused with one line. In the next pass an interface has a load of its own.
TEST_F(InterfaceLoadBudgetTest, TheInterfacesMadeInOnePassShareOneLoad) {
    AssetLoad::Build(GetInterfaceRegistry().PassLoad(), "Earlier interfaces", [](AssetLoad& pass) {
        LeaveRoom(pass, AssetLoad::Kind::Texels, kPictureTexels + kPictureTexels / 2);
    });
    LogCapture log;
    RunProbe("for i = 1, 10 do CreateInterface('ui' .. i, 0) end");
    std::vector<std::string> pictures;
    for (const CPInterface* ui : GetInterfaceRegistry().GetInterfaces()) {
        pictures.push_back(PictureOf(*ui));
    }
    EXPECT_EQ(pictures, (std::vector<std::string>{"ui1.bmp", "error.tga", "error.tga", "error.tga", "error.tga",
                                                  "error.tga", "error.tga", "error.tga", "error.tga", "error.tga"}));
    EXPECT_EQ(Refusals(log), 1);
    EXPECT_TRUE(log.Contains("Interfaces makes more than 134217728 texels; Data\\Textures\\ui2.bmp and what it "
                             "would make past that are left out"));
    CollectGarbage();
    ++FrameCounter;
    RunProbe("CreateInterface('ui2', 0)");
    EXPECT_EQ(PictureOf(*GetInterfaceRegistry().GetInterfaces().back()), "ui2.bmp");
}

}  // namespace
