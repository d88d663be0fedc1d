#pragma once

#include <cstdint>

#include "platform/gfxx/Math.h"

// The geometry of the board and the block's motions, as plain functions.
namespace level_geometry {

constexpr int32_t kGridSize = 21;
constexpr int32_t kGridCentre = 10;
constexpr float kCellSize = 2.0f;
// The angle of a whole roll, pi / 2 in single precision.
constexpr float kQuarterTurn = 1.5707964f;

// The grid index of a coordinate: ceil(v / 2) + 10, truncated; false when it
// lies outside 0..20.
bool GridIndex(float coordinate, int32_t& index);

// A turn by angle about the roll axis, (0, d, 0) turning about y towards +x
// and (d, 0, 0) about x towards +y, around the pivot. A whole quarter turn
// is exact, so rolls add no drift.
plat::gfxx::D3DXMATRIX RollTurn(const plat::gfxx::D3DXVECTOR3& pivot, const plat::gfxx::D3DXVECTOR3& axis,
                                float angle);

// The block's turn about its own centre while it tumbles down, in the sense
// of its last roll, followed by the drop.
plat::gfxx::D3DXMATRIX TumbleStep(const plat::gfxx::D3DXVECTOR3& centre, const plat::gfxx::D3DXVECTOR3& axis,
                                  float drop);

plat::gfxx::D3DXMATRIX Drop(float distance);

// The translation row of a world matrix.
plat::gfxx::D3DXVECTOR3 MatrixPosition(const plat::gfxx::D3DXMATRIX& matrix);

}  // namespace level_geometry
