#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/ByteBuffer.h"
#include "platform/PlatError.h"

class ReadDoor;

// Where one packed file lies in its archive.
struct CPArchiveEntry {
    uint64_t offset = 0;  // from the start of the archive file
    uint32_t size = 0;
    std::string name;     // the stored path, letter case kept, for listings
};

// Entries found by their stored path without regard to letter case, so the
// path is kept once: its key is the path lower-cased.
struct CPArchiveEntryKey {
    using is_transparent = void;
    size_t operator()(std::string_view path) const;
    size_t operator()(const CPArchiveEntry& entry) const { return (*this)(std::string_view(entry.name)); }
    bool operator()(std::string_view a, std::string_view b) const;
    bool operator()(const CPArchiveEntry& a, const CPArchiveEntry& b) const { return (*this)(a.name, b.name); }
    bool operator()(const CPArchiveEntry& a, std::string_view b) const { return (*this)(a.name, b); }
    bool operator()(std::string_view a, const CPArchiveEntry& b) const { return (*this)(a, b.name); }
};
using CPArchiveEntries = std::unordered_set<CPArchiveEntry, CPArchiveEntryKey, CPArchiveEntryKey>;

// One mounted data archive: magic, directory size D, the scrambled directory
// tree, then every packed file scrambled by itself. Keys are the stored paths
// lower-cased, with backslashes.
class CPArchive {
public:
    static constexpr uint32_t kMagic = 0xAF1627C4u;

    enum class ReadResult { Ok, NotOpened, Failed };

    CPArchive(int32_t number, std::string path);

    // An archive that cannot be opened or has the wrong magic is refused with
    // one log line and no entries, as is one whose directory would take the
    // live memory past its ceiling; a damaged directory keeps every entry
    // that is whole and inside the file, with one log line per skipped one.
    plat::HRESULT Mount(const std::string& hostPath);

    const CPArchiveEntry* Find(const std::string& key) const;
    // The entry's bytes, unscrambled; a short read leaves zeros behind it.
    ReadResult ReadEntry(const CPArchiveEntry& entry, ByteBuffer& data) const;
    // As ReadEntry, the entry's first bytes only (all of a shorter entry).
    ReadResult ReadEntryHead(const CPArchiveEntry& entry, uint32_t bytes, ByteBuffer& data) const;

    const CPArchiveEntries& GetEntries() const { return entries_; }
    int32_t GetNumber() const { return number_; }
    const std::string& GetPath() const { return path_; }

private:
    void LoadDirectory(const ReadDoor& door);
    void MeasureDirectory(const ByteBuffer& directory, uint64_t dataBase, uint64_t fileSize) const;
    void ParseDirectory(const ByteBuffer& directory, uint64_t dataBase, uint64_t fileSize);
    void Keep(CPArchiveEntry&& entry);
    plat::HRESULT Refuse(const char* reason);
    void LogDamage(const std::string& what, const char* reason) const;

    CPArchiveEntries entries_;
    int32_t number_;
    std::string path_;
    std::string hostPath_;
};

// The mounted archives, highest number first.
extern std::vector<CPArchive> g_Archives;

// Mounts every "game*dat" file of the folder "data"; 0x80004005 when one of
// them could not be mounted, the others still serve.
plat::HRESULT MountArchives();
void UnmountArchives();

bool IsArchiveName(const std::string& name);
int32_t ArchiveNumber(const std::string& name);
