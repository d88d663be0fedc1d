/*
 * Tests the real sound device over OpenAL, set to exclusive cooperation before each test. The
 * tests cover what buffer creation accepts, the ranges of volume, frequency and 3D values, play,
 * stop and rewind, locking with wrap, duplicates, the primary buffer and its listener, and how the
 * library's copies of the samples count as live memory. Buffers are made through the fixture
 * helpers and read back through the shared support functions Status, PlayPosition, Fill and
 * WaitFor. Where the output plays on its own, the tests wait with WaitFor or a short sleep.
 */
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cstdlib>

#include "AudioTestSupport.h"
#include "core/LiveMemory.h"
#include "platform/audio/AlName.h"
#include "platform/audio/Listener.h"
#include "platform/audio/SoundBuffer3D.h"
#include "support/LoadRoom.h"

using namespace audiotest;

namespace {

// The real device on OpenAL's silent output.
class SoundDeviceTest : public testing::Test {
protected:
    // Later tests call SetFormat on the primary buffer, which needs a priority level, so every
    // test starts in exclusive cooperation.
    void SetUp() override {
        ASSERT_EQ(DirectSoundCreate8(nullptr, device_), plat::S_OK);
        ASSERT_EQ(device_->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), plat::S_OK);
    }

    // Flags default to kControls, and passing 0 makes a buffer with no controls at all.
    std::shared_ptr<SoundBuffer> Make(const WAVEFORMATEX& format, DWORD bytes, DWORD flags = kControls) {
        std::shared_ptr<SoundBuffer> buffer;
        EXPECT_EQ(device_->CreateSoundBuffer(Desc(&format, bytes, flags), buffer), plat::S_OK);
        return buffer;
    }

    // Makes a 440 Hz tone at half amplitude as 16-bit mono at 22050 Hz. One second is 22050
    // samples or 44100 bytes, so byte positions run at twice the sample count.
    std::shared_ptr<SoundBuffer> MakeTone(double seconds) {
        const std::vector<int16_t> tone = Tone(440.0, 22050, seconds, 0.5);
        const DWORD bytes = static_cast<DWORD>(tone.size() * sizeof(int16_t));
        std::shared_ptr<SoundBuffer> buffer = Make(Pcm(1, 16, 22050), bytes);
        EXPECT_EQ(Fill(*buffer, tone.data(), bytes), plat::S_OK);
        return buffer;
    }

    std::shared_ptr<Device> device_;
};

// One row of the creation table: the format, size and flags handed to Desc, and the result
// CreateSoundBuffer must give.
struct CreateCase {
    const char* name;
    WAVEFORMATEX format;
    DWORD bytes;
    DWORD flags;
    plat::HRESULT expected;
};

// Returns a copy with only the tag changed, so the rest of the format stays valid PCM.
WAVEFORMATEX WithTag(WAVEFORMATEX format, WORD tag) {
    format.wFormatTag = tag;
    return format;
}

// Returns a copy with only the block align changed, so that field alone disagrees with the rest.
WAVEFORMATEX WithBlockAlign(WAVEFORMATEX format, WORD align) {
    format.nBlockAlign = align;
    return format;
}

TEST_F(SoundDeviceTest, CreateSoundBufferAcceptsPlayablePcmAndRefusesTheRest) {
    // The refusals fall into two kinds: 3D on stereo and zero bytes are invalid parameters, while
    // formats the device cannot play are bad formats. A stereo 16-bit frame takes 2 × 2 = 4 bytes,
    // so a block align of 2 does not match.
    const CreateCase cases[] = {
        {"8-bit mono", Pcm(1, 8, 22050), 1000, kControls, plat::S_OK},
        {"16-bit stereo", Pcm(2, 16, 44100), 4000, kControls, plat::S_OK},
        {"3D mono", Pcm(1, 16, 22050), 2000, kControls | DSBCAPS_CTRL3D, plat::S_OK},
        {"3D stereo", Pcm(2, 16, 22050), 2000, kControls | DSBCAPS_CTRL3D, DSERR_INVALIDPARAM},
        {"no data", Pcm(1, 8, 22050), 0, kControls, DSERR_INVALIDPARAM},
        {"not PCM", WithTag(Pcm(1, 16, 22050), 3), 1000, kControls, DSERR_BADFORMAT},
        {"24-bit", Pcm(1, 24, 22050), 999, kControls, DSERR_BADFORMAT},
        {"three channels", Pcm(3, 16, 22050), 1200, kControls, DSERR_BADFORMAT},
        {"rate below range", Pcm(1, 16, 99), 1000, kControls, DSERR_BADFORMAT},
        {"inconsistent block", WithBlockAlign(Pcm(2, 16, 22050), 2), 1000, kControls, DSERR_BADFORMAT},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<SoundBuffer> buffer;
        EXPECT_EQ(device_->CreateSoundBuffer(Desc(&c.format, c.bytes, c.flags), buffer), c.expected);
        // A buffer must come back exactly when the result is S_OK, and never beside an error.
        EXPECT_EQ(buffer != nullptr, c.expected == plat::S_OK);
    }
}

TEST_F(SoundDeviceTest, CreateSoundBufferRefusesMalformedDescriptions) {
    const WAVEFORMATEX format = Pcm(1, 16, 22050);
    DSBUFFERDESC wrongSize = Desc(&format, 100, kControls);
    wrongSize.dwSize = sizeof(DSBUFFERDESC);
    DSBUFFERDESC algorithmOn2D = Desc(&format, 100, kControls);
    algorithmOn2D.guid3DAlgorithm = DS3DALG_HRTF_FULL;
    DSBUFFERDESC primaryWithData = Desc(&format, 100, DSBCAPS_PRIMARYBUFFER);
    // Each of these four is refused and leaves the buffer null: dwSize set to
    // sizeof(DSBUFFERDESC), a 3D algorithm on a description built from kControls alone, a primary
    // buffer given a format and data, and a buffer with no format.
    for (const DSBUFFERDESC& desc : {wrongSize, algorithmOn2D, primaryWithData, Desc(nullptr, 100, kControls)}) {
        std::shared_ptr<SoundBuffer> buffer;
        EXPECT_EQ(device_->CreateSoundBuffer(desc, buffer), DSERR_INVALIDPARAM);
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST_F(SoundDeviceTest, VolumeAndFrequencyKeepToTheirRanges) {
    std::shared_ptr<SoundBuffer> buffer = Make(Pcm(1, 16, 22050), 2000);
    const struct {
        LONG volume;
        plat::HRESULT expected;
    } volumes[] = {{-10001, DSERR_INVALIDPARAM}, {-10000, plat::S_OK}, {-437, plat::S_OK}, {0, plat::S_OK},
                   {1, DSERR_INVALIDPARAM}};
    for (const auto& v : volumes) {
        // Resetting to -100 first shows that a refused value leaves the last good one in place;
        // the accepted range is -10000 to 0.
        EXPECT_EQ(buffer->SetVolume(-100), plat::S_OK);
        EXPECT_EQ(buffer->SetVolume(v.volume), v.expected) << v.volume;
        // No accepted volume is positive, so if GetVolume never wrote, the 1 would show it.
        LONG volume = 1;
        buffer->GetVolume(&volume);
        EXPECT_EQ(volume, v.expected == plat::S_OK ? v.volume : -100) << v.volume;
    }
    const struct {
        DWORD frequency;
        plat::HRESULT expected;
        DWORD reads;
    } frequencies[] = {{0, plat::S_OK, 22050},     {99, DSERR_INVALIDPARAM, 12345}, {100, plat::S_OK, 100},
                       {33075, plat::S_OK, 33075}, {200000, plat::S_OK, 200000},   {200001, DSERR_INVALIDPARAM, 12345}};
    // Frequencies from 100 to 200000 are taken, and 0 means the buffer's own rate, reading back as
    // 22050. A refused value leaves the 12345 set just before.
    for (const auto& f : frequencies) {
        EXPECT_EQ(buffer->SetFrequency(12345), plat::S_OK);
        EXPECT_EQ(buffer->SetFrequency(f.frequency), f.expected) << f.frequency;
        DWORD frequency = 0;
        buffer->GetFrequency(&frequency);
        EXPECT_EQ(frequency, f.reads) << f.frequency;
    }
}

TEST_F(SoundDeviceTest, ControlsNotAskedForAreUnavailable) {
    std::shared_ptr<SoundBuffer> buffer = Make(Pcm(1, 16, 22050), 2000, 0);
    // With flags of 0 no control was asked for, so volume, frequency and the 3D interface all
    // report unavailable.
    EXPECT_EQ(buffer->SetVolume(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(buffer->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    std::shared_ptr<SoundBuffer3D> buffer3D;
    EXPECT_EQ(buffer->QueryInterface(buffer3D), DSERR_NOINTERFACE);
    EXPECT_EQ(buffer3D, nullptr);
}

TEST_F(SoundDeviceTest, PlayLoopStopAndStatus) {
    std::shared_ptr<SoundBuffer> buffer = MakeTone(1.0);
    EXPECT_EQ(Status(*buffer), 0u);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), plat::S_OK);
    EXPECT_EQ(Status(*buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Playing again without DSBPLAY_LOOPING while already playing drops the looping flag but keeps
    // the buffer playing.
    ASSERT_EQ(buffer->Play(0, 0, 0), plat::S_OK);
    EXPECT_EQ(Status(*buffer), DSBSTATUS_PLAYING);
    ASSERT_TRUE(WaitFor([&] { return PlayPosition(*buffer) > 0; }));

    ASSERT_EQ(buffer->Stop(), plat::S_OK);
    EXPECT_EQ(Status(*buffer), 0u);
    const DWORD stoppedAt = PlayPosition(*buffer);
    EXPECT_GT(stoppedAt, 0u);
    // The position stays on whole 16-bit frames, so it is an even byte count.
    EXPECT_EQ(stoppedAt % 2, 0u);
    // A 20 ms pause shows that a stopped position does not move.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(PlayPosition(*buffer), stoppedAt);

    // Playing again goes on from where it stopped.
    ASSERT_EQ(buffer->Play(0, 0, 0), plat::S_OK);
    EXPECT_GE(PlayPosition(*buffer), stoppedAt);
    // A nonzero first or second argument to Play is refused.
    EXPECT_EQ(buffer->Play(0, 1, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Play(1, 0, 0), DSERR_INVALIDPARAM);
}

TEST_F(SoundDeviceTest, RewindWhilePlayingKeepsPlayingAndRewindWhileStoppedPlaysFromStart) {
    std::shared_ptr<SoundBuffer> buffer = MakeTone(2.0);
    ASSERT_EQ(buffer->Play(0, 0, 0), plat::S_OK);
    // 4000 bytes is 2000 samples, about 0.09 s in; waiting past it means a rewind to the start can
    // be told apart.
    ASSERT_TRUE(WaitFor([&] { return PlayPosition(*buffer) > 4000; }));
    ASSERT_EQ(buffer->SetCurrentPosition(0), plat::S_OK);
    EXPECT_EQ(Status(*buffer), DSBSTATUS_PLAYING);
    EXPECT_LT(PlayPosition(*buffer), 4000u);

    ASSERT_TRUE(WaitFor([&] { return PlayPosition(*buffer) > 4000; }));
    buffer->Stop();
    ASSERT_EQ(buffer->SetCurrentPosition(0), plat::S_OK);
    // When stopped, the rewind takes effect at once and reads back as 0.
    EXPECT_EQ(PlayPosition(*buffer), 0u);
    // 2.0 s is 44100 samples or 88200 bytes, so 88200 lies one past the last valid offset.
    EXPECT_EQ(buffer->SetCurrentPosition(88200), DSERR_INVALIDPARAM);
}

TEST_F(SoundDeviceTest, OneShotThatPlayedToItsEndPlaysAgainFromItsStart) {
    std::shared_ptr<SoundBuffer> buffer = MakeTone(0.2);
    ASSERT_EQ(buffer->Play(0, 0, 0), plat::S_OK);
    // The 0.2 s tone is left to end on its own, and a finished one-shot reports status 0 with its
    // position back at 0.
    ASSERT_TRUE(WaitFor([&] { return Status(*buffer) == 0; }));
    EXPECT_EQ(PlayPosition(*buffer), 0u);
    ASSERT_EQ(buffer->Play(0, 0, 0), plat::S_OK);
    EXPECT_EQ(Status(*buffer), DSBSTATUS_PLAYING);
    // The tone is 4410 samples or 8820 bytes, so a position under 4410 bytes shows playback
    // restarted near the start.
    EXPECT_LT(PlayPosition(*buffer), 4410u);
}

TEST_F(SoundDeviceTest, LockGivesTheBufferBytesAndWrapsPastTheEnd) {
    std::shared_ptr<SoundBuffer> buffer = Make(Pcm(1, 8, 22050), 100);
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    // DSBLOCK_ENTIREBUFFER ignores the byte count and hands back all 100 bytes in the first part.
    ASSERT_EQ(buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER), plat::S_OK);
    ASSERT_EQ(firstBytes, 100u);
    EXPECT_EQ(secondBytes, 0u);
    EXPECT_EQ(static_cast<uint8_t*>(first)[99], 0x80) << "a new 8-bit buffer holds silence";
    // A second lock while the first is still held is an invalid call.
    EXPECT_EQ(buffer->Lock(0, 10, &first, &firstBytes, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    std::memset(first, 7, 100);
    ASSERT_EQ(buffer->Unlock(first, firstBytes, nullptr, 0), plat::S_OK);
    // Unlocking a region that is already unlocked is refused.
    EXPECT_EQ(buffer->Unlock(first, firstBytes, nullptr, 0), DSERR_INVALIDCALL);

    // From offset 90, 20 bytes run past the 100-byte end: 10 bytes at the tail, then 10 from the
    // start, where the 7s written above sit.
    ASSERT_EQ(buffer->Lock(90, 20, &first, &firstBytes, &second, &secondBytes, 0), plat::S_OK);
    EXPECT_EQ(firstBytes, 10u);
    EXPECT_EQ(secondBytes, 10u);
    EXPECT_EQ(static_cast<uint8_t*>(second)[0], 7);
    buffer->Unlock(first, firstBytes, second, secondBytes);
    // Without a second pointer the wrapped part has nowhere to go, so this lock is refused; 101
    // bytes exceed the buffer outright.
    EXPECT_EQ(buffer->Lock(90, 20, &first, &firstBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 101, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
}

// A duplicate plays the original's samples with a place and controls of its
// own (starting as the original's); a refill through either is what both
// hold, the playing one going on; it plays on after the original has gone.
TEST_F(SoundDeviceTest, DuplicateSharesTheSamplesAndPlaysOnItsOwn) {
    std::shared_ptr<SoundBuffer> original = MakeTone(1.0);
    // The volume is set before duplicating, to show the duplicate starts with the original's
    // controls.
    ASSERT_EQ(original->SetVolume(-600), plat::S_OK);
    std::shared_ptr<SoundBuffer> duplicate;
    ASSERT_EQ(device_->DuplicateSoundBuffer(original, duplicate), plat::S_OK);
    LONG volume = 0;
    ASSERT_EQ(duplicate->GetVolume(&volume), plat::S_OK);
    EXPECT_EQ(volume, -600);

    ASSERT_EQ(duplicate->Play(0, 0, DSBPLAY_LOOPING), plat::S_OK);
    ASSERT_TRUE(WaitFor([&] { return PlayPosition(*duplicate) > 0; }));
    // Only the duplicate plays; the original keeps its own stopped state and position 0.
    EXPECT_EQ(Status(*original), 0u);
    EXPECT_EQ(PlayPosition(*original), 0u);

    // 22050 × 2 bytes is the whole one-second tone, so this overwrites every sample the two
    // buffers share.
    const std::vector<uint8_t> ones(22050 * 2, 1);
    ASSERT_EQ(Fill(*original, ones.data(), static_cast<DWORD>(ones.size())), plat::S_OK);
    EXPECT_EQ(Status(*duplicate), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    void* audio = nullptr;
    DWORD bytes = 0;
    ASSERT_EQ(duplicate->Lock(0, 0, &audio, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), plat::S_OK);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(audio), static_cast<uint8_t*>(audio) + bytes), ones);
    duplicate->Unlock(audio, bytes, nullptr, 0);

    original.reset();
    const DWORD at = PlayPosition(*duplicate);
    // The duplicate keeps moving after the original's last reference is dropped.
    ASSERT_TRUE(WaitFor([&] { return PlayPosition(*duplicate) != at; }));
    EXPECT_EQ(Status(*duplicate), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

    std::shared_ptr<SoundBuffer> primary;
    ASSERT_EQ(device_->CreateSoundBuffer(Desc(nullptr, 0, DSBCAPS_PRIMARYBUFFER), primary), plat::S_OK);
    // The primary buffer cannot be duplicated, and the failed call clears duplicate; a null source
    // is an invalid parameter.
    EXPECT_EQ(device_->DuplicateSoundBuffer(primary, duplicate), DSERR_INVALIDCALL);
    EXPECT_EQ(duplicate, nullptr);
    EXPECT_EQ(device_->DuplicateSoundBuffer(nullptr, duplicate), DSERR_INVALIDPARAM);
}

// The sound library keeps a copy of a buffer's samples in memory of its
// own: the copy counts as live memory beside the buffer's, once for the
// buffer and its duplicates, until the last of them goes.
TEST_F(SoundDeviceTest, TheLibrarysCopyOfTheSamplesCountsWhileTheBufferLives) {
    // 4 << 20 is 4 MiB, and the kBytes / 8 = 512 KiB margins below bound everything else that is
    // counted.
    constexpr DWORD kBytes = 4 << 20;
    const std::vector<uint8_t> ones(kBytes, 1);
    const uint64_t before = LiveMemory::Bytes();
    std::shared_ptr<SoundBuffer> buffer = Make(Pcm(2, 16, 22050), kBytes);
    std::shared_ptr<SoundBuffer> duplicate;
    ASSERT_EQ(device_->DuplicateSoundBuffer(buffer, duplicate), plat::S_OK);
    ASSERT_EQ(Fill(*buffer, ones.data(), kBytes), plat::S_OK);

    // The count is at least the buffer's 4 MiB plus one library copy, and under 512 KiB more, so
    // the duplicate adds no copy of its own.
    EXPECT_GE(LiveBytesSince(before), 2 * kBytes);
    EXPECT_LT(LiveBytesSince(before), 2 * kBytes + kBytes / 8);
    buffer.reset();
    duplicate.reset();
    // Only after both references go does the count return to within 512 KiB of where it started.
    EXPECT_LT(std::abs(LiveBytesSince(before)), kBytes / 8);
}

// Building from data, a buffer whose samples fit the live memory ceiling
// but not with the library's copy besides is refused before the library
// takes them, and leaves no buffer or source made.
TEST_F(SoundDeviceTest, ABufferWhoseCopyWouldPassTheCeilingIsRefusedLeavingNothingMade) {
    constexpr DWORD kBytes = 4 << 20;
    const WAVEFORMATEX format = Pcm(1, 16, 22050);
    const uint64_t names = AlName::Alive();
    const uint64_t before = LiveMemory::Bytes();
    {
        // The room is 6 MiB, so the 4 MiB of samples fit alone, but with the library's 4 MiB copy
        // they would need 8 MiB.
        const LiveRoom room(kBytes + kBytes / 2);
        const LiveMemory::Building building;
        std::shared_ptr<SoundBuffer> buffer;
        // The refusal comes as a MemoryCeilingReached exception, not a result code.
        EXPECT_THROW(device_->CreateSoundBuffer(Desc(&format, kBytes, kControls), buffer), MemoryCeilingReached);
    }
    // Room and building end with the block, so these counts are compared after both are gone.
    // Unchanged names and memory mean nothing was left made.
    EXPECT_EQ(AlName::Alive(), names);
    EXPECT_LT(std::abs(LiveBytesSince(before)), kBytes / 8);
}

TEST_F(SoundDeviceTest, PrimaryBufferTakesTheFormatAndGivesTheListener) {
    std::shared_ptr<SoundBuffer> primary;
    ASSERT_EQ(device_->CreateSoundBuffer(Desc(nullptr, 0, DSBCAPS_PRIMARYBUFFER), primary), plat::S_OK);
    const WAVEFORMATEX format = Pcm(2, 16, 22050);
    // SetFormat succeeds here because SetUp set exclusive cooperation. The primary buffer cannot
    // be played, and without DSBCAPS_CTRL3D it gives no listener.
    EXPECT_EQ(primary->SetFormat(&format), plat::S_OK);
    EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDCALL);
    std::shared_ptr<Listener> listener;
    EXPECT_EQ(primary->QueryInterface(listener), DSERR_NOINTERFACE);

    // Assigning the new primary replaces the first one, releasing it.
    ASSERT_EQ(device_->CreateSoundBuffer(Desc(nullptr, 0, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D), primary),
              plat::S_OK);
    ASSERT_EQ(primary->QueryInterface(listener), plat::S_OK);
    primary.reset();
    device_.reset();

    // The listener outlives the buffer and device it came from.
    DS3DLISTENER values;
    values.dwSize = sizeof(DS3DLISTENER);
    ASSERT_EQ(listener->GetAllParameters(&values), plat::S_OK);
    // The defaults face +z with +y up and a rolloff of 1.
    EXPECT_EQ(values.vOrientFront, (D3DVECTOR{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(values.vOrientTop, (D3DVECTOR{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(values.flRolloffFactor, 1.0f);

    values.vPosition = {1.0f, 2.0f, 3.0f};
    values.vVelocity = {4.0f, 5.0f, 6.0f};
    // An upside-down top vector shows that the value is carried across as given.
    values.vOrientTop = {0.0f, -1.0f, 0.0f};
    ASSERT_EQ(listener->SetAllParameters(&values, DS3D_IMMEDIATE), plat::S_OK);
    DS3DLISTENER read;
    read.dwSize = sizeof(DS3DLISTENER);
    ASSERT_EQ(listener->GetAllParameters(&read), plat::S_OK);
    // Every field reads back byte for byte as written, dwSize included.
    EXPECT_EQ(std::memcmp(&read, &values, sizeof(values)), 0);

    // OpenAL's axes are right-handed: ahead is -z there.
    ALfloat position[3];
    ALfloat orientation[6];
    alGetListenerfv(AL_POSITION, position);
    alGetListenerfv(AL_ORIENTATION, orientation);
    // Only z changes sign: position (1, 2, 3) reads as (1, 2, -3), front (0, 0, 1) as (0, 0, -1),
    // and top (0, -1, 0) is unchanged.
    EXPECT_EQ(std::vector<float>(position, position + 3), (std::vector<float>{1.0f, 2.0f, -3.0f}));
    EXPECT_EQ(std::vector<float>(orientation, orientation + 6),
              (std::vector<float>{0.0f, 0.0f, -1.0f, 0.0f, -1.0f, 0.0f}));
}

TEST_F(SoundDeviceTest, ListenerRefusesUnusableValues) {
    std::shared_ptr<SoundBuffer> primary;
    ASSERT_EQ(device_->CreateSoundBuffer(Desc(nullptr, 0, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D), primary),
              plat::S_OK);
    std::shared_ptr<Listener> listener;
    ASSERT_EQ(primary->QueryInterface(listener), plat::S_OK);
    DS3DLISTENER good;
    good.dwSize = sizeof(DS3DLISTENER);
    // Five copies of good, each spoiled in one field: a dwSize of 60, a zero front vector, a NaN
    // position, a distance factor of zero and a rolloff of 11.
    std::vector<DS3DLISTENER> bad(5, good);
    bad[0].dwSize = 60;
    bad[1].vOrientFront = {};
    bad[2].vPosition.x = NAN;
    bad[3].flDistanceFactor = 0.0f;
    bad[4].flRolloffFactor = 11.0f;
    for (const DS3DLISTENER& values : bad) {
        EXPECT_EQ(listener->SetAllParameters(&values, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    }
    DS3DLISTENER read;
    read.dwSize = sizeof(DS3DLISTENER);
    listener->GetAllParameters(&read);
    EXPECT_EQ(std::memcmp(&read, &good, sizeof(good)), 0);
}

TEST_F(SoundDeviceTest, Buffer3DParametersRoundTripAndRefuseUnusableValues) {
    std::shared_ptr<SoundBuffer> buffer = Make(Pcm(1, 16, 22050), 2000, kControls | DSBCAPS_CTRL3D);
    std::shared_ptr<SoundBuffer3D> buffer3D;
    ASSERT_EQ(buffer->QueryInterface(buffer3D), plat::S_OK);
    DS3DBUFFER params;
    params.dwSize = sizeof(DS3DBUFFER);
    ASSERT_EQ(buffer3D->GetAllParameters(&params), plat::S_OK);
    // A new 3D buffer starts at the default distances and normal mode.
    EXPECT_EQ(params.flMinDistance, DS3D_DEFAULTMINDISTANCE);
    EXPECT_EQ(params.flMaxDistance, DS3D_DEFAULTMAXDISTANCE);
    EXPECT_EQ(params.dwMode, DS3DMODE_NORMAL);

    params.vPosition = {3.0f, -1.0f, 7.5f};
    params.vVelocity = {0.5f, 0.0f, -2.0f};
    params.flMinDistance = 1.0f;
    params.flMaxDistance = 1000.0f;
    ASSERT_EQ(buffer3D->SetAllParameters(&params, DS3D_IMMEDIATE), plat::S_OK);
    DS3DBUFFER read;
    read.dwSize = sizeof(DS3DBUFFER);
    ASSERT_EQ(buffer3D->GetAllParameters(&read), plat::S_OK);
    EXPECT_EQ(std::memcmp(&read, &params, sizeof(params)), 0);

    // Six copies of the accepted values, each spoiled once: a dwSize of zero, a zero minimum
    // distance, an infinite maximum, a NaN velocity, a mode of 3 and a cone angle of 361, one
    // degree past a full circle.
    std::vector<DS3DBUFFER> bad(6, params);
    bad[0].dwSize = 0;
    bad[1].flMinDistance = 0.0f;
    bad[2].flMaxDistance = INFINITY;
    bad[3].vVelocity.y = NAN;
    bad[4].dwMode = 3;
    bad[5].dwInsideConeAngle = 361;
    for (const DS3DBUFFER& values : bad) {
        EXPECT_EQ(buffer3D->SetAllParameters(&values, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    }
}

}  // namespace
