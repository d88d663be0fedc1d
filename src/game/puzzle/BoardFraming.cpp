#include "game/puzzle/BoardFraming.h"

#include <algorithm>
#include <cmath>

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

namespace {

// A cell reaches one unit round its tile's centre; the tiles hang below
// their tops at z 0, the block stands two units above.
constexpr float kCellHalf = 1.0f;
constexpr float kTileUnderside = -0.4f;
constexpr float kBlockTop = 2.0f;
// The eye's offset from the target per unit of distance.
const D3DXVECTOR3 kLineOfSight(0.6f, -1.0f, 1.0f);
// Any distance this many times the least one frames every board.
constexpr int kWidenings = 8;
constexpr int kHalvings = 20;

}  // namespace

const D3DXVECTOR3 BoardFraming::kUp(-0.33489797f, 0.55816329f, 0.75915848f);

BoardFraming::BoardFraming(const D3DXVECTOR3& tileMin, const D3DXVECTOR3& tileMax, float fieldOfView, float width,
                           float height)
    : low_(tileMin.x - kCellHalf, tileMin.y - kCellHalf, kTileUnderside),
      high_(tileMax.x + kCellHalf, tileMax.y + kCellHalf, kBlockTop),
      fieldOfView_(fieldOfView),
      aspect_(width / height),
      top_(1.0f - 2.0f * kTopKept / height),
      bottom_(-1.0f + 2.0f * kBottomKept / height),
      side_(1.0f - 2.0f * kSideKept / width) {}

float BoardFraming::FitDistance(float least, float pull) const {
    if (FitsFromEverywhere(least, pull)) {
        return least;
    }
    float near = least;
    float far = least;
    for (int i = 0; i < kWidenings && !FitsFromEverywhere(far, pull); ++i) {
        near = far;
        far *= 2.0f;
    }
    for (int i = 0; i < kHalvings; ++i) {
        const float middle = 0.5f * (near + far);
        (FitsFromEverywhere(middle, pull) ? far : near) = middle;
    }
    return far;
}

void BoardFraming::Place(const D3DXVECTOR3& focus, float distance, D3DXVECTOR3& eye, D3DXVECTOR3& target) const {
    const float reach = distance * plat::gfxx::D3DXVec3Length(&kLineOfSight);
    const float middle = 0.5f * (top_ + bottom_);
    target = focus - kUp * (middle * reach * std::tan(0.5f * fieldOfView_));
    eye = target + kLineOfSight * distance;
}

// The focus follows the block by a share of its way from the board's
// centre, so it stays within that share of the board's half size.
bool BoardFraming::FitsFromEverywhere(float distance, float pull) const {
    const D3DXVECTOR3 centre = (low_ + high_) * 0.5f;
    const float reachX = pull * (high_.x - centre.x - kCellHalf);
    const float reachY = pull * (high_.y - centre.y - kCellHalf);
    for (const float x : {-reachX, reachX}) {
        for (const float y : {-reachY, reachY}) {
            if (!Fits(D3DXVECTOR3(centre.x + x, centre.y + y, 0.0f), distance)) {
                return false;
            }
        }
    }
    return true;
}

bool BoardFraming::Fits(const D3DXVECTOR3& focus, float distance) const {
    for (int corner = 0; corner < 8; ++corner) {
        const D3DXVECTOR3 point((corner & 1) != 0 ? high_.x : low_.x, (corner & 2) != 0 ? high_.y : low_.y,
                                (corner & 4) != 0 ? high_.z : low_.z);
        const D3DXVECTOR3 device = Project(point, focus, distance);
        if (device.z <= 0.0f || std::fabs(device.x) > side_ || device.y > top_ || device.y < bottom_) {
            return false;
        }
    }
    return true;
}

D3DXVECTOR3 BoardFraming::Project(const D3DXVECTOR3& point, const D3DXVECTOR3& focus, float distance) const {
    D3DXVECTOR3 eye;
    D3DXVECTOR3 target;
    Place(focus, distance, eye, target);
    D3DXMATRIX view;
    plat::gfxx::D3DXMatrixLookAtLH(&view, &eye, &target, &kUp);
    D3DXMATRIX projection;
    plat::gfxx::D3DXMatrixPerspectiveFovLH(&projection, fieldOfView_, aspect_, 1.0f, 1000.0f);
    const D3DXMATRIX both = view * projection;
    D3DXVECTOR3 device;
    plat::gfxx::D3DXVec3TransformCoord(&device, &point, &both);
    return device;
}
