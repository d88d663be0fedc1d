/*
 * Drives CPLevel::UpdateArrowHover with a hand-built arrows model and checks which arrow it flags,
 * which highlight child it shows and whether the four arrows stay visible. The fixture places four
 * arrow boxes, a hub and a part named "Up" on a thin board, adds an "<arrow>_a" highlight child
 * for each arrow, and aims BoxCamera down from z 40. Each case moves the cursor through its passes
 * in order, either to a pixel or to a board point projected through the camera, and calls
 * UpdateArrowHover after each, so the last pass decides the result.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "game/puzzle/StagingFixture.h"
#include "scene/SceneObjects.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// A cursor at a pixel, or over a point of the board as the puzzle camera
// shows it.
struct Cursor {
    // When true, x and y are ignored and the cursor goes to where point appears on screen.
    bool overPoint;
    int32_t x;
    int32_t y;
    D3DXVECTOR3 point;
};

Cursor Pixel(int32_t x, int32_t y) { return {false, x, y, {}}; }
// z 0.1 is the height the arrows model is placed at.
Cursor Over(float x, float y) { return {true, 0, 0, D3DXVECTOR3(x, y, 0.1f)}; }

struct HoverCase {
    const char* name;
    std::vector<Cursor> passes;
    bool withoutRightHighlight;
    // The hover flag set ("" none), the highlighted form shown ("" none)
    // and whether the four arrows show.
    std::string hover;
    std::string highlighted;
    bool arrowsShown;
};

// Lets gtest print a case by its name.
void PrintTo(const HoverCase& c, std::ostream* out) { *out << c.name; }

const char* const kArrows[] = {"up", "down", "left", "right"};

// The arrows model lies flat around the origin: a thin board that takes
// the pick, four arrows standing on it, a hub in the middle and a part named "Up".
class ArrowHoverTest : public level_test::StagingFixture, public ::testing::WithParamInterface<HoverCase> {
protected:
    ArrowHoverTest() {
        g_Settings.screenWidth = kWidth;
        g_Settings.screenHeight = kHeight;
        CPRefPtr<CPGameObject> arrows(new CPGameObject("arrows.rdf"));
        const CPBoundingVolume board(D3DXVECTOR3(), D3DXVECTOR3(5.0f, 5.0f, 0.01f));
        arrows->AddPartVolume(board);
        arrows->SetBoundingVolume(board);
        arrows->SetPosition(D3DXVECTOR3(0, 0, 0.1f));
        const std::vector<std::pair<std::string, D3DXVECTOR3>> parts = {
            {"up", {0, 3, 0}}, {"down", {0, -3, 0}}, {"left", {-3, 0, 0}}, {"right", {3, 0, 0}},
            {"hub", {0, 0, 0}}, {"Up", {3, 3, 0}},
        };
        for (const auto& [name, position] : parts) {
            arrows->AddChild(scene_test::BoxObject(name, position, 0.9f));
        }
        for (const char* arrow : kArrows) {
            // withoutRightHighlight leaves out right_a, so the last case checks that the right
            // flag is still set when its highlight is missing.
            if (!(GetParam().withoutRightHighlight && std::string(arrow) == "right")) {
                arrows->AddChild(CPRefPtr<CPGameObject>(new CPGameObject(std::string(arrow) + "_a")));
            }
        }
        arrows->UpdateTransform();
        level->ArrowsModel = arrows;
        // Point reads BoxCamera's view-projection, so the cameras are created, aimed and updated
        // before any pass.
        level->CreateCameras();
        level->BoxCamera->SetView(D3DXVECTOR3(0, 0, 40), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
        level->UpdateCameras();
    }
    ~ArrowHoverTest() override { ResetSettings(); }

    void Point(const Cursor& cursor) {
        LevelInput& input = services->input;
        input.CursorX = cursor.x;
        input.CursorY = cursor.y;
        if (cursor.overPoint) {
            D3DXVECTOR3 device;
            plat::gfxx::D3DXVec3TransformCoord(&device, &cursor.point, &level->BoxCamera->View->GetViewProjection());
            // Device coordinates run from -1 to 1 with y up while pixels grow downward, so device
            // (0, 0) lands on pixel (320, 240) and device y 1 on pixel row 0.
            input.CursorX = static_cast<int32_t>((device.x + 1.0f) * 0.5f * kWidth);
            input.CursorY = static_cast<int32_t>((1.0f - device.y) * 0.5f * kHeight);
        }
    }

    bool Shown(const std::string& part) const {
        const CPRefPtr<CPGameObject> found = level->ArrowsModel->FindChild(part);
        // A missing child counts as hidden.
        return found && found->IsVisible();
    }
};

TEST_P(ArrowHoverTest, PicksTheArrowUnderTheCursor) {
    const HoverCase& c = GetParam();
    for (const Cursor& cursor : c.passes) {
        Point(cursor);
        level->UpdateArrowHover();
    }
    const std::vector<std::pair<std::string, bool>> flags = {
        {"up", level->ArrowHoverUp},
        {"down", level->ArrowHoverDown},
        {"left", level->ArrowHoverLeft},
        {"right", level->ArrowHoverRight},
    };
    for (const auto& [arrow, flag] : flags) {
        EXPECT_EQ(flag, arrow == c.hover) << arrow;
        EXPECT_EQ(Shown(arrow + "_a"), arrow == c.highlighted) << arrow << "_a";
        EXPECT_EQ(Shown(arrow), c.arrowsShown) << arrow;
    }
}

// The hub under the screen centre and the part "Up", which differs from "up" only in case, flag
// nothing but keep the arrows shown; a corner pixel after hovering up clears the flag and hides
// the arrows.
INSTANTIATE_TEST_SUITE_P(
    Arrows, ArrowHoverTest,
    ::testing::Values(
        HoverCase{"over_left", {Over(-3, 0)}, false, "left", "left", true},
        HoverCase{"from_up_to_down", {Over(0, 3), Over(0, -3)}, false, "down", "down", true},
        HoverCase{"screen_centre_over_the_hub", {Pixel(kWidth / 2, kHeight / 2)}, false, "", "", true},
        HoverCase{"other_case_is_no_arrow", {Over(3, 3)}, false, "", "", true},
        HoverCase{"top_left_corner_misses", {Over(0, 3), Pixel(0, 0)}, false, "", "", false},
        HoverCase{"right_without_its_highlight", {Over(3, 0)}, true, "right", "", true}),
    [](const ::testing::TestParamInfo<HoverCase>& info) { return std::string(info.param.name); });

}  // namespace
