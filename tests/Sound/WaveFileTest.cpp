/*
 * Checks CNWaveFile's opening of RIFF wave files and its reading of their data chunk. ReadWaveFile
 * opens a path, copies the format and the extra format bytes that follow it, reads the whole data
 * chunk, and keeps every status for the tests to compare. The fixture clears the static resource
 * finder after each test, so a finder set by one test never reaches the next. The tests cover the
 * format and chunk layouts that open or fail, reads that continue and restart, the status for each
 * bad call, resource fallback, and paths outside the game folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sound/NWaveFile.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/WaveBytes.h"

using namespace plat::audio;
using namespace wavebytes;

namespace {

// The data chunk read whole after opening, and how the read went.
struct WaveContents {
    // Every status starts as E_FAIL and every size as 0, so a failed open leaves them for the
    // caller to see.
    plat::HRESULT openStatus = plat::E_FAIL;
    DWORD size = 0;
    WAVEFORMATEX format;
    std::string extra;
    std::string data;
    plat::HRESULT readStatus = plat::E_FAIL;
};

WaveContents ReadWaveFile(const std::string& path) {
    WaveContents contents;
    CNWaveFile wave;
    contents.openStatus = wave.Open(path.c_str(), CNWaveFile::kRead);
    if (plat::Failed(contents.openStatus)) {
        // A failed open must also leave no format behind.
        EXPECT_EQ(wave.GetFormat(), nullptr);
        return contents;
    }
    contents.size = wave.GetSize();
    contents.format = *wave.GetFormat();
    // The extra format bytes sit right after the WAVEFORMATEX in the block GetFormat returns,
    // cbSize of them.
    const char* extra = reinterpret_cast<const char*>(wave.GetFormat()) + sizeof(WAVEFORMATEX);
    contents.extra.assign(extra, contents.format.cbSize);
    // The buffer has one spare byte and starts filled with '?', and only the count Read reports is
    // kept.
    std::vector<uint8_t> bytes(contents.size + 1, '?');
    DWORD read = 0;
    contents.readStatus = wave.Read(bytes.data(), contents.size, &read);
    contents.data.assign(bytes.begin(), bytes.begin() + read);
    return contents;
}

class WaveFileTest : public testing::Test {
protected:
    // The finder is static, so clearing it after each test keeps later tests reading from disk
    // only.
    void TearDown() override { CNWaveFile::SetResourceFinder(nullptr); }

    ScratchFolder folder;
    LogCapture log;
};

TEST_F(WaveFileTest, FilesOpenWithTheirFormatAndDataOrFail) {
    const std::string mono = Fmt(1, 8, 22050);
    const std::string good = Riff(mono + Chunk("data", "abcd"));
    const struct {
        const char* name;
        std::string bytes;
        bool opens;
        WORD tag;
        DWORD size;
        std::string extra;
        std::string data;
        bool readsAll;
    } cases[] = {
        {"mono 8-bit", good, true, WAVE_FORMAT_PCM, 4, "", "abcd", true},
        {"stereo 16-bit after an odd chunk and a list",
         Riff(Chunk("junk", "xyz") + Fmt(2, 16, 44100) + Chunk("LIST", "INFOab") + Chunk("data", "12345678")), true,
         WAVE_FORMAT_PCM, 8, "", "12345678", true},
        {"pcm format chunk with extra bytes kept out", Riff(Fmt(1, 8, 8000, 1, std::string("\x02\x00zz", 4)) +
                                                            Chunk("data", "ab")),
         true, WAVE_FORMAT_PCM, 2, "", "ab", true},
        {"other tag with its extra bytes", Riff(Fmt(1, 32, 8000, 3, std::string("\x02\x00zz", 4)) + Chunk("data", "ab")),
         true, 3, 2, "zz", "ab", true},
        {"data shorter than claimed", ClaimedSize(good, good.size() - 8, 1000), false, 0, 0, "", "", false},
        {"44 bytes whose data claims 250 million", ClaimedSize(Riff(mono + Chunk("data", "")), 40, 250000000), false, 0,
         0, "", "", false},
        {"other tag without its count", Riff(Fmt(1, 32, 8000, 3) + Chunk("data", "ab")), false, 0, 0, "", "", false},
        {"extra bytes past the format chunk", Riff(Fmt(1, 32, 8000, 3, std::string("\x09\x00zz", 4)) +
                                                   Chunk("data", "ab")),
         false, 0, 0, "", "", false},
        {"format chunk too short", Riff(Chunk("fmt ", "12345678") + Chunk("data", "ab")), false, 0, 0, "", "", false},
        {"no data chunk", Riff(mono), false, 0, 0, "", "", false},
        {"not a wave form", Riff(mono + Chunk("data", "ab"), "AVI "), false, 0, 0, "", "", false},
        {"riff chunk not first", Chunk("junk", "xy") + good, false, 0, 0, "", "", false},
        {"empty file", "", false, 0, 0, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("data/sounds/case.wav", Bytes(c.bytes));
        // The file is written as data/sounds/case.wav but asked for with backslashes and capitals,
        // so opening has to map both.
        const WaveContents contents = ReadWaveFile("Data\\Sounds\\CASE.wav");
        ASSERT_EQ(plat::Succeeded(contents.openStatus), c.opens);
        if (c.opens) {
            EXPECT_EQ(contents.format.wFormatTag, c.tag);
            EXPECT_EQ(contents.size, c.size);
            EXPECT_EQ(contents.extra, c.extra);
            EXPECT_EQ(contents.data, c.data);
            EXPECT_EQ(plat::Succeeded(contents.readStatus), c.readsAll);
        }
    }
}

TEST_F(WaveFileTest, ReadsGoOnWhereTheLastStoppedAndResetStartsAgain) {
    // Six data bytes: the first read takes "abcd", a read of 8 then gets only "ef", and the next
    // returns S_OK with 0 bytes at the end. Reset rewinds, so 3 bytes give "abc", and GetSize
    // stays 6 throughout.
    WriteBytes("tone.wav", Bytes(Riff(Fmt(1, 8, 22050) + Chunk("data", "abcdef"))));
    CNWaveFile wave;
    ASSERT_EQ(wave.Open("tone.wav", CNWaveFile::kRead), plat::S_OK);
    uint8_t bytes[8] = {};
    DWORD read = 0;
    ASSERT_EQ(wave.Read(bytes, 4, &read), plat::S_OK);
    ASSERT_EQ(read, 4u);
    ASSERT_EQ(wave.Read(bytes, 8, &read), plat::S_OK);
    EXPECT_EQ(std::string(bytes, bytes + read), "ef");
    ASSERT_EQ(wave.Read(bytes, 8, &read), plat::S_OK);
    EXPECT_EQ(read, 0u);
    ASSERT_EQ(wave.Reset(), plat::S_OK);
    ASSERT_EQ(wave.Read(bytes, 3, &read), plat::S_OK);
    EXPECT_EQ(std::string(bytes, bytes + read), "abc");
    EXPECT_EQ(wave.GetSize(), 6u);
}

TEST_F(WaveFileTest, MissingArgumentsAndClosedFilesHaveTheirOwnStatus) {
    CNWaveFile wave;
    uint8_t byte = 0;
    DWORD read = 0;
    // A null name gives E_INVALIDARG and a missing file E_FAIL; reading or resetting with no file
    // open gives CO_E_NOTINITIALIZED, also after Close.
    EXPECT_EQ(wave.Open(nullptr, CNWaveFile::kRead), plat::E_INVALIDARG);
    EXPECT_EQ(wave.Read(&byte, 1, &read), CO_E_NOTINITIALIZED);
    EXPECT_EQ(wave.Reset(), CO_E_NOTINITIALIZED);
    EXPECT_EQ(wave.Open("missing.wav", CNWaveFile::kRead), plat::E_FAIL);
    WriteBytes("tone.wav", Bytes(Riff(Fmt(1, 8, 22050) + Chunk("data", "ab"))));
    ASSERT_EQ(wave.Open("tone.wav", CNWaveFile::kRead), plat::S_OK);
    // With a file open, a null buffer and a null count each give E_INVALIDARG.
    EXPECT_EQ(wave.Read(nullptr, 1, &read), plat::E_INVALIDARG);
    EXPECT_EQ(wave.Read(&byte, 1, nullptr), plat::E_INVALIDARG);
    EXPECT_EQ(wave.Close(), plat::S_OK);
    EXPECT_EQ(wave.Read(&byte, 1, &read), CO_E_NOTINITIALIZED);
}

TEST_F(WaveFileTest, WaveNotOnDiskComesFromAProgramResourceOfEitherType) {
    std::vector<std::string> asked;
    // The finder is asked only when the file is not on disk. It is asked first with type "WAVE"
    // and then with "WAV"; this finder answers only "WAV", so both questions are recorded.
    CNWaveFile::SetResourceFinder([&](const std::string& name, const char* type, std::vector<uint8_t>& bytes) {
        asked.push_back(name + ":" + type);
        if (std::string(type) != "WAV") {
            return false;
        }
        bytes = Bytes(Riff(Fmt(1, 8, 22050) + Chunk("data", "res")));
        return true;
    });
    const WaveContents contents = ReadWaveFile("Data\\Sounds\\built_in.wav");
    ASSERT_EQ(contents.openStatus, plat::S_OK);
    EXPECT_EQ(contents.data, "res");
    EXPECT_EQ(asked, (std::vector<std::string>{"Data\\Sounds\\built_in.wav:WAVE", "Data\\Sounds\\built_in.wav:WAV"}));
}

TEST_F(WaveFileTest, PathLeavingTheGameFolderIsRefused) {
    WriteBytes("tone.wav", Bytes(Riff(Fmt(1, 8, 22050) + Chunk("data", "ab"))));
    // A climb out through ".." and an absolute path both fail with E_FAIL, and the refusal is
    // logged.
    for (const char* path : {"..\\tone.wav", "/etc/tone.wav"}) {
        SCOPED_TRACE(path);
        CNWaveFile wave;
        EXPECT_EQ(wave.Open(path, CNWaveFile::kRead), plat::E_FAIL);
    }
    EXPECT_FALSE(log.Lines().empty());
}

}  // namespace
