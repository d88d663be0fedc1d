#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/PSectionReader.h"
#include "core/Settings.h"
#include "interface/InterfaceRegistry.h"
#include "interface/PInterface.h"
#include "interface/SPFontManager.h"
#include "script/PScriptManager.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"

namespace interfacetest {

// Interface file lines in memory, read as the interface loader reads them.
class Lines {
public:
    explicit Lines(std::string text) : text_(std::move(text)), reader_(text_.data(), static_cast<int32_t>(text_.size())) {}
    CPSectionReader& Reader() { return reader_; }

private:
    std::string text_;
    CPSectionReader reader_;
};

// A metrics file: the four header lines, then one glyph line each.
inline std::string FontText(int width, int height, int x, int y, const std::vector<std::string>& glyphs) {
    std::string text = "width\t" + std::to_string(width) + "\r\nheight\t" + std::to_string(height) + "\r\nx\t" +
                       std::to_string(x) + "\r\ny\t" + std::to_string(y) + "\r\n";
    for (const std::string& glyph : glyphs) {
        text += glyph + "\r\n";
    }
    return text;
}

inline void WriteText(const std::string& path, const std::string& text) { WriteBytes(path, Bytes(text)); }

// The interface file the interface of that name reads.
inline void WriteInterface(const std::string& name, const std::string& text) {
    WriteText("data/interface/" + name + "1024.int", text);
}

// A game folder with the script host, a script of the category "interface"
// ("listener"), an interface with its own script ("own") and the font
// manager; settings back to their defaults afterwards.
class InterfaceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        listener_ = Listener("listener", {"interface"});
        own_ = Listener("own", {});
        ui_->SetScript(own_);
    }

    void TearDown() override {
        ui_ = nullptr;
        listener_ = nullptr;
        own_ = nullptr;
        scripts_.reset();
        fonts_.reset();
        CollectGarbage();
        ResetSettings();
        // One left would hear the next test's mouse and keys.
        EXPECT_EQ(GetInterfaceRegistry().GetInterfaces().size(), 0u) << "an interface outlives its test";
    }

    CPRefPtr<CPLuaScript> Listener(const std::string& name, const std::vector<std::string>& categories) {
        CPRefPtr<CPLuaScript> script = StartTestScript(name, "Update()");
        scripts_->AddScript(script, categories);
        return script;
    }

    // The commands queued for a script since the last call, as
    // "command(param|param);".
    static std::string Heard(CPLuaScript& script) {
        std::string heard;
        while (script.NextCommand()) {
            heard += CommandText(*script.GetCurrentCommand()) + ";";
        }
        return heard;
    }

    static void SetScreen(int width, int height) {
        g_Settings.screenWidth = width;
        g_Settings.screenHeight = height;
    }

    // A mesh object with a render object of its own, as text objects are.
    static CPRefPtr<CPGameObject> TextObject() {
        CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindMesh, "text"));
        object->SetRenderable(new CPRenderObject(nullptr));
        return object;
    }

    static CPRenderObject& RenderObjectOf(const CPRefPtr<CPGameObject>& object) {
        return static_cast<CPRenderObject&>(*object->GetRenderable());
    }

    ScratchFolder folder_;
    std::unique_ptr<CPScriptManager> scripts_ = std::make_unique<CPScriptManager>();
    std::unique_ptr<SPFontManager> fonts_ = std::make_unique<SPFontManager>();
    CPRefPtr<CPLuaScript> listener_;
    CPRefPtr<CPLuaScript> own_;
    CPRefPtr<CPInterface> ui_ = new CPInterface;
};

}  // namespace interfacetest
