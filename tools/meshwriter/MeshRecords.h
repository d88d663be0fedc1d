#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Render/PVertex.h"
#include "platform/gfxx/Math.h"

// What the mesh files hold, as plain records to write: the node trees of
// the three layouts, their collision records, vertex animations, locators
// and part animations.
namespace meshwriter {

struct Geometry {
    std::vector<CPVertex> vertices;
    std::vector<uint16_t> indices;
};

// A part volume of a plain node.
struct Box {
    plat::gfxx::D3DXVECTOR3 centre;
    plat::gfxx::D3DXVECTOR3 half;
};

// A physics box or cylinder, or a node's body or bounds; quaternions as
// stored in the file.
struct Collision {
    int32_t kind = 0;
    plat::gfxx::D3DXVECTOR3 size;
    plat::gfxx::D3DXVECTOR3 position;
    plat::gfxx::D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};
    float diameter = 0.0f;
    float mass = 0.0f;
};

struct PlainNode {
    std::string name;
    Geometry geometry;
    std::vector<Box> boxes;
    std::vector<PlainNode> children;
};

struct P3dNode {
    std::string name;
    plat::gfxx::D3DXVECTOR3 position;
    plat::gfxx::D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Collision body;
    Geometry geometry;
    std::vector<Collision> shapes;
    std::vector<P3dNode> children;
};

// Frame time in units of 1/2400 s (240 is a tenth of a second).
struct VertexAnimation {
    float frameTime = 240.0f;
    std::vector<Geometry> frames;
};

struct AnimatedNode {
    std::string name;
    Collision body;
    Collision bounds;
    VertexAnimation animation;
    std::vector<Collision> shapes;
    std::vector<AnimatedNode> children;
};

struct Locator {
    std::string name;
    plat::gfxx::D3DXMATRIX matrix;
};

// One key of a part animation: the duration of the step it starts, then
// its matrix (the fourth column is taken as (0, 0, 0, 1)).
struct PartKey {
    float time = 0.0f;
    plat::gfxx::D3DXMATRIX matrix;
};

struct PartTrack {
    std::string part;
    std::vector<PartKey> keys;
};

}  // namespace meshwriter
