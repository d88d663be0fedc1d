#include <gtest/gtest.h>

#include <string>

#include "InterfaceFixture.h"
#include "Render/MaterialsFixture.h"
#include "core/Budgets.h"
#include "platform/gfxx/PictureFiles.h"
#include "support/FileOpens.h"
#include "support/LogCapture.h"
#include "support/RefusalSweepExpect.h"
#include "support/SourcePaths.h"

namespace interfacetest {
namespace {

// Font "test": a 256 x 256 texture of 16 x 16 cells; 'a' 8 and 'b' 10
// pixels wide.
class FontManagerTest : public InterfaceFixture {
protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        WriteText("data/fonts/fonts.dat", "test\r\n");
        WriteText("data/fonts/test.fnt", FontText(256, 256, 16, 16, {"a\t8", "b\t10"}));
        fonts_->LoadFonts();
    }

    // Lays the text out at (100, 50) into text_.
    CPRefPtr<CPRenderObject> Build(const std::string& text, const std::string& font = "test") {
        return fonts_->BuildText(text_, 100.0f, 50.0f, font, text, &width_);
    }

    const std::vector<CPVertex>& Vertices() { return RenderObjectOf(text_).GetLocalVertices(); }

    CPRefPtr<CPGameObject> text_ = TextObject();
    float width_ = -1.0f;
    LogCapture log_;
};

TEST_F(FontManagerTest, TwoGlyphsOverlapByTwoPixels) {
    ASSERT_EQ(Build("ab").Get(), text_->GetRenderable().Get());
    const std::vector<CPVertex>& v = Vertices();
    ASSERT_EQ(v.size(), 8u);
    const float corners[8][4] = {
        // x, y, u, v
        {100, 50, 0, 0}, {110, 50, 10 / 256.0f, 0}, {110, 66, 10 / 256.0f, 0.0625f}, {100, 66, 0, 0.0625f},
        {108, 50, 0.0625f, 0}, {120, 50, 0.0625f + 12 / 256.0f, 0}, {120, 66, 0.0625f + 12 / 256.0f, 0.0625f},
        {108, 66, 0.0625f, 0.0625f},
    };
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_FLOAT_EQ(v[i].x, corners[i][0]) << "corner " << i;
        EXPECT_FLOAT_EQ(v[i].y, corners[i][1]) << "corner " << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.0f) << "corner " << i;
        EXPECT_FLOAT_EQ(v[i].u0, corners[i][2]) << "corner " << i;
        EXPECT_FLOAT_EQ(v[i].v0, corners[i][3]) << "corner " << i;
    }
    EXPECT_EQ(RenderObjectOf(text_).GetIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(RenderObjectOf(text_).GetWorldVertices().size(), 8u) << "the drawn copy follows";
    EXPECT_FLOAT_EQ(width_, 18.0f);
}

TEST_F(FontManagerTest, LayoutsMeasureTheirLastLine) {
    const struct {
        const char* text;
        size_t quads;
        float lastX;
        float lastY;
        float width;
    } cases[] = {
        {"a^b", 2, 100, 66, 10},   // a line break: back to x, one cell lower
        {"a^^", 1, 100, 50, 0},    // two breaks, no quad of their own
        {"z", 1, 100, 50, -2},     // no glyph: a quad of width 0, the pen 2 pixels back
        {"", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Build("aaa");
        Build(c.text);
        const std::vector<CPVertex>& v = Vertices();
        ASSERT_EQ(v.size(), c.quads * 4) << c.text;
        EXPECT_EQ(RenderObjectOf(text_).GetIndices().size(), c.quads * 6) << c.text;
        EXPECT_FLOAT_EQ(width_, c.width) << c.text;
        if (c.quads > 0) {
            EXPECT_FLOAT_EQ(v[v.size() - 4].x, c.lastX) << c.text;
            EXPECT_FLOAT_EQ(v[v.size() - 4].y, c.lastY) << c.text;
        }
    }
    Build("z");
    EXPECT_FLOAT_EQ(Vertices()[1].x, Vertices()[0].x);
}

TEST_F(FontManagerTest, OnlyMeshObjectsWithARenderObjectTakeText) {
    CPRefPtr<CPGameObject> light(new CPGameObject(CPGameObject::KindLight));
    light->SetRenderable(new CPRenderObject(nullptr));
    EXPECT_FALSE(fonts_->BuildText(light, 0, 0, "test", "ab", &width_));
    EXPECT_TRUE(static_cast<CPRenderObject&>(*light->GetRenderable()).GetLocalVertices().empty());
    const CPRefPtr<CPGameObject> bare(new CPGameObject(CPGameObject::KindMesh));
    EXPECT_FALSE(fonts_->BuildText(bare, 0, 0, "test", "ab", &width_));
    EXPECT_FALSE(fonts_->BuildText(nullptr, 0, 0, "test", "ab", &width_));
}

TEST_F(FontManagerTest, AnUnknownFontLeavesTheObjectEmpty) {
    Build("ab");
    EXPECT_EQ(Build("ab", "nofont").Get(), text_->GetRenderable().Get());
    EXPECT_TRUE(Vertices().empty());
    EXPECT_TRUE(RenderObjectOf(text_).GetWorldVertices().empty());
    EXPECT_FLOAT_EQ(width_, 0.0f);
    EXPECT_FALSE(fonts_->FindFont("nofont")) << "the failed look-up adds no entry";
    EXPECT_TRUE(log_.Contains("nofont"));
}

TEST_F(FontManagerTest, TextsStopAtTheLastQuadSixteenBitIndicesReach) {
    Build(std::string(kMostQuadsPerBatch + 5, 'a'));
    ASSERT_EQ(Vertices().size(), kMostQuadsPerBatch * 4);
    EXPECT_EQ(RenderObjectOf(text_).GetIndices().back(), 65535);
    EXPECT_TRUE(log_.Contains("cut"));
}

TEST_F(FontManagerTest, ListedFontsLoadUntilABrokenHeader) {
    fonts_ = std::make_unique<SPFontManager>();
    WriteText("data/fonts/fonts.dat", "wide\t6\r\nghost\r\ntest\r\nbroken\r\nlate\r\n");
    WriteText("data/fonts/wide.fnt", FontText(256, 256, 16, 16, {"a\t8"}));
    WriteText("data/fonts/broken.fnt", "width\t256\r\nheight\t256\r\ny\t16\r\n");
    WriteText("data/fonts/late.fnt", FontText(256, 256, 16, 16, {"a\t8"}));
    fonts_->LoadFonts();
    EXPECT_TRUE(fonts_->FindFont("wide"));
    EXPECT_TRUE(fonts_->FindFont("test")) << "a font without metrics does not stop the others";
    EXPECT_FALSE(fonts_->FindFont("ghost"));
    EXPECT_FALSE(fonts_->FindFont("broken"));
    EXPECT_FALSE(fonts_->FindFont("late")) << "no font after a broken header loads";
    EXPECT_TRUE(log_.Contains("ghost"));
    EXPECT_TRUE(log_.Contains("broken"));
    // Spacing 6: each glyph 14 wide, the pen moves by 12.
    fonts_->BuildText(text_, 0, 0, "wide", "aa", &width_);
    EXPECT_FLOAT_EQ(Vertices()[1].x, 14.0f);
    EXPECT_FLOAT_EQ(width_, 24.0f);
}

// A font whose texture has no size is skipped, said so, and the fonts
// listed after it still load.
TEST_F(FontManagerTest, AFontWithoutTextureSizeIsSkippedAndTheRestLoad) {
    fonts_ = std::make_unique<SPFontManager>();
    WriteText("data/fonts/fonts.dat", "flat\r\nnarrow\r\ntest\r\n");
    WriteText("data/fonts/flat.fnt", FontText(256, 0, 16, 16, {"a\t8"}));
    WriteText("data/fonts/narrow.fnt", FontText(0, 256, 16, 16, {"a\t8"}));
    fonts_->LoadFonts();
    EXPECT_FALSE(fonts_->FindFont("flat"));
    EXPECT_FALSE(fonts_->FindFont("narrow"));
    EXPECT_TRUE(fonts_->FindFont("test"));
    EXPECT_TRUE(log_.Contains("Font \"flat\" is not loaded: its metrics"));
    EXPECT_TRUE(log_.Contains("give no texture width or height"));
    EXPECT_FALSE(log_.Contains("the fonts after it are not loaded"));
}

// Layer offsets are layers: a font whose offset lies beyond the layer range
// is left out, said with the file, and the fonts after it load.
TEST_F(FontManagerTest, AFontWhoseLayerIsOutOfRangeIsLeftOut) {
    fonts_ = std::make_unique<SPFontManager>();
    WriteText("data/fonts/fonts.dat", "far\t2\t2147483647\r\nlow\t2\t-2147483648\r\nedge\t2\t1000000\r\ntest\r\n");
    for (const char* font : {"far", "low", "edge"}) {
        WriteText(std::string("data/fonts/") + font + ".fnt", FontText(256, 256, 16, 16, {"a\t8"}));
    }
    fonts_->LoadFonts();
    EXPECT_FALSE(fonts_->FindFont("far"));
    EXPECT_FALSE(fonts_->FindFont("low"));
    EXPECT_TRUE(fonts_->FindFont("edge")) << "the largest offset";
    EXPECT_TRUE(fonts_->FindFont("test"));
    EXPECT_TRUE(log_.Contains("data\\fonts\\fonts.dat, entry \"far\", field \"layer offset\""));
    EXPECT_TRUE(log_.Contains("entry \"low\""));
}

TEST_F(FontManagerTest, PublishesItselfWhileItLives) {
    EXPECT_EQ(GetFontManager(), fonts_.get());
    const CPRefPtr<SPFont> kept = fonts_->FindFont("test");
    fonts_.reset();
    EXPECT_EQ(GetFontManager(), nullptr);
    EXPECT_FLOAT_EQ(kept->GetHeight(), 16.0f) << "a font still referenced lives on";
}

// Fonts over the renderer's materials and textures, as the game loads them.
class FontTexturesTest : public rendertest::MaterialsFixture {
protected:
    void SetUp() override { OpenMaterials(true); }
};

// "main" in one of its sixteen cases behind variant / 16 times "./".
std::string SpelledMain(uint32_t variant) {
    std::string spelled;
    for (uint32_t i = 0; i < variant / 16; ++i) {
        spelled += "./";
    }
    const std::string name = "main";
    for (size_t i = 0; i < name.size(); ++i) {
        spelled += (variant >> i & 1) != 0 ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
    }
    return spelled;
}

// The list may name one font a thousand ways: its metrics and its texture
// are read once, and every spelling finds the one font.
TEST_F(FontTexturesTest, AThousandSpellingsOfOneFontReadItsFilesOnceAndShareIt) {
    std::string list;
    for (uint32_t variant = 0; variant < 1000; ++variant) {
        list += SpelledMain(variant) + "\r\n";
    }
    WriteText("data/fonts/fonts.dat", list);
    WriteText("data/fonts/main.fnt", FontText(2, 2, 1, 1, {"a\t1"}));
    WriteBytes("data/textures/main.tga", picturefiles::Tga(32, false, false));
    FileOpens fontFiles("data/fonts");
    FileOpens textures("data/textures");
    SPFontManager fonts;
    fonts.LoadFonts();
    const CPRefPtr<SPFont> main = fonts.FindFont("main");
    ASSERT_TRUE(main);
    ASSERT_TRUE(main->GetMaterial());
    EXPECT_EQ(main->GetMaterial()->GetTextureBlock()->GetTextures()[0]->GetWidth(), 2u);
    int others = 0;
    for (uint32_t variant = 1; variant < 1000; ++variant) {
        others += fonts.FindFont(SpelledMain(variant)) == main ? 0 : 1;
    }
    EXPECT_EQ(others, 0) << "spellings finding a font of their own";
    EXPECT_EQ(fontFiles.Count("main.fnt"), 1);
    EXPECT_EQ(textures.Count("main.tga"), 1);
}

// The game's fonts file in small, three fonts with their spacings, a layer
// offset, metrics and textures, refused at each allocation of their load,
// give back all they took (materials, the effect and textures among it),
// and then load whole.
TEST_F(FontTexturesTest, RefusedAtEveryAllocationTheFontsLeaveNothingBehind) {
    WriteBytes("data/effects/interface.fx", ReadBytes(SourceDir() + "/data/effects/interface.fx"));
    WriteText("data/fonts/fonts.dat", "main\t1\t0\r\ntitle\t2\t1\r\nsmall\r\n");
    WriteText("data/fonts/main.fnt", FontText(2, 2, 1, 1, {"a\t1", "b\t2"}));
    WriteText("data/fonts/title.fnt", FontText(2, 2, 1, 1, {"a\t1"}));
    WriteText("data/fonts/small.fnt", FontText(2, 2, 1, 1, {"a\t1"}));
    for (const char* texture : {"main.tga", "title.tga", "small.tga"}) {
        WriteBytes(std::string("data/textures/") + texture, picturefiles::Tga(32, false, false));
    }
    ExpectRefusedAtEveryPointLeavingNothing(
        [] {
        SPFontManager fonts;
        fonts.LoadFonts();
        return fonts.FindFont("main") && fonts.FindFont("title") && fonts.FindFont("small");
    },
        50);
}

}  // namespace
}  // namespace interfacetest
