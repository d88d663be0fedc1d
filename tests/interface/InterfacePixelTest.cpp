// A window with a button and a line of text in a font made here, drawn by
// the renderer on OpenGL and compared with a picture made once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "Render/PixelReference.h"
#include "Render/RendererFixture.h"
#include "interface/PButton.h"

namespace interfacetest {
namespace {

const std::string kReference = std::string(BF_SOURCE_DIR) + "/tests/data/interface_window_text.png";

constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kPanel = 0xFF203060;
constexpr uint32_t kButton = 0xFFE0C020;
constexpr uint32_t kButtonOver = 0xFFF0F0F0;
constexpr uint32_t kButtonDown = 0xFFE06010;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;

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

// The panel and the button's three looks side by side.
void WriteInterfaceTexture() {
    std::vector<uint32_t> picture(64 * 64, kClear);
    Fill(picture, 64, 0, 0, 16, 16, kPanel);
    Fill(picture, 64, 16, 0, 16, 8, kButton);
    Fill(picture, 64, 16, 8, 16, 8, kButtonOver);
    Fill(picture, 64, 16, 16, 16, 8, kButtonDown);
    WriteBytes("data/textures/ui.tga", Tga(64, picture));
}

class InterfacePixelTest : public rendertest::RendererFixture {
protected:
    void SetUp() override {
        Start(false);
        WriteBytes("data/effects/interface.fx", ReadBytes(std::string(BF_SOURCE_DIR) + "/data/effects/interface.fx"));
        WriteTinyFont();
        WriteInterfaceTexture();
        fonts_.LoadFonts();
    }

    void TearDown() override {
        ui_ = nullptr;
        RendererFixture::TearDown();
    }

    SPFontManager fonts_;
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
    fonts_.BuildText(text, 10.5f, 12.5f, "tiny", "ABBA");
    ASSERT_EQ(fonts_.FindFont("tiny")->GetMaterial()->GetLayer(), 204);

    for (int frame = 0; frame < 2; ++frame) {
        Submit(ui_);
        Frame();
    }
    const std::vector<uint32_t> pixels = rendertest::ReadBackPixels(*render_->GetDevice(), kScreen);
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kScreen + x]; };
    const struct {
        const char* what;
        int x, y;
        uint32_t colour;
    } expected[] = {
        {"screen", 1, 1, kClear},         {"panel", 6, 30, kPanel},        {"button over", 30, 44, kButtonOver},
        {"A", 11, 16, kRed},              {"B", 13, 16, kGreen},           {"second B", 16, 16, kGreen},
        {"last A", 18, 16, kRed},         {"above the glyphs", 12, 13, kPanel}, {"past the text", 21, 16, kPanel},
    };
    // Blending may round a channel by a step.
    for (const auto& e : expected) {
        EXPECT_LE(rendertest::ChannelDistance(at(e.x, e.y), e.colour), 2) << e.what << ": " << std::hex << at(e.x, e.y);
    }
    rendertest::ExpectLikeReference(pixels, kReference, kScreen);
}

}  // namespace
}  // namespace interfacetest
