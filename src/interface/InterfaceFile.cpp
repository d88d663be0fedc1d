/*
 * Turns the bytes of an interface file into header values and element blocks, and splits single
 * element definition lines into typed fields. ReadInterfaceFile reads three header lines through a
 * section reader and hands the texture and light lines to helpers. It then scans the rest for
 * keyword lines, each opening a block that takes a fixed count of following lines as they come.
 * Field and Number let every parser read past the end of a split line as empty text, so a short
 * line never fails. SplitElementLine is shared by the edit-box and text readers.
 */
#include "interface/InterfaceFile.h"

#include "core/PSectionReader.h"
#include "core/PTokenizer.h"
#include "core/TextUtils.h"

namespace {

// Written into the light's Range field; the reset in ReadLight leaves every field it does not set
// at zero.
constexpr float kLightRange = 10000.0f;

struct Keyword {
    const char* text;
    InterfaceElementBlock::Kind kind;
    int lines;
};

// A line is compared whole, after lowercasing, so "text" cannot match a "textedit" line. lines is
// the count of definition lines that follow the keyword: three for a button, whose Load reads its
// normal, over and pressed looks.
constexpr Keyword kKeywords[] = {
    {"window", InterfaceElementBlock::Window, 1},
    {"button", InterfaceElementBlock::Button, 3},
    {"textedit", InterfaceElementBlock::TextEdit, 1},
    {"text", InterfaceElementBlock::Text, 1},
};

// Returns a reference into fields or to a static empty string, so the result lives as long as
// fields does. An index past the end, such as 2 on the fields of "a,b", gives the empty string.
const std::string& Field(const std::vector<std::string>& fields, size_t index) {
    static const std::string kMissing;
    return index < fields.size() ? fields[index] : kMissing;
}

float Number(const std::vector<std::string>& fields, size_t index) { return TextToFloat(Field(fields, index)); }

void ReadTexture(const std::string& line, InterfaceFileContents& contents) {
    const std::vector<std::string> fields = CPTokenizer::Split(line, ",", true);
    // Fields in order: texture name, width, height.
    contents.texture = Field(fields, 0);
    contents.textureWidth = Number(fields, 1);
    contents.textureHeight = Number(fields, 2);
}

// "any,on,dx,dy,dz,r,g,b[,smooth]": the colour is both diffuse and specular.
void ReadLight(const std::string& line, InterfaceFileContents& contents) {
    const std::vector<std::string> fields = CPTokenizer::Split(line, ",", true);
    // The effect is chosen before the on/off test, so a light that is off still picks its effect
    // by field 8. For example, "x,off,0,0,0,0,0,0,smooth" selects interface2.fx.
    contents.effect = Field(fields, 8) == "smooth" ? "interface2.fx" : "interface.fx";
    // Only the exact lowercase "on" turns the light on; field 0 is not read.
    contents.lightOn = Field(fields, 1) == "on";
    if (!contents.lightOn) {
        // An off light leaves contents.light as it was; CPInterface::Read copies it only when
        // lightOn is set.
        return;
    }
    plat::gfx::D3DLIGHT9& light = contents.light;
    light = plat::gfx::D3DLIGHT9{};
    light.Type = plat::gfx::D3DLIGHT_DIRECTIONAL;
    light.Direction = {Number(fields, 2), Number(fields, 3), Number(fields, 4)};
    // The alpha of the colour is zero, and the specular copy below takes the same value.
    light.Diffuse = {Number(fields, 5), Number(fields, 6), Number(fields, 7), 0.0f};
    light.Specular = light.Diffuse;
    light.Range = kLightRange;
}

// The line is taken by value so that lowercasing leaves the caller's line alone. Because the match
// is exact, a keyword with surrounding spaces is not recognised.
const Keyword* FindKeyword(std::string line) {
    ToLowerText(line);
    for (const Keyword& keyword : kKeywords) {
        if (line == keyword.text) {
            return &keyword;
        }
    }
    return nullptr;
}

}  // namespace

bool ReadInterfaceFile(const void* data, int32_t size, InterfaceFileContents& contents) {
    CPSectionReader reader(data, size);
    std::string textureLine;
    std::string lightLine;
    // The script line comes first. A file shorter than three lines returns false with contents
    // possibly already holding the script.
    if (!reader.ReadLine(contents.script) || !reader.ReadLine(textureLine) || !reader.ReadLine(lightLine)) {
        return false;
    }
    ReadTexture(textureLine, contents);
    ReadLight(lightLine, contents);
    std::string line;
    while (reader.ReadLine(line)) {
        const Keyword* const keyword = FindKeyword(line);
        // Lines outside any block that are not keywords are skipped.
        if (keyword == nullptr) {
            continue;
        }
        InterfaceElementBlock& block = contents.elements.emplace_back();
        block.kind = keyword->kind;
        // The block holds exactly the keyword's line count, so the readers below can take front()
        // on a one-line block.
        block.lines.resize(static_cast<size_t>(keyword->lines));
        for (std::string& definition : block.lines) {
            // The result of ReadLine is not checked. At the end of the file the remaining
            // definitions stay empty and the outer loop stops. A keyword line that falls within a
            // block's count is taken as a definition, not as a new block.
            reader.ReadLine(definition);
        }
    }
    return true;
}

ElementLine SplitElementLine(const std::string& line) {
    const std::vector<std::string> parts = CPTokenizer::Split(line, " ", true);
    // Only the first two space-separated parts are used. For example, "ok 10,20,arial" gives the
    // name "ok" and the fields "10", "20", "arial".
    return {Field(parts, 0), CPTokenizer::Split(Field(parts, 1), ",", true)};
}

EditBoxLine ReadEditBoxLine(const std::string& line) {
    const ElementLine element = SplitElementLine(line);
    const std::vector<std::string>& fields = element.fields;
    // Fields in order: x, y, font, maxLength, anchor, text. Missing trailing fields are empty.
    return {element.name,     Number(fields, 0),    Number(fields, 1), Field(fields, 2),
            TextToInt(Field(fields, 3)), Field(fields, 4), Field(fields, 5)};
}

TextLine ReadTextLine(const std::string& line) {
    const ElementLine element = SplitElementLine(line);
    const std::vector<std::string>& fields = element.fields;
    // Fields in order: font, x, y, string key, anchor.
    return {element.name, Field(fields, 0), Number(fields, 1), Number(fields, 2), Field(fields, 3), Field(fields, 4)};
}
