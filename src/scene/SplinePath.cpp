/*
 * Turns a chain of spline segments into a ring of CPLine nodes spaced kNodeSpacing apart along the
 * path. Build measures the segments and keeps their running end distances in ends_. It then
 * refuses paths that are too short, too long or flat across the ground, links the nodes both ways
 * and closes the ring. nodes_ owns the nodes, and the links are raw pointers into them.
 * GetPointAtDistance finds a segment by binary search on ends_, and FindNearestPoint searches
 * outward from current_, the node it found last.
 */
#include "scene/SplinePath.h"

#include <algorithm>
#include <cmath>

#include "core/Budgets.h"
#include "core/PLog.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// Searching: no near node yet; Inside: near nodes are being met; Done: the walker left the radius
// after being inside, so it stops.
enum class WalkState { Searching, Inside, Done };

// Relative slack: a half width of 100 allows points out to 100.01.
constexpr float kEdgeRounding = 1e-4f;

// A walker of the nearest-node search, moving one way round the ring.
struct Walker {
    CPLine* node;
    WalkState state;
};

// A square test across the ground plane: x and y are compared separately and z is ignored.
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

bool SplinePath::Build(std::vector<SplineSegment> segments, const std::string& source) {
    // Everything is reset first, so a refused path leaves no nodes and current_ null.
    segments_ = std::move(segments);
    nodes_.clear();
    current_ = nullptr;
    totalLength_ = 0.0f;
    ends_.clear();
    ends_.reserve(segments_.size());
    for (SplineSegment& segment : segments_) {
        segment.length = segment.MeasureLength();
        totalLength_ += segment.length;
        // ends_[i] is the length through segment i: lengths 3 and 4 give ends 3 and 7.
        ends_.push_back(totalLength_);
    }
    // Written as a negation so that a NaN length is refused too.
    if (!(totalLength_ >= kShortestPath)) {
        LogMessage(GetLogStream(), 0, "%s is %g long, too short for its nodes (at least %g); it is left out",
                   source.c_str(), static_cast<double>(totalLength_), static_cast<double>(kShortestPath));
        return false;
    }
    if (!(totalLength_ / kNodeSpacing < static_cast<float>(kMostPathNodes))) {
        LogMessage(GetLogStream(), 0, "%s is %g long, too long for its nodes; it is left out", source.c_str(),
                   static_cast<double>(totalLength_));
        return false;
    }
    BuildNodes();
    if (nodes_.empty()) {
        LogMessage(GetLogStream(), 0, "%s has no length across the ground, so no nodes; it is left out",
                   source.c_str());
        return false;
    }
    const float across = LengthAcrossTheGround();
    if (!(across >= kShortestPath)) {
        LogMessage(GetLogStream(), 0,
                   "%s is %g long across the ground, collapsed onto a spot where its nodes lie on one another (at "
                   "least %g); it is left out",
                   source.c_str(), static_cast<double>(across), static_cast<double>(kShortestPath));
        nodes_.clear();
        return false;
    }
    // The ring is closed only once every check has passed.
    CloseRing();
    return true;
}

float SplinePath::LengthAcrossTheGround() const {
    float length = 0.0f;
    for (const auto& node : nodes_) {
        length += std::sqrt(SquaredPlaneDistance(node->GetFirstPoint(), node->GetSecondPoint()));
    }
    return length;
}

// A point on an edge, evaluated in floats, may lie a rounding beyond it.
bool SplinePath::LiesWithin(float halfX, float halfY) const {
    const float edgeX = halfX * (1.0f + kEdgeRounding);
    const float edgeY = halfY * (1.0f + kEdgeRounding);
    const auto inside = [edgeX, edgeY](const D3DXVECTOR3& p) {
        return std::fabs(p.x) <= edgeX && std::fabs(p.y) <= edgeY;
    };
    return std::all_of(nodes_.begin(), nodes_.end(), [&inside](const std::unique_ptr<CPLine>& node) {
        return inside(node->GetFirstPoint()) && inside(node->GetSecondPoint());
    });
}

// Both points of a node only move on along the path as d grows (the far
// one comes round to the start once), so each walks the segments once.
void SplinePath::BuildNodes() {
    auto pending = std::make_unique<CPLine>();
    size_t nearSegment = 0;
    size_t farSegment = 0;
    for (float d = 0.0f; d < totalLength_; d += kNodeSpacing) {
        D3DXVECTOR3 first;
        D3DXVECTOR3 second;
        D3DXVECTOR3 direction;
        // The far end wraps past the path's end: total 10 and spacing 1 at d = 9.5 give 0.5.
        const float far = Wrap(d + kNodeSpacing);
        nearSegment = SegmentFrom(nearSegment, d);
        farSegment = SegmentFrom(farSegment, far);
        PointOnSegment(nearSegment, d, first, direction);
        PointOnSegment(farSegment, far, second, direction);
        // A node that Place refuses is reused for the next distance.
        if (!pending->Place(first, second, d)) {
            continue;
        }
        if (!nodes_.empty()) {
            // Each new node is linked to the previous kept one, so refused places leave no gap in
            // the chain.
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

float SplinePath::Wrap(float distance) const {
    // At most two lengths are taken off or added: with total 10, 25 becomes 5.
    for (int i = 0; i < 2 && distance > totalLength_; ++i) {
        distance -= totalLength_;
    }
    for (int i = 0; i < 2 && distance < 0.0f; ++i) {
        distance += totalLength_;
    }
    return distance;
}

size_t SplinePath::SegmentFrom(size_t from, float distance) const {
    // A hint already past the distance, as when the far end wraps, restarts the search from
    // segment 0.
    if (from > 0 && !(ends_[from - 1] < distance)) {
        from = 0;
    }
    // Stops at the first segment whose end reaches the distance. Past the last end it returns
    // ends_.size(), which PointOnSegment ignores, leaving the outputs unchanged.
    while (from < ends_.size() && ends_[from] < distance) {
        ++from;
    }
    return from;
}

void SplinePath::PointOnSegment(size_t segment, float distance, D3DXVECTOR3& position, D3DXVECTOR3& direction) const {
    if (segment < segments_.size()) {
        const float start = segment == 0 ? 0.0f : ends_[segment - 1];
        segments_[segment].PointAtDistance(distance - start, position, direction);
    }
}

void SplinePath::GetPointAtDistance(float distance, D3DXVECTOR3& position, D3DXVECTOR3& direction) const {
    distance = Wrap(distance);
    if (std::isnan(distance)) {
        return;
    }
    // lower_bound picks the first end not below the distance: with ends 3 and 7, distance 3 lies
    // at the end of segment 0.
    const auto segment = std::lower_bound(ends_.begin(), ends_.end(), distance);
    PointOnSegment(static_cast<size_t>(segment - ends_.begin()), distance, position, direction);
}

float SplinePath::FindNearestPoint(const D3DXVECTOR3& position, float& radius, int32_t ahead, CPLine*& node) {
    if (nodes_.empty()) {
        return 0.0f;
    }
    // Without a starting node the search begins at the one found last.
    if (node == nullptr) {
        node = current_;
    }
    CPLine* const start = node;
    CPLine* best = start;
    // Compared with squared distances: with radius 2, a centre farther than √200 ≈ 14.1 is never
    // chosen, and the start node stays best.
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
    // A walker starts Inside when the start's end on its side is already near, so it is done at
    // its first node out of radius.
    Walker backward{start->GetPrevious(),
                    IsNear(start->GetFirstPoint(), position, radius) ? WalkState::Inside : WalkState::Searching};
    Walker forward{start->GetNext(),
                   IsNear(start->GetSecondPoint(), position, radius) ? WalkState::Inside : WalkState::Searching};
    // The walkers step in turn in both directions until they meet or both have left the radius.
    do {
        step(backward);
        step(forward);
        backward.node = backward.node->GetPrevious();
        forward.node = forward.node->GetNext();
    } while (backward.node != forward.node && (backward.state != WalkState::Done || forward.state != WalkState::Done));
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
        // The ahead steps go towards earlier nodes: with 50 nodes, ahead 53 takes 3 steps.
        reached = reached->GetPrevious();
    }
    // radius is an output as well: it becomes the signed distance from the reached node.
    radius = reached->SignedDistance(position.x, position.y);
    return reached->GetHeading();
}
