#include "core/PFileReader.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/LittleEndian.h"
#include "core/PArchive.h"
#include "core/PLog.h"
#include "core/PScrambler.h"
#include "core/PathResolver.h"
#include "core/TextUtils.h"

namespace {

bool IsRegularFile(std::FILE* file) {
    struct stat info;
    return ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

// Archive keys use single backslashes; a request is cut into components as
// for the disk, so "data/./x" and "data//x" find what the disk would.
std::string ArchiveKey(const std::string& path) {
    std::string key;
    for (const std::string& part : SplitPathComponents(path)) {
        key += key.empty() ? part : "\\" + part;
    }
    return key;
}

}  // namespace

CPFileReader::CPFileReader(const std::string& path, bool unscramble) : path_(path), unscramble_(unscramble) {
    ToLowerText(path_);
}

CPFileReader::CPFileReader(const std::string& name, std::vector<uint8_t> bytes)
    : status_(plat::S_OK), loaded_(true), data_(bytes.begin(), bytes.end()), path_(name), unscramble_(false) {}

plat::HRESULT CPFileReader::Load() {
    if (loaded_) {
        return status_;
    }
    loaded_ = true;
    data_.clear();
    std::string hostPath;
    if (!ResolveGameReadPath(path_, hostPath)) {
        return status_ = plat::E_FAIL;
    }
    std::FILE* file = std::fopen(hostPath.c_str(), "rb");
    if (file != nullptr && !IsRegularFile(file)) {
        std::fclose(file);
        file = nullptr;
    }
    if (file == nullptr) {
        return status_ = LoadFromArchives();
    }
    status_ = LoadFromDisk(file);
    std::fclose(file);
    return status_;
}

plat::HRESULT CPFileReader::LoadFromDisk(std::FILE* file) {
    if (::fseeko(file, 0, SEEK_END) != 0) {
        return plat::E_FAIL;
    }
    const off_t size = ::ftello(file);
    if (size < 0 || ::fseeko(file, 0, SEEK_SET) != 0) {
        LogMessage(GetLogStream(), 0, "Cannot read file %s: bad size", path_.c_str());
        return plat::E_FAIL;
    }
    if (!FitsLimit(static_cast<uint64_t>(size))) {
        return plat::E_FAIL;
    }
    data_.resize(static_cast<size_t>(size));
    const size_t got = std::fread(data_.data(), 1, data_.size(), file);
    // The buffer comes unfilled: what a short read left is zeros.
    std::fill(data_.begin() + static_cast<std::ptrdiff_t>(got), data_.end(), 0);
    if (unscramble_) {
        UnscrambleBuffer(data_.data(), data_.size());
    }
    if (got != data_.size()) {
        LogMessage(GetLogStream(), 0, "Short read of file %s: %zu of %zu bytes", path_.c_str(), got, data_.size());
        return plat::E_FAIL;
    }
    return plat::S_OK;
}

plat::HRESULT CPFileReader::LoadFromArchives() {
    const std::string key = ArchiveKey(path_);
    for (const CPArchive& archive : g_Archives) {
        const CPArchiveEntry* entry = archive.Find(key);
        if (entry == nullptr) {
            continue;
        }
        if (!FitsLimit(entry->size)) {
            return plat::E_FAIL;
        }
        switch (archive.ReadEntry(*entry, data_)) {
            case CPArchive::ReadResult::Ok:
                return plat::S_OK;
            case CPArchive::ReadResult::Failed:
                LogMessage(GetLogStream(), 0, "Short read of %s from archive %s", path_.c_str(),
                           archive.GetPath().c_str());
                return plat::E_FAIL;
            case CPArchive::ReadResult::NotOpened:
                break;
        }
    }
    return plat::E_FAIL;
}

bool CPFileReader::FitsLimit(uint64_t size) {
    tooLarge_ = size > sizeLimit_;
    if (tooLarge_) {
        LogMessage(GetLogStream(), 0, "File %s is damaged: %llu bytes, larger than its kind of file can be (%llu)",
                   path_.c_str(), static_cast<unsigned long long>(size), static_cast<unsigned long long>(sizeLimit_));
    }
    return !tooLarge_;
}

// Advances the cursor by up to count bytes and returns how many exist.
uint32_t CPFileReader::Take(uint32_t count) {
    const uint32_t available = std::min<uint32_t>(count, GetLength() - std::min(cursor_, GetLength()));
    if (available < count && !overrun_) {
        overrun_ = true;
        LogMessage(GetLogStream(), 0, "File %s: read past its end at byte %u", path_.c_str(), cursor_);
    }
    cursor_ += available;
    return available;
}

plat::HRESULT CPFileReader::Read(void* destination, uint32_t count) {
    const uint32_t start = cursor_;
    const uint32_t available = Take(count);
    auto* out = static_cast<uint8_t*>(destination);
    if (available > 0) {
        std::memcpy(out, data_.data() + start, available);
    }
    if (available < count) {
        std::memset(out + available, 0, count - available);
        return plat::E_FAIL;
    }
    return plat::S_OK;
}

int32_t CPFileReader::ReadInt() {
    uint8_t bytes[4];
    Read(bytes, sizeof(bytes));
    return static_cast<int32_t>(LoadLittleEndian32(bytes));
}

float CPFileReader::ReadFloat() {
    const int32_t bits = ReadInt();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::string CPFileReader::ReadString() {
    uint8_t lengthBytes[4];
    if (plat::Failed(Read(lengthBytes, sizeof(lengthBytes)))) {
        return {};
    }
    const uint32_t start = cursor_;
    const uint32_t available = Take(LoadLittleEndian32(lengthBytes));
    if (available == 0) {
        return {};
    }
    const char* text = reinterpret_cast<const char*>(data_.data() + start);
    return std::string(text, ::strnlen(text, available));
}
