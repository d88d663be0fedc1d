/*
 * Plays a level without a window by handing the level recording services and stepping it by hand
 * at a fixed 1/60 s frame time. Won loads and starts the level, waits for it to come to rest, then
 * spends the look time. It then plays each move in turn: wait for rest, press the key, step until
 * the roll begins, release the key. Last it waits for the level's completion event. The raw
 * services_ pointer, the level that owns it, and the global DeltaTime are the state shared between
 * passes.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/FrameValues.h"
#include "core/PRefObject.h"
#include "game/puzzle/LevelFixture.h"
#include "game/puzzle/LevelSolver.h"
#include "game/puzzle/PLevel.h"
#include "support/KeptShadowMatrix.h"

namespace gamedata {

// Plays a level on the level's own rules with recording services, a pass a
// sixtieth of a second: every roll's key is held until the roll starts. A
// watch, when given, looks at the level after every pass; a look, when
// given, is the time the player looks at the board before the first roll.
class HeadlessPlay {
public:
    HeadlessPlay() {
        auto recording = std::make_unique<level_test::RecordingServices>();
        // The raw pointer is taken before ownership moves into the level, so it stays valid only
        // while level_ lives.
        services_ = recording.get();
        level_ = std::make_unique<CPLevel>(std::move(recording));
    }
    // The level goes first so nothing it owns outlives it; DeltaTime is global, so it is zeroed
    // before the next test runs.
    ~HeadlessPlay() {
        level_.reset();
        DeltaTime = 0.0f;
        CollectGarbage();
    }

    void Watch(std::function<void(const CPLevel&)> watch) { watch_ = std::move(watch); }
    void LookFirst(float seconds) { look_ = seconds; }

    bool Won(const std::string& name, const std::vector<LevelMove>& moves) {
        if (!level_->Load(name, false, false)) {
            return false;
        }
        level_->Start();
        if (!PassUntil([this] { return Resting(); })) {
            return false;
        }
        // The look time becomes whole passes, truncated: 0.5 s gives 30 passes, 0.01 s gives none.
        for (int pass = 0; pass < static_cast<int>(look_ * kPassesASecond); ++pass) {
            Pass();
        }
        for (const LevelMove move : moves) {
            if (!PassUntil([this] { return Resting(); })) {
                return false;
            }
            Hold(move, true);
            // A roll has begun once the block leaves rest or the move count changes; releasing the
            // key right after keeps it to one roll.
            const int32_t before = level_->Moves;
            // This wait's result is not checked; a roll that never starts shows up at the next
            // wait for rest or at the final event check.
            PassUntil([&] { return !level_->BlockAtRest || level_->Moves != before; });
            Hold(move, false);
        }
        PassUntil([this] { return Sent("command game_interface complete 1"); });
        // A win needs the complete event and no again event among everything the services
        // recorded.
        return Sent("command game_interface complete 1") && !Sent("command game_interface again 1");
    }

    int32_t Moves() const { return level_->Moves; }

private:
    bool Resting() const {
        return level_->OpeningDone && level_->BlockAtRest && !level_->DroppingIn && level_->AnimatingCells.empty();
    }

    void Hold(LevelMove move, bool held) {
        LevelInput& input = services_->input;
        (move == LevelMove::Left    ? input.KeyLeftHeld
         : move == LevelMove::Right ? input.KeyRightHeld
         : move == LevelMove::Up    ? input.KeyUpHeld
                                    : input.KeyDownHeld) = held;
    }

    template <typename Test>
    bool PassUntil(const Test& test) {
        // At most 2000 passes, about 33 seconds of game time; the test's final value is returned,
        // so running out gives false.
        for (int i = 0; i < 2000 && !test(); ++i) {
            Pass();
        }
        return test();
    }

    void Pass() {
        DeltaTime = 1.0f / kPassesASecond;
        level_->Update();
        if (watch_) {
            watch_(*level_);
        }
    }

    bool Sent(const std::string& event) const {
        for (const std::string& e : services_->events) {
            if (e == event) {
                return true;
            }
        }
        return false;
    }

    KeptShadowMatrix shadow_;
    level_test::RecordingServices* services_ = nullptr;
    std::unique_ptr<CPLevel> level_;
    static constexpr float kPassesASecond = 60.0f;

    std::function<void(const CPLevel&)> watch_;
    float look_ = 0.0f;
};

}  // namespace gamedata
