#pragma once

#include <cstdint>
#include <string>

#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"

// One particle of a level burst, as the particle manager spawns it.
struct LevelParticleSpawn {
    std::string Name;
    plat::gfxx::D3DXVECTOR3 Position;
    plat::gfxx::D3DXVECTOR3 Velocity;
    plat::gfxx::D3DXVECTOR3 Acceleration;
    float Values[3] = {0.5f, 0.0f, 1.0f};
    uint8_t Flags[2] = {1, 0};
};

// The input task's held flags and cursor the puzzle and the player's vehicle
// read.
struct LevelInput {
    bool LeftButtonHeld = false;
    bool KeyLeftHeld = false;
    bool KeyRightHeld = false;
    bool KeyUpHeld = false;
    bool KeyDownHeld = false;
    bool KeyFireHeld = false;
    // In pixels of the configured screen.
    int32_t CursorX = 0;
    int32_t CursorY = 0;
};

// Everything the level asks of the rest of the program while it plays: the
// sound bank, the particle manager, the script host and the input task. The
// level holds one; tests hand it one that records what was asked.
class LevelServices {
public:
    virtual ~LevelServices() = default;

    // A named sound, once, from its start; an unknown name plays nothing.
    virtual void PlaySound(const std::string& name) = 0;
    // A particle of a named definition; an unknown name spawns nothing.
    virtual void SpawnParticle(const LevelParticleSpawn& particle) = 0;
    // Queued for the script of that name; dropped when it does not run.
    virtual void SendCommand(const std::string& script, const std::string& command, const std::string& params) = 0;
    virtual LevelInput ReadInput() const = 0;
    // A model by file name ("finish.rdf") drawn from layerBase on, never
    // empty: a bare object named after the file where none loads.
    virtual CPRefPtr<CPGameObject> LoadModel(const std::string& file, int32_t layerBase) {
        return CPRefPtr<CPGameObject>(new CPGameObject(file));
    }
};
