#pragma once

#include "platform/gfxx/Math.h"

// An orientation frame: three axes and an origin. Every operation goes
// through the virtual table, so a frame that answers IsLeftHanded with false
// gets the right-handed variants throughout.
class CPFrame {
public:
    using Vector = plat::gfxx::D3DXVECTOR3;

    CPFrame() { Reset(); }
    virtual ~CPFrame() = default;

    virtual Vector GetRight() const { return right_; }
    virtual Vector SetRight(float x, float y, float z);
    virtual Vector GetLook() const { return look_; }
    virtual Vector SetLook(float x, float y, float z);
    virtual Vector GetUp() const { return up_; }
    virtual Vector SetUp(float x, float y, float z);
    virtual Vector GetPosition() const { return position_; }
    virtual Vector SetPosition(float x, float y, float z);
    virtual bool IsLeftHanded() const { return true; }
    // Up (0, 1, 0), right the turned up axis, look (0, 0, 1), at the origin.
    virtual void Reset();
    virtual Vector WorldToLocalVector(const Vector& v) const;
    virtual Vector WorldToLocalPoint(const Vector& p) const;
    virtual Vector LocalToWorldPoint(const Vector& p) const;
    virtual Vector LocalToWorldVector(const Vector& v) const;
    // Right from up and look, normalised.
    virtual void UpdateRight();
    // Up as given (not normalised); right and look rebuilt from it.
    virtual void SetUpAxisRaw(const Vector& v);
    // Look as given, then the up axis normalised: orthonormal whenever up is
    // not parallel to look.
    virtual void SetOrientation(const Vector& up, const Vector& look);
    virtual void SetUpAxis(const Vector& v);
    // A quarter turn in frame coordinates: (-y, x, z), or (y, x, z) when
    // right-handed.
    virtual Vector Turn(const Vector& v) const;
    // A quarter turn about the look axis, in world coordinates.
    virtual Vector TurnVector(const Vector& v) const;

private:
    Vector right_;
    Vector look_;
    Vector up_;
    Vector position_;
};
