/*
 * Tests the music task. Each CPMusic is built with a factory that gives it a graph over a
 * recording stream, or fails while graphsFail is set, so the rendered files, play state, position
 * and gain can be read from record. Play renders a piece under Data/Music, Begin starts it, and
 * Update passes notice its end. A piece played once that ends sends stop_music to the script main,
 * and Seen returns the commands main has received.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Sound/PMusic.h"
#include "platform/audio/AudioValues.h"
#include "platform/audio/RecordingMusicStream.h"
#include "script/PScriptManager.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"

using namespace plat::audio;

namespace {

// The music task over recorded pieces, with a script "main" that writes
// down the commands it gets.
class MusicTest : public testing::Test {
protected:
    void SetUp() override {
        // main must be in the manager and have run once before the music sends it anything.
        scripts->AddScript(main, {});
        main->Update();
    }

    void TearDown() override {
        // The music and main are let go before the script manager is destroyed, and the collection
        // comes last so it can delete them.
        music = nullptr;
        main = nullptr;
        scripts.reset();
        CollectGarbage();
    }

    // The commands "main" has had so far.
    std::string Seen() {
        // main runs once more so commands sent since its last run are taken in before seen is
        // read.
        main->Update();
        return ScriptGlobal(*main, "seen");
    }

    void Passes(int count) {
        for (int i = 0; i < count; ++i) {
            music->Update();
        }
    }

    ScratchFolder folder;
    LogCapture log;
    std::unique_ptr<CPScriptManager> scripts = std::make_unique<CPScriptManager>();
    CPRefPtr<CPLuaScript> main = StartTestScript("main", kCommandReader);
    std::shared_ptr<MusicRecord> record = std::make_shared<MusicRecord>();
    bool graphsFail = false;
    CPRefPtr<CPMusic> music = new CPMusic([this](std::shared_ptr<FilterGraph>& graph) {
        if (graphsFail) {
            return plat::E_FAIL;
        }
        graph = std::make_shared<FilterGraph>(RecordingMusicStream::Opener(record));
        return plat::S_OK;
    });
};

TEST_F(MusicTest, PublishesItselfAsASystemTask) {
    EXPECT_EQ(GetMusic(), music.Get());
    EXPECT_EQ(music->GetKind(), CPTask::KindSystem);
    EXPECT_STREQ(music->GetTypeName(), "CPMusic");
    music = nullptr;
    CollectGarbage();
    EXPECT_EQ(GetMusic(), nullptr);
}

TEST_F(MusicTest, PiecePlayedOnceSendsOneStopMusicAtItsEnd) {
    music->Play("theme.ogg", false);
    // Play renders the piece under Data/Music at once but does not start it; Begin does.
    EXPECT_EQ(record->rendered, std::vector<std::string>{"Data/Music/theme.ogg"});
    EXPECT_FALSE(record->playing);
    ASSERT_TRUE(music->Begin());
    EXPECT_TRUE(record->playing);
    Passes(2);
    EXPECT_EQ(Seen(), "");

    record->PlayToEnd();
    // The end is noticed on a pass after PlayToEnd; three passes still send stop_music only once.
    Passes(3);
    EXPECT_EQ(Seen(), "stop_music(theme.ogg);");
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(music->GetFileName(), "theme.ogg");
}

TEST_F(MusicTest, StoppedOrReplacedPieceSendsNothing) {
    music->Play("first.ogg", false);
    music->Begin();
    music->Play("second.ogg", false);
    music->Begin();
    Passes(1);
    music->End();
    EXPECT_FALSE(record->playing);
    EXPECT_FALSE(music->IsPlaying());
    Passes(2);
    EXPECT_EQ(Seen(), "");
    EXPECT_EQ(record->rendered, (std::vector<std::string>{"Data/Music/first.ogg", "Data/Music/second.ogg"}));
}

TEST_F(MusicTest, LoopingPieceStartsAtTheNextPassAndAgainAtEachEnd) {
    // A looping piece does not start on Play; the next Update pass starts it, and each end rewinds
    // it to 0 and plays on without sending anything.
    music->Play("loop.ogg", true);
    EXPECT_FALSE(record->playing);
    Passes(1);
    EXPECT_TRUE(record->playing);
    for (int round = 0; round < 2; ++round) {
        record->PlayToEnd();
        Passes(1);
        EXPECT_TRUE(record->playing);
        EXPECT_EQ(record->position, 0.0);
    }
    EXPECT_EQ(Seen(), "");
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(MusicTest, VolumeSetBeforeAPieceIsKeptForIt) {
    // 0.5 becomes -437 hundredths and 0 becomes -7000, as for sounds; a volume set before Play is
    // applied when the piece is rendered.
    EXPECT_EQ(music->SetVolume(0.5f), plat::S_OK);
    music->Play("theme.ogg", false);
    EXPECT_EQ(record->gain, HundredthsToGain(-437));
    music->SetVolume(0.0f);
    EXPECT_EQ(record->gain, HundredthsToGain(-7000));
}

TEST_F(MusicTest, NameWithACommaReachesMainAsSeveralParameters) {
    music->Play("a,b.ogg", false);
    music->Begin();
    record->PlayToEnd();
    Passes(1);
    // The comma splits the name into two parameters, which the script records joined by |.
    EXPECT_EQ(Seen(), "stop_music(a|b.ogg);");
}

TEST_F(MusicTest, PieceThatCannotBeRenderedPlaysNothingAndSendsNothing) {
    const struct {
        const char* name;
        const char* file;
        bool noGraph;
        bool reported;
    } cases[] = {
        {"missing file", "missing.ogg", false, true},
        {"outside the game folder", "..\\..\\theme.ogg", false, true},
        {"no graph", "theme.ogg", true, false},
    };
    // Only missing.ogg is failed by the stream; the path leaving the game folder never reaches it,
    // since rendered stays empty.
    record->failures["Data/Music/missing.ogg"] = VFW_E_NOT_FOUND;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        graphsFail = c.noGraph;
        // Play and Begin report success even when nothing could be rendered; the file cases are
        // logged, the failed graph is not.
        EXPECT_EQ(music->Play(c.file, false), plat::S_OK);
        EXPECT_FALSE(music->IsPlaying());
        EXPECT_TRUE(music->Begin());
        Passes(2);
        EXPECT_EQ(log.Contains("DXError if Sound/PMusic on line 59"), c.reported);
    }
    EXPECT_TRUE(record->rendered.empty());
    EXPECT_EQ(Seen(), "");
}

}  // namespace
