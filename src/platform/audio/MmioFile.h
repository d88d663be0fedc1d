#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ByteBuffer.h"
#include "platform/audio/SoundTypes.h"

// RIFF files read through buffered multimedia file calls.
namespace plat::audio {

using FOURCC = uint32_t;
using MMRESULT = uint32_t;

constexpr FOURCC MakeFourCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<uint8_t>(a)) | (static_cast<FOURCC>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<uint8_t>(c)) << 16) | (static_cast<FOURCC>(static_cast<uint8_t>(d)) << 24);
}

constexpr FOURCC FOURCC_RIFF = MakeFourCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = MakeFourCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_MEM = MakeFourCC('M', 'E', 'M', ' ');

constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_WRITE = 0x00000001;
constexpr DWORD MMIO_READWRITE = 0x00000002;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;

constexpr DWORD MMIO_FINDCHUNK = 0x0010;
constexpr DWORD MMIO_FINDRIFF = 0x0020;
constexpr DWORD MMIO_FINDLIST = 0x0040;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMIOERR_FILENOTFOUND = 257;
constexpr MMRESULT MMIOERR_OUTOFMEMORY = 258;
constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;

// A chunk: identifier, size of its data, form type of a RIFF or LIST
// chunk, and the file offset of its data (where a form type comes first).
struct MMCKINFO {
    FOURCC ckid = 0;
    DWORD cksize = 0;
    FOURCC fccType = 0;
    DWORD dwDataOffset = 0;
    DWORD dwFlags = 0;
};

// The I/O buffer a caller reads from directly: bytes pchNext..pchEndRead.
struct MMIOINFO {
    DWORD dwFlags = 0;
    FOURCC fccIOProc = 0;
    MMRESULT wErrorRet = 0;
    LONG cchBuffer = 0;
    char* pchBuffer = nullptr;
    char* pchNext = nullptr;
    char* pchEndRead = nullptr;
    char* pchEndWrite = nullptr;
    LONG lBufOffset = 0;
    LONG lDiskOffset = 0;
};

// A RIFF file open for reading. The whole file is held in memory, so that
// no call can read past its end whatever its chunk sizes claim.
class MmioFile {
public:
    static constexpr LONG kBufferSize = 8192;

    // Opens a disk file for buffered reading, found as every game path is
    // (either separator, names matched ignoring case); null with the reason
    // in error. A file larger than maxBytes is refused unread with
    // MMIOERR_OUTOFMEMORY; chunk offsets are 32-bit, so no RIFF file is
    // larger than UINT32_MAX.
    static std::unique_ptr<MmioFile> Open(const char* path, DWORD flags, MMRESULT* error, uint64_t maxBytes);
    // Opens a copy of bytes held in memory.
    static std::unique_ptr<MmioFile> OpenMemory(const void* bytes, size_t size);

    // The file's bytes, left unfilled as a read or a copy sizes them.
    using Bytes = std::vector<char, DefaultInitAllocator<char>>;

    explicit MmioFile(Bytes bytes) : bytes_(std::move(bytes)) {}

    // Bytes in the whole file.
    uint64_t Length() const { return bytes_.size(); }

    // Reads the chunk header at the current position (flags 0), or finds
    // the chunk named by ck (MMIO_FINDCHUNK: ckid; MMIO_FINDRIFF and
    // MMIO_FINDLIST: fccType) among the chunks that follow, inside parent
    // when given. Leaves the position at the chunk's data, behind its form
    // type; on failure the position is unchanged.
    MMRESULT Descend(MMCKINFO* ck, const MMCKINFO* parent, DWORD flags);
    // Moves behind the chunk and its pad byte.
    MMRESULT Ascend(const MMCKINFO* ck, DWORD flags);
    // Bytes read (0 at the end), or -1.
    LONG Read(void* destination, LONG count);
    // The new position, or -1 for one outside the file.
    LONG Seek(LONG offset, int origin);

    MMRESULT GetInfo(MMIOINFO* info);
    MMRESULT SetInfo(const MMIOINFO* info);
    // Takes the position from info and fills its buffer from there; at the
    // end of the file the buffer comes back empty.
    MMRESULT Advance(MMIOINFO* info, DWORD flags);

private:
    bool ReadHeader(uint64_t at, uint64_t limit, MMCKINFO* ck) const;
    DWORD Word(uint64_t at) const;
    bool Matches(const MMCKINFO& found, const MMCKINFO& wanted, DWORD flags) const;
    void FillInfo(MMIOINFO* info);
    bool TakePosition(const MMIOINFO* info);

    Bytes bytes_;
    uint64_t position_ = 0;
};

}  // namespace plat::audio
