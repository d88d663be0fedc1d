#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "platform/audio/MmioFile.h"
#include "platform/audio/SoundTypes.h"

// A RIFF WAVE file open for reading: its format record and the bytes of
// its 'data' chunk, read from the start of the chunk after each Reset.
static_assert(kMostWaveFileBytes == uint64_t{plat::audio::DSBSIZE_MAX} + (1 << 20));

class CNWaveFile {
public:
    static constexpr plat::audio::DWORD kRead = 1;

    // Program resources a wave may come from when no file has its path: the
    // bytes of the resource of that name and type ("WAVE" or "WAV").
    using ResourceFinder = std::function<bool(const std::string& name, const char* type, std::vector<uint8_t>& bytes)>;
    // The program carries no resources of its own; tests give some here.
    static void SetResourceFinder(ResourceFinder finder);

    CNWaveFile() = default;
    ~CNWaveFile() { Close(); }
    CNWaveFile(const CNWaveFile&) = delete;
    CNWaveFile& operator=(const CNWaveFile&) = delete;

    plat::HRESULT Open(const char* path, plat::audio::DWORD mode);
    plat::HRESULT ReadHeader();
    plat::HRESULT Reset();
    // Copies up to count bytes of what is left of the data chunk; read
    // holds what was copied even when the file ends before the chunk does.
    plat::HRESULT Read(uint8_t* destination, plat::audio::DWORD count, plat::audio::DWORD* read);
    plat::HRESULT Close();

    plat::audio::DWORD GetSize() const { return size_; }
    // True once Open refused a file larger than kMostWaveFileBytes.
    bool IsTooLarge() const { return tooLarge_; }
    // True once Open refused a file whose data chunk claims more bytes than
    // the file holds: a buffer of that size would be reserved for nothing.
    bool IsCutShort() const { return cutShort_; }
    // The 'fmt ' record with its extra bytes; null until a file is open.
    const plat::audio::WAVEFORMATEX* GetFormat() const;

private:
    std::unique_ptr<plat::audio::MmioFile> OpenResource(const char* path) const;
    bool HoldsItsData() const;

    std::vector<uint8_t> format_;
    std::unique_ptr<plat::audio::MmioFile> handle_;
    plat::audio::MMCKINFO dataChunk_;
    plat::audio::MMCKINFO riffChunk_;
    plat::audio::DWORD size_ = 0;
    bool tooLarge_ = false;
    bool cutShort_ = false;
};
