// The pictures of the interfaces a script makes, in one pass as the game's
// script makes the menu's at the start or in later passes, count against
// the texels alive in the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Render/RendererFixture.h"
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
// Each picture refused is shown with a copy of the error picture, 16 x 16.
constexpr uint64_t kErrorTexels = SquareTexels(16);

// The name of the picture an interface's quads are cut from.
std::string PictureOf(const CPInterface& ui) {
    return ui.GetRenderable()->GetMaterial()->GetTextureBlock()->GetTextures().at(0)->GetName();
}

long Refusals(const LogCapture& log) {
    return std::count_if(log.Lines().begin(), log.Lines().end(),
                         [](const std::string& line) { return line.find(kTexelRefusal) != std::string::npos; });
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

// Room under the texel ceiling for one picture and the error pictures, as
// if the game's other textures held the rest: of ten interfaces made in one
// pass, each cut from a picture of its own, the first is made and the nine
// others are refused, each with a line naming its picture. The room stays
// taken while the first picture lives: an interface of the next pass is
// refused too.
TEST_F(InterfaceLoadBudgetTest, InterfacePicturesCountAgainstTheTexelsAlive) {
    const TexelRoom room(kPictureTexels + kInterfaces * kErrorTexels);
    LogCapture log;
    RunProbe("for i = 1, 10 do CreateInterface('ui' .. i, 0) end");
    std::vector<std::string> pictures;
    for (const CPInterface* ui : GetInterfaceRegistry().GetInterfaces()) {
        pictures.push_back(PictureOf(*ui));
    }
    EXPECT_EQ(pictures, (std::vector<std::string>{"ui1.bmp", "error.tga", "error.tga", "error.tga", "error.tga",
                                                  "error.tga", "error.tga", "error.tga", "error.tga", "error.tga"}));
    EXPECT_EQ(Refusals(log), kInterfaces - 1);
    for (int i = 2; i <= kInterfaces; ++i) {
        const std::string name = "ui" + std::to_string(i) + ".bmp";
        EXPECT_TRUE(log.Contains("Texture " + name + ": Data\\Textures\\" + name + " needs 5461 texels, " +
                                 kTexelRefusal))
            << name;
    }
    CollectGarbage();
    ++FrameCounter;
    RunProbe("CreateInterface('ui2', 0)");
    EXPECT_EQ(PictureOf(*GetInterfaceRegistry().GetInterfaces().back()), "error.tga");
}

}  // namespace
