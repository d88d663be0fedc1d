/*
 * Tests the sound bank, built with a factory that hands it the fixture's recording device, so
 * every buffer, format and listener call it makes can be read back from record. InitWith writes a
 * sounds.dat list and calls Init, which sets the output format and then makes one named sound per
 * list line, with lines naming one wave sharing its samples. GetSound, PlaySound and the volume
 * setters then work on those sounds. Other cases cover failed start-up steps, the shared sound
 * cache, shutdown order and how loaded samples count against live memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Sound/NAudio.h"
#include "Sound/PMusic.h"
#include "Sound/SoundListLoader.h"
#include "SoundFixture.h"
#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/LiveMemory.h"
#include "platform/audio/RecordingMusicStream.h"
#include "support/AllocationWatch.h"
#include "support/FileOpens.h"
#include "support/LoadRoom.h"

using namespace plat::audio;
using plat::gfxx::D3DXVECTOR3;

namespace {

class AudioTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        WriteSoundFile("mono.wav", PcmWave(1, 16, 22050, std::string(64, '\x10')));
    }

    void TearDown() override {
        // The bank is destroyed before the fixture's TearDown, so its sounds go before the garbage
        // collection and settings reset there.
        bank.reset();
        SoundFixture::TearDown();
    }

    // The bank over the recording device, opened on sounds.dat holding text.
    void InitWith(const std::string& soundList) {
        WriteBytes("data/sounds/sounds.dat", Bytes(soundList));
        bank->Init(nullptr);
    }

    // The factory fills in the shared recording device and reports success; the failure test swaps
    // in its own factory to make device creation fail.
    std::unique_ptr<CNAudio> bank = std::make_unique<CNAudio>([this](std::shared_ptr<Device>& made) {
        made = device;
        return plat::S_OK;
    });
};

TEST_F(AudioTest, BankAndItsCachePublishThemselvesWhileTheyLive) {
    EXPECT_EQ(GetSoundBank(), bank.get());
    // The cache appears only once Init has run, and both published pointers go back to null when
    // the bank is destroyed.
    EXPECT_EQ(GetSoundCache(), nullptr);
    InitWith("");
    EXPECT_NE(GetSoundCache(), nullptr);
    bank.reset();
    EXPECT_EQ(GetSoundBank(), nullptr);
    EXPECT_EQ(GetSoundCache(), nullptr);
}

TEST_F(AudioTest, OutputFormatComesFromTheSettings) {
    const struct {
        int32_t bits;
        int32_t channels;
        WORD blockAlign;
        DWORD bytesPerSecond;
    } cases[] = {{16, 2, 4, 88200}, {8, 2, 2, 44100}, {16, 1, 2, 44100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits * 10 + c.channels);
        g_Settings.bitrate = c.bits;
        g_Settings.channels = c.channels;
        InitWith("");
        ASSERT_TRUE(record->outputFormat.has_value());
        EXPECT_EQ(DWORD{record->outputFormat->nSamplesPerSec}, 22050u);
        EXPECT_EQ(record->outputFormat->wBitsPerSample, c.bits);
        EXPECT_EQ(record->outputFormat->nBlockAlign, c.blockAlign);
        EXPECT_EQ(DWORD{record->outputFormat->nAvgBytesPerSec}, c.bytesPerSecond);
    }
}

TEST_F(AudioTest, SoundListMakesNamedSoundsOfTheirKind) {
    // The first line starts with // and makes no sound. The kind is matched in any case, so 3D and
    // 3d both mark a 3D sound while stereo does not; a quoted name keeps its semicolon and a
    // fourth field is ignored.
    InitWith("// name; wave; kind\r\n"
             "plain;mono.wav\r\n"
             "placed;mono.wav;3D\r\n"
             "other;mono.wav;stereo\r\n"
             "\"quoted;name\";mono.wav;3d;ignored\r\n"
             "broken;missing.wav;3d\r\n");
    const struct {
        const char* name;
        bool loaded;
        bool is3D;
    } cases[] = {{"plain", true, false},
                 {"placed", true, true},
                 {"other", true, false},
                 {"quoted;name", true, true},
                 {"broken", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CPRefPtr<CNSound> sound = bank->GetSound(c.name);
        ASSERT_EQ(static_cast<bool>(sound), c.loaded);
        if (c.loaded) {
            EXPECT_EQ(sound->Is3D(), c.is3D);
            ASSERT_EQ(sound->GetBuffer3D() != nullptr, c.is3D);
        }
        if (c.is3D) {
            EXPECT_EQ(sound->GetParams3D().flMinDistance, 1.0f);
            EXPECT_EQ(sound->GetParams3D().flMaxDistance, 1000.0f);
        }
    }
    EXPECT_TRUE(log.Contains("DXError if Sound/NSound on line 46"));
}

TEST_F(AudioTest, LaterLineOfANameWinsAndNamesOfOneWaveHaveBuffersOfTheirOwn) {
    // Two lines name step; the later, 3D one replaces the earlier, whose buffer the collection
    // releases.
    InitWith("step;mono.wav\r\nstep;mono.wav;3d\r\necho;mono.wav\r\n");
    CollectGarbage();
    const CPRefPtr<CNSound> step = bank->GetSound("step");
    const CPRefPtr<CNSound> echo = bank->GetSound("echo");
    EXPECT_TRUE(step->Is3D());
    EXPECT_TRUE(record->voices.front()->released);
    // echo uses the same wave as step but gets its own sound object, so both can play at once.
    ASSERT_NE(step.Get(), echo.Get());
    bank->PlaySound("step");
    bank->PlaySound("echo");
    EXPECT_TRUE(step->IsPlaying());
    EXPECT_TRUE(echo->IsPlaying());
}

TEST_F(AudioTest, UnknownNameIsEmptyAndRememberedOnce) {
    InitWith("plain;mono.wav\r\n");
    EXPECT_FALSE(bank->GetSound("nothing"));
    EXPECT_FALSE(bank->GetSound("nothing"));
    // Asking for an unknown name stores one empty entry under it, so the map holds plain and
    // nothing, 2 in all, however often it is asked.
    EXPECT_EQ(bank->GetNamedSounds().count("nothing"), 1u);
    EXPECT_EQ(bank->GetNamedSounds().size(), 2u);
    bank->PlaySound("nothing");
}

TEST_F(AudioTest, PlaySoundRestartsAOneShotAndLeavesALoopWhereItIs) {
    InitWith("plain;mono.wav\r\n");
    RecordedVoice& voice = *record->voices.back();
    bank->PlaySound("plain");
    EXPECT_TRUE(voice.playing);
    EXPECT_FALSE(voice.looping);
    voice.position = 32;
    bank->PlaySound("plain");
    EXPECT_EQ(voice.position, 0u);
    EXPECT_TRUE(voice.playing);

    voice.position = 32;
    // With looping asked for, the position stays at 32 and the voice is marked looping.
    bank->PlaySound("plain", true);
    EXPECT_EQ(voice.position, 32u);
    EXPECT_TRUE(voice.looping);
}

TEST_F(AudioTest, VolumesAreStoredAsSettingsAndReachSoundsAndMusic) {
    auto musicRecord = std::make_shared<MusicRecord>();
    const CPRefPtr<CPMusic> music(new CPMusic([musicRecord](std::shared_ptr<FilterGraph>& graph) {
        graph = std::make_shared<FilterGraph>(RecordingMusicStream::Opener(musicRecord));
        return plat::S_OK;
    }));
    g_Settings.soundVolume = 1.0f;
    g_Settings.musicVolume = 0.25f;
    InitWith("a;mono.wav\r\nb;mono.wav\r\n");
    EXPECT_EQ(Volume(*bank->GetSound("a")), 0);
    EXPECT_EQ(music->GetVolume(), 0.25f);

    bank->SetSoundVolume(0.5f);
    bank->SetMusicVolume(0.75f);
    // SetSoundVolume reaches every named sound, not only one, and writes the value back into the
    // settings; 0.5 gives -437 hundredths.
    EXPECT_EQ(Volume(*bank->GetSound("a")), -437);
    EXPECT_EQ(Volume(*bank->GetSound("b")), -437);
    EXPECT_EQ(g_Settings.soundVolume, 0.5f);
    EXPECT_EQ(g_Settings.musicVolume, 0.75f);
    EXPECT_EQ(music->GetVolume(), 0.75f);
}

TEST_F(AudioTest, ListenerIsPlacedAtTheOriginWithItsTopDown) {
    InitWith("");
    bank->PlaceListener();
    ASSERT_TRUE(record->listener.has_value());
    EXPECT_EQ(record->listener->vPosition, (D3DVECTOR{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(record->listener->vVelocity, (D3DVECTOR{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(record->listener->vOrientFront, (D3DVECTOR{0.0f, 0.0f, 1.0f}));
    // The listener faces +z with its top along -y, and the bank keeps a copy of the values it
    // passed in.
    EXPECT_EQ(record->listener->vOrientTop, (D3DVECTOR{0.0f, -1.0f, 0.0f}));
    EXPECT_EQ(bank->GetListenerParams().vOrientTop, (D3DVECTOR{0.0f, -1.0f, 0.0f}));
}

TEST_F(AudioTest, SoundsArePlacedIn3DAndPlainSoundsAreLeftAlone) {
    InitWith("placed;mono.wav;3d\r\nplain;mono.wav\r\n");
    SetSound3DPosition(bank->GetSound("placed"), D3DXVECTOR3(1.0f, 2.0f, 3.0f), D3DXVECTOR3(0.0f, 0.0f, -1.0f));
    SetSound3DDistances(bank->GetSound("placed"), 2.0f, 50.0f);
    // A non-3D sound and a null pointer are passed in as well; the checks read only the first
    // voice, which belongs to placed, the list's first line.
    SetSound3DPosition(bank->GetSound("plain"), D3DXVECTOR3(1.0f, 2.0f, 3.0f), D3DXVECTOR3());
    SetSound3DPosition(nullptr, D3DXVECTOR3(), D3DXVECTOR3());
    const DS3DBUFFER& placed = record->voices.front()->params;
    EXPECT_EQ(placed.vPosition, (D3DVECTOR{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(placed.vVelocity, (D3DVECTOR{0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(placed.flMinDistance, 2.0f);
    EXPECT_EQ(placed.flMaxDistance, 50.0f);
}

TEST_F(AudioTest, FailedStartUpCallsAreReportedAndDecideWhatStillWorks) {
    const struct {
        const char* name;
        std::optional<AudioCall> call;
        int line;
        bool loadsLater;
    } cases[] = {
        {"no device", std::nullopt, 61, false},
        {"cooperative level", AudioCall::SetCooperativeLevel, 62, false},
        {"primary buffer", AudioCall::CreateSoundBuffer, 75, true},
        {"output format", AudioCall::SetFormat, 85, true},
        {"listener", AudioCall::QueryInterface, 95, true},
        {"listener values", AudioCall::GetAllParameters, 99, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        record->failures.clear();
        if (c.call) {
            record->failures[*c.call] = plat::E_FAIL;
        }
        bank = std::make_unique<CNAudio>([&](std::shared_ptr<Device>& made) {
            made = c.call ? device : nullptr;
            return c.call ? plat::S_OK : DSERR_NODRIVER;
        });
        InitWith("plain;mono.wav\r\n");
        EXPECT_TRUE(log.Contains("DXError if Sound/NAudio on line " + std::to_string(c.line)));
        EXPECT_TRUE(bank->GetNamedSounds().empty());
        // Failures are cleared before LoadSound, so only the state Init left behind decides
        // whether it works.
        record->failures.clear();
        EXPECT_EQ(static_cast<bool>(bank->LoadSound("mono.wav", false, true)), c.loadsLater);
        bank->PlaySound("plain");
    }
}

TEST_F(AudioTest, KeptSoundsAreSharedUntilStoppedWhileForcedOnesAreOwn) {
    InitWith("");
    const CPRefPtr<CNSound> shared = bank->LoadSound("mono.wav", false, false);
    // A second unforced load of the same name returns the cached sound; forcing, or the name in
    // another case, gives a different object.
    EXPECT_EQ(bank->LoadSound("mono.wav", false, false).Get(), shared.Get());
    EXPECT_NE(bank->LoadSound("mono.wav", false, true).Get(), shared.Get());
    EXPECT_NE(bank->LoadSound("MONO.wav", false, false).Get(), shared.Get());
    shared->Play(0, DSBPLAY_LOOPING);
    // StopAll stops the shared sound and takes it out of the cache, so the next load makes a new
    // one.
    GetSoundCache()->StopAll();
    EXPECT_FALSE(shared->IsPlaying());
    EXPECT_NE(bank->LoadSound("mono.wav", false, false).Get(), shared.Get());
}

TEST_F(AudioTest, ShutdownLetsTheSoundsGoBeforeTheDevice) {
    InitWith("named;mono.wav\r\n");
    CPRefPtr<CNSound> kept = bank->LoadSound("mono.wav", false, false);
    kept->Play(0, DSBPLAY_LOOPING);
    const CNSound* const raw = kept.Get();
    // The test drops its own reference but keeps a raw pointer, so only the cache keeps the sound
    // alive.
    kept = nullptr;

    // ReleaseSounds empties the named list and stops the cached sound; the collection then
    // releases every voice while the device is still held, and the cache goes only with the bank.
    bank->ReleaseSounds();
    EXPECT_TRUE(bank->GetNamedSounds().empty());
    EXPECT_FALSE(raw->IsPlaying());
    CollectGarbage();
    for (const auto& voice : record->voices) {
        EXPECT_TRUE(voice->released);
    }
    EXPECT_NE(bank->GetDevice(), nullptr);
    bank.reset();
    EXPECT_EQ(GetSoundCache(), nullptr);
}

// The bytes a sound's buffer plays.
std::string BufferBytes(const CNSound& sound) {
    void* audio = nullptr;
    DWORD bytes = 0;
    if (plat::Failed(sound.GetBuffer()->Lock(0, 0, &audio, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
        return {};
    }
    const std::string copy(static_cast<const char*>(audio), bytes);
    sound.GetBuffer()->Unlock(audio, bytes, nullptr, 0);
    return copy;
}

// A list naming one wave over and over (in any case) gives each line a
// sound of its own, over one copy of the samples: the wave is opened once,
// and loading the list reserves about what one sound holds (the file, the
// buffer and the mixer's copy), not that for every line.
TEST_F(AudioTest, LinesNamingOneWaveHoldItsSamplesOnceAndPlayOnTheirOwn) {
    const std::string samples(64 << 10, '\x10');
    WriteSoundFile("long.wav", PcmWave(1, 16, 22050, samples));
    std::string list;
    for (int i = 0; i < 40; ++i) {
        // Even lines name long.wav and odd ones ./LONG.wav, so the forty lines differ in case and
        // path but name one file.
        list += "s" + std::to_string(i) + (i % 2 == 0 ? ";long.wav" : ";./LONG.wav") + "\r\n";
    }
    FileOpens opens((folder.Path() / "data/sounds").string());
    size_t reserved = 0;
    {
        const AllocationWatch watch;
        InitWith(list);
        reserved = watch.Total();
    }
    EXPECT_EQ(opens.Count("long.wav"), 1);
    // If each sound held its own copy, about forty times 64 KiB would be reserved; the bound
    // allows less than four.
    EXPECT_LT(reserved, 4 * samples.size());

    const CPRefPtr<CNSound> first = bank->GetSound("s0");
    const CPRefPtr<CNSound> last = bank->GetSound("s38");
    ASSERT_TRUE(first && last);
    ASSERT_NE(first.Get(), last.Get());
    EXPECT_EQ(BufferBytes(*last), samples);
    bank->PlaySound("s0");
    bank->PlaySound("s38", true);
    // Stopping one sound leaves the other playing, and a later volume change still reaches it.
    first->Stop();
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_TRUE(last->IsPlaying());
    bank->SetSoundVolume(0.5f);
    EXPECT_EQ(Volume(*last), -437);
}

// A wave of a list that would take the live memory past its ceiling is
// refused alone, with one line naming it: the sounds before and after it
// load and play.
TEST_F(AudioTest, AWavePastTheLiveCeilingIsRefusedAloneAndTheOtherSoundsPlay) {
    wavebytes::WriteSilentWave("data/sounds/big.wav", 2 << 20);
    {
        // With the room limited for the length of Init, the 2 MiB wave is refused while the
        // 64-byte ones load.
        const LiveRoom room(1 << 20);
        InitWith("a;mono.wav\r\nb;big.wav\r\nc;mono.wav;3d\r\n");
    }
    EXPECT_FALSE(bank->GetSound("b"));
    ASSERT_TRUE(bank->GetSound("a") && bank->GetSound("c"));
    bank->PlaySound("a");
    bank->PlaySound("c");
    // Only a and c made voices, and each holds the 64 bytes of mono.wav.
    ASSERT_EQ(record->voices.size(), 2u);
    for (const auto& voice : record->voices) {
        EXPECT_TRUE(voice->playing);
        EXPECT_EQ(voice->data, std::vector<uint8_t>(64, 0x10));
    }
    ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_NE(log.Lines()[0].find("Sound Data\\Sounds\\big.wav is refused"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("would take more than the 512 MB the game may hold"), std::string::npos)
        << log.Lines()[0];
}

// The samples the sound library holds for a list's sounds count against the
// live memory, once for each wave and kind made.
TEST_F(AudioTest, AListsSamplesCountAgainstTheLiveMemory) {
    const std::string samples(1 << 20, '\x10');
    WriteSoundFile("long.wav", PcmWave(1, 16, 22050, samples));
    const uint64_t before = LiveMemory::Bytes();
    InitWith("a;long.wav\r\nb;./LONG.wav\r\nc;Long.WAV;3d\r\nd;long.wav;3D\r\ne;none.wav\r\n");
    ASSERT_TRUE(bank->GetSound("b") && bank->GetSound("d"));
    // a and b are one wave as a plain sound, and c and d the same wave as 3D, so at least two
    // copies of the 1 MiB samples are counted; e names no file.
    EXPECT_GE(LiveMemory::Bytes() - before, 2 * samples.size());
}

// A sound list that is not one says so in a single line naming the list,
// never a line for each of its would-be wave files; what it does hold of
// sounds still loads.
const char kNotText[] = "\x89\x00\x13;\x7f\n\x01\x02\n\xff;\x00;3d\n\x04\n\x05\n";

struct DamagedList {
    const char* name;
    std::string bytes;
    std::vector<std::string> loaded;
    const char* says;
};

void PrintTo(const DamagedList& c, std::ostream* out) { *out << c.name; }

class DamagedSoundListTest : public AudioTest, public ::testing::WithParamInterface<DamagedList> {};

TEST_P(DamagedSoundListTest, IsNamedOnceAndItsSoundsStillLoad) {
    InitWith(GetParam().bytes);
    std::vector<std::string> loaded;
    for (const auto& [name, sound] : bank->GetNamedSounds()) {
        if (sound) {
            loaded.push_back(name);
        }
    }
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded, GetParam().loaded);
    // The whole list may give only one log line, and that line must name sounds.dat and the
    // expected reason.
    ASSERT_EQ(log.Lines().size(), 1u) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("sounds.dat"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find(GetParam().says), std::string::npos) << log.Lines()[0];
}

// NotText loads nothing and is reported as not text; in the second list "some words" and "two;"
// have no wave file, so only one and three load and the log counts two entries left out.
INSTANTIATE_TEST_SUITE_P(
    Lists, DamagedSoundListTest,
    ::testing::Values(
        DamagedList{"NotText", std::string(kNotText, sizeof(kNotText) - 1), {}, "not a text file"},
        DamagedList{"LinesWithoutAWaveFile", "one;mono.wav\r\nsome words\r\ntwo;\r\nthree;mono.wav;3d\r\n",
                    {"one", "three"}, "entry 2 names no wave file; 2 entries left out"}),
    [](const ::testing::TestParamInfo<DamagedList>& info) { return std::string(info.param.name); });

}  // namespace
