/*
 * Binds each of the level's services to the running game: sound, particles, script commands, input
 * and model loading. Each one is overridden from LevelServices.
 */
#pragma once

#include "game/puzzle/LevelServices.h"

// The level's services in the running game.
class EngineLevelServices : public LevelServices {
public:
    void PlaySound(const std::string& name) override;
    void SpawnParticle(const LevelParticleSpawn& particle) override;
    void SendCommand(const std::string& script, const std::string& command, const std::string& params) override;
    LevelInput ReadInput() const override;
    CPRefPtr<CPGameObject> LoadModel(const std::string& file, int32_t layerBase) override;
};
