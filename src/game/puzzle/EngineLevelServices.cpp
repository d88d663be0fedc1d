/*
 * Forwards the level's requests to the running game's subsystems, fetching each one through a Get
 * accessor on every call. When that subsystem is absent, a call does nothing or returns defaults.
 * The exception is LoadModel, which falls back to the base class's loader. SpawnParticle copies
 * the level's spawn into the particle manager's own record form, field by field.
 */
#include "game/puzzle/EngineLevelServices.h"

#include "Input/NInput.h"
#include "Sound/NAudio.h"
#include "scene/PMeshLibrary.h"
#include "scene/PParticlesManager.h"
#include "script/PScriptManager.h"

void EngineLevelServices::PlaySound(const std::string& name) {
    if (CNAudio* const bank = GetSoundBank()) {
        bank->PlaySound(name);
    }
}

void EngineLevelServices::SpawnParticle(const LevelParticleSpawn& particle) {
    CPParticlesManager* const particles = GetParticlesManager();
    if (particles == nullptr) {
        return;
    }
    // The spawn's three values map in order to size, growth and life. Its first two flags map to
    // fade and streak, where any nonzero value means on.
    ParticleSpawnRecord record;
    record.name = particle.Name;
    record.position = particle.Position;
    record.velocity = particle.Velocity;
    record.acceleration = particle.Acceleration;
    record.size = particle.Values[0];
    record.growth = particle.Values[1];
    record.life = particle.Values[2];
    record.fade = particle.Flags[0] != 0;
    record.streak = particle.Flags[1] != 0;
    particles->SpawnParticle(record);
}

void EngineLevelServices::SendCommand(const std::string& script, const std::string& command,
                                      const std::string& params) {
    if (CPScriptManager* const scripts = GetScriptManager()) {
        scripts->SendCommandByName(script, command, params);
    }
}

LevelInput EngineLevelServices::ReadInput() const {
    const CNInput* const input = GetInput();
    if (input == nullptr) {
        // With no input device the level reads a default LevelInput: nothing held, and the cursor
        // as LevelInput's defaults leave it.
        return {};
    }
    LevelInput read{input->LeftButtonHeld(), input->KeyLeftHeld(), input->KeyRightHeld(), input->KeyUpHeld(),
                    input->KeyDownHeld(),    input->KeyFireHeld()};
    // The cursor is filled in after the held buttons and keys, through the input's out-parameters.
    input->GetMousePosition(read.CursorX, read.CursorY);
    return read;
}

CPRefPtr<CPGameObject> EngineLevelServices::LoadModel(const std::string& file, int32_t layerBase) {
    CPMeshLibrary* const library = GetMeshLibrary();
    // A missing mesh library is handled the same way as a model the library fails to load.
    CPRefPtr<CPGameObject> model = library != nullptr ? library->LoadModel(file, layerBase) : nullptr;
    // Neither the model nor the fallback loads: the level still gets an
    // object to place, which draws nothing.
    return model ? model : LevelServices::LoadModel(file, layerBase);
}
