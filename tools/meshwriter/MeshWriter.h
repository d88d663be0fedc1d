#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "meshwriter/MeshRecords.h"

namespace meshwriter {

// Lays records out as the game reads them: little-endian numbers, 260-byte
// name fields, 48-byte vertices. Each Write call appends to one buffer, so a
// test can also write a file piece by piece, or cut one short.
class MeshWriter {
public:
    // Whole files.
    static std::vector<uint8_t> PlainFile(const std::vector<PlainNode>& roots,
                                          const std::vector<Locator>& locators = {});
    static std::vector<uint8_t> P3dFile(const std::vector<P3dNode>& roots, const std::vector<Locator>& locators = {});
    static std::vector<uint8_t> AnimatedFile(const AnimatedNode& root);
    static std::vector<uint8_t> PartAnimationFile(const std::vector<PartTrack>& tracks);
    // One root and levels nodes deep: each node is link (its children left
    // out) with its level added to its name, the only child of the one
    // before. Written a node at a time, however deep.
    static std::vector<uint8_t> PlainChain(const PlainNode& link, int32_t levels);
    static std::vector<uint8_t> P3dChain(const P3dNode& link, int32_t levels);
    static std::vector<uint8_t> AnimatedChain(const AnimatedNode& link, int32_t levels);

    void Int(int32_t value);
    void Float(float value);
    void Vector(const plat::gfxx::D3DXVECTOR3& value);
    void Quaternion(const plat::gfxx::D3DXQUATERNION& value);
    // A 260-byte name field, zero padded.
    void Name(const std::string& name);
    // A 32-bit length and the bytes.
    void String(const std::string& text);
    void Geometry(const meshwriter::Geometry& geometry);
    void Collision(const meshwriter::Collision& record);
    void Box(const meshwriter::Box& box);
    void Animation(const VertexAnimation& animation);
    // The first three columns, each top to bottom.
    void Columns(const plat::gfxx::D3DXMATRIX& matrix);
    void Node(const PlainNode& node);
    void Node(const P3dNode& node);
    void Node(const AnimatedNode& node);
    void Locators(const std::vector<Locator>& locators);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    template <class NodeRecord>
    static std::vector<uint8_t> File(const std::vector<NodeRecord>& roots, const std::vector<Locator>& locators);
    template <class NodeRecord>
    static std::vector<uint8_t> ChainFile(const NodeRecord& link, int32_t levels);
    // A node up to its child count.
    void NodeHead(const PlainNode& node);
    void NodeHead(const P3dNode& node);
    void NodeHead(const AnimatedNode& node);
    void Raw(const void* data, size_t size);

    std::vector<uint8_t> bytes_;
};

}  // namespace meshwriter
