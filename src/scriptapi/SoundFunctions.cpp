// Script functions on the named sounds of the sound bank, the music task
// and the two volume settings.
#include <string>

#include "Sound/NAudio.h"
#include "Sound/NSoundCache.h"
#include "Sound/PMusic.h"
#include "core/Settings.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// The bank's sound named by the checked text of argument 1; empty without a
// bank or such a sound.
CPRefPtr<CNSound> NamedSoundArg(lua_State* state) {
    const std::string name(ReadCheckedTextArg(state, 1));
    CNAudio* const bank = GetSoundBank();
    return bank == nullptr ? CPRefPtr<CNSound>() : bank->GetSound(name);
}

// True only for the boolean true itself.
bool StrictFlagArg(lua_State* state, int index) {
    return lua_type(state, index) == LUA_TBOOLEAN && lua_toboolean(state, index) != 0;
}

void StopAndRewind(CNSound& sound) {
    sound.Stop();
    sound.Rewind();
}

// Loads the piece named by argument 1; false when there is no music task or
// no name.
bool PlayMusicArg(lua_State* state, bool loop) {
    const std::optional<std::string_view> name = ReadTextArg(state, 1);
    CPMusic* const music = GetMusic();
    if (!name || music == nullptr) {
        return false;
    }
    music->Play(std::string(*name), loop);
    return true;
}

}  // namespace

namespace scriptfn {

int PlaySpecialSound(lua_State* state) {
    const std::string name(ReadCheckedTextArg(state, 1));
    return WithService(GetSoundBank(), [&](CNAudio& bank) { bank.PlaySound(name); });
}

// Answers false only when a playing sound is asked to keep playing, and
// nothing for a refused position.
int PlaySpecialSound3D(lua_State* state) {
    const std::string name(ReadCheckedTextArg(state, 1));
    CNAudio* const bank = GetSoundBank();
    const std::optional<D3DXVECTOR3> at = ReadCheckedVectorArgs(state, 2, kAnyDistance, "PlaySpecialSound3D");
    if (bank == nullptr || !at) {
        return 0;
    }
    const CPRefPtr<CNSound> sound = bank->GetSound(name);
    bool started = true;
    if (sound) {
        SetSound3DPosition(sound, *at, D3DXVECTOR3());
        const bool keep = StrictFlagArg(state, 6);
        started = !(sound->IsPlaying() && keep);
        if (started) {
            if (sound->IsPlaying()) {
                StopAndRewind(*sound);
            }
            sound->Play(0, StrictFlagArg(state, 5) ? plat::audio::DSBPLAY_LOOPING : 0);
        }
    }
    lua_pushboolean(state, started ? 1 : 0);
    return 1;
}

// The velocity is set only when all three of its numbers are given.
int UpdateSoundPosition(lua_State* state) {
    const std::optional<std::string_view> name = ReadTextArg(state, 1);
    CNAudio* const bank = GetSoundBank();
    if (!name || bank == nullptr) {
        return 0;
    }
    const bool hasVelocity = lua_isnumber(state, 5) && lua_isnumber(state, 6) && lua_isnumber(state, 7);
    const std::optional<D3DXVECTOR3> at = ReadCheckedVectorArgs(state, 2, kAnyDistance, "UpdateSoundPosition");
    const std::optional<D3DXVECTOR3> velocity =
        hasVelocity ? ReadCheckedVectorArgs(state, 5, kAnyDistance, "UpdateSoundPosition") : D3DXVECTOR3();
    if (!at || !velocity) {
        return 0;
    }
    if (const CPRefPtr<CNSound> sound = bank->GetSound(std::string(*name))) {
        SetSound3DPosition(sound, *at, *velocity);
    }
    return 0;
}

int StopSpecialSound(lua_State* state) {
    return WithService(NamedSoundArg(state).Get(), [](CNSound& sound) { sound.Stop(); });
}

int IsSpecialSoundPlaying(lua_State* state) {
    const CPRefPtr<CNSound> sound = NamedSoundArg(state);
    return PushFlag(state, sound && sound->IsPlaying());
}

int StopSounds(lua_State*) {
    WithService(GetSoundCache(), [](CNSoundCache& cache) { cache.StopAndRewindAll(); });
    for (CNSound* const sound : CNSound::GetLiveSounds()) {
        sound->Stop();
    }
    return 0;
}

// The music task starts the piece at its next pass and again at every end.
int PlayMusic(lua_State* state) {
    PlayMusicArg(state, true);
    return 0;
}

// Started at once; its end is reported to the script "main".
int PlayMusicNoLoop(lua_State* state) {
    if (PlayMusicArg(state, false)) {
        GetMusic()->Begin();
    }
    return 0;
}

// The task stays in the kernel, ready for the next piece.
int StopPlayingMusic(lua_State*) {
    return WithService(GetMusic(), [](CPMusic& music) { music.End(); });
}

int GetMusicName(lua_State* state) {
    const CPMusic* const music = GetMusic();
    if (music == nullptr) {
        return 0;
    }
    PushText(state, music->GetFileName());
    return 1;
}

int GetSoundVolume(lua_State* state) { return PushNumber(state, g_Settings.soundVolume); }

int SetSoundVolume(lua_State* state) {
    g_Settings.soundVolume = ReadFloatArg(state, 1);
    return WithService(GetSoundBank(), [](CNAudio& bank) { bank.SetSoundVolume(g_Settings.soundVolume); });
}

int GetMusicVolume(lua_State* state) { return PushNumber(state, g_Settings.musicVolume); }

int SetMusicVolume(lua_State* state) {
    g_Settings.musicVolume = ReadFloatArg(state, 1);
    return WithService(GetSoundBank(), [](CNAudio& bank) { bank.SetMusicVolume(g_Settings.musicVolume); });
}

}  // namespace scriptfn
