#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/PFileReader.h"
#include "meshwriter/MeshWriter.h"
#include "support/ScratchFolder.h"

// Frame animations for the scene tests: frame k is one triangle whose
// vertices all lie at x = k, so a drawn vertex tells which frame it came
// from.
namespace scene_test {

inline meshwriter::Geometry Triangle(float x, uint32_t diffuse = 0x11223344) {
    meshwriter::Geometry triangle;
    for (int i = 0; i < 3; ++i) {
        CPVertex vertex{};
        vertex.x = x;
        vertex.y = static_cast<float>(i);
        vertex.nz = 1.0f;
        vertex.diffuse = diffuse;
        triangle.vertices.push_back(vertex);
    }
    triangle.indices = {0, 1, 2};
    return triangle;
}

inline meshwriter::VertexAnimation Frames(int32_t count, float frameTime = 240.0f) {
    meshwriter::VertexAnimation animation;
    animation.frameTime = frameTime;
    for (int32_t k = 0; k < count; ++k) {
        animation.frames.push_back(Triangle(static_cast<float>(k)));
    }
    return animation;
}

// A reader over the bytes, through a file in the working folder.
class BytesReader {
public:
    explicit BytesReader(const std::vector<uint8_t>& bytes, const std::string& name = "block.bin")
        : reader_((WriteBytes(name, bytes), name)) {
        reader_.Load();
    }
    CPFileReader& Get() { return reader_; }

private:
    CPFileReader reader_;
};

inline std::vector<uint8_t> AnimationBytes(const meshwriter::VertexAnimation& animation) {
    meshwriter::MeshWriter writer;
    writer.Animation(animation);
    return writer.Bytes();
}

}  // namespace scene_test
