#pragma once

#include "Render/PPerspectiveCamera.h"

// The camera whose view feeds the frame, or null while there is none.
const CPPerspectiveCamera* CurrentCamera();

// The camera-to-world matrix of the current camera (identity without one)
// with its translation replaced by position: a square built in it around
// the origin faces the camera.
plat::gfxx::D3DXMATRIX FacingMatrix(const plat::gfxx::D3DXVECTOR3& position);
