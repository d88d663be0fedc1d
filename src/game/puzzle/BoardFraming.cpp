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
// Nearer rows show larger, so the board's middle shows below the focus;
// each round of aiming moves the board's reach closer to the band's middle.
constexpr int kAimings = 3;

}  // namespace

const D3DXVECTOR3 BoardFraming::kUp(-0.33489797f, 0.55816329f, 0.75915848f);

BoardFraming::BoardFraming(const D3DXVECTOR3& tileMin, const D3DXVECTOR3& tileMax, float pull, float fieldOfView,
                           float width, float height)
    : low_(tileMin.x - kCellHalf, tileMin.y - kCellHalf, kTileUnderside),
      high_(tileMax.x + kCellHalf, tileMax.y + kCellHalf, kBlockTop),
      pull_(pull),
      fieldOfView_(fieldOfView),
      aspect_(width / height),
      top_(1.0f - 2.0f * kTopKept / height),
      bottom_(-1.0f + 2.0f * kBottomKept / height),
      side_(1.0f - 2.0f * kSideKept / width) {}

float BoardFraming::FitDistance(float least) const {
    if (Fits(least)) {
        return least;
    }
    float near = least;
    float far = least;
    for (int i = 0; i < kWidenings && !Fits(far); ++i) {
        near = far;
        far *= 2.0f;
    }
    for (int i = 0; i < kHalvings; ++i) {
        const float middle = 0.5f * (near + far);
        (Fits(middle) ? far : near) = middle;
    }
    return far;
}

void BoardFraming::Place(const D3DXVECTOR3& focus, float distance, D3DXVECTOR3& eye, D3DXVECTOR3& target) const {
    Aim(focus, distance, FocusHeight(distance), eye, target);
}

bool BoardFraming::Fits(float distance) const {
    const Reach reach = BoardReach(distance, FocusHeight(distance));
    return !reach.behind && reach.left >= -side_ && reach.right <= side_ && reach.low >= bottom_ &&
           reach.high <= top_;
}

float BoardFraming::FocusHeight(float distance) const {
    const float middle = 0.5f * (top_ + bottom_);
    float height = middle;
    for (int i = 0; i < kAimings; ++i) {
        const Reach reach = BoardReach(distance, height);
        height += middle - 0.5f * (reach.low + reach.high);
    }
    return height;
}

// The focus follows the block by a share of its way from the board's
// centre, so it stays within that share of the board's half size; the
// board's reach is widest with the focus at a corner of that range.
BoardFraming::Reach BoardFraming::BoardReach(float distance, float focusHeight) const {
    const D3DXVECTOR3 centre = (low_ + high_) * 0.5f;
    const float pullX = pull_ * (high_.x - centre.x - kCellHalf);
    const float pullY = pull_ * (high_.y - centre.y - kCellHalf);
    Reach reach;
    for (const float x : {-pullX, pullX}) {
        for (const float y : {-pullY, pullY}) {
            D3DXVECTOR3 eye;
            D3DXVECTOR3 target;
            Aim(D3DXVECTOR3(centre.x + x, centre.y + y, 0.0f), distance, focusHeight, eye, target);
            const D3DXMATRIX camera = Camera(eye, target);
            for (int corner = 0; corner < 8; ++corner) {
                const D3DXVECTOR3 point((corner & 1) != 0 ? high_.x : low_.x, (corner & 2) != 0 ? high_.y : low_.y,
                                        (corner & 4) != 0 ? high_.z : low_.z);
                D3DXVECTOR3 device;
                plat::gfxx::D3DXVec3TransformCoord(&device, &point, &camera);
                reach.behind = reach.behind || device.z <= 0.0f;
                reach.left = std::min(reach.left, device.x);
                reach.right = std::max(reach.right, device.x);
                reach.low = std::min(reach.low, device.y);
                reach.high = std::max(reach.high, device.y);
            }
        }
    }
    return reach;
}

// The focus lies on the line of sight's square through the target, so
// moving the target along up moves the focus on the screen alone.
void BoardFraming::Aim(const D3DXVECTOR3& focus, float distance, float focusHeight, D3DXVECTOR3& eye,
                       D3DXVECTOR3& target) const {
    const float sight = distance * plat::gfxx::D3DXVec3Length(&kLineOfSight);
    target = focus - kUp * (focusHeight * sight * std::tan(0.5f * fieldOfView_));
    eye = target + kLineOfSight * distance;
}

D3DXMATRIX BoardFraming::Camera(const D3DXVECTOR3& eye, const D3DXVECTOR3& target) const {
    D3DXMATRIX view;
    plat::gfxx::D3DXMatrixLookAtLH(&view, &eye, &target, &kUp);
    D3DXMATRIX projection;
    plat::gfxx::D3DXMatrixPerspectiveFovLH(&projection, fieldOfView_, aspect_, 1.0f, 1000.0f);
    return view * projection;
}
