/*
 * Reads RIFF WAVE files through MmioFile. Open resolves the game path and opens the file under a
 * byte ceiling, falling back to the program resources when the file cannot be opened. ReadHeader
 * then parses the 'fmt ' record and Reset finds the 'data' chunk. Read copies from the chunk
 * through the MmioFile buffer info and counts down the chunk's remaining size, so Reset must run
 * again before reading from the start. Open records why it refused a file in tooLarge_ and
 * cutShort_.
 */
#include "Sound/NWaveFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Budgets.h"
#include "core/PathResolver.h"

using namespace plat::audio;

namespace {

constexpr FOURCC kWave = MakeFourCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = MakeFourCC('f', 'm', 't', ' ');
constexpr FOURCC kData = MakeFourCC('d', 'a', 't', 'a');
constexpr plat::audio::DWORD kPcmFieldsSize = 16;
constexpr plat::audio::DWORD kExtraCountSize = 2;

// A function-local static, so the finder exists on first use whether it is set or queried first.
CNWaveFile::ResourceFinder& Resources() {
    static CNWaveFile::ResourceFinder finder;
    return finder;
}

}  // namespace

void CNWaveFile::SetResourceFinder(ResourceFinder finder) { Resources() = std::move(finder); }

const WAVEFORMATEX* CNWaveFile::GetFormat() const {
    // The record is kept as raw bytes so the extra bytes of a non-PCM format can follow the fixed
    // fields.
    return format_.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX*>(format_.data());
}

std::unique_ptr<MmioFile> CNWaveFile::OpenResource(const char* path) const {
    if (!Resources()) {
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    // The type "WAVE" is tried before "WAV"; the first resource found wins.
    for (const char* type : {"WAVE", "WAV"}) {
        if (Resources()(path, type, bytes)) {
            return MmioFile::OpenMemory(bytes.data(), bytes.size());
        }
    }
    return nullptr;
}

plat::HRESULT CNWaveFile::Open(const char* path, plat::audio::DWORD mode) {
    if (path == nullptr) {
        return plat::E_INVALIDARG;
    }
    // Clearing before the mode check means any failed Open leaves no format or size from an
    // earlier file.
    Close();
    format_.clear();
    size_ = 0;
    tooLarge_ = false;
    cutShort_ = false;
    if (mode != kRead) {
        return plat::E_FAIL;
    }
    std::string hostPath;
    if (!ResolveGameReadPath(path, hostPath)) {
        return plat::E_FAIL;
    }
    MMRESULT opened = MMSYSERR_NOERROR;
    handle_ = MmioFile::Open(hostPath.c_str(), MMIO_READ | MMIO_ALLOCBUF, &opened, kMostWaveFileBytes);
    // A file over the ceiling is refused outright and does not fall back to a resource of the same
    // name.
    tooLarge_ = opened == MMIOERR_OUTOFMEMORY;
    if (handle_ == nullptr && !tooLarge_) {
        handle_ = OpenResource(path);
    }
    if (handle_ == nullptr) {
        return plat::E_FAIL;
    }
    // Reset leaves the handle at the start of the samples, so the first Read needs no extra call.
    const bool read = plat::Succeeded(ReadHeader()) && plat::Succeeded(Reset());
    cutShort_ = read && !HoldsItsData();
    if (!read || cutShort_) {
        Close();
        format_.clear();
        return plat::E_FAIL;
    }
    size_ = dataChunk_.cksize;
    return plat::S_OK;
}

bool CNWaveFile::HoldsItsData() const {
    // Adding in 64 bits keeps a huge claimed size from wrapping. For example, offset 44 plus
    // 0xFFFFFFF0 would otherwise wrap to a small number and pass.
    return uint64_t{dataChunk_.dwDataOffset} + dataChunk_.cksize <= handle_->Length();
}

plat::HRESULT CNWaveFile::ReadHeader() {
    if (handle_ == nullptr) {
        return CO_E_NOTINITIALIZED;
    }
    format_.clear();
    riffChunk_ = MMCKINFO{};
    if (handle_->Descend(&riffChunk_, nullptr, 0) != MMSYSERR_NOERROR || riffChunk_.ckid != FOURCC_RIFF ||
        riffChunk_.fccType != kWave) {
        return plat::E_FAIL;
    }
    MMCKINFO fmt;
    fmt.ckid = kFmt;
    // The 'fmt ' chunk must at least hold the 16 bytes of PCM fields.
    if (handle_->Descend(&fmt, &riffChunk_, MMIO_FINDCHUNK) != MMSYSERR_NOERROR || fmt.cksize < kPcmFieldsSize) {
        return plat::E_FAIL;
    }
    // The record is zeroed and only 16 bytes are read into it, so cbSize stays 0 for plain PCM.
    std::vector<uint8_t> record(sizeof(WAVEFORMATEX), 0);
    if (handle_->Read(record.data(), kPcmFieldsSize) != static_cast<LONG>(kPcmFieldsSize)) {
        return plat::E_FAIL;
    }
    WAVEFORMATEX fields;
    std::memcpy(&fields, record.data(), sizeof(fields));
    if (fields.wFormatTag != WAVE_FORMAT_PCM) {
        WORD extra = 0;
        // The extra bytes must fit in the chunk. For example, 22 extra bytes need a chunk of at
        // least 16 + 2 + 22 = 40 bytes.
        if (handle_->Read(&extra, kExtraCountSize) != static_cast<LONG>(kExtraCountSize) ||
            kPcmFieldsSize + kExtraCountSize + extra > fmt.cksize) {
            return plat::E_FAIL;
        }
        fields.cbSize = extra;
        std::memcpy(record.data(), &fields, sizeof(fields));
        // The extra bytes are stored right after the fixed structure, as GetFormat's callers
        // expect.
        record.resize(sizeof(WAVEFORMATEX) + extra);
        if (handle_->Read(record.data() + sizeof(WAVEFORMATEX), extra) != static_cast<LONG>(extra)) {
            return plat::E_FAIL;
        }
    }
    if (handle_->Ascend(&fmt, 0) != MMSYSERR_NOERROR) {
        return plat::E_FAIL;
    }
    format_ = std::move(record);
    return plat::S_OK;
}

plat::HRESULT CNWaveFile::Reset() {
    if (handle_ == nullptr) {
        return CO_E_NOTINITIALIZED;
    }
    // Seeks past the form type that follows the RIFF header, so the search for 'data' starts at
    // the first subchunk.
    if (handle_->Seek(static_cast<LONG>(riffChunk_.dwDataOffset + sizeof(FOURCC)), SEEK_SET) < 0) {
        return plat::E_FAIL;
    }
    dataChunk_ = MMCKINFO{};
    dataChunk_.ckid = kData;
    return handle_->Descend(&dataChunk_, &riffChunk_, MMIO_FINDCHUNK) == MMSYSERR_NOERROR ? plat::S_OK : plat::E_FAIL;
}

plat::HRESULT CNWaveFile::Read(uint8_t* destination, plat::audio::DWORD count, plat::audio::DWORD* read) {
    if (handle_ == nullptr) {
        return CO_E_NOTINITIALIZED;
    }
    if (destination == nullptr || read == nullptr) {
        return plat::E_INVALIDARG;
    }
    *read = 0;
    MMIOINFO info;
    if (handle_->GetInfo(&info) != MMSYSERR_NOERROR) {
        return plat::E_FAIL;
    }
    // cksize holds what remains unread of the chunk; it was copied into size_ in Open, before any
    // Read.
    const plat::audio::DWORD wanted = std::min(count, dataChunk_.cksize);
    plat::audio::DWORD copied = 0;
    plat::HRESULT status = plat::S_OK;
    while (copied < wanted) {
        // An empty buffer is refilled. If a refill yields nothing, the file ended early, and the
        // bytes copied so far are kept with E_FAIL.
        if (info.pchNext == info.pchEndRead &&
            (handle_->Advance(&info, MMIO_READ) != MMSYSERR_NOERROR || info.pchNext == info.pchEndRead)) {
            status = plat::E_FAIL;
            break;
        }
        const auto step = std::min<plat::audio::DWORD>(wanted - copied,
                                                       static_cast<plat::audio::DWORD>(info.pchEndRead - info.pchNext));
        std::memcpy(destination + copied, info.pchNext, step);
        info.pchNext += step;
        copied += step;
    }
    dataChunk_.cksize -= copied;
    // Writes back the advanced read pointer, so the next Read continues where this one stopped.
    handle_->SetInfo(&info);
    *read = copied;
    return status;
}

plat::HRESULT CNWaveFile::Close() {
    handle_.reset();
    return plat::S_OK;
}
