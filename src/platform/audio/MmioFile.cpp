/*
 * Reads a RIFF file held wholly in memory through calls shaped like the multimedia file API. Open
 * or OpenMemory load the bytes; Descend and Ascend walk chunk headers; Read and Seek move through
 * data; GetInfo, Advance and SetInfo hand the caller a window onto the bytes to read directly.
 * Every call shares one position, position_, which each path keeps between 0 and the file's size,
 * so a copy from bytes_.data() + position_ never starts past the end.
 */
#include "platform/audio/MmioFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/PathResolver.h"
#include "core/ReadDoor.h"

namespace plat::audio {
namespace {

// A chunk header is an identifier and a size, each a 32-bit word; RIFF and LIST chunks add a
// 4-byte form type at the start of their data.
constexpr uint64_t kHeaderSize = 8;
constexpr uint64_t kFormTypeSize = 4;

bool HasFormType(FOURCC id) { return id == FOURCC_RIFF || id == FOURCC_LIST; }

// Where the next sibling starts, since chunk data is padded to an even length: data at 12 with
// cksize 9 ends at 22, not 21.
uint64_t PaddedEnd(const MMCKINFO& ck) {
    return static_cast<uint64_t>(ck.dwDataOffset) + ck.cksize + (ck.cksize & 1u);
}

}  // namespace

std::unique_ptr<MmioFile> MmioFile::Open(const char* path, DWORD flags, MMRESULT* error, uint64_t maxBytes) {
    MMRESULT ignored = 0;
    MMRESULT& result = error != nullptr ? *error : ignored;
    if ((flags & (MMIO_WRITE | MMIO_READWRITE)) != 0) {
        result = MMIOERR_CANNOTOPEN;
        return nullptr;
    }
    if (path == nullptr) {
        result = MMIOERR_FILENOTFOUND;
        return nullptr;
    }
    ReadDoor door(ResolveReadPath(path), path);
    Bytes bytes;
    if (!door.IsOpen()) {
        result = door.IsMissing() ? MMIOERR_FILENOTFOUND : MMIOERR_CANNOTOPEN;
    } else if (!door.ReadWhole(std::min<uint64_t>(maxBytes, UINT32_MAX), bytes)) {
        result = door.IsTooLarge() ? MMIOERR_OUTOFMEMORY : MMIOERR_CANNOTREAD;
    } else {
        result = MMSYSERR_NOERROR;
    }
    return result == MMSYSERR_NOERROR ? std::make_unique<MmioFile>(std::move(bytes)) : nullptr;
}

std::unique_ptr<MmioFile> MmioFile::OpenMemory(const void* bytes, size_t size) {
    if (bytes == nullptr || size > UINT32_MAX) {
        return nullptr;
    }
    const char* begin = static_cast<const char*>(bytes);
    return std::make_unique<MmioFile>(Bytes(begin, begin + size));
}

DWORD MmioFile::Word(uint64_t at) const {
    uint8_t b[4];
    std::memcpy(b, bytes_.data() + at, sizeof(b));
    // Words are assembled little-endian byte by byte, whatever the host's byte order.
    return static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
           (static_cast<DWORD>(b[3]) << 24);
}

bool MmioFile::ReadHeader(uint64_t at, uint64_t limit, MMCKINFO* ck) const {
    if (at + kHeaderSize > limit) {
        return false;
    }
    ck->ckid = Word(at);
    ck->cksize = Word(at + 4);
    ck->dwDataOffset = static_cast<DWORD>(at + kHeaderSize);
    ck->fccType = 0;
    ck->dwFlags = 0;
    if (HasFormType(ck->ckid)) {
        // A form chunk needs room for its form type both in the file and inside its own size.
        if (at + kHeaderSize + kFormTypeSize > limit || ck->cksize < kFormTypeSize) {
            return false;
        }
        ck->fccType = Word(at + kHeaderSize);
    }
    return true;
}

bool MmioFile::Matches(const MMCKINFO& found, const MMCKINFO& wanted, DWORD flags) const {
    if ((flags & MMIO_FINDRIFF) != 0) {
        return found.ckid == FOURCC_RIFF && found.fccType == wanted.fccType;
    }
    if ((flags & MMIO_FINDLIST) != 0) {
        return found.ckid == FOURCC_LIST && found.fccType == wanted.fccType;
    }
    if ((flags & MMIO_FINDCHUNK) != 0) {
        return found.ckid == wanted.ckid;
    }
    // With none of the find flags the first header read matches, so Descend reads the chunk at the
    // current position.
    return true;
}

MMRESULT MmioFile::Descend(MMCKINFO* ck, const MMCKINFO* parent, DWORD flags) {
    if (ck == nullptr) {
        return MMIOERR_CHUNKNOTFOUND;
    }
    const uint64_t limit = parent != nullptr
                               ? std::min<uint64_t>(static_cast<uint64_t>(parent->dwDataOffset) + parent->cksize,
                                                    bytes_.size())
                               : bytes_.size();
    uint64_t at = position_;
    MMCKINFO found;
    // Each step moves at past a whole chunk, at least 8 bytes, so the loop ends once a header no
    // longer fits before limit.
    while (ReadHeader(at, limit, &found)) {
        if (Matches(found, *ck, flags)) {
            *ck = found;
            position_ = found.dwDataOffset + (HasFormType(found.ckid) ? kFormTypeSize : 0);
            return MMSYSERR_NOERROR;
        }
        at = PaddedEnd(found);
    }
    return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT MmioFile::Ascend(const MMCKINFO* ck, DWORD flags) {
    // Only the pad byte may lie past the end: in a 101-byte file, a last chunk with data at 12 and
    // cksize 89 passes, and the position stops at 101.
    if (ck == nullptr || PaddedEnd(*ck) > bytes_.size() + (ck->cksize & 1u)) {
        return MMIOERR_CANNOTSEEK;
    }
    // A missing pad byte at the very end of the file is no fault.
    position_ = std::min<uint64_t>(PaddedEnd(*ck), bytes_.size());
    return MMSYSERR_NOERROR;
}

LONG MmioFile::Read(void* destination, LONG count) {
    if (destination == nullptr || count < 0) {
        return -1;
    }
    // Since position_ never exceeds the size, left is 0 at the end and Read returns 0.
    const uint64_t left = bytes_.size() - std::min<uint64_t>(position_, bytes_.size());
    const uint64_t take = std::min<uint64_t>(static_cast<uint64_t>(count), left);
    std::memcpy(destination, bytes_.data() + position_, take);
    position_ += take;
    return static_cast<LONG>(take);
}

LONG MmioFile::Seek(LONG offset, int origin) {
    int64_t base = 0;
    if (origin == SEEK_CUR) {
        base = static_cast<int64_t>(position_);
    } else if (origin == SEEK_END) {
        base = static_cast<int64_t>(bytes_.size());
    } else if (origin != SEEK_SET) {
        return -1;
    }
    // With 100 bytes, Seek(0, SEEK_END) returns 100, while Seek(-50, SEEK_CUR) from 40 gives -10
    // and is refused with the position unchanged.
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(bytes_.size())) {
        return -1;
    }
    position_ = static_cast<uint64_t>(target);
    return static_cast<LONG>(target);
}

void MmioFile::FillInfo(MMIOINFO* info) {
    // cchBuffer always says kBufferSize, but pchEndRead marks the real end: at 10000 of 12000
    // bytes the caller may read 2000.
    const uint64_t end = std::min<uint64_t>(position_ + kBufferSize, bytes_.size());
    info->cchBuffer = kBufferSize;
    info->pchBuffer = bytes_.data() + position_;
    info->pchNext = info->pchBuffer;
    info->pchEndRead = bytes_.data() + end;
    info->pchEndWrite = info->pchBuffer;
    info->lBufOffset = static_cast<LONG>(position_);
    info->lDiskOffset = static_cast<LONG>(end);
}

bool MmioFile::TakePosition(const MMIOINFO* info) {
    // Only a pchNext inside the file, its end included, is taken back as the position.
    if (info == nullptr || info->pchNext < bytes_.data() || info->pchNext > bytes_.data() + bytes_.size()) {
        return false;
    }
    position_ = static_cast<uint64_t>(info->pchNext - bytes_.data());
    return true;
}

MMRESULT MmioFile::GetInfo(MMIOINFO* info) {
    if (info == nullptr) {
        return MMIOERR_CANNOTREAD;
    }
    *info = MMIOINFO{};
    info->dwFlags = MMIO_READ | MMIO_ALLOCBUF;
    FillInfo(info);
    return MMSYSERR_NOERROR;
}

// The position becomes the caller's pchNext, so bytes it consumed from the window count as read.
MMRESULT MmioFile::SetInfo(const MMIOINFO* info) { return TakePosition(info) ? MMSYSERR_NOERROR : MMIOERR_CANNOTSEEK; }

MMRESULT MmioFile::Advance(MMIOINFO* info, DWORD flags) {
    if ((flags & MMIO_WRITE) != 0 || !TakePosition(info)) {
        return MMIOERR_CANNOTREAD;
    }
    FillInfo(info);
    return MMSYSERR_NOERROR;
}

}  // namespace plat::audio
