/*
 * Checks the music filter graph against a short tone that libsndfile writes fresh for each test,
 * named after that test and removed again in TearDown. The fixture creates the graph and asks it
 * for its control, event, position and audio interfaces, which all work on the same graph. The
 * tests render the file, run it and watch its state, its position and the completion event, rewind
 * both while stopped and while running, keep volume and position within range, and refuse missing,
 * undecodable and cut-off files. Further tests play wave and FLAC pieces, and find a path given in
 * other case with backslashes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "AudioTestSupport.h"
#include "platform/audio/FilterGraph.h"
#include "support/ScratchFolder.h"

using namespace audiotest;

namespace {

constexpr int kRate = 22050;
constexpr double kSeconds = 0.3;

class FilterGraphTest : public testing::Test {
protected:
    void SetUp() override {
        // The file name includes the test's name, so no two tests write, play or remove the same
        // file.
        path_ = std::string("music_") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".ogg";
        ASSERT_TRUE(WriteTone(path_, SF_FORMAT_OGG | SF_FORMAT_VORBIS, kRate, kSeconds));
        ASSERT_EQ(CreateFilterGraph(graph_), plat::S_OK);
        ASSERT_EQ(graph_->QueryInterface(control_), plat::S_OK);
        ASSERT_EQ(graph_->QueryInterface(events_), plat::S_OK);
        ASSERT_EQ(graph_->QueryInterface(position_), plat::S_OK);
        ASSERT_EQ(graph_->QueryInterface(audio_), plat::S_OK);
    }

    void TearDown() override { std::remove(path_.c_str()); }

    OAFilterState State() const {
        OAFilterState state = -1;
        // GetState is asked with a 1 millisecond wait; the -1 start value shows through if the
        // call leaves the state unset.
        control_->GetState(1, &state);
        return state;
    }

    double Position() const {
        REFTIME position = -1.0;
        position_->get_CurrentPosition(&position);
        return position;
    }

    plat::HRESULT TakeEvent(LONG timeoutMs, LONG& code) {
        LONG_PTR param1 = 0;
        LONG_PTR param2 = 0;
        const plat::HRESULT status = events_->GetEvent(&code, &param1, &param2, timeoutMs);
        // The event's parameters are freed after every take, whatever the status, since callers
        // keep only the code.
        events_->FreeEventParams(code, param1, param2);
        return status;
    }

    // The piece is heard to its end: one completion, then no more.
    void ExpectOneCompletion() {
        LONG code = 0;
        ASSERT_EQ(TakeEvent(10000, code), plat::S_OK);
        EXPECT_EQ(code, EC_COMPLETE);
        // A second wait of 100 milliseconds must time out with E_ABORT, so the piece reports its
        // end exactly once.
        EXPECT_EQ(TakeEvent(100, code), E_ABORT);
    }

    std::string path_;
    std::shared_ptr<FilterGraph> graph_;
    std::shared_ptr<MediaControl> control_;
    std::shared_ptr<MediaEvent> events_;
    std::shared_ptr<MediaPosition> position_;
    std::shared_ptr<BasicAudio> audio_;
};

TEST_F(FilterGraphTest, PieceRendersStoppedAndPlaysToItsEndOnce) {
    ASSERT_EQ(graph_->RenderFile(path_.c_str(), nullptr), plat::S_OK);
    EXPECT_EQ(State(), State_Stopped);
    REFTIME duration = 0.0;
    ASSERT_EQ(position_->get_Duration(&duration), plat::S_OK);
    // The 0.3-second tone must report a duration within 10 milliseconds of 0.3.
    EXPECT_NEAR(duration, kSeconds, 0.01);

    ASSERT_EQ(control_->Run(), plat::S_OK);
    EXPECT_EQ(State(), State_Running);
    ExpectOneCompletion();
    EXPECT_NEAR(Position(), duration, 1e-9);
    // The graph stays running at the end until it is stopped.
    EXPECT_EQ(State(), State_Running);
    EXPECT_EQ(control_->Stop(), plat::S_OK);
    EXPECT_EQ(State(), State_Stopped);
}

TEST_F(FilterGraphTest, StopKeepsThePlaceAndRewindPlaysAgainFromTheStart) {
    ASSERT_EQ(graph_->RenderFile(path_.c_str(), nullptr), plat::S_OK);
    ASSERT_EQ(control_->Run(), plat::S_OK);
    // Waiting past 0.05 seconds makes the stop fall mid-piece; the position must then lie between
    // 0.05 and 0.3, and a stop sends no completion event.
    ASSERT_TRUE(WaitFor([&] { return Position() > 0.05; }));
    ASSERT_EQ(control_->Stop(), plat::S_OK);
    const double stoppedAt = Position();
    EXPECT_GT(stoppedAt, 0.05);
    EXPECT_LT(stoppedAt, kSeconds);
    LONG code = 0;
    EXPECT_EQ(TakeEvent(0, code), E_ABORT);

    ASSERT_EQ(position_->put_CurrentPosition(0.0), plat::S_OK);
    EXPECT_EQ(Position(), 0.0);
    // Positions outside the piece, here -1 and 1.3 seconds, are refused, while 0 rewinds to the
    // start.
    EXPECT_EQ(position_->put_CurrentPosition(-1.0), plat::E_INVALIDARG);
    EXPECT_EQ(position_->put_CurrentPosition(kSeconds + 1.0), plat::E_INVALIDARG);
    ASSERT_EQ(control_->Run(), plat::S_OK);
    ExpectOneCompletion();
}

TEST_F(FilterGraphTest, RewindWhileRunningPlaysOnFromTheStart) {
    ASSERT_EQ(graph_->RenderFile(path_.c_str(), nullptr), plat::S_OK);
    ASSERT_EQ(control_->Run(), plat::S_OK);
    // A rewind past 0.1 seconds while running leaves the graph running and sets the position back
    // under 0.1, and the piece still completes just once.
    ASSERT_TRUE(WaitFor([&] { return Position() > 0.1; }));
    ASSERT_EQ(position_->put_CurrentPosition(0.0), plat::S_OK);
    EXPECT_EQ(State(), State_Running);
    EXPECT_LT(Position(), 0.1);
    ExpectOneCompletion();
}

TEST_F(FilterGraphTest, MissingOrUndecodableFilesFailToRender) {
    const std::string corrupt = path_ + ".corrupt.ogg";
    FILE* file = std::fopen(corrupt.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("OggS but not really a stream of any kind", file);
    std::fclose(file);

    // A missing file and the folder "." both count as not found; a file that exists but holds no
    // decodable stream gives an unknown file type.
    EXPECT_EQ(graph_->RenderFile("no_such_music.ogg", nullptr), VFW_E_NOT_FOUND);
    EXPECT_EQ(graph_->RenderFile(corrupt.c_str(), nullptr), VFW_E_UNKNOWN_FILE_TYPE);
    EXPECT_EQ(graph_->RenderFile(".", nullptr), VFW_E_NOT_FOUND);
    std::remove(corrupt.c_str());

    // Nothing rendered: nothing to run or place.
    EXPECT_EQ(control_->Run(), VFW_E_NOT_CONNECTED);
    // After only failed renders the graph has nothing connected, so Run and placing both fail, the
    // state stays stopped and no event is waiting.
    EXPECT_EQ(position_->put_CurrentPosition(0.0), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(State(), State_Stopped);
    LONG code = 0;
    EXPECT_EQ(TakeEvent(0, code), E_ABORT);
}

TEST_F(FilterGraphTest, VolumeKeepsToItsRange) {
    // A volume can be set before anything is rendered and keeps its value through a render; -10001
    // below and 1 above are refused.
    ASSERT_EQ(audio_->put_Volume(-437), plat::S_OK);
    EXPECT_EQ(audio_->put_Volume(-10001), plat::E_INVALIDARG);
    EXPECT_EQ(audio_->put_Volume(1), plat::E_INVALIDARG);
    ASSERT_EQ(graph_->RenderFile(path_.c_str(), nullptr), plat::S_OK);
    LONG volume = 0;
    ASSERT_EQ(audio_->get_Volume(&volume), plat::S_OK);
    EXPECT_EQ(volume, -437);
}

TEST_F(FilterGraphTest, WaveAndFlacPiecesPlayToo) {
    const struct {
        const char* extension;
        int format;
    } kinds[] = {{".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16}, {".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.extension);
        const std::string path = path_ + kind.extension;
        ASSERT_TRUE(WriteTone(path, kind.format, kRate, kSeconds));
        // Each kind gets its own graph, and the calls go to the graph object directly rather than
        // through separate interfaces.
        std::shared_ptr<FilterGraph> graph;
        ASSERT_EQ(CreateFilterGraph(graph), plat::S_OK);
        EXPECT_EQ(graph->RenderFile(path.c_str(), nullptr), plat::S_OK);
        EXPECT_EQ(graph->Run(), plat::S_OK);
        LONG code = 0;
        LONG_PTR param1 = 0;
        LONG_PTR param2 = 0;
        EXPECT_EQ(graph->GetEvent(&code, &param1, &param2, 10000), plat::S_OK);
        EXPECT_EQ(code, EC_COMPLETE);
        std::remove(path.c_str());
    }
}

TEST_F(FilterGraphTest, ACutOffPieceOfUnknownLengthIsRefused) {
    // Cutting the file to nine tenths of its size removes its end, so its length cannot be learnt
    // and the render is refused.
    std::filesystem::resize_file(path_, std::filesystem::file_size(path_) * 9 / 10);
    EXPECT_EQ(graph_->RenderFile(path_.c_str(), nullptr), VFW_E_CANNOT_RENDER);
}

TEST_F(FilterGraphTest, DataPathIsFoundIgnoringCaseWithEitherSeparator) {
    const ScratchFolder scratch;
    std::filesystem::create_directories("Data/Music");
    // The file is written with capitals and forward slashes, then asked for in lower case with
    // backslashes, and must still render.
    ASSERT_TRUE(WriteTone("Data/Music/Piece.OGG", SF_FORMAT_OGG | SF_FORMAT_VORBIS, kRate, kSeconds));
    EXPECT_EQ(graph_->RenderFile("data\\music\\piece.ogg", nullptr), plat::S_OK);
}

}  // namespace
