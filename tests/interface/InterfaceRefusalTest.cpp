// An interface refused at any allocation of its load gives back all it
// took: its windows, its buttons' looks, its texts and edit boxes, its
// cursor, the textures and effects of their materials, and the storage of
// its tables, though the interface itself stays alive in a script's hands.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "InterfaceFixture.h"
#include "Render/RendererFixture.h"
#include "game/progress/PGameData.h"
#include "core/LiveMemory.h"
#include "core/LiveTexels.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "support/RefusalSweepExpect.h"
#include "support/ScriptRun.h"
#include "support/SourcePaths.h"

namespace interfacetest {
namespace {

// A panel and a second window, a button of three looks, an edit box, a text
// in a font of its own and a cursor, over a texture and an effect of the
// interface's own.
constexpr const char* kMenu =
    "menu\n"
    "ui.tga,64,64\n"
    "light,on,0,-1,0,1,1,1\n"
    "window\n"
    "panel 4,4,56,56,0,0,16,16\n"
    "window\n"
    "badge 40,4,8,8,0,0,8,8,true,ru\n"
    "button\n"
    "ok 12,36,40,16,16,0,16,8\n"
    "ok_over 12,36,40,16,16,8,16,8\n"
    "ok_down 12,36,40,16,16,16,16,8\n"
    "textedit\n"
    "player 10,30,tiny,8,lu,AB\n"
    "text\n"
    "title tiny,10,12,title\n"
    "window\n"
    "cursor 0,0,12,12,40,40,12,12\n";

class InterfaceRefusalTest : public rendertest::RendererFixture {
protected:
    void SetUp() override {
        Start(true);
        WriteBytes("data/effects/interface.fx", ReadBytes(SourceDir() + "/data/effects/interface.fx"));
        WriteBytes("data/textures/ui.tga", ReadBytes(SourceDir() + "/data/textures/error.tga"));
        WriteBytes("data/textures/tiny.tga", ReadBytes(SourceDir() + "/data/textures/error.tga"));
        WriteText("data/fonts/fonts.dat", "tiny\r\n");
        WriteText("data/fonts/tiny.fnt", FontText(64, 64, 4, 8, {"A\t2", "B\t2"}));
        WriteText("data/interface/menu1024.int", kMenu);
        fonts_->LoadFonts();
        scripts_->AddScript(StartTestScript("menu", "Update()"), {});
        data_.Strings["title"] = "ABBA";
    }

    void TearDown() override {
        scripts_.reset();
        fonts_.reset();
        RendererFixture::TearDown();
    }

    // The menu loaded as the script function loads it: whether all of it
    // was made.
    static bool LoadMenu(const CPRefPtr<CPInterface>& menu) {
        menu->Load("menu", 0);
        return menu->GetElements().size() == 3 && menu->GetButtons().size() == 1 &&
               menu->GetEditBoxes().size() == 1 && menu->GetTexts().size() == 2 && menu->GetCursor() &&
               menu->GetQuadBatch()->GetMaterial() && menu->GetScript();
    }

    std::optional<CPScriptManager> scripts_{std::in_place};
    std::optional<SPFontManager> fonts_{std::in_place};
    CPGameData data_;
};

TEST_F(InterfaceRefusalTest, RefusedAtEveryAllocationAnInterfaceLeavesNothingBehind) {
    ExpectRefusedAtEveryPointLeavingNothing(
        refusal::KeepingRefused([] { return CPRefPtr<CPInterface>(new CPInterface); }, LoadMenu), 50);
}

// Refused at the last allocation of its load, with every element and its
// picture made, the interface is one of no file: it shows nothing, holds
// no picture, and the refusal is one line naming it.
TEST_F(InterfaceRefusalTest, RefusedAtItsLastAllocationAnInterfaceShowsNothing) {
    const uint64_t first = LiveMemory::Requests();
    ASSERT_TRUE(LoadMenu(CPRefPtr<CPInterface>(new CPInterface)));
    const uint64_t points = LiveMemory::Requests() - first;
    CollectGarbage();
    const uint64_t texels = LiveTexels::Texels();
    LogCapture log;
    const CPRefPtr<CPInterface> menu(new CPInterface);
    {
        const LiveMemory::Refusal refusal(points - 1);
        menu->Load("menu", 0);
    }
    EXPECT_TRUE(menu->GetElements().empty());
    EXPECT_TRUE(menu->GetQuadBatch()->GetLocalVertices().empty());
    EXPECT_FALSE(menu->GetQuadBatch()->GetMaterial());
    EXPECT_FALSE(menu->IsLightOn());
    CollectGarbage();
    EXPECT_EQ(LiveTexels::Texels(), texels);
    ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_NE(log.Lines()[0].find("Interface menu is refused in Interfaces: "), std::string::npos) << log.Lines()[0];
}

}  // namespace
}  // namespace interfacetest
