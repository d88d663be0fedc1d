/*
 * Checks that CPObjUpdater runs a member function of an owner that is not a task inside a kernel
 * pass, placed by its order key among ordinary tasks, and that after End it drops out of later
 * passes. NamedTask and Puzzle each append a name to one shared log, so the log records the order
 * of a pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PKernel.h"
#include "platform/ScriptedMessageSource.h"
#include "scene/PObjUpdater.h"

namespace {

class NamedTask : public CPTask {
public:
    NamedTask(std::vector<std::string>* log, std::string name, int32_t key) : log_(log), name_(std::move(name)) {
        SetOrderKey(key);
    }
    void Update() override { log_->push_back(name_); }
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return "NamedTask"; }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// An owner that is not a task, as the level is.
struct Puzzle {
    std::vector<std::string>* log;
    bool Update() {
        log->push_back("puzzle");
        return true;
    }
};

TEST(ObjUpdaterTest, RunsItsOwnerInOrderWithinOnePass) {
    g_AppActive = 1;
    std::vector<std::string> log;
    plat::win::ScriptedMessageSource messages;
    CPKernel kernel;
    kernel.SetMessageSource(&messages);
    Puzzle puzzle{&log};
    // The updater calls Puzzle::Update on the given puzzle; its order key is set after it is
    // built, not through the constructor.
    const CPRefPtr<CPObjUpdater> updater(new CPObjUpdater(CPTask::KindNone, &puzzle, &Puzzle::Update));
    updater->SetOrderKey(500);
    kernel.AddTask(new NamedTask(&log, "particles", 9000));
    kernel.AddTask(updater);
    kernel.AddTask(new NamedTask(&log, "main", 20));
    EXPECT_STREQ(updater->GetTypeName(), "CPObjUpdater");
    EXPECT_EQ(updater->GetKind(), CPTask::KindNone);

    kernel.RunPass();
    // The order main, puzzle, particles follows the keys 20, 500 and 9000, not the order in which
    // the tasks were added.
    EXPECT_EQ(log, (std::vector<std::string>{"main", "puzzle", "particles"}));

    // After End, the next pass skips the updater while the other tasks still run.
    updater->End();
    log.clear();
    kernel.RunPass();
    EXPECT_EQ(log, (std::vector<std::string>{"main", "particles"}));
    kernel.KillAllTasks();
    CollectGarbage();
}

}  // namespace
