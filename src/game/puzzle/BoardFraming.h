#pragma once

#include "platform/gfxx/Math.h"

// Where the puzzle camera stands so that the whole board, and the block on
// it, shows clear of what the play screen keeps for itself: its panels
// along the top and its hint along the bottom. Both keep their size in
// pixels at every screen size, so the board takes what is left between
// them. The camera looks along (-0.6, 1, -1): at a distance d its eye is
// its target + (0.6 d, -d, d), and its target lies above the focus by as
// much as puts the focus in the middle of the free band.
class BoardFraming {
public:
    // Pixels of the screen kept: the panels reach 100 down from the top and
    // the hint's line starts 40 up from the bottom; a few more keep a gap.
    static constexpr float kTopKept = 108.0f;
    static constexpr float kBottomKept = 48.0f;
    static constexpr float kSideKept = 8.0f;
    // The camera's up direction, square to its line of sight.
    static const plat::gfxx::D3DXVECTOR3 kUp;

    // The tiles' centres span min to max; the field of view is vertical, in
    // radians; the screen is width by height pixels.
    BoardFraming(const plat::gfxx::D3DXVECTOR3& tileMin, const plat::gfxx::D3DXVECTOR3& tileMax, float fieldOfView,
                 float width, float height);

    // The least distance, from least on, at which the board fits with the
    // focus anywhere within pull times the board's half size of its centre.
    float FitDistance(float least, float pull) const;
    // The eye and the target for a focus seen from a distance.
    void Place(const plat::gfxx::D3DXVECTOR3& focus, float distance, plat::gfxx::D3DXVECTOR3& eye,
               plat::gfxx::D3DXVECTOR3& target) const;

private:
    bool FitsFromEverywhere(float distance, float pull) const;
    bool Fits(const plat::gfxx::D3DXVECTOR3& focus, float distance) const;
    // Device coordinates of a point for a focus seen from a distance.
    plat::gfxx::D3DXVECTOR3 Project(const plat::gfxx::D3DXVECTOR3& point, const plat::gfxx::D3DXVECTOR3& focus,
                                    float distance) const;

    plat::gfxx::D3DXVECTOR3 low_;
    plat::gfxx::D3DXVECTOR3 high_;
    float fieldOfView_;
    float aspect_;
    // The free band in device coordinates, y up.
    float top_;
    float bottom_;
    float side_;
};
