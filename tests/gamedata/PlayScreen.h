#pragma once

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Render/PPerspectiveCamera.h"
#include "game/puzzle/LevelGeometry.h"
#include "game/puzzle/PLevel.h"
#include "interface/PButton.h"
#include "interface/PInterface.h"
#include "interface/SPFontManager.h"
#include "platform/gfxx/Math.h"
#include "scene/PRenderObject.h"

namespace gamedata {

// A rectangle of the screen in pixels, y growing downwards.
struct ScreenRect {
    std::string name;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool Contains(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// What an interface covers of the screen: each shown window's quad and
// each text's laid-out glyphs.
inline std::vector<ScreenRect> CoveredRects(const CPInterface& ui) {
    std::vector<ScreenRect> rects;
    for (const CPRefPtr<CPWindow>& window : ui.GetElements()) {
        if (window->IsVisible()) {
            const CPVertex& corner = window->GetVertices()[2];
            rects.push_back({window->GetName(), window->GetX(), window->GetY(), window->GetX() + corner.x,
                             window->GetY() + corner.y});
        }
    }
    for (const auto& [name, text] : ui.GetTexts()) {
        const auto* glyphs = dynamic_cast<const CPRenderObject*>(text.object->GetRenderable().Get());
        if (glyphs == nullptr || glyphs->GetLocalVertices().empty()) {
            continue;
        }
        ScreenRect rect{name, 1e9f, 1e9f, -1e9f, -1e9f};
        for (const CPVertex& vertex : glyphs->GetLocalVertices()) {
            rect.left = std::min(rect.left, vertex.x);
            rect.top = std::min(rect.top, vertex.y);
            rect.right = std::max(rect.right, vertex.x);
            rect.bottom = std::max(rect.bottom, vertex.y);
        }
        rects.push_back(rect);
    }
    return rects;
}

// What the player needs of a screen, wherever its texts reach whatever they
// say: each text from its place to the right edge of its box (the smallest
// window under its first letter) or of the screen, a line of its font high;
// each button; and each other window, shown now or not, but the boxes texts
// lie on, a panel's pieces, a divider and the pointer (so medals, locks,
// sliders and the name's field).
inline std::vector<ScreenRect> NeededRects(const CPInterface& ui, float screenWidth) {
    const auto rectOf = [](const CPWindow& window) {
        const CPVertex& corner = window.GetVertices()[2];
        return ScreenRect{window.GetName(), window.GetX(), window.GetY(), window.GetX() + corner.x,
                          window.GetY() + corner.y};
    };
    const auto area = [](const ScreenRect& r) { return (r.right - r.left) * (r.bottom - r.top); };
    std::vector<ScreenRect> rects;
    std::set<const CPWindow*> boxes;
    for (const auto& [name, text] : ui.GetTexts()) {
        const CPRefPtr<SPFont> font = GetFontManager()->FindFont(text.font);
        const float height = font ? font->GetHeight() : 0.0f;
        std::optional<ScreenRect> box;
        for (const CPRefPtr<CPWindow>& window : ui.GetElements()) {
            const ScreenRect under = rectOf(*window);
            if (!under.Contains(text.x + 1.0f, text.y + 0.5f * height)) {
                continue;
            }
            boxes.insert(window.Get());
            if (window->IsVisible() && (!box || area(under) < area(*box))) {
                box = under;
            }
        }
        rects.push_back({"text " + name, text.x, text.y, box ? box->right : screenWidth, text.y + height});
    }
    for (const CPRefPtr<CPWindow>& window : ui.GetElements()) {
        const std::string& name = window->GetName();
        const bool button = dynamic_cast<const CPButton*>(window.Get()) != nullptr;
        const bool decoration = name == "cursor" || name == "divider" || name.rfind("panel_", 0) == 0;
        if (button || (!decoration && boxes.count(window.Get()) == 0)) {
            rects.push_back(rectOf(*window));
        }
    }
    return rects;
}

inline bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The rectangle that holds the pixel, if any.
inline const ScreenRect* CoveringRect(const std::vector<ScreenRect>& rects, float x, float y) {
    for (const ScreenRect& rect : rects) {
        if (rect.Contains(x, y)) {
            return &rect;
        }
    }
    return nullptr;
}

struct ScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// Where a world point shows through a view on a screen of that size; none
// when it is off the screen.
inline std::optional<ScreenPoint> ScreenPointOf(const CPPerspectiveCamera& view, const plat::gfxx::D3DXVECTOR3& point,
                                                int width, int height) {
    const plat::gfxx::D3DXMATRIX both = view.GetView() * view.GetProjection();
    plat::gfxx::D3DXVECTOR3 clip;
    plat::gfxx::D3DXVec3TransformCoord(&clip, &point, &both);
    const ScreenPoint pixel{(clip.x + 1.0f) * 0.5f * static_cast<float>(width),
                            (1.0f - clip.y) * 0.5f * static_cast<float>(height)};
    if (clip.z <= 0.0f || pixel.x < 0.0f || pixel.x >= static_cast<float>(width) || pixel.y < 0.0f ||
        pixel.y >= static_cast<float>(height)) {
        return std::nullopt;
    }
    return pixel;
}

// The tiles at rest on the board whose centres do not show clear of the
// covered rectangles through the puzzle camera, each named with what hides
// it.
inline std::vector<std::string> HiddenTiles(const CPLevel& level, const std::vector<ScreenRect>& covered, int width,
                                            int height) {
    std::vector<std::string> hidden;
    for (const auto& row : level.Cells) {
        for (const TileCell& cell : row) {
            if (!cell.Model || cell.Durability <= 0 || level.IsAnimating(&cell)) {
                continue;
            }
            const std::string tile = cell.Model->GetName() + " at (" +
                                     std::to_string(static_cast<int>(cell.Position.x)) + ", " +
                                     std::to_string(static_cast<int>(cell.Position.y)) + ")";
            const std::optional<ScreenPoint> point = ScreenPointOf(
                *level.BoxCamera->View, level_geometry::MatrixPosition(cell.Model->GetWorldMatrix()), width, height);
            if (!point) {
                hidden.push_back(tile + " off the screen");
            } else if (const ScreenRect* rect = CoveringRect(covered, point->x, point->y)) {
                hidden.push_back(tile + " under " + rect->name);
            }
        }
    }
    return hidden;
}

}  // namespace gamedata
