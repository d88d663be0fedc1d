/*
 * Checks the sound object against a recording audio back end. It covers the volume curve, the
 * master volume and speed factor that reach every live sound, the refusal of damaged, missing or
 * unusable files, and the live-sound list. It also covers recovery of lost buffers and the naming
 * and 3D controls. Each test makes sounds from files with MakeSound, then reads what the back end
 * saw in record->voices and what the log captured. The master volume and speed factor are static
 * and shared by all sounds, so a test that sets them changes what every sound after it starts
 * from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SoundFixture.h"
#include "support/AllocationWatch.h"

using namespace plat::audio;

namespace {

class SoundTest : public SoundFixture {
protected:
    // Every test gets a 64-byte mono 16-bit tone at 22050 Hz, which is 32 samples, to make sounds
    // from.
    void SetUp() override {
        SoundFixture::SetUp();
        WriteSoundFile("tone.wav", PcmWave(1, 16, 22050, std::string(64, '\x10')));
    }

    // A sound counts as live while its pointer is in CNSound's static live list, which
    // master-volume changes walk.
    static bool IsLive(const CNSound* sound) {
        const std::vector<CNSound*>& live = CNSound::GetLiveSounds();
        return std::find(live.begin(), live.end(), sound) != live.end();
    }
};

TEST_F(SoundTest, VolumeFollowsTheFourthPowerCurveInHundredthsOfADecibel) {
    // The cases fit -7000 × (1 − level)^4 with the fraction dropped: 0.5 gives 7000 × 0.0625 =
    // 437.5, read as -437, and 0.25 gives 7000 × 0.3164 = 2214.8, read as -2214.
    const struct {
        float level;
        LONG hundredths;
    } cases[] = {{1.0f, 0}, {0.5f, -437}, {0.25f, -2214}, {0.0f, -7000}};
    for (const auto& c : cases) {
        EXPECT_EQ(CNSound::VolumeToHundredths(c.level), c.hundredths) << c.level;
    }
}

TEST_F(SoundTest, NewSoundsTakeTheMasterVolumeAndMasterChangesReachEveryLiveSound) {
    CNSound::SetMasterVolume(0.5f);
    const CPRefPtr<CNSound> first = MakeSound("tone.wav");
    const CPRefPtr<CNSound> second = MakeSound("tone.wav");
    EXPECT_EQ(Volume(*first), -437);
    EXPECT_EQ(Volume(*second), -437);

    // The own volume of 0 gives -7000, yet the later master change puts both sounds at 0, so a
    // master change overwrites what a single sound set for itself.
    second->SetVolume(0.0f);
    EXPECT_EQ(Volume(*second), -7000);
    CNSound::SetMasterVolume(1.0f);
    EXPECT_EQ(Volume(*first), 0);
    EXPECT_EQ(Volume(*second), 0);
}

TEST_F(SoundTest, SpeedFactorWaitsForTheNextPlayAndPutsOwnVolumesBack) {
    CNSound::SetMasterVolume(1.0f);
    const CPRefPtr<CNSound> sound = MakeSound("tone.wav");
    ASSERT_EQ(sound->GetBaseFrequency(), 22050u);
    sound->SetVolume(0.25f);

    // Setting the factor alone leaves the frequency at 22050 and reads the volume back as 0
    // despite the own 0.25; the new frequency, 22050 × 1.5 = 33075, only appears at Play.
    CNSound::SetSpeedFactor(1.5f);
    EXPECT_EQ(Volume(*sound), 0);
    EXPECT_EQ(Frequency(*sound), 22050u);
    sound->Play(0, 0);
    EXPECT_EQ(Frequency(*sound), 33075u);
    EXPECT_TRUE(sound->IsPlaying());

    // The scale works from the base frequency, not from the sped-up one: 22050 × 0.5 = 11025,
    // where 33075 × 0.5 would give 16537.
    EXPECT_EQ(sound->SetFrequencyScale(0.5f), plat::S_OK);
    EXPECT_EQ(Frequency(*sound), 11025u);
}

TEST_F(SoundTest, FrequencyOutOfRangeIsReportedAndTheSoundDoesNotStart) {
    const CPRefPtr<CNSound> sound = MakeSound("tone.wav");
    // A factor of 10 asks for 220500 Hz; Play still returns S_OK, so the refusal shows only in the
    // log and in IsPlaying staying false.
    CNSound::SetSpeedFactor(10.0f);
    EXPECT_EQ(sound->Play(0, 0), plat::S_OK);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_TRUE(log.Contains("DXError if Sound/NSound on line 167"));
}

// A data chunk claiming more bytes than its file holds is damage: the sound
// is refused, by the file's name, before a buffer of the claimed size is
// reserved.
TEST_F(SoundTest, DataChunkClaimingMoreThanItsFileHoldsIsRefusedByName) {
    const struct {
        const char* name;
        std::string data;
        uint32_t claim;
    } cases[] = {{"a few bytes past the end", "abcd", 10}, {"44 bytes claiming 250 million", "", 250000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wave = PcmWave(1, 16, 22050, c.data);
        // The size field sits just before the data bytes, at the end minus the data minus its own
        // 4 bytes; for the bare header that is 44 − 0 − 4 = 40.
        WriteSoundFile("short.wav", wavebytes::ClaimedSize(wave, wave.size() - c.data.size() - 4, c.claim));
        log.Clear();
        // The watch records the largest single allocation while it lives; staying under 1 MiB
        // shows the claimed size was never reserved.
        const AllocationWatch watch;
        const CPRefPtr<CNSound> sound = MakeSound("short.wav");
        EXPECT_FALSE(sound->IsLoaded());
        EXPECT_LT(watch.Largest(), size_t{1} << 20);
        EXPECT_TRUE(log.Contains("Sound: cannot read Data\\Sounds\\short.wav: it is damaged: its data chunk claims "
                                 "more bytes than the file holds"));
    }
    // A refused file never reaches the back end, so no voice is recorded in any case.
    EXPECT_TRUE(record->voices.empty());
}

TEST_F(SoundTest, SoundWithoutABufferIsUnloadedAndEveryCallDoesNothing) {
    WriteSoundFile("stereo.wav", PcmWave(2, 16, 22050, "abcdefgh"));
    WriteSoundFile("text.wav", "not a wave at all");
    const struct {
        const char* name;
        int32_t flags;
    } cases[] = {{"missing.wav", 0}, {"text.wav", 0}, {"stereo.wav", CNSound::kFlag3D}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        const CPRefPtr<CNSound> sound = MakeSound(c.name, c.flags);
        EXPECT_FALSE(sound->IsLoaded());
        // An unloaded sound stays out of the live list, so master-volume changes skip it.
        EXPECT_FALSE(IsLive(sound.Get()));
        // Even a looping Play reports S_OK on an unloaded sound; the calls after it only have to
        // return without effect.
        EXPECT_EQ(sound->Play(0, DSBPLAY_LOOPING), plat::S_OK);
        sound->Stop();
        sound->Rewind();
        sound->SetVolume(1.0f);
        EXPECT_FALSE(sound->IsPlaying());
        EXPECT_TRUE(log.Contains("DXError if Sound/NSound on line 46"));
    }
    EXPECT_TRUE(record->voices.empty());
}

TEST_F(SoundTest, ReleasedSoundLeavesTheLiveListWhenDeleted) {
    CPRefPtr<CNSound> sound = MakeSound("tone.wav");
    CNSound* const raw = sound.Get();
    EXPECT_TRUE(IsLive(raw));
    // Dropping the last reference does not remove the sound from the list; only its deletion by
    // CollectGarbage does, and the voice is marked released at that point.
    sound = nullptr;
    EXPECT_TRUE(IsLive(raw));
    CollectGarbage();
    EXPECT_FALSE(IsLive(raw));
    EXPECT_TRUE(record->voices.back()->released);
    CNSound::SetMasterVolume(0.5f);
}

TEST_F(SoundTest, LostBufferIsRestoredRefilledAndRewoundAtTheNextPlay) {
    const CPRefPtr<CNSound> sound = MakeSound("tone.wav");
    RecordedVoice& voice = *record->voices.back();
    const int uploads = voice.uploads;
    // The voice is lost with two failing restores ahead of it, and its position is at 8.
    voice.position = 8;
    voice.lost = true;
    voice.restoreFailures = 2;
    sound->Play(0, 0);
    // Play keeps restoring until the third try succeeds, then uploads the samples again and
    // rewinds from 8 to 0 before playing.
    EXPECT_EQ(voice.restores, 3);
    EXPECT_GT(voice.uploads, uploads);
    EXPECT_EQ(voice.position, 0u);
    EXPECT_TRUE(voice.playing);
}

TEST_F(SoundTest, BufferThatStaysLostIsGivenUpAndDoesNotPlay) {
    const CPRefPtr<CNSound> sound = MakeSound("tone.wav");
    RecordedVoice& voice = *record->voices.back();
    voice.lost = true;
    // With 1000 failures ahead, Play stops retrying well before that count and leaves the voice
    // silent.
    voice.restoreFailures = 1000;
    sound->Play(0, 0);
    EXPECT_LT(voice.restores, 1000);
    EXPECT_FALSE(voice.playing);
}

TEST_F(SoundTest, SoundIsNamedAfterItsPathAndA3DSoundHasItsControl) {
    const CPRefPtr<CNSound> plain = MakeSound("tone.wav");
    const CPRefPtr<CNSound> placed = MakeSound("tone.wav", CNSound::kFlag3D);
    // The type name is "CNSound_" followed by the path as built from the sound folder, with
    // backslashes.
    EXPECT_STREQ(plain->GetTypeName(), "CNSound_Data\\Sounds\\tone.wav");
    EXPECT_EQ(plain->GetBuffer3D(), nullptr);
    ASSERT_NE(placed->GetBuffer3D(), nullptr);
    EXPECT_TRUE(record->voices.back()->spatial);
    // The placed sound's 3D parameters carry the struct's own size and normal mode.
    EXPECT_EQ(placed->GetParams3D().dwSize, sizeof(DS3DBUFFER));
    EXPECT_EQ(placed->GetParams3D().dwMode, DS3DMODE_NORMAL);
}

}  // namespace
