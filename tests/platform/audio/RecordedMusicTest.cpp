/*
 * Tests the music filter graph against a recording stream whose MusicRecord the test both reads
 * and drives. SetUp renders one piece before each test, so the graph starts connected but not
 * running. Each test then plays to the end, moves the position or plants failures through the
 * record, and checks what the graph reports and what reached the stream.
 */
#include <gtest/gtest.h>

#include "platform/audio/FilterGraph.h"
#include "platform/audio/RecordingMusicStream.h"

using namespace plat::audio;

namespace {

// The graph over the recording stream: ends come when the test says.
class RecordedMusicTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(graph_->RenderFile("piece.ogg", nullptr), plat::S_OK); }

    // A timeout of 0 makes the call return at once, and E_ABORT means no event is waiting.
    plat::HRESULT TakeEvent(LONG& code) {
        LONG_PTR param1 = 0;
        LONG_PTR param2 = 0;
        return graph_->GetEvent(&code, &param1, &param2, 0);
    }

    // The opener below shares this record, so every stream the graph opens writes into it and is
    // driven through it.
    std::shared_ptr<MusicRecord> record_ = std::make_shared<MusicRecord>();
    std::shared_ptr<FilterGraph> graph_ = std::make_shared<FilterGraph>(RecordingMusicStream::Opener(record_));
};

TEST_F(RecordedMusicTest, EachEndIsOneCompletionAndStopDropsAnEndNotYetTaken) {
    EXPECT_EQ(record_->rendered, std::vector<std::string>{"piece.ogg"});
    EXPECT_FALSE(record_->playing);
    ASSERT_EQ(graph_->Run(), plat::S_OK);
    ASSERT_TRUE(record_->playing);
    record_->PlayToEnd();
    LONG code = 0;
    ASSERT_EQ(TakeEvent(code), plat::S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // One end gives exactly one completion, and a second take finds nothing left.
    EXPECT_EQ(TakeEvent(code), E_ABORT);

    // Run again after a rewind; its end, stopped before anyone took it, is gone.
    ASSERT_EQ(graph_->Stop(), plat::S_OK);
    ASSERT_EQ(graph_->put_CurrentPosition(0.0), plat::S_OK);
    ASSERT_EQ(graph_->Run(), plat::S_OK);
    EXPECT_EQ(record_->position, 0.0);
    record_->PlayToEnd();
    ASSERT_EQ(graph_->Stop(), plat::S_OK);
    EXPECT_EQ(TakeEvent(code), E_ABORT);
}

TEST_F(RecordedMusicTest, RunWhileRunningDoesNotRestartAndStopKeepsThePlace) {
    ASSERT_EQ(graph_->Run(), plat::S_OK);
    // The stream is moved by hand, so a restart on the second Run would show; 0.4 must survive
    // both Run and Stop.
    record_->position = 0.4;
    ASSERT_EQ(graph_->Run(), plat::S_OK);
    EXPECT_EQ(record_->position, 0.4);
    ASSERT_EQ(graph_->Stop(), plat::S_OK);
    REFTIME position = 0.0;
    ASSERT_EQ(graph_->get_CurrentPosition(&position), plat::S_OK);
    EXPECT_EQ(position, 0.4);
    ASSERT_EQ(graph_->Run(), plat::S_OK);
    EXPECT_EQ(record_->position, 0.4);
}

TEST_F(RecordedMusicTest, VolumeReachesTheStreamAsGain) {
    ASSERT_EQ(graph_->put_Volume(-437), plat::S_OK);
    // Volume is in hundredths of a decibel: 10^(-437/2000) ≈ 0.6046, while -10000 gives exact
    // silence rather than 10^-5.
    EXPECT_NEAR(record_->gain, 0.604644f, 1e-4f);
    ASSERT_EQ(graph_->put_Volume(-10000), plat::S_OK);
    EXPECT_EQ(record_->gain, 0.0f);
}

TEST_F(RecordedMusicTest, FailedRenderLeavesTheGraphEmpty) {
    record_->failures["missing.ogg"] = VFW_E_NOT_FOUND;
    auto graph = std::make_shared<FilterGraph>(RecordingMusicStream::Opener(record_));
    EXPECT_EQ(graph->RenderFile("missing.ogg", nullptr), VFW_E_NOT_FOUND);
    EXPECT_EQ(graph->Run(), VFW_E_NOT_CONNECTED);
    // The fixture's graph already holds piece.ogg from SetUp, so a second render is refused.
    EXPECT_EQ(graph_->RenderFile("again.ogg", nullptr), VFW_E_WRONG_STATE);
}

}  // namespace
