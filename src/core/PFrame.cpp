/*
 * Keeps four vectors (right, up, look and position) and converts between world and frame
 * coordinates by projecting onto the axes or summing along them. The conversions are exact
 * inverses only while the axes stay orthonormal. The plain setters store raw values, while
 * SetUpAxis and SetOrientation rebuild right and then look from up, picking the cross-product
 * order by IsLeftHanded.
 */
#include "core/PFrame.h"

using plat::gfxx::D3DXVec3Cross;
using plat::gfxx::D3DXVec3Dot;
using plat::gfxx::D3DXVec3Normalize;

namespace {

// Assigns the field and returns its new value, so each setter answers what it stored.
CPFrame::Vector Store(CPFrame::Vector& field, float x, float y, float z) {
    field = CPFrame::Vector(x, y, z);
    return field;
}

}  // namespace

CPFrame::Vector CPFrame::SetRight(float x, float y, float z) { return Store(right_, x, y, z); }

CPFrame::Vector CPFrame::SetLook(float x, float y, float z) { return Store(look_, x, y, z); }

CPFrame::Vector CPFrame::SetUp(float x, float y, float z) { return Store(up_, x, y, z); }

CPFrame::Vector CPFrame::SetPosition(float x, float y, float z) { return Store(position_, x, y, z); }

// Run by the constructor, where virtual calls reach CPFrame's own members, so the left-handed Turn
// applies there and right becomes (-1, 0, 0).
void CPFrame::Reset() {
    up_ = Vector(0.0f, 1.0f, 0.0f);
    right_ = Turn(up_);
    look_ = Vector(0.0f, 0.0f, 1.0f);
    position_ = Vector();
}

CPFrame::Vector CPFrame::WorldToLocalVector(const Vector& v) const {
    return Vector(D3DXVec3Dot(&right_, &v), D3DXVec3Dot(&up_, &v), D3DXVec3Dot(&look_, &v));
}

CPFrame::Vector CPFrame::WorldToLocalPoint(const Vector& p) const { return WorldToLocalVector(p - position_); }

CPFrame::Vector CPFrame::LocalToWorldPoint(const Vector& p) const { return LocalToWorldVector(p) + position_; }

CPFrame::Vector CPFrame::LocalToWorldVector(const Vector& v) const {
    return right_ * v.x + up_ * v.y + look_ * v.z;
}

void CPFrame::UpdateRight() {
    if (IsLeftHanded()) {
        D3DXVec3Cross(&right_, &up_, &look_);
    } else {
        D3DXVec3Cross(&right_, &look_, &up_);
    }
    D3DXVec3Normalize(&right_, &right_);
}

void CPFrame::SetUpAxisRaw(const Vector& v) {
    up_ = v;
    UpdateRight();
    // The old look only served to derive right; it is replaced by a cross of right and up, which
    // is unit length when up is.
    if (IsLeftHanded()) {
        D3DXVec3Cross(&look_, &right_, &up_);
    } else {
        D3DXVec3Cross(&look_, &up_, &right_);
    }
}

void CPFrame::SetOrientation(const Vector& up, const Vector& look) {
    // Look must be stored before SetUpAxis, which derives right from the current look.
    look_ = look;
    SetUpAxis(up);
}

void CPFrame::SetUpAxis(const Vector& v) {
    Vector unit;
    SetUpAxisRaw(*D3DXVec3Normalize(&unit, &v));
}

CPFrame::Vector CPFrame::Turn(const Vector& v) const {
    return IsLeftHanded() ? Vector(-v.y, v.x, v.z) : Vector(v.y, v.x, v.z);
}

CPFrame::Vector CPFrame::TurnVector(const Vector& v) const {
    return LocalToWorldVector(Turn(WorldToLocalVector(v)));
}
