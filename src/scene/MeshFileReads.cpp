#include "scene/MeshFileReads.h"

#include "core/PFileReader.h"

namespace {

uint32_t BytesLeft(const CPFileReader& reader) {
    return reader.IsAtEnd() ? 0 : reader.GetLength() - reader.GetCursor();
}

}  // namespace

bool ReadRecordCount(CPFileReader& reader, uint32_t recordSize, int32_t& count) {
    if (BytesLeft(reader) < sizeof(int32_t)) {
        return false;
    }
    count = reader.ReadInt();
    if (count < 0) {
        count = 0;
    }
    return static_cast<uint64_t>(count) * recordSize <= BytesLeft(reader);
}

bool ReadVertices(CPFileReader& reader, uint32_t diffuse, std::vector<CPVertex>& vertices) {
    int32_t count = 0;
    if (!ReadRecordCount(reader, sizeof(CPVertex), count)) {
        return false;
    }
    vertices.resize(static_cast<size_t>(count));
    if (count > 0 && reader.Read(vertices.data(), static_cast<uint32_t>(count) * sizeof(CPVertex)) != 0) {
        return false;
    }
    for (CPVertex& vertex : vertices) {
        vertex.diffuse = diffuse;
    }
    return true;
}

bool ReadIndices(CPFileReader& reader, std::vector<uint16_t>& indices) {
    int32_t count = 0;
    if (!ReadRecordCount(reader, sizeof(uint16_t), count)) {
        return false;
    }
    indices.resize(static_cast<size_t>(count));
    return count == 0 || reader.Read(indices.data(), static_cast<uint32_t>(count) * sizeof(uint16_t)) == 0;
}

bool SkipBytes(CPFileReader& reader, uint32_t count) {
    if (BytesLeft(reader) < count) {
        return false;
    }
    std::vector<uint8_t> skipped(count);
    return count == 0 || reader.Read(skipped.data(), count) == 0;
}
