/*
 * Builds the board's grid lookup and the block's roll, tumble and drop matrices from D3DX
 * translations and axis rotations. The products use row-vector order, so the left factor applies
 * first.
 */
#include "game/puzzle/LevelGeometry.h"

#include <cmath>

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

namespace level_geometry {

namespace {

D3DXMATRIX Translation(const D3DXVECTOR3& offset) {
    D3DXMATRIX matrix;
    plat::gfxx::D3DXMatrixTranslation(&matrix, offset.x, offset.y, offset.z);
    return matrix;
}

// About x by -(angle * axis.x), else about y by angle * axis.y; the identity
// for a zero axis.
D3DXMATRIX AxisTurn(const D3DXVECTOR3& axis, float angle) {
    D3DXMATRIX turn = plat::gfxx::IdentityMatrix();
    // A nonzero x wins over y when both are set.
    if (axis.x != 0.0f) {
        plat::gfxx::D3DXMatrixRotationX(&turn, -(angle * axis.x));
    } else if (axis.y != 0.0f) {
        plat::gfxx::D3DXMatrixRotationY(&turn, angle * axis.y);
    }
    return turn;
}

// A quarter turn's sines and cosines are 0 and 1 up to rounding.
void RoundToWholeNumbers(D3DXMATRIX& turn) {
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Rounds only the 3x3 turn part, so a cosine a few times 1e-8 from zero becomes
            // exactly 0.
            turn(row, column) = std::nearbyint(turn(row, column));
        }
    }
}

D3DXMATRIX AroundPoint(const D3DXVECTOR3& point, const D3DXMATRIX& turn) {
    // Moves the point to the origin, turns there, then moves it back.
    return Translation(-point) * turn * Translation(point);
}

}  // namespace

bool GridIndex(float coordinate, int32_t& index) {
    const float cell = std::ceil(coordinate / kCellSize);
    // Written negated so that a NaN coordinate fails; 3 gives ceil(1.5) = 2 and index 12, while 21
    // gives 11, which lies outside.
    if (!(cell >= -kGridCentre && cell <= kGridSize - 1 - kGridCentre)) {
        return false;
    }
    index = static_cast<int32_t>(cell) + kGridCentre;
    return true;
}

D3DXMATRIX RollTurn(const D3DXVECTOR3& pivot, const D3DXVECTOR3& axis, float angle) {
    D3DXMATRIX turn = AxisTurn(axis, angle);
    // Exact equality, so in-between animation angles stay unrounded.
    if (angle == kQuarterTurn) {
        RoundToWholeNumbers(turn);
    }
    return AroundPoint(pivot, turn);
}

D3DXMATRIX TumbleStep(const D3DXVECTOR3& centre, const D3DXVECTOR3& axis, float drop) {
    // Turns by half the drop distance, then drops.
    return AroundPoint(centre, AxisTurn(axis, 0.5f * drop)) * Drop(drop);
}

D3DXMATRIX Drop(float distance) { return Translation(D3DXVECTOR3(0.0f, 0.0f, -distance)); }

D3DXVECTOR3 MatrixPosition(const D3DXMATRIX& matrix) { return D3DXVECTOR3(matrix._41, matrix._42, matrix._43); }

}  // namespace level_geometry
