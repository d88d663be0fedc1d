#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Render/PVertex.h"
#include "platform/gfxx/Math.h"
#include "scene/MeshCollisionRecord.h"

class CPFileReader;

// Checked reads shared by the mesh and animation readers: every count is
// weighed against the bytes left before anything is reserved, so a short or
// lying file fails instead of reading past its end.

// A count of records of recordSize bytes each; a negative count reads as 0.
// False when that many records cannot fit in what is left.
bool ReadRecordCount(CPFileReader& reader, uint32_t recordSize, int32_t& count);
// A count of a mesh file: as ReadRecordCount, but a negative count is
// damage and false too.
bool ReadMeshCount(CPFileReader& reader, uint32_t recordSize, int32_t& count);
// A vertex count and the vertices, each diffuse colour replaced by diffuse.
bool ReadVertices(CPFileReader& reader, uint32_t diffuse, std::vector<CPVertex>& vertices);
// An index count and the 16-bit indices.
bool ReadIndices(CPFileReader& reader, std::vector<uint16_t>& indices);
// Skips count bytes; false when fewer are left.
bool SkipBytes(CPFileReader& reader, uint32_t count);

// A collision record of the p3d and animated layouts, 52 bytes.
// A 260-byte name field up to its first zero byte, lower-cased.
bool ReadNameField(CPFileReader& reader, std::string& name);
bool ReadVector(CPFileReader& reader, plat::gfxx::D3DXVECTOR3& vector);
bool ReadQuaternion(CPFileReader& reader, plat::gfxx::D3DXQUATERNION& quaternion);
bool ReadCollisionRecord(CPFileReader& reader, MeshCollisionRecord& record);
// The collision record of a node's body, whose mass the physics takes: a
// negative mass is an immovable body, 0 a body without mass, a positive one
// lies between the lightest and the heaviest body. Any other mass is logged
// with the file and the node and reads as 0.
bool ReadBodyRecord(CPFileReader& reader, const std::string& node, MeshCollisionRecord& record);
// A 32-bit length and that many bytes.
bool ReadSizedString(CPFileReader& reader, std::string& text);
// The same, passed over unread.
bool SkipSizedString(CPFileReader& reader);
// The first three columns of a matrix, each top to bottom; the fourth
// column is (0, 0, 0, 1).
bool ReadColumns(CPFileReader& reader, plat::gfxx::D3DXMATRIX& matrix);
