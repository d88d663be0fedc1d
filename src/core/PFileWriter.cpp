/*
 * Buffers written bytes in memory and puts them on disk only in Save, which resolves the game
 * path, optionally scrambles a copy and hands it to an atomic replace. Integers go out as four
 * little-endian bytes, and a string as its byte length and then its bytes, with no terminator.
 */
#include "core/PFileWriter.h"

#include <cerrno>

#include "core/AtomicFile.h"
#include "core/LittleEndian.h"
#include "core/PLog.h"
#include "core/PScrambler.h"
#include "core/PathResolver.h"
#include "core/TextUtils.h"

CPFileWriter::CPFileWriter(const std::string& path, bool scramble) : path_(path), scramble_(scramble) {}

plat::HRESULT CPFileWriter::Write(const void* source, int32_t count) {
    // A zero or negative count appends nothing and still reports success.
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

// The file is replaced whole or not at all.
plat::HRESULT CPFileWriter::Save() {
    // Cleared first, so a failure before any write, such as an unresolved path, reports 0 rather
    // than an earlier save's code.
    failureCode_ = 0;
    std::string hostPath;
    if (!ResolveGameWritePath(path_, hostPath)) {
        return plat::E_FAIL;
    }
    // A copy is scrambled so the collected bytes stay plain.
    std::vector<uint8_t> bytes = data_;
    if (scramble_) {
        ScrambleBuffer(bytes.data(), bytes.size());
    }
    std::string why;
    // Zeroed so that the code read after a failed replace comes from this attempt.
    errno = 0;
    if (!ReplaceFileAtomically(hostPath, bytes.data(), bytes.size(), why)) {
        // Taken before the log line, whose own writes may set it.
        failureCode_ = errno;
        LogMessage(GetLogStream(), 0, "Cannot save file %s: %s", ClipForLog(path_).c_str(), why.c_str());
        return plat::E_FAIL;
    }
    return plat::S_OK;
}
