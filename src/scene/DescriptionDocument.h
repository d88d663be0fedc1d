#pragma once

#include <string>

#include <tinyxml.h>

// Loads "Data\Descriptions\<file>" into document. On failure (no such file,
// a path leaving the game folder, malformed XML) the document is left empty.
bool LoadDescriptionDocument(const std::string& file, TiXmlDocument& document);
