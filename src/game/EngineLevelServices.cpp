#include "game/EngineLevelServices.h"

#include "script/PScriptManager.h"

// The sound bank, the particle manager and the input task are joined here as
// they come into the program; until then sounds and particles are skipped and
// no key is held.
void EngineLevelServices::PlaySound(const std::string&) {}

void EngineLevelServices::SpawnParticle(const LevelParticleSpawn&) {}

void EngineLevelServices::SendCommand(const std::string& script, const std::string& command,
                                      const std::string& params) {
    if (CPScriptManager* const scripts = GetScriptManager()) {
        scripts->SendCommandByName(script, command, params);
    }
}

LevelInput EngineLevelServices::ReadInput() const { return {}; }
