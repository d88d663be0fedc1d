/*
 * Reads description XML from the game's description folder. The bytes are turned into the parser's
 * text, the nesting depth is checked, and then the text is parsed. A failed parse leaves the
 * document empty.
 */
#include "scene/DescriptionDocument.h"

#include <cmath>

#include "core/Budgets.h"
#include "core/NestingDepth.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "scene/XmlNesting.h"

std::string DescriptionParserText(const uint8_t* data, uint32_t size) {
    std::string text;
    text.reserve(size);
    // Everything from the first zero byte on is dropped.
    for (uint32_t i = 0; i < size && data[i] != 0; ++i) {
        if (data[i] != '\r') {
            text += static_cast<char>(data[i]);
        } else if (i + 1 >= size || data[i + 1] != '\n') {
            text += '\n';
        }
    }
    return text;
}

bool LoadDescriptionDocument(const std::string& file, TiXmlDocument& document) {
    document.Clear();
    CPFileReader reader("Data\\Descriptions\\" + file);
    reader.LimitSize(kMostDescriptionBytes);
    if (reader.Load() != plat::S_OK) {
        return false;
    }
    return ParseDescriptionDocument(reader.GetPath(), reader.GetData(), reader.GetLength(), document);
}

bool ParseDescriptionDocument(const std::string& path, const uint8_t* data, uint32_t size, TiXmlDocument& document) {
    document.Clear();
    std::string text = DescriptionParserText(data, size);
    NestingDepth elements("Description " + path, "its elements", "it is damaged");
    // Depth is measured on the text before the parser sees it, so deep nesting is refused before
    // parsing.
    if (!elements.Admits(XmlNestingBound(text))) {
        return false;
    }
    // The parser reads a multi-byte character whole, even one cut by the end.
    text.append(4, '\0');
    document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (document.Error()) {
        document.Clear();
        return false;
    }
    // Readers name the file in what they log.
    document.SetValue(path);
    return true;
}

bool ReadFiniteAttribute(const TiXmlElement* element, const char* name, float& value) {
    double read = 0.0;
    // The double is narrowed first, so a value that is finite only as a double is refused.
    if (element == nullptr || element->QueryDoubleAttribute(name, &read) != TIXML_SUCCESS ||
        !std::isfinite(static_cast<float>(read))) {
        return false;
    }
    value = static_cast<float>(read);
    return true;
}
