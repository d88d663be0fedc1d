/*
 * Tests the sound, music, settings and system functions that scripts call. SoundFunctionsTest
 * builds a sound bank whose device is the fixture's recording mixer and loads two named sounds
 * from a sounds.dat it writes. Its music task plays over a recording stream that tests can run to
 * its end, and a "main" script records the commands it receives, which Seen() reads.
 * SystemFunctionsTest swaps in a spawner that records command lines instead of starting them. It
 * checks texture sizes, with allocation bounds showing that only headers are read, file checks
 * limited to the game folder, shortcut opening, script stopping and the video players' tasks.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Render/PAVIPlayer.h"
#include "Render/PAVIPlayer1.h"
#include "Sound/NAudio.h"
#include "Sound/PMusic.h"
#include "Sound/SoundFixture.h"
#include "platform/audio/RecordingMusicStream.h"
#include "core/PKernel.h"
#include "core/PScriptHandles.h"
#include "script/PScriptManager.h"
#include "platform/gfxx/PictureFiles.h"
#include "scriptapi/LinkSpawner.h"
#include "support/AllocationWatch.h"
#include "support/ScriptRun.h"

using namespace plat::audio;

namespace {

// The sound bank over the recording mixer with the named sounds "beep"
// (plain) and "hum" (3D), the music task over recorded pieces, and a script
// "main" that writes down its commands.
class SoundFunctionsTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // A short mono 16-bit wave at 22050 Hz gives both sounds data to load.
        WriteSoundFile("tone.wav", PcmWave(1, 16, 22050, std::string(64, '\x10')));
        // One line per sound holds a name, a file and an optional 3d flag, so beep is plain and
        // hum is 3D.
        WriteBytes("data/sounds/sounds.dat", Bytes("beep;tone.wav\r\nhum;tone.wav;3d\r\n"));
        // The bank is set up only after the files it reads have been written.
        bank->Init(nullptr);
        scripts->AddScript(main, {});
        main->Update();
    }
    void TearDown() override {
        // References are dropped and owners reset in reverse order of setup, before the base
        // teardown, so nothing still uses the fixture's device.
        music = nullptr;
        main = nullptr;
        scripts.reset();
        bank.reset();
        SoundFixture::TearDown();
    }

    // The voice behind a named sound.
    RecordedVoice& Voice(const char* name) {
        // Voices are recorded in load order, with beep first in sounds.dat, so any other name maps
        // to hum at index 1.
        const DWORD index = name == std::string("beep") ? 0 : 1;
        return *record->voices.at(index);
    }
    std::string Seen() {
        main->Update();
        return ScriptGlobal(*main, "seen");
    }

    // The factory returns the fixture's recording device, so every voice the bank makes can be
    // inspected.
    std::unique_ptr<CNAudio> bank = std::make_unique<CNAudio>([this](std::shared_ptr<Device>& made) {
        made = device;
        return plat::S_OK;
    });
    std::unique_ptr<CPScriptManager> scripts = std::make_unique<CPScriptManager>();
    CPRefPtr<CPLuaScript> main = StartTestScript("main", kCommandReader);
    std::shared_ptr<MusicRecord> pieces = std::make_shared<MusicRecord>();
    // Each graph the music task opens plays into the shared pieces record, so tests can end a
    // piece and see whether it starts again.
    CPRefPtr<CPMusic> music = new CPMusic([this](std::shared_ptr<FilterGraph>& graph) {
        graph = std::make_shared<FilterGraph>(RecordingMusicStream::Opener(pieces));
        return plat::S_OK;
    });
};

TEST_F(SoundFunctionsTest, PlaySpecialSoundRestartsAPlayingSound) {
    ProbeResult("PlaySpecialSound('beep')");
    Voice("beep").position = 40;
    ProbeResult("PlaySpecialSound('beep') PlaySpecialSound('nothing')");
    EXPECT_TRUE(Voice("beep").playing);
    EXPECT_FALSE(Voice("beep").looping);
    // Playing beep again while it is at 40 rewinds it to 0 instead of carrying on; the unknown
    // name in the same probe is ignored.
    EXPECT_EQ(Voice("beep").position, 0u);
}

TEST_F(SoundFunctionsTest, PlaySpecialSound3DKeepsAPlayingSoundWhenAsked) {
    EXPECT_EQ(ProbeResult("result = tostring(PlaySpecialSound3D('hum', 1, 2, 3, true, true))"), "true");
    EXPECT_TRUE(Voice("hum").looping);
    EXPECT_EQ(Voice("hum").params.vPosition, (D3DVECTOR{1.0f, 2.0f, 3.0f}));
    Voice("hum").position = 40;
    // A sixth argument of true keeps a sound that is already playing: the call returns false and
    // only the position moves. The fifth argument sets looping, and the 1 in the next call shows
    // that only the boolean true counts for either.
    EXPECT_EQ(ProbeResult("result = tostring(PlaySpecialSound3D('hum', 4, 5, 6, 1, true))"), "false");
    EXPECT_EQ(Voice("hum").position, 40u) << "kept playing where it was";
    EXPECT_EQ(Voice("hum").params.vPosition, (D3DVECTOR{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(ProbeResult("result = tostring(PlaySpecialSound3D('hum', 0, 0, 0, 1, 1))"), "true")
        << "only the boolean true keeps the sound";
    EXPECT_EQ(Voice("hum").position, 0u);
    EXPECT_FALSE(Voice("hum").looping);
    // An unknown name still returns true.
    EXPECT_EQ(ProbeResult("result = tostring(PlaySpecialSound3D('nothing', 0, 0, 0))"), "true");
}

TEST_F(SoundFunctionsTest, UpdateSoundPositionSetsVelocityOnlyFromThreeNumbers) {
    ProbeResult("UpdateSoundPosition('hum', 1, 1, 1, 1, 2, 3)");
    EXPECT_EQ(Voice("hum").params.vVelocity, (D3DVECTOR{1.0f, 2.0f, 3.0f}));
    // With only two velocity numbers the position is still set, but the velocity goes back to
    // zero.
    ProbeResult("UpdateSoundPosition('hum', 7, 8, 9, 1, 2)");
    EXPECT_EQ(Voice("hum").params.vPosition, (D3DVECTOR{7.0f, 8.0f, 9.0f}));
    EXPECT_EQ(Voice("hum").params.vVelocity, (D3DVECTOR{0.0f, 0.0f, 0.0f}));
}

TEST_F(SoundFunctionsTest, StoppingKeepsOrRewindsThePlace) {
    ProbeResult("PlaySpecialSound('beep')");
    Voice("beep").position = 40;
    EXPECT_EQ(ProbeResult("result = tostring(IsSpecialSoundPlaying('beep')) StopSpecialSound('beep') "
                         "result = result .. tostring(IsSpecialSoundPlaying('beep')) .. "
                         "tostring(IsSpecialSoundPlaying('nothing'))"),
              "truefalsefalse");
    // StopSpecialSound stops the voice but leaves its position at 40; IsSpecialSoundPlaying is
    // false for it and for an unknown name.
    EXPECT_EQ(Voice("beep").position, 40u);
    // A sound loaded straight from the cache gets the last recorded voice, so the check can see
    // StopSounds reaching more than the named sounds.
    const CPRefPtr<CNSound> cached = bank->LoadSound("tone.wav", false, false);
    cached->Play(0, 0);
    record->voices.back()->position = 40;
    ProbeResult("PlaySpecialSound('beep') StopSounds()");
    EXPECT_FALSE(Voice("beep").playing);
    EXPECT_FALSE(record->voices.back()->playing);
    EXPECT_EQ(record->voices.back()->position, 0u) << "the cache's sounds go back to their start";
}

TEST_F(SoundFunctionsTest, PieceOnceEndsWithStopMusicAndALoopStartsAgain) {
    ProbeResult("PlayMusicNoLoop('theme.ogg')");
    EXPECT_TRUE(pieces->playing) << "started at once";
    pieces->PlayToEnd();
    music->Update();
    // A piece played once reports its end to the script as stop_music with its name after the
    // task's next Update.
    EXPECT_EQ(Seen(), "stop_music(theme.ogg);");

    // A looped piece starts again when played to its end and sends no stop_music, so "seen" still
    // holds only the earlier one.
    EXPECT_EQ(ProbeResult("PlayMusic('loop.ogg') result = GetMusicName()"), "loop.ogg");
    music->Update();
    pieces->PlayToEnd();
    music->Update();
    EXPECT_TRUE(pieces->playing);
    EXPECT_EQ(Seen(), "stop_music(theme.ogg);");
}

TEST_F(SoundFunctionsTest, StopPlayingMusicLeavesTheTaskReadyForTheNextPiece) {
    // Stopping with nothing playing is the first call. After stopping a piece the task must stay
    // alive so the next piece starts, and the stop sends no stop_music.
    ProbeResult("StopPlayingMusic()");
    ProbeResult("PlayMusicNoLoop('a.ogg') StopPlayingMusic()");
    EXPECT_FALSE(pieces->playing);
    EXPECT_FALSE(music->IsKilled());
    ProbeResult("PlayMusicNoLoop('b.ogg')");
    EXPECT_TRUE(pieces->playing);
    EXPECT_EQ(Seen(), "");
}

TEST_F(SoundFunctionsTest, VolumesAndMouseAreSettings) {
    // GetBrightness reads this setting, so 0.75 comes back as the fourth value.
    g_Settings.plane = 0.75f;
    EXPECT_EQ(ProbeResult("SetSoundVolume(0.25) SetMusicVolume(0.75) SetMouse(2) "
                         "result = GetSoundVolume() .. ',' .. GetMusicVolume() .. ',' .. GetMouse() .. ',' .. "
                         "GetBrightness() .. ',' .. GetCurrentResolution()"),
              "0.25,0.75,2,0.75,640");
    // SetMusicVolume sets the music task's volume as well as the stored setting.
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.75f);
}

// Uses libpng's simplified API: the first write with a null buffer only measures the size, the
// second writes the data, and the resize trims to the length written.
std::vector<uint8_t> PngOfSize(uint32_t width, uint32_t height) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_GRAY;
    const std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 0x80);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

class RecordingSpawner : public plat::win::ProcessSpawner {
public:
    // Records each command line instead of starting a process, and reports success.
    bool Spawn(const std::vector<std::string>& argv) override {
        launched.push_back(argv);
        return true;
    }
    std::vector<std::vector<std::string>> launched;
};

class SystemFunctionsTest : public ::testing::Test {
protected:
    // Installed here and removed in TearDown, so no later test keeps a pointer to this fixture's
    // spawner.
    void SetUp() override { SetLinkSpawner(&spawner); }
    void TearDown() override {
        SetLinkSpawner(nullptr);
        CollectGarbage();
    }

    ScratchFolder folder;
    LogCapture log;
    RecordingSpawner spawner;
};

TEST_F(SystemFunctionsTest, GetTextureSizeReadsThePicturesOwnSize) {
    WriteBytes("data/textures/wide.png", PngOfSize(256, 128));
    WriteBytes("data/textures/broken.png", Bytes("\x89PNG not really"));
    // A path with backslashes and other letter case still finds wide.png; a broken or missing file
    // gives 0x0.
    EXPECT_EQ(ProbeResult("result = table.concat({GetTextureSize('Data\\\\Textures\\\\WIDE.png')}, 'x') .. ',' .. "
                         "table.concat({GetTextureSize('data/textures/broken.png')}, 'x') .. ',' .. "
                         "table.concat({GetTextureSize('data/none.png')}, 'x')"),
              "256x128,0x0,0x0");
}

// The size comes from what the file says of itself: a 2048 x 2048 bitmap
// of 40 KB is not decoded into its 16 MB of pixels to tell it.
TEST_F(SystemFunctionsTest, GetTextureSizeReadsOnlyWhatThePictureSaysOfItself) {
    WriteBytes("data/textures/big.bmp", picturefiles::BmpRunLengthSquare(2048));
    size_t largest = 0;
    std::string size;
    {
        const AllocationWatch watch;
        size = ProbeResult("result = table.concat({GetTextureSize('data/textures/big.bmp')}, 'x')");
        largest = watch.Largest();
    }
    EXPECT_EQ(size, "2048x2048");
    // No single allocation reached 1 MB while reading the size, so the pixels were not decoded.
    EXPECT_LT(largest, size_t{1} << 20);
}

// A picture file of any size, and what its size reads as.
struct HeadCase {
    const char* name;
    std::vector<uint8_t> (*make)();
    // The file's size, what follows the picture read as zeros; 0: as made.
    uint64_t fileBytes;
    const char* size;
};

void PrintTo(const HeadCase& c, std::ostream* out) { *out << c.name; }

// An 8192-pixel square PNG; its case then pads the file with zeros to 250 MB, so reading the whole
// file would exceed the allocation bound.
std::vector<uint8_t> LargestPng() { return picturefiles::BlackSquarePng(8192); }

// Three segments of the largest length before the frame's: its size lies
// some 200 KB into the file.
std::vector<uint8_t> JpegFramedLate() {
    std::vector<uint8_t> file = picturefiles::Jpeg();
    std::vector<uint8_t> segments;
    for (int i = 0; i < 3; ++i) {
        // Each APP1 segment is the marker FF E1 and then the length FFFF, which includes its own
        // two length bytes, so 0xFFFD zero bytes follow: three of them come to about 196 KB.
        segments.insert(segments.end(), {0xFF, 0xE1, 0xFF, 0xFF});
        segments.resize(segments.size() + 0xFFFD, 0);
    }
    // Put after the two-byte start-of-image marker, so the file remains a JPEG whose frame header
    // comes later.
    file.insert(file.begin() + 2, segments.begin(), segments.end());
    return file;
}

class PictureHeadTest : public SystemFunctionsTest, public ::testing::WithParamInterface<HeadCase> {};

// A script asking the size a hundred times reads the header each time and
// nothing of the rest.
TEST_P(PictureHeadTest, GetTextureSizeReadsTheHeaderAlone) {
    WriteBytes("data/textures/picture", GetParam().make());
    if (GetParam().fileBytes != 0) {
        // Growing the file pads it with zeros after the picture.
        std::filesystem::resize_file("data/textures/picture", GetParam().fileBytes);
    }
    size_t largest = 0;
    std::string size;
    {
        const AllocationWatch watch;
        size = ProbeResult(
            "for i = 1, 100 do w, h = GetTextureSize('data/textures/picture') end result = w .. 'x' .. h");
        largest = watch.Largest();
    }
    EXPECT_EQ(size, GetParam().size);
    // The bound applies to the largest single allocation across all hundred reads.
    EXPECT_LT(largest, size_t{1} << 20);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureHeadTest,
                         ::testing::Values(HeadCase{"APngOfAQuarterGigabyte", LargestPng, uint64_t{250} << 20,
                                                    "8192x8192"},
                                           HeadCase{"AJpegFramedPastLargeSegments", JpegFramedLate, 0, "16x16"}),
                         [](const ::testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.name); });

TEST_F(SystemFunctionsTest, IsFileExistsOnlyForFilesOfTheGameFolder) {
    WriteBytes("data/here.txt", Bytes("x"));
    // A path with backslashes and other letter case matches. A folder, a missing file and a path
    // leading out of the game folder all give false.
    EXPECT_EQ(ProbeResult("result = tostring(IsFileExists('DATA\\\\Here.txt')) .. tostring(IsFileExists('data')) .. "
                         "tostring(IsFileExists('data/none.txt')) .. tostring(IsFileExists('../data/here.txt'))"),
              "truefalsefalsefalse");
}

struct LinkCase {
    const char* name;
    const char* path;
    const char* launched;  // empty: nothing started
};

TEST_F(SystemFunctionsTest, GoURLOpensOnlyTheWebAddressOfAShortcut) {
    WriteBytes("data/site.url", Bytes("[InternetShortcut]\r\nURL=https://example.org/brackenfold\r\n"));
    WriteBytes("data/script.url", Bytes("[InternetShortcut]\r\nURL=javascript:alert(1)\r\n"));
    WriteBytes("data/run.sh", Bytes("#!/bin/sh\n"));
    WriteBytes("data/game.desktop", Bytes("[Desktop Entry]\nExec=sh\n"));
    // Only the web address in a .url shortcut inside the game folder is opened, through xdg-open.
    // A script address, other file kinds, paths outside the folder, absolute paths and missing
    // files start nothing.
    const LinkCase cases[] = {
        {"shortcut", "data\\\\Site.url", "https://example.org/brackenfold"},
        {"script address", "data/script.url", ""},
        {"program", "data/run.sh", ""},
        {"desktop entry", "data/game.desktop", ""},
        {"outside the folder", "../data/site.url", ""},
        {"absolute", "/etc/hostname", ""},
        {"missing", "data/none.url", ""},
    };
    for (const LinkCase& c : cases) {
        // Cleared for each case, so each check sees only its own launches.
        spawner.launched.clear();
        ProbeResult(std::string("GoURL('") + c.path + "')");
        const std::vector<std::vector<std::string>> expected =
            *c.launched == '\0' ? std::vector<std::vector<std::string>>{}
                                : std::vector<std::vector<std::string>>{{"xdg-open", c.launched}};
        EXPECT_EQ(spawner.launched, expected) << c.name;
    }
}

TEST_F(SystemFunctionsTest, StopScriptEndsOnlyAScript) {
    const CPRefPtr<CPLuaScript> target = StartTestScript("target", "while true do Update() end");
    const std::string handle = CPScriptHandles::Format(target.Get());
    // StringToPointer turns the formatted handle back into the script, while nil and a non-script
    // value are passed as well; the check is that the target ends.
    ProbeResult("StopScript(StringToPointer('" + handle + "')) StopScript(nil) StopScript(io.stdout)");
    EXPECT_TRUE(target->IsKilled());
}

// The game makes no player; a test does, to see what the functions would do.
TEST_F(SystemFunctionsTest, VideoFunctionsRunAndEndThePlayersTasks) {
    // A kernel is made here so the test can ask whether the players' tasks are running.
    CPKernel kernel;
    const CPRefPtr<CPAVIPlayer> first(new CPAVIPlayer);
    const CPRefPtr<CPAVIPlayer1> second(new CPAVIPlayer1);
    // Even with a missing file, both players' tasks start, each at order key 400.
    ProbeResult("PlayVideoNoSound('missing.mkv') PlayVideo1('missing.mkv')");
    EXPECT_TRUE(kernel.IsRunning(first.Get()));
    EXPECT_TRUE(kernel.IsRunning(second.Get()));
    EXPECT_EQ(first->GetOrderKey(), 400);
    EXPECT_EQ(second->GetOrderKey(), 400);
    // Stopping ends both tasks and marks the first one as killed.
    ProbeResult("StopVideo() StopVideo1()");
    EXPECT_FALSE(first->IsRunning());
    EXPECT_FALSE(second->IsRunning());
    EXPECT_TRUE(first->IsKilled()) << "the kernel drops it at its next pass";
}

}  // namespace
