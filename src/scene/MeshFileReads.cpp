/*
 * Reads the parts of a mesh file from a CPFileReader. Each reader checks that the bytes it needs
 * are left before reading, so a short or damaged file gives false instead of a read past its end.
 * Counts are checked against the bytes left before any vector is sized. Body records are read raw,
 * and then their mass and edges are checked; a refused value leaves the body unmoving.
 */
#include "scene/MeshFileReads.h"

#include <algorithm>
#include <limits>

#include "core/Budgets.h"
#include "core/CheckedNumber.h"
#include "core/PFileReader.h"
#include "core/TextUtils.h"
#include "scene/PPhysicData.h"

namespace {

uint32_t BytesLeft(const CPFileReader& reader) {
    // Nothing is left at the end; otherwise the cursor is subtracted from the length.
    return reader.IsAtEnd() ? 0 : reader.GetLength() - reader.GetCursor();
}

// A count as the file holds it; false when none is left to read.
bool ReadStoredCount(CPFileReader& reader, int32_t& count) {
    if (BytesLeft(reader) < sizeof(int32_t)) {
        return false;
    }
    count = reader.ReadInt();
    return true;
}

bool RecordsFit(const CPFileReader& reader, uint32_t recordSize, int32_t count) {
    // The product is taken in 64 bits, so no count wraps round to a small size. For example, 1000
    // records of 52 bytes need 52000 bytes left.
    return static_cast<uint64_t>(count) * recordSize <= BytesLeft(reader);
}

}  // namespace

bool ReadRecordCount(CPFileReader& reader, uint32_t recordSize, int32_t& count) {
    if (!ReadStoredCount(reader, count)) {
        return false;
    }
    // A negative record count reads as none, whereas ReadMeshCount refuses it.
    count = std::max(count, 0);
    return RecordsFit(reader, recordSize, count);
}

bool ReadMeshCount(CPFileReader& reader, uint32_t recordSize, int32_t& count) {
    return ReadStoredCount(reader, count) && count >= 0 && RecordsFit(reader, recordSize, count);
}

bool ReadVertices(CPFileReader& reader, uint32_t diffuse, std::vector<CPVertex>& vertices) {
    int32_t count = 0;
    if (!ReadMeshCount(reader, sizeof(CPVertex), count)) {
        return false;
    }
    vertices.resize(static_cast<size_t>(count));
    // The count fit the bytes left, which is a 32-bit number, so this byte size cannot overflow.
    if (count > 0 && reader.Read(vertices.data(), static_cast<uint32_t>(count) * sizeof(CPVertex)) != 0) {
        return false;
    }
    for (CPVertex& vertex : vertices) {
        // The file's colours are replaced by the caller's diffuse on every vertex.
        vertex.diffuse = diffuse;
    }
    return true;
}

bool ReadIndices(CPFileReader& reader, std::vector<uint16_t>& indices) {
    int32_t count = 0;
    if (!ReadMeshCount(reader, sizeof(uint16_t), count)) {
        return false;
    }
    indices.resize(static_cast<size_t>(count));
    return count == 0 || reader.Read(indices.data(), static_cast<uint32_t>(count) * sizeof(uint16_t)) == 0;
}

bool SkipBytes(CPFileReader& reader, uint32_t count) {
    return BytesLeft(reader) >= count && reader.Skip(count) == 0;
}

namespace {

constexpr uint32_t kNameField = 260;

bool ReadFloats(CPFileReader& reader, float* values, uint32_t count) {
    if (BytesLeft(reader) < count * sizeof(float)) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        values[i] = reader.ReadFloat();
    }
    return true;
}

}  // namespace

bool ReadNameField(CPFileReader& reader, std::string& name) {
    char field[kNameField];
    if (BytesLeft(reader) < kNameField || reader.Read(field, kNameField) != 0) {
        return false;
    }
    size_t length = 0;
    // The name ends at the first zero; a field with no zero keeps all 260 bytes.
    while (length < kNameField && field[length] != '\0') {
        ++length;
    }
    name.assign(field, length);
    ToLowerText(name);
    return true;
}

bool ReadVector(CPFileReader& reader, plat::gfxx::D3DXVECTOR3& vector) {
    float values[3];
    if (!ReadFloats(reader, values, 3)) {
        return false;
    }
    vector = {values[0], values[1], values[2]};
    return true;
}

bool ReadQuaternion(CPFileReader& reader, plat::gfxx::D3DXQUATERNION& quaternion) {
    float values[4];
    if (!ReadFloats(reader, values, 4)) {
        return false;
    }
    quaternion = plat::gfxx::D3DXQUATERNION(values);
    return true;
}

bool ReadCollisionRecord(CPFileReader& reader, MeshCollisionRecord& record) {
    // The record's 52 bytes are kind, three edges, a three-float position, a four-float rotation,
    // diameter and mass (4 + 12 + 12 + 16 + 4 + 4). Checking once here means none of the reads
    // below can run short.
    if (BytesLeft(reader) < MeshCollisionRecord::kFileSize) {
        return false;
    }
    record.kind = reader.ReadInt();
    for (float& edge : record.size) {
        edge = reader.ReadFloat();
    }
    ReadVector(reader, record.position);
    ReadQuaternion(reader, record.rotation);
    record.diameter = reader.ReadFloat();
    record.mass = reader.ReadFloat();
    return true;
}

namespace {

NumberRange BodyMassRange(float mass) {
    // A mass of zero or less marks a body that does not move, and any such value passes. A
    // positive mass must lie between the lightest and heaviest body.
    return mass <= 0.0f ? NumberRange{-std::numeric_limits<float>::max(), 0.0}
                        : NumberRange{CPPhysicData::kLightestBody, CPPhysicData::kHeaviestBody};
}

constexpr const char* kStands = "the body does not move";

// A movable body's box edges give its inertia; an edge the steps cannot
// carry leaves the body standing, as such a mass does.
bool EdgesCarried(const CPFileReader& reader, const std::string& node, const MeshCollisionRecord& record) {
    // A cube's farthest point from its centre is its edge times √3/2, about 0.866, so this keeps
    // every corner of the longest body within a push's reach.
    static_assert(CPPhysicData::kLongestBodyEdgeUnits * 0.8661 <= kMostPushArmUnits,
                  "a push reaches every point of the largest body");
    constexpr NumberRange kEdges{CPPhysicData::kShortestBodyEdgeUnits, CPPhysicData::kLongestBodyEdgeUnits};
    constexpr const char* kFields[] = {"body edge 1", "body edge 2", "body edge 3"};
    for (int i = 0; i < 3; ++i) {
        if (!CheckNumber(record.size[i], kEdges, {reader.GetPath(), node, kFields[i], kStands})) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadBodyRecord(CPFileReader& reader, const std::string& node, MeshCollisionRecord& record) {
    if (!ReadCollisionRecord(reader, record)) {
        return false;
    }
    if (!CheckNumber(record.mass, BodyMassRange(record.mass), {reader.GetPath(), node, "body mass", kStands}) ||
        (record.mass > 0.0f && !EdgesCarried(reader, node, record))) {
        record.mass = 0.0f;
    }
    return true;
}

namespace {

// The length of a sized string, which fits in what is left.
bool ReadStringSize(CPFileReader& reader, uint32_t& size) {
    if (BytesLeft(reader) < sizeof(uint32_t)) {
        return false;
    }
    // A negative stored size becomes a huge unsigned value and fails against the bytes left.
    size = static_cast<uint32_t>(reader.ReadInt());
    return size <= BytesLeft(reader);
}

}  // namespace

bool ReadSizedString(CPFileReader& reader, std::string& text) {
    uint32_t size = 0;
    if (!ReadStringSize(reader, size)) {
        return false;
    }
    text.resize(size);
    return size == 0 || reader.Read(text.data(), size) == 0;
}

bool SkipSizedString(CPFileReader& reader) {
    uint32_t size = 0;
    return ReadStringSize(reader, size) && reader.Skip(size) == 0;
}

bool ReadColumns(CPFileReader& reader, plat::gfxx::D3DXMATRIX& matrix) {
    float values[12];
    if (!ReadFloats(reader, values, 12)) {
        return false;
    }
    matrix = plat::gfxx::IdentityMatrix();
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 4; ++row) {
            // The file holds the matrix column by column, four floats each: values 0 to 3 fill
            // rows 0 to 3 of column 0. Values 3, 7 and 11 therefore land in row 3, the translation
            // row, and column 3 keeps the identity's 0, 0, 0, 1.
            matrix(row, column) = values[column * 4 + row];
        }
    }
    return true;
}
