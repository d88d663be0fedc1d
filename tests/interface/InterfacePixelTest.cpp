// Interfaces drawn by the renderer on OpenGL: a window with a button and a
// line of text in a font made here, built in code and read from an
// interface file with its cursor, each compared with a picture made once.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "Render/PixelReference.h"
#include "Render/RendererFixture.h"
#include "game/progress/PGameData.h"
#include "interface/InterfaceRegistry.h"
#include "interface/PButton.h"
#include "support/SourcePaths.h"

namespace interfacetest {
namespace {

const std::string kReference = SourceDir() + "/tests/data/interface_window_text.png";
const std::string kFileReference = SourceDir() + "/tests/data/interface_menu_file.png";

constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kPanel = 0xFF203060;
constexpr uint32_t kButton = 0xFFE0C020;
constexpr uint32_t kButtonOver = 0xFFF0F0F0;
constexpr uint32_t kButtonDown = 0xFFE06010;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kCursorInk = 0xFF181818;

// A 32-bit TGA, top row first, of a size x size picture.
std::vector<uint8_t> Tga(int size, const std::vector<uint32_t>& argb) {
    const auto side = static_cast<uint8_t>(size);
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, side, 0, side, 0, 32, 0x28};
    for (const uint32_t pixel : argb) {
        bytes.insert(bytes.end(), {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                                   static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 24)});
    }
    return bytes;
}

void Fill(std::vector<uint32_t>& picture, int size, int x, int y, int w, int h, uint32_t colour) {
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            picture[static_cast<size_t>(row) * size + column] = colour;
        }
    }
}

// Font "tiny": cells of 4 x 8 pixels; "A" a red and "B" a green bar two
// pixels wide, clear above and below.
void WriteTinyFont() {
    std::vector<uint32_t> glyphs(64 * 64, kClear);
    Fill(glyphs, 64, 0, 1, 2, 6, kRed);
    Fill(glyphs, 64, 4, 1, 2, 6, kGreen);
    WriteBytes("data/textures/tiny.tga", Tga(64, glyphs));
    WriteText("data/fonts/fonts.dat", "tiny\t2\t3\r\n");
    WriteText("data/fonts/tiny.fnt", FontText(64, 64, 4, 8, {"A\t2", "B\t2"}));
}

// The panel, the button's three looks and, apart from them, a cursor: a
// dark triangle in a 12 x 12 cell at (40, 40), its tip at the top left.
void WriteInterfaceTexture() {
    std::vector<uint32_t> picture(64 * 64, kClear);
    Fill(picture, 64, 0, 0, 16, 16, kPanel);
    Fill(picture, 64, 16, 0, 16, 8, kButton);
    Fill(picture, 64, 16, 8, 16, 8, kButtonOver);
    Fill(picture, 64, 16, 16, 16, 8, kButtonDown);
    for (int row = 0; row < 12; ++row) {
        Fill(picture, 64, 40, 40 + row, row + 1, 1, kCursorInk);
    }
    WriteBytes("data/textures/ui.tga", Tga(64, picture));
}

struct ExpectedPixel {
    const char* what;
    int x, y;
    uint32_t colour;
};

class InterfacePixelTest : public rendertest::RendererFixture {
protected:
    void SetUp() override {
        Start(false);
        WriteBytes("data/effects/interface.fx", ReadBytes(SourceDir() + "/data/effects/interface.fx"));
        WriteTinyFont();
        WriteInterfaceTexture();
        fonts_->LoadFonts();
    }

    void TearDown() override {
        ui_ = nullptr;
        fonts_.reset();
        RendererFixture::TearDown();
    }

    // Two frames of what submit queues, then the screen against a few
    // pixels (blending may round a channel by a step) and the picture.
    void DrawAndCompare(const std::function<void()>& submit, const std::vector<ExpectedPixel>& expected,
                        const std::string& reference) {
        for (int frame = 0; frame < 2; ++frame) {
            submit();
            Frame();
        }
        const std::vector<uint32_t> pixels = rendertest::ReadBackPixels(*render_->GetDevice(), kScreen);
        for (const ExpectedPixel& e : expected) {
            const uint32_t at = pixels[static_cast<size_t>(e.y) * kScreen + e.x];
            EXPECT_LE(rendertest::ChannelDistance(at, e.colour), 2) << e.what << ": " << std::hex << at;
        }
        rendertest::ExpectLikeReference(pixels, reference, kScreen);
    }

    // Its fonts hold textures of the device; they go before the device does.
    std::optional<SPFontManager> fonts_{std::in_place};
    CPRefPtr<CPInterface> ui_ = new CPInterface;
};

TEST_F(InterfacePixelTest, AWindowWithAButtonAndALineOfText) {
    ui_->GetQuadBatch()->SetMaterial(materials_->GetMaterial(200, "interface.fx", {"ui.tga"}));
    CPRefPtr<CPWindow> panel(new CPWindow(ui_.Get()));
    CPRefPtr<CPButton> button(new CPButton(ui_.Get()));
    Lines lines(
        "panel 4,4,56,56,0,0,16,16\n"
        "ok 12,36,40,16,16,0,16,8\n"
        "ok_over 12,36,40,16,16,8,16,8\n"
        "ok_down 12,36,40,16,16,16,16,8\n");
    panel->Load(lines.Reader(), 64.0f, 64.0f);
    button->Load(lines.Reader(), 64.0f, 64.0f);
    ui_->AddElement(panel);
    ui_->AddElement(button);
    button->MouseOver(20.0f, 40.0f);
    ui_->UpdateBuffers();
    CPRefPtr<CPGameObject> text(new CPGameObject(CPGameObject::KindMesh, "text"));
    text->SetRenderable(new CPRenderObject(nullptr));
    ui_->AddChild(text);
    fonts_->BuildText(text, 10.5f, 12.5f, "tiny", "ABBA");
    ASSERT_EQ(fonts_->FindFont("tiny")->GetMaterial()->GetLayer(), 204);

    DrawAndCompare([this] { Submit(ui_); },
                   {{"screen", 1, 1, kClear},
                    {"panel", 6, 30, kPanel},
                    {"button over", 30, 44, kButtonOver},
                    {"A", 11, 16, kRed},
                    {"B", 13, 16, kGreen},
                    {"second B", 16, 16, kGreen},
                    {"last A", 18, 16, kRed},
                    {"above the glyphs", 12, 13, kPanel},
                    {"past the text", 21, 16, kPanel}},
                   kReference);
}

// The same screen from a file, with the mouse resting on the button when
// the interface is added: the button shows its over look and the cursor's
// tip is at the mouse.
TEST_F(InterfacePixelTest, AnInterfaceFileWithItsCursor) {
    CPGameData data;
    data.Strings["title"] = "ABBA";
    WriteText("data/interface/menu1024.int",
              "menu\n"
              "ui.tga,64,64\n"
              "light,off\n"
              "window\n"
              "panel 4,4,56,56,0,0,16,16\n"
              "button\n"
              "ok 12,36,40,16,16,0,16,8\n"
              "ok_over 12,36,40,16,16,8,16,8\n"
              "ok_down 12,36,40,16,16,16,16,8\n"
              "text\n"
              "title tiny,10,12,title\n"
              "window\n"
              "cursor 0,0,12,12,40,40,12,12\n");
    GetInterfaceRegistry().SetMousePositionSource([](int32_t& x, int32_t& y) {
        x = 40;
        y = 40;
        return true;
    });
    ui_->Load("menu", 0);
    ui_->Add(0);
    GetInterfaceRegistry().SetMousePositionSource(nullptr);
    ASSERT_EQ(ui_->GetHotElement().Get(), ui_->GetWindows().at("ok").Get());

    DrawAndCompare([this] { ui_->Draw(); },
                   {{"panel", 6, 30, kPanel},
                    {"button over", 20, 44, kButtonOver},
                    {"A", 11, 16, kRed},
                    {"B", 13, 16, kGreen},
                    {"cursor near its tip", 41, 44, kCursorInk},
                    {"cursor", 42, 50, kCursorInk},
                    {"beside the cursor", 48, 42, kButtonOver},
                    {"below the button", 45, 55, kPanel}},
                   kFileReference);
}

TEST_F(InterfacePixelTest, TheFileChoosesTheMaterialsOfQuadsAndCursor) {
    WriteText("data/interface/lit1024.int",
              "lit\nui.tga,64,64\nlight,on,0,-1,0,1,1,1,smooth\nwindow\ncursor 0,0,8,8,0,0,8,8\n");
    ui_->Load("lit", 3);
    EXPECT_EQ(ui_->GetQuadBatch()->GetMaterial().Get(),
              materials_->GetMaterial(203, "interface2.fx", {"ui.tga"}).Get());
    EXPECT_EQ(ui_->GetCursor()->GetRenderable()->GetMaterial().Get(),
              materials_->GetMaterial(210, "interface.fx", {"ui.tga"}).Get());
}

TEST_F(InterfacePixelTest, DrawListsTheLightOnlyWhileTheFrameHasRoom) {
    WriteText("data/interface/lit1024.int", "lit\nui.tga,64,64\nlight,on,0,-1,0,1,1,1\nwindow\nw 0,0,8,8,0,0,8,8\n");
    ui_->Load("lit", 0);
    const CPMaterial* const quads = ui_->GetQuadBatch()->GetMaterial().Get();
    ui_->Draw();
    EXPECT_EQ(render_->GetLightCount(), 1u);
    Frame();
    while (render_->AddFrameLight(ui_->GetLight())) {
    }
    ui_->Draw();
    EXPECT_EQ(render_->GetLightCount(), plat::gfx::kMaxLights);
    const CPIVBlock* const block = render_->GetRenderBlock()->FindBlock(quads);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->HasGeometry()) << "still drawn this frame";
}

}  // namespace
}  // namespace interfacetest
