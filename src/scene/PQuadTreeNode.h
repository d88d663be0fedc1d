#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"
#include "scene/BoundingBox.h"

class CPGameObject;

// A four-way spatial tree over game objects: each level splits its box into
// quadrants on the first two axes, down to the depth of the setting
// "quadlevels"; objects are filed into the leaves by position. Its users
// read boxes, children and items directly.
class CPQuadTreeNode {
public:
    // Child i covers, relative to the centre: 0 (-x, -y), 1 (+x, +y),
    // 2 (+x, -y), 3 (-x, +y).
    static constexpr int kChildCount = 4;

    CPQuadTreeNode() = default;
    virtual ~CPQuadTreeNode() = default;
    CPQuadTreeNode(const CPQuadTreeNode&) = delete;
    CPQuadTreeNode& operator=(const CPQuadTreeNode&) = delete;

    // Minimum centre - half, maximum centre + half.
    void SetBox(const plat::gfxx::D3DXVECTOR3& centre, const plat::gfxx::D3DXVECTOR3& half);
    // Replaces (and deletes) the child held at index 0 to 3.
    void SetChild(int index, std::unique_ptr<CPQuadTreeNode> node);
    void AddItem(const CPRefPtr<CPGameObject>& object);

    // Splits down to depth "quadlevels", at most kMostQuadTreeLevels (this node is at
    // depth); a leaf
    // holds the objects given to it. An object strictly inside no quadrant
    // (outside the box, or on a border) is filed nowhere. A leaf's box
    // becomes the union of its objects' bounds boxes (kept when it has
    // none), an inner node's the union of its children's. Nothing happens
    // without a box.
    void Build(const std::vector<CPRefPtr<CPGameObject>>& objects, int32_t depth);

    const BoundingBox* GetBox() const { return box_.get(); }
    const CPQuadTreeNode* GetChild(int index) const { return children_.at(index).get(); }
    const std::vector<CPRefPtr<CPGameObject>>& GetItems() const { return items_; }

private:
    void BuildLeaf(const std::vector<CPRefPtr<CPGameObject>>& objects);
    void BuildInner(const std::vector<CPRefPtr<CPGameObject>>& objects, int32_t depth);

    std::array<std::unique_ptr<CPQuadTreeNode>, kChildCount> children_;
    std::vector<CPRefPtr<CPGameObject>> items_;
    std::unique_ptr<BoundingBox> box_;
};
