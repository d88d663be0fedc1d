/*
 * Tests how an interface packs its visible windows into one quad batch: four vertices and six
 * indices for each window, in the order they were added, and no more quads than 16-bit indices can
 * reach.
 */
#include <gtest/gtest.h>

#include <string>

#include "InterfaceFixture.h"
#include "core/Budgets.h"
#include "support/LogCapture.h"

namespace interfacetest {
namespace {

class InterfaceTest : public InterfaceFixture {
protected:
    CPRefPtr<CPWindow> Add(const std::string& line) {
        CPRefPtr<CPWindow> window(new CPWindow(ui_.Get()));
        Lines lines(line);
        // Each window is read from one line against 100 x 100, so a texture x of 50 comes out as u
        // 0.5.
        window->Load(lines.Reader(), 100.0f, 100.0f);
        ui_->AddElement(window);
        return window;
    }
};

TEST_F(InterfaceTest, TheBatchHoldsVisibleWindowsInOrderAtTheirPlaces) {
    // The corners are the window's place shifted by half a pixel: 10,20 with size 100,50 gives 9.5
    // to 109.5 across and 19.5 to 69.5 down. hidden's false field keeps it out of the batch.
    Add("back 10,20,100,50,0,0,100,50");
    Add("hidden 0,0,5,5,0,0,5,5,false");
    Add("front 30,40,8,4,50,50,10,10");
    ui_->UpdateBuffers();
    const CPRenderObject& batch = *ui_->GetQuadBatch();
    EXPECT_EQ(ui_->GetRenderable().Get(), ui_->GetQuadBatch().Get());
    ASSERT_EQ(batch.GetLocalVertices().size(), 8u);
    const float corners[8][2] = {{9.5f, 19.5f},   {109.5f, 19.5f}, {109.5f, 69.5f}, {9.5f, 69.5f},
                                 {29.5f, 39.5f},  {37.5f, 39.5f},  {37.5f, 43.5f},  {29.5f, 43.5f}};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(batch.GetLocalVertices()[i].x, corners[i][0]) << "corner " << i;
        EXPECT_FLOAT_EQ(batch.GetLocalVertices()[i].y, corners[i][1]) << "corner " << i;
    }
    EXPECT_FLOAT_EQ(batch.GetLocalVertices()[4].u0, 0.5f);
    // Each quad's two triangles are 0,1,2 and 0,2,3, offset by four for each quad that comes
    // before it.
    EXPECT_EQ(batch.GetIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(batch.GetWorldVertices().size(), 8u);
    EXPECT_STREQ(ui_->GetTypeName(), "CPInterface - Interface");
}

TEST_F(InterfaceTest, TheBatchStopsAtTheLastQuadSixteenBitIndicesReach) {
    LogCapture log;
    const CPRefPtr<CPWindow> window = Add("one 0,0,1,1,0,0,1,1");
    for (size_t i = 0; i < kMostQuadsPerBatch; ++i) {
        // This adds the same window kMostQuadsPerBatch more times, so one window is too many for
        // the batch. The batch stops with its last index at 65535, which is four times 16384 minus
        // one, and the log names 16384.
        ui_->AddElement(window);
    }
    ui_->UpdateBuffers();
    EXPECT_EQ(ui_->GetQuadBatch()->GetLocalVertices().size(), kMostQuadsPerBatch * 4);
    EXPECT_EQ(ui_->GetQuadBatch()->GetIndices().back(), 65535);
    EXPECT_TRUE(log.Contains("16384"));
}

}  // namespace
}  // namespace interfacetest
