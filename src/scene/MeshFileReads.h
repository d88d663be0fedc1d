#pragma once

#include <cstdint>
#include <vector>

#include "Render/PVertex.h"

class CPFileReader;

// Checked reads shared by the mesh and animation readers: every count is
// weighed against the bytes left before anything is reserved, so a short or
// lying file fails instead of reading past its end.

// A count of records of recordSize bytes each; a negative count reads as 0.
// False when that many records cannot fit in what is left.
bool ReadRecordCount(CPFileReader& reader, uint32_t recordSize, int32_t& count);
// A vertex count and the vertices, each diffuse colour replaced by diffuse.
bool ReadVertices(CPFileReader& reader, uint32_t diffuse, std::vector<CPVertex>& vertices);
// An index count and the 16-bit indices.
bool ReadIndices(CPFileReader& reader, std::vector<uint16_t>& indices);
// Skips count bytes; false when fewer are left.
bool SkipBytes(CPFileReader& reader, uint32_t count);
