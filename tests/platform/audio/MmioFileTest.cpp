/*
 * Checks MmioFile, a reader of RIFF chunks held in memory or on disk. ReadWave walks a wave file
 * the way a loader would: it descends into the RIFF form, finds and reads the format chunk, seeks
 * back to the start of the form's chunks, finds the data chunk and reads its bytes straight from
 * the I/O buffer. The table of cases builds well-formed and broken files and checks the step at
 * which each one fails. Further tests cover descending into plain chunks and skipping their pad
 * bytes, seeks that stay inside the file, open modes on disk and path lookup that ignores case and
 * separators.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Budgets.h"
#include "platform/audio/MmioFile.h"
#include "support/ScratchFolder.h"
#include "support/WaveBytes.h"

using namespace plat::audio;
using namespace wavebytes;

namespace {

// What a wave reader gets from a file: where it failed, the format, the
// size the data chunk claims and the data bytes it could read.
struct WaveRead {
    // Empty when every step succeeded; otherwise it names the step that failed, and the other
    // fields stay at their defaults.
    std::string failedAt;
    WAVEFORMATEX format;
    DWORD declared = 0;
    std::string data;
};

// Reads through the buffer pointers directly: when pchNext reaches pchEndRead, Advance refills the
// buffer, and if the pointers are still equal the file has ended, so fewer bytes than size may
// come back. SetInfo writes the moved pointer back, so later calls carry on from there.
std::string ReadData(MmioFile& file, DWORD size) {
    std::string data;
    MMIOINFO info;
    file.GetInfo(&info);
    while (data.size() < size) {
        if (info.pchNext == info.pchEndRead) {
            file.Advance(&info, MMIO_READ);
            if (info.pchNext == info.pchEndRead) {
                break;
            }
        }
        data.push_back(*info.pchNext++);
    }
    file.SetInfo(&info);
    return data;
}

WaveRead FailedAt(const char* step) {
    WaveRead result;
    result.failedAt = step;
    return result;
}

WaveRead ReadWave(const std::string& bytes) {
    WaveRead result;
    std::unique_ptr<MmioFile> file = MmioFile::OpenMemory(bytes.data(), bytes.size());
    MMCKINFO riff;
    riff.fccType = MakeFourCC('W', 'A', 'V', 'E');
    // MMIO_FINDRIFF looks for a RIFF chunk whose form type matches the fccType set above.
    if (file->Descend(&riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
        return FailedAt("riff");
    }
    MMCKINFO fmt;
    fmt.ckid = MakeFourCC('f', 'm', 't', ' ');
    // A format chunk under 16 bytes cannot hold the fields read next, so it fails here rather than
    // at the read.
    if (file->Descend(&fmt, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR || fmt.cksize < 16) {
        return FailedAt("fmt");
    }
    // Only the first 16 bytes are read; Ascend then moves past whatever is left of the chunk and
    // its pad byte.
    if (file->Read(&result.format, 16) != 16 || file->Ascend(&fmt, 0) != MMSYSERR_NOERROR) {
        return FailedAt("fmt read");
    }
    MMCKINFO data;
    data.ckid = MakeFourCC('d', 'a', 't', 'a');
    // Seeking back to just after the form type, at riff.dwDataOffset + 4, starts the search over
    // the form's chunks from the first one, so a data chunk lying ahead of the format chunk is
    // still found.
    if (file->Seek(static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET) < 0 ||
        file->Descend(&data, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        return FailedAt("data");
    }
    result.declared = data.cksize;
    // The declared size comes from the chunk header, while the data holds only what could be read,
    // so a file shorter than it claims gives fewer bytes.
    result.data = ReadData(*file, data.cksize);
    return result;
}

struct RiffCase {
    const char* name;
    std::string bytes;
    const char* failedAt;
    WORD channels;
    DWORD declared;
    std::string data;
};

TEST(MmioFileTest, WaveFilesOfEveryShapeReadAsTheirChunksSay) {
    const std::string mono = Fmt(1, 8, 22050);
    const std::string stereo = Fmt(2, 16, 44100);
    const std::string good = Riff(mono + Chunk("data", "abcd"));
    // ClaimedSize overwrites a size field at a byte offset: 4 is the RIFF chunk's own size, 12 + 4
    // the first chunk after the 12-byte RIFF header, and 36 + 4 the data chunk once the format
    // chunk precedes it. A RIFF size of 4 plus the format chunk ends the form before the data
    // chunk, and a junk chunk claiming 0xFFFFFFF0 bytes must end the search at the end of the file
    // instead of running past it.
    const RiffCase cases[] = {
        {"mono 8-bit", good, "", 1, 4, "abcd"},
        {"stereo 16-bit", Riff(stereo + Chunk("data", "12345678")), "", 2, 8, "12345678"},
        {"odd chunk with pad byte", Riff(Chunk("junk", "xyz") + mono + Chunk("data", "abc")), "", 1, 3, "abc"},
        {"list chunk before data", Riff(mono + Chunk("LIST", "INFOabcd") + Chunk("data", "ok")), "", 1, 2, "ok"},
        {"data shorter than claimed", ClaimedSize(good, 36 + 4, 1000), "", 1, 1000, "abcd"},
        {"no format chunk", Riff(Chunk("data", "abcd")), "fmt", 0, 0, ""},
        {"format chunk too short", Riff(Chunk("fmt ", "12345678") + Chunk("data", "ab")), "fmt", 0, 0, ""},
        {"format past the end", ClaimedSize(Riff(mono), 12 + 4, 500), "fmt read", 0, 0, ""},
        {"no data chunk", Riff(mono), "data", 0, 0, ""},
        {"not a wave form", Riff(mono + Chunk("data", "ab"), "AVI "), "riff", 0, 0, ""},
        {"not a riff file", Chunk("RIFX", "WAVE" + mono), "riff", 0, 0, ""},
        {"header cut short", good.substr(0, 10), "riff", 0, 0, ""},
        {"empty file", "", "riff", 0, 0, ""},
        {"chunk size running past the file", Riff(ClaimedSize(Chunk("junk", "xy"), 4, 0xFFFFFFF0u) + mono), "fmt", 0, 0,
         ""},
        {"data outside the riff chunk", ClaimedSize(good, 4, 4 + static_cast<DWORD>(mono.size())), "data", 0, 0, ""},
    };
    for (const RiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WaveRead read = ReadWave(c.bytes);
        EXPECT_EQ(read.failedAt, c.failedAt);
        if (read.failedAt.empty()) {
            EXPECT_EQ(read.format.wFormatTag, WAVE_FORMAT_PCM);
            EXPECT_EQ(read.format.nChannels, c.channels);
            EXPECT_EQ(read.declared, c.declared);
            EXPECT_EQ(read.data, c.data);
        }
    }
}

TEST(MmioFileTest, DescendWithoutFlagsTakesTheNextChunkAndAscendSkipsItsPad) {
    const std::string bytes = Chunk("abcd", "xyz") + Chunk("efgh", "1");
    std::unique_ptr<MmioFile> file = MmioFile::OpenMemory(bytes.data(), bytes.size());
    MMCKINFO first;
    ASSERT_EQ(file->Descend(&first, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(first.ckid, MakeFourCC('a', 'b', 'c', 'd'));
    // An odd chunk of 3 bytes has its data at offset 8, after the 8-byte header, and Ascend must
    // step over its pad byte to reach the next chunk.
    EXPECT_EQ(first.cksize, 3u);
    EXPECT_EQ(first.dwDataOffset, 8u);
    ASSERT_EQ(file->Ascend(&first, 0), MMSYSERR_NOERROR);
    MMCKINFO second;
    ASSERT_EQ(file->Descend(&second, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(second.ckid, MakeFourCC('e', 'f', 'g', 'h'));
    char byte = 0;
    EXPECT_EQ(file->Read(&byte, 1), 1);
    EXPECT_EQ(byte, '1');
    // Its pad byte is the last byte of the file.
    EXPECT_EQ(file->Read(&byte, 100), 1);
    // Once the second chunk's pad byte is read, nothing is left, and after Ascend no further chunk
    // can be descended into.
    EXPECT_EQ(file->Read(&byte, 1), 0);
    EXPECT_EQ(file->Ascend(&second, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(file->Descend(&second, nullptr, 0), MMIOERR_CHUNKNOTFOUND);
}

TEST(MmioFileTest, SeekStaysInsideTheFile) {
    const std::string bytes = "0123456789";
    std::unique_ptr<MmioFile> file = MmioFile::OpenMemory(bytes.data(), bytes.size());
    // Seeks from the start, from the current place and from the end give 4, 6 and 9; offsets 11
    // and -1 fall outside the 10 bytes and return -1 without moving, so the next read still gives
    // '9'.
    EXPECT_EQ(file->Seek(4, SEEK_SET), 4);
    EXPECT_EQ(file->Seek(2, SEEK_CUR), 6);
    EXPECT_EQ(file->Seek(-1, SEEK_END), 9);
    EXPECT_EQ(file->Seek(11, SEEK_SET), -1);
    EXPECT_EQ(file->Seek(-1, SEEK_SET), -1);
    char byte = 0;
    EXPECT_EQ(file->Read(&byte, 1), 1);
    EXPECT_EQ(byte, '9');
}

TEST(MmioFileTest, DiskFileOpensForReadingOnly) {
    const std::string bytes = Riff(Fmt(1, 8, 22050) + Chunk("data", "abcd"));
    const char* path = "mmio_disk_file.wav";
    FILE* out = std::fopen(path, "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);

    // The error starts at a nonzero value, so the check below shows that a successful open sets it
    // to MMSYSERR_NOERROR.
    MMRESULT error = 1;
    std::unique_ptr<MmioFile> file = MmioFile::Open(path, MMIO_READ | MMIO_ALLOCBUF, &error, kMostWaveFileBytes);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, MMSYSERR_NOERROR);
    MMCKINFO riff;
    EXPECT_EQ(file->Descend(&riff, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(riff.fccType, MakeFourCC('W', 'A', 'V', 'E'));

    // Opening for writing is refused with MMIOERR_CANNOTOPEN even though the file exists; a
    // missing file gives MMIOERR_FILENOTFOUND instead.
    EXPECT_EQ(MmioFile::Open(path, MMIO_WRITE, &error, kMostWaveFileBytes), nullptr);
    EXPECT_EQ(error, MMIOERR_CANNOTOPEN);
    EXPECT_EQ(MmioFile::Open("no_such_file.wav", MMIO_READ, &error, kMostWaveFileBytes), nullptr);
    EXPECT_EQ(error, MMIOERR_FILENOTFOUND);
    std::remove(path);
}

TEST(MmioFileTest, DiskPathIsFoundIgnoringCaseWithEitherSeparator) {
    const ScratchFolder scratch;
    std::filesystem::create_directories("Data/Sounds");
    std::ofstream("Data/Sounds/Bell.WAV", std::ios::binary) << Riff(Fmt(1, 8, 22050) + Chunk("data", "abcd"));
    MMRESULT error = 1;
    // The file is written with capitals and forward slashes, yet a lower-case path with
    // backslashes opens it without error.
    EXPECT_NE(MmioFile::Open("data\\sounds\\bell.wav", MMIO_READ, &error, kMostWaveFileBytes), nullptr);
    EXPECT_EQ(error, MMSYSERR_NOERROR);
}

}  // namespace
