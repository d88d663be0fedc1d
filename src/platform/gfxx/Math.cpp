/*
 * Implements the vector, matrix, quaternion, plane and colour arithmetic declared in Math.h, in
 * 32-bit floats and with row vectors (v' = v * M). A few local helpers carry most of the work.
 * InverseLength does every normalisation, Product does every matrix product, and Rotation3 builds
 * identity, scaling and rotation matrices. Adjugate supplies both the determinant and the inverse.
 * Results are built in locals or temporaries before being stored, which is what lets an output
 * alias an input. The functions keep no state, so they need no order of calls.
 */
#include "platform/gfxx/Math.h"

#include <cmath>
#include <cstring>

namespace plat::gfxx {
namespace {

// Scale factor that makes a vector of this squared length unit length; 0 for
// a zero vector, so that it stays zero.
float InverseLength(float lengthSq) {
    // For (3, 4) the squared length is 25 and the factor 0.2, giving (0.6, 0.8).
    return lengthSq > 0.0f ? 1.0f / std::sqrt(lengthSq) : 0.0f;
}

// Converts one 0..1 channel to a byte, clamping values outside the range and rounding to nearest.
uint32_t ChannelToByte(float value) {
    // Written as a negated test so that NaN, which fails every comparison, maps to 0 along with
    // negatives.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 1.0f) {
        return 255;
    }
    // Adding 0.5 before truncation rounds: 0.5 * 255 + 0.5 = 128 gives 128, where plain truncation
    // would give 127.
    return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

// Row-major product: entry (row, column) is row of a dotted with column of b, so a is applied
// first to a row vector. The result is a fresh value, so a or b may be the matrix it is later
// assigned to.
D3DXMATRIX Product(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            result.m[row][column] = a.m[row][0] * b.m[0][column] + a.m[row][1] * b.m[1][column] +
                                    a.m[row][2] * b.m[2][column] + a.m[row][3] * b.m[3][column];
        }
    }
    return result;
}

// The 3 x 3 rotation of the 3 x 3 part, rest of the identity.
D3DXMATRIX Rotation3(float m11, float m12, float m13, float m21, float m22, float m23, float m31, float m32,
                     float m33) {
    return D3DXMATRIX(m11, m12, m13, 0.0f, m21, m22, m23, 0.0f, m31, m32, m33, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

// Cofactors of a 4 x 4 matrix, laid out as the transposed cofactor matrix
// (the adjugate), so that adjugate / determinant is the inverse.
D3DXMATRIX Adjugate(const D3DXMATRIX& a) {
    const float(*m)[4] = a.m;
    // 2 x 2 minors of the lower two rows and of the upper two rows.
    const float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    const float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    const float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    const float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    const float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    const float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    const float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    const float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    const float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    const float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    // Entry (row, column) is the cofactor of m[column][row]. It is a 3 x 3 determinant expanded
    // along the row that lies in the other pair of rows, using the minors above. The first two
    // columns draw on c0..c5 and the last two on s0..s5.
    return D3DXMATRIX(
        m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3, -m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3,
        m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3, -m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3,
        -m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1, m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1,
        -m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1, m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1,
        m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0, -m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0,
        m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0, -m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0,
        -m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0, m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0,
        -m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0, m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0);
}

// Row 0 of m times column 0 of its adjugate.
float DeterminantOf(const D3DXMATRIX& m, const D3DXMATRIX& adjugate) {
    // For the identity the adjugate is the identity, so this gives 1 * 1 = 1.
    return m.m[0][0] * adjugate.m[0][0] + m.m[0][1] * adjugate.m[1][0] + m.m[0][2] * adjugate.m[2][0] +
           m.m[0][3] * adjugate.m[3][0];
}

}  // namespace

// --- Types ---

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
    : D3DMATRIX{} {
    // The base is zeroed first; the sixteen arguments then fill m row by row, m11..m14 being the
    // first row.
    const float values[16] = {m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44};
    std::memcpy(m, values, sizeof(m));
}

// values must point to at least as many floats as m holds, read in row order.
D3DXMATRIX::D3DXMATRIX(const float* values) : D3DMATRIX{} { std::memcpy(m, values, sizeof(m)); }

// Product returns a new matrix, so reading *this while assigning to it is harmless.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other) {
    *this = Product(*this, other);
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& other) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            m[row][column] += other.m[row][column];
        }
    }
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& other) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            m[row][column] -= other.m[row][column];
        }
    }
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator*=(float s) {
    for (auto& row : m) {
        for (float& value : row) {
            value *= s;
        }
    }
    return *this;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const { return Product(*this, other); }

bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Exact comparison: +0 and -0 compare equal, and a NaN entry makes the matrices
            // unequal, even to themselves.
            if (m[row][column] != other.m[row][column]) {
                return false;
            }
        }
    }
    return true;
}

// Passes this as a and q as b, so the rotation by this is applied first.
D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const {
    D3DXQUATERNION result;
    D3DXQuaternionMultiply(&result, this, &q);
    return result;
}

// Alpha is in the top byte, then red, green, blue. For example, 0x80FF0000 gives a = 128 / 255
// (about 0.502), r = 1, g = b = 0.
D3DXCOLOR::D3DXCOLOR(uint32_t argb)
    : r(static_cast<float>((argb >> 16) & 0xFF) / 255.0f),
      g(static_cast<float>((argb >> 8) & 0xFF) / 255.0f),
      b(static_cast<float>(argb & 0xFF) / 255.0f),
      a(static_cast<float>((argb >> 24) & 0xFF) / 255.0f) {}

D3DXCOLOR::operator uint32_t() const {
    // Uses the same byte order as the constructor. A byte survives the round trip: 128 / 255 * 255
    // + 0.5 = 128.5, which truncates back to 128.
    return (ChannelToByte(a) << 24) | (ChannelToByte(r) << 16) | (ChannelToByte(g) << 8) | ChannelToByte(b);
}

// --- Vectors ---

float D3DXVec2LengthSq(const D3DXVECTOR2* v) { return v->x * v->x + v->y * v->y; }

float D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(D3DXVec2LengthSq(v)); }

float D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->x + a->y * b->y; }

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
    *out = *v * InverseLength(D3DXVec2LengthSq(v));
    return out;
}

float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3LengthSq(v)); }

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

// Builds the result before storing it, so out may be a or b. (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    *out = *v * InverseLength(D3DXVec3LengthSq(v));
    return out;
}

// s = 0 gives a and s = 1 gives b; s outside 0..1 extrapolates along the line.
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s) {
    *out = *a + (*b - *a) * s;
    return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    // The input is copied first because out may be v and is written only after all four columns
    // are summed.
    const D3DXVECTOR4 in = *v;
    D3DXVECTOR4 result;
    float* const r = static_cast<float*>(result);
    // Row vector times matrix: component column is v dotted with that column of m.
    for (int column = 0; column < 4; ++column) {
        r[column] = in.x * m->m[0][column] + in.y * m->m[1][column] + in.z * m->m[2][column] +
                    in.w * m->m[3][column];
    }
    *out = result;
    return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const D3DXVECTOR4 point(*v, 1.0f);
    return D3DXVec4Transform(out, &point, m);
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    D3DXVECTOR4 result;
    // For an affine m the resulting w is 1 and the division changes nothing; after a perspective
    // matrix it performs the projective divide.
    D3DXVec3Transform(&result, v, m);
    *out = D3DXVECTOR3(result.x, result.y, result.z) / result.w;
    return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    // With w = 0 the fourth row of m, where the translation lives, contributes nothing.
    const D3DXVECTOR4 direction(*v, 0.0f);
    D3DXVECTOR4 result;
    D3DXVec4Transform(&result, &direction, m);
    *out = D3DXVECTOR3(result.x, result.y, result.z);
    return out;
}

// --- Matrices ---

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = Rotation3(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    *out = Product(*a, *b);
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    // The copy lets out be m; writing in place would overwrite entries still to be read.
    const D3DXMATRIX in = *m;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            out->m[row][column] = in.m[column][row];
        }
    }
    return out;
}

float D3DXMatrixDeterminant(const D3DXMATRIX* m) { return DeterminantOf(*m, Adjugate(*m)); }

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
    // Example: Scaling(2, 2, 2) has determinant 8 and adjugate diag(4, 4, 4, 8), which times 1 / 8
    // gives diag(0.5, 0.5, 0.5, 1).
    const D3DXMATRIX adjugate = Adjugate(*m);
    const float det = DeterminantOf(*m, adjugate);
    if (determinant != nullptr) {
        *determinant = det;
    }
    // Returns before touching out, so the caller's matrix keeps its old value.
    if (det == 0.0f) {
        return nullptr;
    }
    // A determinant too small to invert, or not a number, fails as well.
    const float inverseDet = 1.0f / det;
    if (!std::isfinite(inverseDet)) {
        return nullptr;
    }
    *out = adjugate * inverseDet;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    D3DXMatrixIdentity(out);
    // The fourth row is multiplied by the point's w of 1, so (x, y, z) is added to every
    // transformed point.
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
    *out = Rotation3(sx, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, sz);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
    // At 90 degrees, row 1 becomes (0, 1, 0): +y is taken to +z.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = Rotation3(1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
    // At 90 degrees, row 0 is (0, 0, -1) and row 2 is (1, 0, 0): +x goes to -z and +z to +x.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = Rotation3(c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    // At 90 degrees, row 0 is (0, 1, 0): +x goes to +y.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = Rotation3(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    // Normalize leaves a zero axis at zero, so testing the normalised value is enough.
    if (n == D3DXVECTOR3()) {
        return D3DXMatrixIdentity(out);
    }
    // With n = (0, 0, 1), t * n.z * n.z + c = 1 and the matrix reduces exactly to RotationZ's.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    *out = Rotation3(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y,
                     t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x,
                     t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
    D3DXMATRIX rollMatrix;
    D3DXMATRIX pitchMatrix;
    D3DXMATRIX yawMatrix;
    // With row vectors the left-to-right product is the order of application, so roll acts first
    // and yaw last.
    D3DXMatrixRotationZ(&rollMatrix, roll);
    D3DXMatrixRotationX(&pitchMatrix, pitch);
    D3DXMatrixRotationY(&yawMatrix, yaw);
    *out = rollMatrix * pitchMatrix * yawMatrix;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
    // The entries assume q is unit length. The identity quaternion (0, 0, 0, 1) gives the
    // identity, and (0, 0, sin(a / 2), cos(a / 2)) gives entry (0, 1) = sin a, matching RotationZ.
    const float x = q->x;
    const float y = q->y;
    const float z = q->z;
    const float w = q->w;
    *out = Rotation3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w),
                     2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w),
                     2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    // The camera's z axis points from eye toward at.
    D3DXVECTOR3 zAxis = *at - *eye;
    D3DXVec3Normalize(&zAxis, &zAxis);
    D3DXVECTOR3 xAxis;
    // up must not be parallel to at - eye: the cross product would then be zero, Normalize would
    // leave xAxis zero and the matrix would be degenerate.
    D3DXVec3Normalize(&xAxis, D3DXVec3Cross(&xAxis, up, &zAxis));
    D3DXVECTOR3 yAxis;
    // z and x are unit and perpendicular, so their cross product is already unit length and needs
    // no normalising.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    *out = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f,
                      xAxis.y, yAxis.y, zAxis.y, 0.0f,
                      xAxis.z, yAxis.z, zAxis.z, 0.0f,
                      -D3DXVec3Dot(&xAxis, eye), -D3DXVec3Dot(&yAxis, eye), -D3DXVec3Dot(&zAxis, eye), 1.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar) {
    // Example: fovY = pi / 2 gives tan(pi / 4) = 1, so yScale = 1, and aspect 2 gives xScale =
    // 0.5.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    // Depth is z * depth - zNear * depth, over w = z. With zNear 1 and zFar 11, depth = 1.1: z = 1
    // gives 0 and z = 11 gives 11 / 11 = 1.
    const float depth = zFar / (zFar - zNear);
    *out = D3DXMATRIX(xScale, 0.0f, 0.0f, 0.0f,
                      0.0f, yScale, 0.0f, 0.0f,
                      0.0f, 0.0f, depth, 1.0f,
                      0.0f, 0.0f, -zNear * depth, 0.0f);
    return out;
}

// Maps x from left..right and y from bottom..top to -1..1, and z from zNear..zFar to 0..1. For
// example, x = left gives (2 * left - left - right) / (right - left) = -1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zNear, float zFar) {
    *out = D3DXMATRIX(2.0f / (right - left), 0.0f, 0.0f, 0.0f,
                      0.0f, 2.0f / (top - bottom), 0.0f, 0.0f,
                      0.0f, 0.0f, 1.0f / (zFar - zNear), 0.0f,
                      (left + right) / (left - right), (top + bottom) / (bottom - top), zNear / (zNear - zFar),
                      1.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane) {
    // p * M = (P . L) p - (p . P) L, which has P . (p * M) = 0 for every p.
    D3DXPLANE p;
    // Normalising first makes one plane given at different scales produce the same matrix.
    D3DXPlaneNormalize(&p, plane);
    const float d = D3DXPlaneDot(&p, light);
    const float planeValues[4] = {p.a, p.b, p.c, p.d};
    const float lightValues[4] = {light->x, light->y, light->z, light->w};
    // The output is homogeneous. A point with w = 1 ends with w = d - (p . P) * L.w, so points
    // need the divide that TransformCoord does.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            out->m[row][column] = (row == column ? d : 0.0f) - planeValues[row] * lightValues[column];
        }
    }
    return out;
}

// --- Quaternions ---

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
    *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

// For a unit quaternion the conjugate is the inverse rotation.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
    return out;
}

// A zero quaternion stays zero, since InverseLength returns 0 for it.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    *out = *q * InverseLength(D3DXQuaternionDot(q, q));
    return out;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
    // The Hamilton product b a: rotating by it rotates by a first.
    const D3DXQUATERNION p = *b;
    const D3DXQUATERNION q = *a;
    *out = D3DXQUATERNION(p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                          p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
                          p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w,
                          p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    if (n == D3DXVECTOR3()) {
        return D3DXQuaternionIdentity(out);
    }
    // Half angles: axis (0, 0, 2) and angle pi give (0, 0, 1, 0).
    const float s = std::sin(angle * 0.5f);
    *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f));
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* matrix) {
    // Solve for the largest component first, so the division is by a value
    // of at least one half.
    const float(*m)[4] = matrix->m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    D3DXQUATERNION q;
    // A positive trace means 4 * w * w = trace + 1 exceeds 1, so w is above one half. For the
    // identity, s = 4, giving (0, 0, 0, 1).
    if (trace > 0.0f) {
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        q = D3DXQUATERNION((m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, 0.25f * s);
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        const float s = 2.0f * std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]);
        q = D3DXQUATERNION(0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] - m[2][1]) / s);
    } else if (m[1][1] >= m[2][2]) {
        const float s = 2.0f * std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]);
        q = D3DXQUATERNION((m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s);
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]);
        q = D3DXQUATERNION((m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[0][1] - m[1][0]) / s);
    }
    *out = q;
    return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b,
                                    float t) {
    D3DXQUATERNION to = *b;
    float cosine = D3DXQuaternionDot(a, b);
    // q and -q are the same rotation; flipping b when the cosine is negative keeps the
    // interpolation on the shorter arc.
    if (cosine < 0.0f) {
        to = -to;
        cosine = -cosine;
    }
    float fromWeight = 1.0f - t;
    float toWeight = t;
    // Nearly equal rotations: the sine below would vanish; lerp is exact enough.
    if (cosine < 0.9999f) {
        // Example: a the identity, b 90 degrees about z, t = 0.5. The cosine is 0.7071, the angle
        // pi / 4 and both weights 0.5412, giving (0, 0, 0.3827, 0.9239): 45 degrees about z.
        const float angle = std::acos(cosine);
        const float inverseSine = 1.0f / std::sin(angle);
        fromWeight = std::sin((1.0f - t) * angle) * inverseSine;
        toWeight = std::sin(t * angle) * inverseSine;
    }
    *out = *a * fromWeight + to * toWeight;
    return out;
}

// --- Planes ---

float D3DXPlaneDot(const D3DXPLANE* p, const D3DXVECTOR4* v) {
    // A point passes w = 1 and so includes d; a direction passes w = 0 and so ignores d.
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w;
}

float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v) {
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
    // d is scaled too, so the same points stay on the plane: (0, 0, 2, -4) becomes (0, 0, 1, -2),
    // still z = 2.
    const float scale = InverseLength(p->a * p->a + p->b * p->b + p->c * p->c);
    *out = D3DXPLANE(p->a * scale, p->b * scale, p->c * scale, p->d * scale);
    return out;
}

D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                               const D3DXVECTOR3* p3) {
    // The normal follows the order of the points: (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1,
    // 0), and swapping p2 and p3 flips it.
    const D3DXVECTOR3 edge1 = *p2 - *p1;
    const D3DXVECTOR3 edge2 = *p3 - *p1;
    D3DXVECTOR3 normal;
    // Collinear points give a zero cross product, which stays zero, so the plane comes out all
    // zero.
    D3DXVec3Normalize(&normal, D3DXVec3Cross(&normal, &edge1, &edge2));
    *out = D3DXPLANE(normal.x, normal.y, normal.z, -D3DXVec3Dot(&normal, p1));
    return out;
}

}  // namespace plat::gfxx
