#pragma once

#include <cstdint>
#include <string>

#include <tinyxml.h>

// A description is a small file of settings; one larger than this, or
// nesting its elements deeper, is taken for damaged and never reaches the
// XML parser, which would take time and stack in proportion.
inline constexpr uint64_t kMaxDescriptionSize = 64 << 10;
inline constexpr int32_t kMaxDescriptionNesting = 256;

// Loads "Data\Descriptions\<file>" into document. On failure (no such file,
// a path leaving the game folder, a file too large or too deep, malformed
// XML) the document is left empty; a refusal for size or depth is logged
// with the file. A loaded document's value is the file's path.
bool LoadDescriptionDocument(const std::string& file, TiXmlDocument& document);

// The attribute of the element as a float; false, leaving value, when there
// is no such element or attribute or it is no number that stays finite as a
// float (1e300 reads as a double but is no float).
bool ReadFiniteAttribute(const TiXmlElement* element, const char* name, float& value);
