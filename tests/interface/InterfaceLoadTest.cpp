/*
 * Tests reading interface files: a full file loaded into a fresh CPInterface, a table of missing
 * or short files that must still give an interface, and the light line read by ReadInterfaceFile
 * on its own. Each loading test writes "menu" into the scratch folder with WriteInterface and then
 * calls LoadMenu, so the file must be written before the load. The fixture supplies the script
 * "own" that the header names, and its TearDown checks that no interface outlives a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "game/progress/PGameData.h"
#include "interface/InterfaceFile.h"
#include "support/LogCapture.h"

namespace interfacetest {
namespace {

// The three header lines: the script "own" that the fixture registers, the texture with its width
// and height, and the light turned off.
const std::string kHeader = "own\nui.tga,256,256\nlight,off\n";

class InterfaceLoadTest : public InterfaceFixture {
protected:
    // A fresh interface (no script yet) reading "menu".
    CPRefPtr<CPInterface> LoadMenu(int32_t layer = 0) {
        // This is a new interface rather than the fixture's ui_, so the script it ends up with can
        // only come from the file's header.
        CPRefPtr<CPInterface> menu(new CPInterface);
        menu->Load("menu", layer);
        return menu;
    }

    static std::vector<std::string> Names(const std::vector<CPRefPtr<CPWindow>>& elements) {
        std::vector<std::string> names;
        for (const CPRefPtr<CPWindow>& element : elements) {
            names.push_back(element->GetName());
        }
        return names;
    }

    static size_t VertexCount(const CPRefPtr<CPGameObject>& object) {
        return RenderObjectOf(object).GetLocalVertices().size();
    }
};

// Font "test" (cells of 16 x 16; 'a' and 'b'), the string "title" = "ab",
// a screen of 800 x 600.
TEST_F(InterfaceLoadTest, AFileGivesWindowsButtonsCursorAndTexts) {
    SetScreen(800, 600);
    WriteText("data/fonts/fonts.dat", "test\r\n");
    WriteText("data/fonts/test.fnt", FontText(256, 256, 16, 16, {"a\t8", "b\t10"}));
    fonts_->LoadFonts();
    CPGameData data;
    data.Strings["title"] = "ab";
    // Keywords are matched without regard to case ("Window", "BUTTON"), and the line "not a
    // keyword" adds nothing. The ninth field "false" hides "hidden". "logo" appears twice, so the
    // second one can be checked against the first.
    WriteInterface("menu", "// the main menu\n" + kHeader +
                               "Window\n"
                               "logo 10,20,100,50,0,0,100,50\n"
                               "window\n"
                               "hidden 0,0,5,5,0,0,5,5,false\n"
                               "not a keyword\n"
                               "BUTTON\n"
                               "play 10,100,80,20,0,50,80,20\n"
                               "play_over 10,100,80,20,0,70,80,20\n"
                               "play_down 10,100,80,20,0,90,80,20\n"
                               "window\n"
                               "cursor 300,300,16,24,100,0,16,24\n"
                               "textedit\n"
                               "name 40,60,test,8\n"
                               "textedit\n"
                               "player 40,80,test,8,lu,Bob\n"
                               "text\n"
                               "title test,200,10,title,rd\n"
                               "text\n"
                               "missing test,0,0,nokey\n"
                               "window\n"
                               "logo 50,50,10,10,0,0,10,10\n");
    const CPRefPtr<CPInterface> menu = LoadMenu();

    EXPECT_STREQ(menu->GetTypeName(), "CPInterface - menu");
    EXPECT_EQ(menu->GetScript().Get(), own_.Get());
    EXPECT_EQ(Names(menu->GetElements()), (std::vector<std::string>{"logo", "hidden", "play", "logo"}));
    // A button also counts as a window, so the three window names are logo, hidden and play. The
    // cursor window is held apart from the elements.
    ASSERT_EQ(menu->GetButtons().size(), 1u);
    EXPECT_EQ(menu->GetButtons()[0]->GetName(), "play");
    EXPECT_EQ(menu->GetWindows().size(), 3u);
    EXPECT_EQ(menu->GetWindows().at("logo").Get(), menu->GetElements()[3].Get()) << "the later one of a name wins";
    // Four vertices for each shown element: the first logo, play and the later logo. The hidden
    // window adds none.
    EXPECT_EQ(menu->GetQuadBatch()->GetLocalVertices().size(), 12u) << "three shown elements";

    const CPRefPtr<CPGameObject>& cursor = menu->GetCursor();
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->GetName(), "cursor");
    EXPECT_EQ(menu->GetCursors().at("cursor").Get(), cursor.Get());
    const std::vector<CPVertex>& quad = RenderObjectOf(cursor).GetLocalVertices();
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_FLOAT_EQ(quad[0].x, 0.0f) << "the quad without the window's place";
    EXPECT_FLOAT_EQ(quad[2].x, 16.0f);
    EXPECT_FLOAT_EQ(quad[2].y, 24.0f);

    EXPECT_EQ(menu->GetEditBoxes().at("name")->GetText(), "");
    EXPECT_EQ(menu->GetEditBoxes().at("player")->GetText(), "Bob");
    // An edit box's text gets a trailing "_", so an empty box still draws one glyph quad, and
    // "Bob" draws four.
    EXPECT_EQ(VertexCount(menu->GetTexts().at("name").object), 4u) << "\"_\"";
    EXPECT_EQ(VertexCount(menu->GetTexts().at("player").object), 16u) << "\"Bob_\"";
    const TextRecord& title = menu->GetTexts().at("title");
    EXPECT_FLOAT_EQ(title.x, 200.5f - 224.0f);
    EXPECT_FLOAT_EQ(title.y, 10.5f - 168.0f);
    EXPECT_EQ(title.font, "test");
    EXPECT_EQ(VertexCount(title.object), 8u) << "\"ab\"";
    // A text whose key has no string builds an object with no vertices, but the object is still
    // one of the children.
    EXPECT_EQ(VertexCount(menu->GetTexts().at("missing").object), 0u);
    EXPECT_EQ(menu->GetChildren().size(), 5u) << "the cursor and four text objects";
}

// One malformed or missing file. elements is how many unnamed elements it should give, script is
// whether the header's script is found, and logged is whether anything at all is logged.
struct FileCase {
    const char* name;
    const char* text;  // null: no file
    size_t elements;
    bool script;
    bool logged;
};

// Lets gtest print a case by its name instead of by its raw bytes.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class InterfaceFileCaseTest : public InterfaceLoadTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(InterfaceFileCaseTest, GivesAnInterfaceWithoutCrashing) {
    const FileCase& c = GetParam();
    if (c.text != nullptr) {
        WriteInterface("menu", c.text);
    }
    LogCapture log;
    const CPRefPtr<CPInterface> menu = LoadMenu();
    EXPECT_EQ(menu->GetName(), "menu");
    EXPECT_EQ(menu->GetElements().size(), c.elements);
    EXPECT_EQ(menu->GetQuadBatch()->GetLocalVertices().size(), c.elements * 4);
    EXPECT_EQ(menu->GetScript().Get(), c.script ? own_.Get() : nullptr);
    // Only checks whether any line was logged, not what the line says.
    EXPECT_EQ(!log.Lines().empty(), c.logged);
    for (const CPRefPtr<CPWindow>& element : menu->GetElements()) {
        EXPECT_EQ(element->GetName(), "");
        // Elements read from these files get no name and no size, so none of them is hit at the
        // origin.
        EXPECT_FALSE(element->HitTest(0.0f, 0.0f)) << "a zero-sized quad at (-0.5, -0.5)";
    }
}

// A keyword on the last line still gives one element. A texture line without a size is logged, but
// loading goes on. An unknown script name leaves the interface without a script and logs nothing.
INSTANTIATE_TEST_SUITE_P(
    Files, InterfaceFileCaseTest,
    ::testing::Values(FileCase{"HeaderOnly", "own\nui.tga,64,64\nlight,off\n", 0, true, false},
                      FileCase{"Missing", nullptr, 0, false, true},
                      FileCase{"EndingInTheHeader", "own\nui.tga,64,64\n", 0, false, true},
                      FileCase{"UnknownScript", "nobody\nui.tga,64,64\nlight,off\n", 0, false, false},
                      FileCase{"KeywordOnTheLastLine", "own\nui.tga,64,64\nlight,off\nbutton\n", 1, true, false},
                      FileCase{"TextureWithoutSize", "own\nui.tga\nlight,off\nwindow\n\n", 1, true, true}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// direction and colour are checked only when on is true; effect is the effect file the line should
// choose.
struct LightCase {
    const char* name;
    const char* line;
    bool on;
    plat::gfx::D3DVECTOR direction;
    plat::gfx::D3DCOLORVALUE colour;
    const char* effect;
};

void PrintTo(const LightCase& c, std::ostream* out) { *out << c.name; }

class InterfaceLightLineTest : public ::testing::TestWithParam<LightCase> {};

// Reads the text directly with ReadInterfaceFile, so no fixture, script host or folder is needed.
TEST_P(InterfaceLightLineTest, ChoosesLightAndEffect) {
    const LightCase& c = GetParam();
    const std::string text = "own\nui.tga,64,32\n" + std::string(c.line) + "\n";
    InterfaceFileContents contents;
    ASSERT_TRUE(ReadInterfaceFile(text.data(), static_cast<int32_t>(text.size()), contents));
    EXPECT_EQ(contents.texture, "ui.tga");
    EXPECT_FLOAT_EQ(contents.textureWidth, 64.0f);
    EXPECT_FLOAT_EQ(contents.textureHeight, 32.0f);
    EXPECT_EQ(contents.effect, c.effect);
    EXPECT_EQ(contents.lightOn, c.on);
    // With the light off, none of the light's fields are checked.
    if (!c.on) {
        return;
    }
    const plat::gfx::D3DLIGHT9& light = contents.light;
    EXPECT_EQ(light.Type, plat::gfx::D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.Range, 10000.0f);
    // The diffuse alpha is expected to be 0 whatever the colour on the line.
    const float expected[] = {c.direction.x, c.direction.y, c.direction.z, c.colour.r, c.colour.g, c.colour.b, 0.0f};
    const float read[] = {light.Direction.x, light.Direction.y, light.Direction.z, light.Diffuse.r,
                          light.Diffuse.g,   light.Diffuse.b,   light.Diffuse.a};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(read[i], expected[i]) << "value " << i;
    }
    EXPECT_FLOAT_EQ(light.Specular.g, c.colour.g);
    // These fields are expected to add up to zero for every lit case.
    EXPECT_FLOAT_EQ(light.Ambient.r + light.Position.x + light.Attenuation0 + light.Theta + light.Phi, 0.0f);
}

// The first field is not checked, so "x" works like "light". Only lowercase "on" turns the light
// on. A trailing "smooth" picks interface2.fx even when the light is off. A line with only the
// name gives no light and interface.fx.
INSTANTIATE_TEST_SUITE_P(
    Lines, InterfaceLightLineTest,
    ::testing::Values(LightCase{"WhiteAlongNegativeY", "light,on,0,-1,0,1,1,1", true, {0, -1, 0}, {1, 1, 1, 0},
                                "interface.fx"},
                      LightCase{"SmoothAndColoured", "x,on,1,2,3,0.5,0.25,0,smooth", true, {1, 2, 3},
                                {0.5f, 0.25f, 0, 0}, "interface2.fx"},
                      LightCase{"OffButSmooth", "light,off,0,-1,0,1,1,1,smooth", false, {}, {}, "interface2.fx"},
                      LightCase{"OnInCapitals", "light,ON,0,-1,0,1,1,1", false, {}, {}, "interface.fx"},
                      LightCase{"NameOnly", "light", false, {}, {}, "interface.fx"}),
    [](const ::testing::TestParamInfo<LightCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace interfacetest
