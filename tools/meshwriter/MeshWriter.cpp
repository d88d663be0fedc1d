/*
 * Turns the plain records into the byte layout of the game's mesh and part-animation files. Each
 * static file maker creates a fresh writer, writes a small header (an int 0 and a root count, or a
 * track count) and hands back the buffer. Every other member appends a fixed sequence of fields to
 * bytes_ through Int and Raw, so the order of calls is the file's field order. Node writes a tree
 * depth first: a node's head, its child count, then each child's whole subtree, which is how a
 * reader knows where one node's children end.
 */
#include "meshwriter/MeshWriter.h"

#include <algorithm>
#include <cstring>

#include "core/LittleEndian.h"

namespace meshwriter {

namespace {

// Every name field has this fixed width; Name pads or cuts each name to fit it.
constexpr size_t kNameField = 260;
// Centre, 4 ignored bytes, half extents, 68 ignored bytes.
constexpr size_t kBoxGap = 4;
constexpr size_t kBoxTail = 68;

}  // namespace

// Writes a 0, the number of roots, each root's whole subtree in turn, then a locator block only
// when there are locators, so a file without them ends right after the last node.
template <class NodeRecord>
std::vector<uint8_t> MeshWriter::File(const std::vector<NodeRecord>& roots, const std::vector<Locator>& locators) {
    MeshWriter writer;
    writer.Int(0);
    writer.Int(static_cast<int32_t>(roots.size()));
    for (const NodeRecord& root : roots) {
        writer.Node(root);
    }
    if (!locators.empty()) {
        writer.Locators(locators);
    }
    return writer.bytes_;
}

std::vector<uint8_t> MeshWriter::PlainFile(const std::vector<PlainNode>& roots, const std::vector<Locator>& locators) {
    return File(roots, locators);
}

std::vector<uint8_t> MeshWriter::P3dFile(const std::vector<P3dNode>& roots, const std::vector<Locator>& locators) {
    return File(roots, locators);
}

// The header's root count is always 1 here: an animated file holds a single tree.
std::vector<uint8_t> MeshWriter::AnimatedFile(const AnimatedNode& root) {
    MeshWriter writer;
    writer.Int(0);
    writer.Int(1);
    writer.Node(root);
    return writer.bytes_;
}

// Writes the nodes one after another without recursion. In the depth-first layout a child follows
// its parent's child count, so giving every node but the last a count of 1 nests each node in the
// one before. For a link named "n" and levels 3, the names are n0, n1 and n2, with child counts 1,
// 1 and 0.
template <class NodeRecord>
std::vector<uint8_t> MeshWriter::ChainFile(const NodeRecord& link, int32_t levels) {
    MeshWriter writer;
    writer.Int(0);
    writer.Int(1);
    for (int32_t level = 0; level < levels; ++level) {
        // A fresh copy for each level, so only one level number is added to the link's name rather
        // than piling up.
        NodeRecord node = link;
        node.name += std::to_string(level);
        writer.NodeHead(node);
        writer.Int(level + 1 < levels ? 1 : 0);
    }
    return writer.bytes_;
}

std::vector<uint8_t> MeshWriter::PlainChain(const PlainNode& link, int32_t levels) { return ChainFile(link, levels); }

std::vector<uint8_t> MeshWriter::P3dChain(const P3dNode& link, int32_t levels) { return ChainFile(link, levels); }

std::vector<uint8_t> MeshWriter::AnimatedChain(const AnimatedNode& link, int32_t levels) {
    return ChainFile(link, levels);
}

// Track count, then for each track its length-prefixed part name, its key count, and each key as a
// time followed by twelve matrix floats.
std::vector<uint8_t> MeshWriter::PartAnimationFile(const std::vector<PartTrack>& tracks) {
    MeshWriter writer;
    writer.Int(static_cast<int32_t>(tracks.size()));
    for (const PartTrack& track : tracks) {
        writer.String(track.part);
        writer.Int(static_cast<int32_t>(track.keys.size()));
        for (const PartKey& key : track.keys) {
            writer.Float(key.time);
            writer.Columns(key.matrix);
        }
    }
    return writer.bytes_;
}

void MeshWriter::Raw(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
}

// Stores the two's-complement bits little-endian, whatever the host's byte order.
void MeshWriter::Int(int32_t value) {
    uint8_t bytes[4];
    StoreLittleEndian32(static_cast<uint32_t>(value), bytes);
    Raw(bytes, sizeof(bytes));
}

// Copies the float's bit pattern instead of converting its value, so the file holds the IEEE bits;
// 1.0f goes out as 0x3F800000.
void MeshWriter::Float(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    Int(static_cast<int32_t>(bits));
}

void MeshWriter::Vector(const plat::gfxx::D3DXVECTOR3& value) {
    Float(value.x);
    Float(value.y);
    Float(value.z);
}

void MeshWriter::Quaternion(const plat::gfxx::D3DXQUATERNION& value) {
    Float(value.x);
    Float(value.y);
    Float(value.z);
    Float(value.w);
}

void MeshWriter::Name(const std::string& name) {
    std::vector<uint8_t> field(kNameField, 0);
    // Names of 260 bytes or more are cut at 260; shorter ones are followed by zero bytes.
    std::copy_n(name.begin(), std::min(name.size(), kNameField), field.begin());
    Raw(field.data(), field.size());
}

void MeshWriter::String(const std::string& text) {
    Int(static_cast<int32_t>(text.size()));
    Raw(text.data(), text.size());
}

// Each vertex takes 48 bytes: position and normal as three floats each, diffuse and specular
// colours as ints, then two texture coordinate pairs.
void MeshWriter::Geometry(const meshwriter::Geometry& geometry) {
    Int(static_cast<int32_t>(geometry.vertices.size()));
    for (const CPVertex& vertex : geometry.vertices) {
        Vector({vertex.x, vertex.y, vertex.z});
        Vector({vertex.nx, vertex.ny, vertex.nz});
        Int(static_cast<int32_t>(vertex.diffuse));
        Int(static_cast<int32_t>(vertex.specular));
        Float(vertex.u0);
        Float(vertex.v0);
        Float(vertex.u1);
        Float(vertex.v1);
    }
    Int(static_cast<int32_t>(geometry.indices.size()));
    for (const uint16_t index : geometry.indices) {
        // Indices are 16-bit, written low byte first to match the little-endian ints.
        const uint8_t bytes[2] = {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)};
        Raw(bytes, sizeof(bytes));
    }
}

// 52 bytes per record: kind, size, position, rotation as x, y, z, w, then diameter and mass.
void MeshWriter::Collision(const meshwriter::Collision& record) {
    Int(record.kind);
    Vector(record.size);
    Vector(record.position);
    Quaternion(record.rotation);
    Float(record.diameter);
    Float(record.mass);
}

// 96 bytes per box, with both gaps written as zeros.
void MeshWriter::Box(const meshwriter::Box& box) {
    Vector(box.centre);
    bytes_.insert(bytes_.end(), kBoxGap, 0);
    Vector(box.half);
    bytes_.insert(bytes_.end(), kBoxTail, 0);
}

// The frame count comes before the frame time, and each frame is a full geometry with its own
// counts.
void MeshWriter::Animation(const VertexAnimation& animation) {
    Int(static_cast<int32_t>(animation.frames.size()));
    Float(animation.frameTime);
    for (const meshwriter::Geometry& frame : animation.frames) {
        Geometry(frame);
    }
}

void MeshWriter::Columns(const plat::gfxx::D3DXMATRIX& matrix) {
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 4; ++row) {
            // matrix(row, column) indexing: m(0,0), m(1,0), m(2,0), m(3,0) go first, then the
            // second column; the fourth column is never written.
            Float(matrix(row, column));
        }
    }
}

void MeshWriter::Node(const PlainNode& node) {
    NodeHead(node);
    Int(static_cast<int32_t>(node.children.size()));
    for (const PlainNode& child : node.children) {
        Node(child);
    }
}

// Plain and P3d heads start with an int 0 that the animated head lacks.
void MeshWriter::NodeHead(const PlainNode& node) {
    Int(0);
    Name(node.name);
    Geometry(node.geometry);
    Int(static_cast<int32_t>(node.boxes.size()));
    for (const meshwriter::Box& box : node.boxes) {
        Box(box);
    }
}

void MeshWriter::Node(const P3dNode& node) {
    NodeHead(node);
    Int(static_cast<int32_t>(node.children.size()));
    for (const P3dNode& child : node.children) {
        Node(child);
    }
}

void MeshWriter::NodeHead(const P3dNode& node) {
    Int(0);
    Name(node.name);
    Vector(node.position);
    Quaternion(node.rotation);
    Collision(node.body);
    Geometry(node.geometry);
    Int(static_cast<int32_t>(node.shapes.size()));
    for (const meshwriter::Collision& shape : node.shapes) {
        Collision(shape);
    }
}

void MeshWriter::Node(const AnimatedNode& node) {
    NodeHead(node);
    Int(static_cast<int32_t>(node.children.size()));
    for (const AnimatedNode& child : node.children) {
        Node(child);
    }
}

// The layout has a position and a rotation here but the record has neither, so the origin and the
// identity rotation (0, 0, 0, 1) are written in their place.
void MeshWriter::NodeHead(const AnimatedNode& node) {
    Name(node.name);
    Vector({});
    Quaternion({0.0f, 0.0f, 0.0f, 1.0f});
    Collision(node.body);
    Collision(node.bounds);
    Animation(node.animation);
    Int(static_cast<int32_t>(node.shapes.size()));
    for (const meshwriter::Collision& shape : node.shapes) {
        Collision(shape);
    }
}

// Unlike node names, locator names are length-prefixed, with no padding.
void MeshWriter::Locators(const std::vector<Locator>& locators) {
    Int(static_cast<int32_t>(locators.size()));
    for (const Locator& locator : locators) {
        String(locator.name);
        Columns(locator.matrix);
    }
}

}  // namespace meshwriter
