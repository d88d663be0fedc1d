#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfxx/Math.h"

// Arithmetic the shot types share.

// One draw of the random sequence scaled to 0..1.
float UnitRand();

// The rotation that turns a model's local -Y axis onto the direction; its
// length does not matter. Straight down and a zero direction need none;
// straight up is a half turn about X.
plat::gfxx::D3DXQUATERNION DownAxisOnto(const plat::gfxx::D3DXVECTOR3& direction);

// The rotation that turns +Z onto the direction; straight down is a half
// turn about X.
plat::gfxx::D3DXQUATERNION ZAxisOnto(const plat::gfxx::D3DXVECTOR3& direction);

// A rotation by yaw, pitch and roll, each drawn at random from a full turn
// in that order.
plat::gfxx::D3DXMATRIX RandomTurn();
plat::gfxx::D3DXVECTOR3 Turned(const plat::gfxx::D3DXVECTOR3& vector, const plat::gfxx::D3DXMATRIX& turn);

// Unit length, or zero when the vector is too short to have a direction.
plat::gfxx::D3DXVECTOR3 UnitOrZero(const plat::gfxx::D3DXVECTOR3& vector);
plat::gfxx::D3DXVECTOR3 CrossOf(const plat::gfxx::D3DXVECTOR3& a, const plat::gfxx::D3DXVECTOR3& b);

// The texture rectangle (left, top, right, bottom) of a flip-book's frame:
// frame k shows column k mod columns of row k div columns. Both counts at
// least 1. Worked out when shown, so no shot holds a table of them.
plat::gfxx::D3DXVECTOR4 FlipBookFrame(int32_t columns, int32_t rows, int32_t frame);

// The vector turned about Z by the angle in radians.
plat::gfxx::D3DXVECTOR3 TurnedAboutZ(const plat::gfxx::D3DXVECTOR3& vector, float angle);
