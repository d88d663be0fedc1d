#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "core/ByteBuffer.h"
#include "platform/PlatError.h"

class ReadDoor;

// Reads one whole file: from disk when a plain file is there (through the
// read door), else from the mounted archives (highest number first). Archive contents are always unscrambled,
// disk files only on request. Typed reads are little-endian and never read
// past the loaded bytes: such a read fails and yields zeros.
class CPFileReader {
public:
    explicit CPFileReader(const std::string& path, bool unscramble = false);
    // Reads a copy of bytes already in memory, loaded; the name stands for
    // the path in log lines. Host tools read files from anywhere this way.
    CPFileReader(const std::string& name, const std::vector<uint8_t>& bytes);
    // The same without a copy, for bytes that outlive the reader: a load's
    // models each read the file the load read once.
    CPFileReader(const std::string& name, std::span<const uint8_t> bytes);
    virtual ~CPFileReader() = default;
    CPFileReader(const CPFileReader&) = delete;
    CPFileReader& operator=(const CPFileReader&) = delete;

    // A file larger than this is damaged: Load refuses it, with a log line,
    // before reading a byte, as it refuses one larger than what is left of
    // the load under way's budget of file bytes. Set before Load; a kind
    // that sets none may be as large as a whole load's files.
    void LimitSize(uint64_t maxBytes) { sizeLimit_ = maxBytes; }
    // Loads once; later calls return the first status.
    plat::HRESULT Load();
    // Loads, in place of the whole file, at most its first bytes, for a
    // reader of the header alone; the whole file's size is GetFileSize. As
    // Load, once.
    plat::HRESULT LoadHead(uint32_t bytes);
    // True once Load refused a file for its size.
    bool IsTooLarge() const { return tooLarge_; }

    // Gives the loaded bytes back, for a reader done with them before it
    // goes; the reader then holds none.
    void Forget();

    const uint8_t* GetData() const { return Bytes().data(); }
    uint32_t GetLength() const { return static_cast<uint32_t>(Bytes().size()); }
    const std::string& GetPath() const { return path_; }
    // The size of the whole file, once loaded.
    uint64_t GetFileSize() const { return fileSize_; }

    plat::HRESULT Read(void* destination, uint32_t count);
    // Moves past count bytes without copying them; fails, and reads no more,
    // when fewer are left.
    plat::HRESULT Skip(uint32_t count);
    int32_t ReadInt();
    float ReadFloat();
    // A 32-bit length, then the bytes; the text ends at the first zero byte.
    std::string ReadString();
    bool IsAtEnd() const { return cursor_ >= Bytes().size(); }
    uint32_t GetCursor() const { return cursor_; }
    // True once any typed read ran past the end.
    bool HasOverrun() const { return overrun_; }

private:
    // The whole file, or only its first head bytes when head is given.
    plat::HRESULT LoadFirst(std::optional<uint32_t> head);
    plat::HRESULT LoadFromDisk(ReadDoor& door, std::optional<uint32_t> head);
    plat::HRESULT LoadFromArchives(std::optional<uint32_t> head);
    uint32_t Take(uint32_t count);
    std::span<const uint8_t> Bytes() const { return viewed_ ? *viewed_ : std::span<const uint8_t>(data_); }

    plat::HRESULT status_ = plat::E_FAIL;
    bool loaded_ = false;
    ByteBuffer data_;
    // Bytes read in place of data_, held by whoever made the reader.
    std::optional<std::span<const uint8_t>> viewed_;
    std::string path_;
    bool unscramble_;
    uint32_t cursor_ = 0;
    bool overrun_ = false;
    uint64_t sizeLimit_ = kMostFileBytesPerLoad;
    bool tooLarge_ = false;
    uint64_t fileSize_ = 0;
};
