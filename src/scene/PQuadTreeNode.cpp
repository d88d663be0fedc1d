/*
 * Builds a quadtree top-down. A node either files the given objects as a leaf, or splits its box
 * into four quadrants and deals each object to the first quadrant holding its position. It then
 * builds those quadrants and sets its own box to the union of theirs. Boxes end up bounding what
 * was filed under them, not the split grid.
 */
#include "scene/PQuadTreeNode.h"

#include <algorithm>

#include "core/Budgets.h"
#include "core/Settings.h"
#include "scene/PGameObject.h"

using plat::gfxx::D3DXVECTOR3;

void CPQuadTreeNode::SetBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& half) {
    // A fresh box replaces the old one, so a pointer taken earlier from GetBox no longer holds.
    auto box = std::make_unique<BoundingBox>();
    box->minimum = centre - half;
    box->maximum = centre + half;
    box->centre = centre;
    box->half = half;
    box_ = std::move(box);
}

void CPQuadTreeNode::SetChild(int index, std::unique_ptr<CPQuadTreeNode> node) { children_.at(index) = std::move(node); }

void CPQuadTreeNode::AddItem(const CPRefPtr<CPGameObject>& object) { items_.push_back(object); }

void CPQuadTreeNode::Build(const std::vector<CPRefPtr<CPGameObject>>& objects, int32_t depth) {
    if (!box_) {
        return;
    }
    // At or past the depth, so a negative setting still ends at the root;
    // every level quadruples the nodes, so the depth is bounded.
    if (depth >= std::min(g_Settings.quadlevels, kMostQuadTreeLevels)) {
        BuildLeaf(objects);
    } else {
        BuildInner(objects, depth);
    }
}

void CPQuadTreeNode::BuildLeaf(const std::vector<CPRefPtr<CPGameObject>>& objects) {
    BoundingBox bounds = *box_;
    if (!objects.empty()) {
        // Starting from the first object's box keeps the node's split box out of the union; with
        // no objects, that split box stays.
        bounds = objects.front()->GetBoundsBox();
    }
    for (const CPRefPtr<CPGameObject>& object : objects) {
        AddItem(object);
        bounds.Merge(object->GetBoundsBox());
    }
    SetBox(bounds.centre, bounds.half);
}

void CPQuadTreeNode::BuildInner(const std::vector<CPRefPtr<CPGameObject>>& objects, int32_t depth) {
    const D3DXVECTOR3 c = box_->centre;
    const D3DXVECTOR3 h = box_->half;
    // Only x and y are halved, so each child spans the parent's full z. For example, centre
    // (0,0,0) with half (8,8,2) gives child 1 centre (4,4,0) and half (4,4,2).
    const D3DXVECTOR3 quarter(h.x / 2.0f, h.y / 2.0f, h.z);
    const std::array<D3DXVECTOR3, kChildCount> centres = {
        D3DXVECTOR3(c.x - quarter.x, c.y - quarter.y, c.z), D3DXVECTOR3(c.x + quarter.x, c.y + quarter.y, c.z),
        D3DXVECTOR3(c.x + quarter.x, c.y - quarter.y, c.z), D3DXVECTOR3(c.x - quarter.x, c.y + quarter.y, c.z)};
    std::array<std::unique_ptr<CPQuadTreeNode>, kChildCount> quadrants;
    std::array<std::vector<CPRefPtr<CPGameObject>>, kChildCount> lists;
    for (int i = 0; i < kChildCount; ++i) {
        quadrants[i] = std::make_unique<CPQuadTreeNode>();
        quadrants[i]->SetBox(centres[i], quarter);
    }
    for (const CPRefPtr<CPGameObject>& object : objects) {
        for (int i = 0; i < kChildCount; ++i) {
            if (quadrants[i]->box_->ContainsPoint(object->GetPosition())) {
                lists[i].push_back(object);
                // The break files an object under one quadrant only, the first one in child order.
                break;
            }
        }
    }
    BoundingBox bounds;
    for (int i = 0; i < kChildCount; ++i) {
        quadrants[i]->Build(lists[i], depth + 1);
        if (i == 0) {
            bounds = *quadrants[i]->box_;
        } else {
            // The children's boxes are read after their Build, so this is the union of what they
            // hold.
            bounds.Merge(*quadrants[i]->box_);
        }
    }
    SetBox(bounds.centre, bounds.half);
    // SetChild deletes any child held there before.
    for (int i = 0; i < kChildCount; ++i) {
        SetChild(i, std::move(quadrants[i]));
    }
}
