#pragma once

#include "platform/gfxx/Math.h"

// One node of a path's ring: the stretch between two path points 10.5
// apart, with its line in the plane of the first two coordinates, its
// heading and its rectangle there.
class CPLine {
public:
    CPLine() = default;
    virtual ~CPLine() = default;
    CPLine(const CPLine&) = delete;
    CPLine& operator=(const CPLine&) = delete;

    virtual const char* GetTypeName() const { return "CPLine"; }

    // Sets the two points and the distance of the node's middle (start plus
    // 5.25); then the line, heading, rectangle and centre. False, with the
    // line left as it was, when the points coincide in the plane.
    bool Place(const plat::gfxx::D3DXVECTOR3& first, const plat::gfxx::D3DXVECTOR3& second, float startDistance);

    // Positive on one side of the line, negative on the other.
    float SignedDistance(float x, float y) const;

    const plat::gfxx::D3DXVECTOR3& GetFirstPoint() const { return first_; }
    const plat::gfxx::D3DXVECTOR3& GetSecondPoint() const { return second_; }
    // Only the first two coordinates of these are meaningful.
    const plat::gfxx::D3DXVECTOR3& GetRectMin() const { return rectMin_; }
    const plat::gfxx::D3DXVECTOR3& GetRectMax() const { return rectMax_; }
    const plat::gfxx::D3DXVECTOR3& GetCentre() const { return centre_; }
    // Radians: the direction from the first point to the second, plus pi.
    float GetHeading() const { return heading_; }
    // a x + b y + c = 0 on the line; (a, b) is the unit normal.
    float GetA() const { return a_; }
    float GetB() const { return b_; }
    float GetC() const { return c_; }
    float GetDistance() const { return distance_; }

    CPLine* GetPrevious() const { return previous_; }
    CPLine* GetNext() const { return next_; }
    void SetPrevious(CPLine* node) { previous_ = node; }
    void SetNext(CPLine* node) { next_ = node; }

private:
    plat::gfxx::D3DXVECTOR3 first_;
    plat::gfxx::D3DXVECTOR3 second_;
    plat::gfxx::D3DXVECTOR3 rectMin_;
    plat::gfxx::D3DXVECTOR3 rectMax_;
    plat::gfxx::D3DXVECTOR3 centre_;
    float heading_ = 0.0f;
    float a_ = 0.0f;
    float b_ = 0.0f;
    float c_ = 0.0f;
    float distance_ = 0.0f;
    CPLine* previous_ = nullptr;
    CPLine* next_ = nullptr;
};
