#pragma once

#include <cstdint>
#include <string>

#include <tinyxml.h>

// Loads "Data\Descriptions\<file>" into document. On failure (no such file,
// a path leaving the game folder, a file too large or too deep, malformed
// XML) the document is left empty; a refusal for size or depth is logged
// with the file. A loaded document's value is the file's path.
bool LoadDescriptionDocument(const std::string& file, TiXmlDocument& document);
// The same from the bytes of the file at path, read already.
bool ParseDescriptionDocument(const std::string& path, const uint8_t* data, uint32_t size, TiXmlDocument& document);
// The text as the parser takes a file: up to its first zero byte, with each
// CR LF and lone CR made LF.
std::string DescriptionParserText(const uint8_t* data, uint32_t size);

// The attribute of the element as a float; false, leaving value, when there
// is no such element or attribute or it is no number that stays finite as a
// float (1e300 reads as a double but is no float).
bool ReadFiniteAttribute(const TiXmlElement* element, const char* name, float& value);
