#include "scene/SplinePath.h"

#include <cmath>

#include "core/PLog.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

enum class WalkState { Searching, Inside, Done };

// A walker of the nearest-node search, moving one way round the ring.
struct Walker {
    CPLine* node;
    WalkState state;
};

bool IsNear(const D3DXVECTOR3& point, const D3DXVECTOR3& position, float radius) {
    return std::fabs(position.x - point.x) <= radius && std::fabs(position.y - point.y) <= radius;
}

bool IsNear(const CPLine& node, const D3DXVECTOR3& position, float radius) {
    return IsNear(node.GetFirstPoint(), position, radius) || IsNear(node.GetSecondPoint(), position, radius);
}

float SquaredPlaneDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

}  // namespace

bool SplinePath::Build(std::vector<SplineSegment> segments) {
    segments_ = std::move(segments);
    nodes_.clear();
    current_ = nullptr;
    totalLength_ = 0.0f;
    for (SplineSegment& segment : segments_) {
        segment.length = segment.MeasureLength();
        totalLength_ += segment.length;
    }
    if (!(totalLength_ > 0.0f)) {
        return true;
    }
    if (!(totalLength_ / kNodeSpacing < static_cast<float>(kMaxNodes))) {
        LogMessage(GetLogStream(), 0, "Path of length %g is too long for its nodes", static_cast<double>(totalLength_));
        return false;
    }
    BuildNodes();
    CloseRing();
    return true;
}

void SplinePath::BuildNodes() {
    auto pending = std::make_unique<CPLine>();
    for (float d = 0.0f; d < totalLength_; d += kNodeSpacing) {
        D3DXVECTOR3 first;
        D3DXVECTOR3 second;
        D3DXVECTOR3 direction;
        GetPointAtDistance(d, first, direction);
        GetPointAtDistance(d + kNodeSpacing, second, direction);
        if (!pending->Place(first, second, d)) {
            continue;
        }
        if (!nodes_.empty()) {
            nodes_.back()->SetNext(pending.get());
            pending->SetPrevious(nodes_.back().get());
        }
        nodes_.push_back(std::move(pending));
        pending = std::make_unique<CPLine>();
    }
}

void SplinePath::CloseRing() {
    if (nodes_.empty()) {
        return;
    }
    CPLine* const first = nodes_.front().get();
    CPLine* const last = nodes_.back().get();
    first->SetPrevious(last);
    last->SetNext(first);
    current_ = first;
}

void SplinePath::GetPointAtDistance(float distance, D3DXVECTOR3& position, D3DXVECTOR3& direction) const {
    for (int i = 0; i < 2 && distance > totalLength_; ++i) {
        distance -= totalLength_;
    }
    for (int i = 0; i < 2 && distance < 0.0f; ++i) {
        distance += totalLength_;
    }
    for (const SplineSegment& segment : segments_) {
        if (distance <= segment.length) {
            segment.PointAtDistance(distance, position, direction);
            return;
        }
        distance -= segment.length;
    }
}

float SplinePath::FindNearestPoint(const D3DXVECTOR3& position, float& radius, int32_t ahead, CPLine*& node) {
    if (nodes_.empty()) {
        return 0.0f;
    }
    if (node == nullptr) {
        node = current_;
    }
    CPLine* const start = node;
    CPLine* best = start;
    float bestDistance = 100.0f * radius;
    const auto consider = [&](CPLine* candidate) {
        const float distance = SquaredPlaneDistance(position, candidate->GetCentre());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    };
    if (IsNear(*start, position, radius)) {
        consider(start);
    }
    const auto step = [&](Walker& walker) {
        if (walker.state == WalkState::Done) {
            return;
        }
        if (IsNear(*walker.node, position, radius)) {
            walker.state = WalkState::Inside;
            consider(walker.node);
        } else if (walker.state == WalkState::Inside) {
            walker.state = WalkState::Done;
        }
    };
    Walker backward{start->GetPrevious(),
                    IsNear(start->GetFirstPoint(), position, radius) ? WalkState::Inside : WalkState::Searching};
    Walker forward{start->GetNext(),
                   IsNear(start->GetSecondPoint(), position, radius) ? WalkState::Inside : WalkState::Searching};
    do {
        step(backward);
        step(forward);
        backward.node = backward.node->GetPrevious();
        forward.node = forward.node->GetNext();
    } while (backward.node != forward.node &&
             (backward.state != WalkState::Done || forward.state != WalkState::Done));
    // Where the walkers meet, the last node of the ring is still unseen.
    if (backward.node == forward.node) {
        step(backward);
        step(forward);
    }
    current_ = best;
    node = best;
    CPLine* reached = best;
    // Whole turns of the ring change nothing.
    const int64_t steps = ahead > 0 ? ahead % static_cast<int64_t>(nodes_.size()) : 0;
    for (int64_t i = 0; i < steps; ++i) {
        reached = reached->GetPrevious();
    }
    radius = reached->SignedDistance(position.x, position.y);
    return reached->GetHeading();
}
