#pragma once

#include "platform/gfxx/Math.h"

// Where the puzzle camera stands so that the whole board, and the block on
// it, shows clear of what the play screen keeps for itself: its panels
// along the top and its hint along the bottom. Both keep their size in
// pixels at every screen size, so the board takes what is left between
// them. The camera looks along (-0.6, 1, -1): at a distance d its eye is
// its target + (0.6 d, -d, d). Its target lies above or below the focus by
// as much as puts the board, wherever the focus may be, in the middle of
// the free band.
class BoardFraming {
public:
    // Pixels of the screen kept: the panels reach 100 down from the top and
    // the hint's line starts 40 up from the bottom; a few more keep a gap.
    static constexpr float kTopKept = 108.0f;
    static constexpr float kBottomKept = 48.0f;
    static constexpr float kSideKept = 8.0f;
    // The camera's up direction, square to its line of sight.
    static const plat::gfxx::D3DXVECTOR3 kUp;

    // The tiles' centres span min to max; the focus stays within pull times
    // the board's half size of its centre. The field of view is vertical,
    // in radians; the screen is width by height pixels.
    BoardFraming(const plat::gfxx::D3DXVECTOR3& tileMin, const plat::gfxx::D3DXVECTOR3& tileMax, float pull,
                 float fieldOfView, float width, float height);

    // The least distance, from least on, at which the board fits.
    float FitDistance(float least) const;
    // The eye and the target for a focus seen from a distance.
    void Place(const plat::gfxx::D3DXVECTOR3& focus, float distance, plat::gfxx::D3DXVECTOR3& eye,
               plat::gfxx::D3DXVECTOR3& target) const;

private:
    // How far the board reaches up and down the screen, in device
    // coordinates, with the focus anywhere it may be.
    struct Reach {
        float left = 1e9f;
        float right = -1e9f;
        float low = 1e9f;
        float high = -1e9f;
        bool behind = false;
    };

    bool Fits(float distance) const;
    // The device height at which the focus shows from a distance.
    float FocusHeight(float distance) const;
    Reach BoardReach(float distance, float focusHeight) const;
    void Aim(const plat::gfxx::D3DXVECTOR3& focus, float distance, float focusHeight, plat::gfxx::D3DXVECTOR3& eye,
             plat::gfxx::D3DXVECTOR3& target) const;
    // From world to device coordinates through a camera.
    plat::gfxx::D3DXMATRIX Camera(const plat::gfxx::D3DXVECTOR3& eye, const plat::gfxx::D3DXVECTOR3& target) const;

    plat::gfxx::D3DXVECTOR3 low_;
    plat::gfxx::D3DXVECTOR3 high_;
    float pull_;
    float fieldOfView_;
    float aspect_;
    // The free band in device coordinates, y up.
    float top_;
    float bottom_;
    float side_;
};
