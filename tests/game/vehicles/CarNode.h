#pragma once

#include <string>

#include "meshwriter/MeshWriter.h"

namespace cartest {

// A 2 x 4 x 1 car body of the name and mass, its collision box under it,
// with wheels w0..w3 (front towards -y).
inline meshwriter::P3dNode CarNode(const std::string& name, float mass) {
    using plat::gfxx::D3DXVECTOR3;
    meshwriter::P3dNode car;
    car.name = name;
    car.body.size = D3DXVECTOR3(4.0f, 2.0f, 1.0f);
    car.body.mass = mass;
    meshwriter::Collision box;
    box.size = D3DXVECTOR3(2.0f, 1.0f, 4.0f);
    box.position = D3DXVECTOR3(0.0f, 0.0f, -0.5f);
    car.shapes = {box};
    for (int i = 0; i < 4; ++i) {
        meshwriter::P3dNode wheel;
        wheel.name = "w" + std::to_string(i);
        wheel.position = D3DXVECTOR3(i % 2 == 0 ? 1.0f : -1.0f, i < 2 ? -1.5f : 1.5f, -0.2f);
        car.children.push_back(wheel);
    }
    return car;
}

}  // namespace cartest
