#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "platform/gfxx/Math.h"
#include "scene/PLine.h"
#include "scene/SplineSegment.h"

// A closed path of Bezier segments with a ring of nodes every 10.5 units
// along it: the point and direction at a distance, and the node nearest a
// position in the plane of the first two coordinates.
class SplinePath {
public:
    static constexpr float kNodeSpacing = 10.5f;
    // A shorter path has no room for a node: the far point of its first
    // node would lie beyond the path even after two turns round it.
    static constexpr float kShortestPath = kNodeSpacing;

    // Measures the segments and builds the ring. False, with a log line
    // naming the path by source, and no ring, when the path is shorter than
    // kShortestPath, would need more than kMostPathNodes nodes, places no node
    // (every node's two points coincide in the plane) or is collapsed: its
    // nodes span less than kShortestPath across the plane, so whatever
    // stands on them stands on one spot.
    bool Build(std::vector<SplineSegment> segments, const std::string& source);
    // Whether every node's points lie within the half sizes of the middle
    // of the plane.
    bool LiesWithin(float halfX, float halfY) const;

    // Wraps the distance into the path by at most two lengths either way; a
    // distance no segment then takes leaves the outputs unchanged.
    void GetPointAtDistance(float distance, plat::gfxx::D3DXVECTOR3& position,
                            plat::gfxx::D3DXVECTOR3& direction) const;

    // Searches outwards from node (the current node when none is given)
    // while nodes lie within radius of position on both plane axes, and
    // makes the nearest by centre the current node and node. From there it
    // moves ahead nodes back, sets radius to the signed distance of the
    // position from that node's line and returns its heading. Without a
    // ring: 0, nothing changed.
    float FindNearestPoint(const plat::gfxx::D3DXVECTOR3& position, float& radius, int32_t ahead, CPLine*& node);

    const std::vector<SplineSegment>& GetSegments() const { return segments_; }
    float GetTotalLength() const { return totalLength_; }
    // In the order built; the ring runs through them in that order.
    const std::vector<std::unique_ptr<CPLine>>& GetNodes() const { return nodes_; }
    CPLine* GetFirstNode() const { return nodes_.empty() ? nullptr : nodes_.front().get(); }
    CPLine* GetCurrentNode() const { return current_; }

private:
    // Less than twice below 0 or above the total length comes into it.
    float Wrap(float distance) const;
    // The first segment ending at or after the distance (none: the count),
    // searched on from a segment found for a smaller distance.
    size_t SegmentFrom(size_t from, float distance) const;
    void PointOnSegment(size_t segment, float distance, plat::gfxx::D3DXVECTOR3& position,
                        plat::gfxx::D3DXVECTOR3& direction) const;
    void BuildNodes();
    // The sum of the nodes' lengths in the plane.
    float LengthAcrossTheGround() const;
    void CloseRing();

    std::vector<SplineSegment> segments_;
    // The distance along the path at the end of each segment.
    std::vector<float> ends_;
    float totalLength_ = 0.0f;
    std::vector<std::unique_ptr<CPLine>> nodes_;
    CPLine* current_ = nullptr;
};
