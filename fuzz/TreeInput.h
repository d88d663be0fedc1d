#pragma once

// Builds a description tree from lines of text without the XML parser, so
// the fuzzer mutates the tree the game's walkers see rather than XML
// syntax. Each line is one node; its depth is the count of leading spaces,
// at most one deeper than the element before; blank lines
// are skipped. An element line is a name,
// then name=value attributes separated by spaces; a line starting with '"'
// is text, '#' a comment, '?' a declaration of that version, '!' an unknown
// node. Names and values may hold any bytes but zero, which ends a line.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml.h>

namespace treeinput {

inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t cut = text.find(separator); cut != std::string::npos; cut = text.find(separator, start)) {
        parts.push_back(text.substr(start, cut - start));
        start = cut + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

inline TiXmlNode* MakeElement(const std::string& line) {
    const std::vector<std::string> words = Split(line, ' ');
    auto* const element = new TiXmlElement(words[0]);
    for (size_t i = 1; i < words.size(); ++i) {
        const size_t equals = words[i].find('=');
        // The tree cannot hold an attribute without a name.
        if (equals != 0 && !words[i].empty()) {
            element->SetAttribute(words[i].substr(0, equals),
                                  equals == std::string::npos ? std::string() : words[i].substr(equals + 1));
        }
    }
    return element;
}

inline TiXmlNode* MakeNode(const std::string& line) {
    const std::string rest = line.empty() ? std::string() : line.substr(1);
    switch (line.empty() ? '\0' : line[0]) {
        case '"':
            return new TiXmlText(rest);
        case '#': {
            auto* const comment = new TiXmlComment;
            comment->SetValue(rest);
            return comment;
        }
        case '?':
            return new TiXmlDeclaration(rest, "", "");
        case '!': {
            auto* const unknown = new TiXmlUnknown;
            unknown->SetValue(rest);
            return unknown;
        }
        default:
            return MakeElement(line);
    }
}

inline void Build(const uint8_t* data, size_t size, TiXmlDocument& document) {
    // The tree keeps its texts as C strings.
    std::string text(reinterpret_cast<const char*>(data), size);
    std::replace(text.begin(), text.end(), '\0', '\n');
    std::vector<TiXmlNode*> parents{&document};
    for (const std::string& line : Split(text, '\n')) {
        const size_t spaces = std::min(line.find_first_not_of(' '), line.size());
        if (spaces == line.size()) {
            continue;
        }
        const size_t depth = std::min(spaces, parents.size() - 1);
        parents.resize(depth + 1);
        TiXmlNode* const node = parents.back()->LinkEndChild(MakeNode(line.substr(spaces)));
        if (node != nullptr && node->ToElement() != nullptr) {
            parents.push_back(node);
        }
    }
}

}  // namespace treeinput
