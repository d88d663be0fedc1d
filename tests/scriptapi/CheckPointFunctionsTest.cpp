/*
 * Checks the script functions that show and move level checkpoints. The fixture builds a level
 * with two hidden checkpoints at (7, 8, 9), runs probe scripts against it, and reads back the
 * commands the main script received. The cases cover the checkpoint at NextCheckPoint, an index
 * past the last checkpoint, and an empty checkpoint list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/puzzle/PLevel.h"
#include "scene/PGameObject.h"
#include "script/PScriptManager.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

// A level with two hidden checkpoints and a main script that hears what the
// checkpoint functions send.
class CheckPointFunctionsTest : public ::testing::Test {
protected:
    CheckPointFunctionsTest() {
        for (const char* name : {"gate1", "gate2"}) {
            LevelCheckPoint checkPoint;
            checkPoint.Object = new CPGameObject(name);
            checkPoint.Object->SetVisible(false);
            // Both gates start at (7, 8, 9), so a later position check can tell which one moved.
            checkPoint.Object->SetPosition(D3DXVECTOR3(7.0f, 8.0f, 9.0f));
            level->CheckPoints.push_back(checkPoint);
        }
        // The main script is registered under "main", and the tests read the checkpoint functions'
        // commands back from it.
        scripts.AddScript(main, {"main"});
    }
    ~CheckPointFunctionsTest() override {
        // The level is destroyed before garbage collection runs, so its checkpoint objects are
        // gone by the time the collector runs.
        level.reset();
        CollectGarbage();
    }

    // Every command the main script has read.
    std::string MainHeard() {
        // Update lets the main script read its pending commands before its "seen" global is read.
        main->Update();
        return ScriptGlobal(*main, "seen");
    }
    const CPGameObject* Gate(size_t index) const { return level->CheckPoints[index].Object.Get(); }

    std::unique_ptr<CPLevel> level = std::make_unique<CPLevel>();
    CPScriptManager scripts;
    CPRefPtr<CPLuaScript> main = StartTestScript("main", kCommandReader);
};

TEST_F(CheckPointFunctionsTest, ShowingTheNextCheckpointMakesItCurrentAndVisible) {
    level->NextCheckPoint = 1;
    // The string '6' is taken as the number 6, and the new position gets z 0.
    RunProbe("ShowCheckPoint() ChangeCheckpointPosition(5, '6')");
    EXPECT_EQ(level->CurrentCheckPoint.Get(), Gate(1));
    EXPECT_TRUE(Gate(1)->IsVisible());
    EXPECT_FALSE(Gate(0)->IsVisible());
    EXPECT_EQ(Gate(1)->GetPosition(), D3DXVECTOR3(5.0f, 6.0f, 0.0f));
    EXPECT_EQ(Gate(0)->GetPosition(), D3DXVECTOR3(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(level->NextCheckPoint, 1u) << "showing does not move on";
    EXPECT_EQ(MainHeard(), "say_show();");
}

TEST_F(CheckPointFunctionsTest, PastTheLastCheckpointNoneIsShown) {
    RunProbe("ShowCheckPoint()");
    EXPECT_EQ(level->CurrentCheckPoint.Get(), Gate(0));
    // An index equal to the checkpoint count is one past the last checkpoint.
    level->NextCheckPoint = level->CheckPoints.size();
    RunProbe("ShowCheckPoint() ChangeCheckpointPosition(5, 6)");
    EXPECT_EQ(level->CurrentCheckPoint.Get(), nullptr);
    EXPECT_EQ(Gate(0)->GetPosition(), D3DXVECTOR3(7.0f, 8.0f, 9.0f)) << "the one shown before stays put";
    EXPECT_EQ(MainHeard(), "say_show();") << "once, for the first";
}

TEST_F(CheckPointFunctionsTest, WithoutCheckpointsNothingIsShown) {
    level->CheckPoints.clear();
    RunProbe("ShowCheckPoint() ChangeCheckpointPosition(5, 6)");
    EXPECT_EQ(level->CurrentCheckPoint.Get(), nullptr);
    EXPECT_EQ(MainHeard(), "");
}

}  // namespace
