/*
 * Connects a level's requests to the running engine: sounds go to the sound bank, script commands
 * go to the script manager, and input is read from the input object. Each call does nothing, or
 * reads no input, when that engine part is absent.
 */
#include "game/EngineLevelServices.h"

#include "Input/NInput.h"
#include "Sound/NAudio.h"
#include "script/PScriptManager.h"

void EngineLevelServices::PlaySound(const std::string& name) {
    if (CNAudio* const bank = GetSoundBank()) {
        bank->PlaySound(name);
    }
}

// Particles join when the particle manager comes into the program.
void EngineLevelServices::SpawnParticle(const LevelParticleSpawn&) {}

void EngineLevelServices::SendCommand(const std::string& script, const std::string& command,
                                      const std::string& params) {
    if (CPScriptManager* const scripts = GetScriptManager()) {
        scripts->SendCommandByName(script, command, params);
    }
}

LevelInput EngineLevelServices::ReadInput() const {
    const CNInput* const input = GetInput();
    if (input == nullptr) {
        // With no input object every LevelInput field takes its default, so nothing reads as held.
        return {};
    }
    // Aggregate order must follow LevelInput's field order: left button, then the left, right, up
    // and down keys.
    return {input->LeftButtonHeld(), input->KeyLeftHeld(), input->KeyRightHeld(), input->KeyUpHeld(),
            input->KeyDownHeld()};
}
