#pragma once

#include "game/puzzle/LevelServices.h"

// Services for a level that runs without the game around it, as the level
// tool's checks and solver run it: no sound, no particles, no input; of the
// commands only the win is noted.
class HeadlessLevelServices : public LevelServices {
public:
    void PlaySound(const std::string&) override {}
    void SpawnParticle(const LevelParticleSpawn&) override {}
    void SendCommand(const std::string& script, const std::string& command, const std::string&) override {
        if (script == "game_interface" && command == "complete") {
            won_ = true;
        }
    }
    LevelInput ReadInput() const override { return {}; }

    bool HasWon() const { return won_; }
    void ClearWon() { won_ = false; }

private:
    bool won_ = false;
};
