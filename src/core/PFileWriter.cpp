#include "core/PFileWriter.h"

#include <unistd.h>

#include <cstdio>

#include "core/LittleEndian.h"
#include "core/PLog.h"
#include "core/PScrambler.h"
#include "core/PathResolver.h"
#include "core/TextUtils.h"

CPFileWriter::CPFileWriter(const std::string& path, bool scramble) : path_(path), scramble_(scramble) {}

plat::HRESULT CPFileWriter::Write(const void* source, int32_t count) {
    if (count > 0) {
        const auto* bytes = static_cast<const uint8_t*>(source);
        data_.insert(data_.end(), bytes, bytes + count);
    }
    return plat::S_OK;
}

plat::HRESULT CPFileWriter::WriteInt(int32_t value) {
    uint8_t bytes[4];
    StoreLittleEndian32(static_cast<uint32_t>(value), bytes);
    return Write(bytes, sizeof(bytes));
}

plat::HRESULT CPFileWriter::WriteString(const std::string& text) {
    WriteInt(static_cast<int32_t>(text.size()));
    return Write(text.data(), static_cast<int32_t>(text.size()));
}

// The bytes go to a temporary file beside the target, which replaces the
// target only once every byte is on disk: a failed save leaves the old file.
plat::HRESULT CPFileWriter::Save() {
    std::string hostPath;
    if (!ResolveGameWritePath(path_, hostPath)) {
        return plat::E_FAIL;
    }
    const std::string temporaryPath = hostPath + ".tmp";
    std::FILE* file = std::fopen(temporaryPath.c_str(), "wb");
    if (file == nullptr) {
        LogMessage(GetLogStream(), 0, "Cannot create file %s", ClipForLog(path_).c_str());
        return plat::E_FAIL;
    }
    // A copy is scrambled so the collected bytes stay plain.
    std::vector<uint8_t> bytes = data_;
    if (scramble_) {
        ScrambleBuffer(bytes.data(), bytes.size());
    }
    const bool written = (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()) &&
                         std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(temporaryPath.c_str());
        LogMessage(GetLogStream(), 0, "Cannot write file %s", ClipForLog(path_).c_str());
        return plat::E_FAIL;
    }
    if (std::rename(temporaryPath.c_str(), hostPath.c_str()) != 0) {
        std::remove(temporaryPath.c_str());
        LogMessage(GetLogStream(), 0, "Cannot replace file %s", ClipForLog(path_).c_str());
        return plat::E_FAIL;
    }
    return plat::S_OK;
}
