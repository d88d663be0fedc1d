#include "core/PArchive.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/LittleEndian.h"
#include "core/LiveMemory.h"
#include "core/PFileFinder.h"
#include "core/PLog.h"
#include "core/PScrambler.h"
#include "core/PathResolver.h"
#include "core/ReadDoor.h"
#include "core/ReleaseStorage.h"
#include "core/TextUtils.h"

std::vector<CPArchive> g_Archives;

namespace {

class DirectoryCursor {
public:
    explicit DirectoryCursor(const ByteBuffer& bytes) : bytes_(bytes) {}

    size_t Left() const { return bytes_.size() - position_; }

    bool ReadU32(uint32_t& value) {
        if (Left() < 4) {
            return false;
        }
        value = LoadLittleEndian32(bytes_.data() + position_);
        position_ += 4;
        return true;
    }

    bool ReadText(uint32_t length, std::string& text) {
        if (Left() < length) {
            return false;
        }
        text.assign(reinterpret_cast<const char*>(bytes_.data() + position_), length);
        position_ += length;
        return true;
    }

private:
    const ByteBuffer& bytes_;
    size_t position_ = 0;
};

struct RawEntry {
    std::string name;
    int32_t offset = 0;
    uint32_t size = 0;
    int32_t childCount = 0;
};

bool ReadRawEntry(DirectoryCursor& cursor, RawEntry& entry) {
    uint32_t length = 0;
    uint32_t offset = 0;
    uint32_t childCount = 0;
    if (!cursor.ReadU32(length) || !cursor.ReadText(length, entry.name) || !cursor.ReadU32(offset) ||
        !cursor.ReadU32(entry.size) || !cursor.ReadU32(childCount)) {
        return false;
    }
    entry.offset = static_cast<int32_t>(offset);
    entry.childCount = static_cast<int32_t>(childCount);
    return true;
}

// A name is one path component: "." and ".." would make folders loop.
bool IsComponentName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("\\/\0", 3)) == std::string::npos;
}

// Why an entry cannot be kept, or null.
const char* EntryDamage(const RawEntry& raw, size_t pathChars, uint64_t dataBase, uint64_t fileSize) {
    if (!IsComponentName(raw.name)) {
        return "bad name";
    }
    if (pathChars > kMostArchivePathChars) {
        return "path too long";
    }
    if (raw.offset >= 0 && dataBase + static_cast<uint64_t>(raw.offset) + raw.size > fileSize) {
        return "its data lie beyond the end of the archive";
    }
    return nullptr;
}

// The eight bytes of text from at (zeros past its end), with the ASCII
// capitals among them made small all at once: keys of paths some hundreds
// of characters long are hashed and compared a word at a time.
uint64_t FoldedWord(std::string_view text, size_t at) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    uint64_t bytes = 0;
    std::memcpy(&bytes, text.data() + at, std::min<size_t>(8, text.size() - at));
    // Each byte's low seven bits, raised past 0x7F from 'A' on and from
    // past 'Z' on; no sum carries into the next byte.
    const uint64_t low = bytes & kOnes * 0x7F;
    const uint64_t fromA = low + kOnes * (0x80 - 'A');
    const uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);
    const uint64_t capitals = fromA & ~pastZ & ~bytes & kOnes * 0x80;
    return bytes | capitals >> 2;
}

// A skipped folder's children are walked over without a key or a log line.
struct Folder {
    std::string prefix;  // the folder's path and a backslash
    size_t prefixHash;
    int64_t remaining;
    bool skipped;
};

Folder SubFolder(const Folder& parent, const RawEntry& raw, bool skipped) {
    if (skipped) {
        return {std::string(), 0, raw.childCount, true};
    }
    std::string prefix;
    prefix.reserve(parent.prefix.size() + raw.name.size() + 1);
    prefix.append(parent.prefix).append(raw.name).push_back('\\');
    const size_t hash = CPArchiveEntryKey()(prefix);
    return {std::move(prefix), hash, raw.childCount, false};
}

// An entry as the walk meets it, in its folder.
struct MetEntry {
    const RawEntry& raw;
    const Folder& folder;
    const char* damage;  // why it cannot be kept, or null (always in a skipped folder)
    bool kept;           // a file neither damaged nor in a skipped folder

    size_t PathChars() const { return folder.prefix.size() + raw.name.size(); }
};

// Depth first, each folder's children right behind it; walked with an
// explicit stack so a deep tree cannot exhaust the call stack. False when
// an entry runs past the directory; the entries before it were met.
template <class Meet>
bool WalkDirectory(const ByteBuffer& directory, uint64_t dataBase, uint64_t fileSize, Meet&& meet) {
    DirectoryCursor cursor(directory);
    std::vector<Folder> folders{{std::string(), CPArchiveEntryKey()(std::string_view()), 1, false}};
    RawEntry raw;
    while (!folders.empty()) {
        if (folders.back().remaining <= 0) {
            folders.pop_back();
            continue;
        }
        --folders.back().remaining;
        if (!ReadRawEntry(cursor, raw)) {
            return false;
        }
        const Folder& parent = folders.back();
        const char* damage =
            parent.skipped ? nullptr : EntryDamage(raw, parent.prefix.size() + raw.name.size(), dataBase, fileSize);
        const bool skipped = parent.skipped || damage != nullptr;
        meet(MetEntry{raw, parent, damage, !skipped && raw.offset >= 0});
        if (raw.offset < 0 && raw.childCount > 0) {
            folders.push_back(SubFolder(parent, raw, skipped));
        }
    }
    return true;
}

// The path made at its length at once: one grown by appending would take
// twice its room, and a deep directory keeps millions of them.
std::string PathOf(const MetEntry& met) {
    std::string path;
    path.reserve(met.PathChars());
    return path.append(met.folder.prefix).append(met.raw.name);
}

// A kept entry's path as its hash and its length: paths alike without
// regard to letter case have the same, and two different paths rarely.
constexpr uint64_t kPathCharsMask = 0x3FF;
static_assert(kMostArchivePathChars <= kPathCharsMask);

uint64_t PathStamp(const MetEntry& met) {
    const uint64_t hash = met.folder.prefixHash ^ CPArchiveEntryKey()(met.raw.name) * 0x9E3779B97F4A7C15ull;
    return (hash & ~kPathCharsMask) | met.PathChars();
}

// The fewest bytes a kept entry of a path so long holds: the entry, and
// the path's characters when they do not fit in the string itself.
uint64_t LeastEntryBytes(uint64_t pathChars) {
    static const size_t kCharsInString = std::string().capacity();
    return sizeof(CPArchiveEntry) + (pathChars > kCharsInString ? pathChars + 1 : 0);
}

}  // namespace

size_t CPArchiveEntryKey::operator()(std::string_view path) const {
    size_t hash = 14695981039346656037ull;
    for (size_t at = 0; at < path.size(); at += 8) {
        hash = (hash ^ FoldedWord(path, at)) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    return hash;
}

bool CPArchiveEntryKey::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t at = 0; at < a.size(); at += 8) {
        if (FoldedWord(a, at) != FoldedWord(b, at)) {
            return false;
        }
    }
    return true;
}

CPArchive::CPArchive(int32_t number, std::string path) : number_(number), path_(std::move(path)) {}

plat::HRESULT CPArchive::Refuse(const char* reason) {
    entries_.clear();
    LogMessage(GetLogStream(), 0, "Archive %s refused: %s", path_.c_str(), reason);
    return plat::E_FAIL;
}

void CPArchive::LogDamage(const std::string& what, const char* reason) const {
    LogMessage(GetLogStream(), 0, "Archive %s: %s skipped: %s", path_.c_str(), what.c_str(), reason);
}

plat::HRESULT CPArchive::Mount(const std::string& hostPath) {
    hostPath_ = hostPath;
    ReleaseStorage(entries_);
    const ReadDoor door(hostPath, path_);
    if (!door.IsOpen()) {
        return Refuse("cannot open the file");
    }
    uint8_t magic[4];
    if (door.ReadAt(0, magic, sizeof(magic)) != sizeof(magic) || LoadLittleEndian32(magic) != kMagic) {
        return Refuse("wrong magic");
    }
    // A refused directory goes with its table, which it made as large as
    // the entries it held.
    const bool built = AssetLoad::Build("Archive " + path_, [&](AssetLoad&) { LoadDirectory(door); },
                                        [this] { ReleaseStorage(entries_); });
    return built ? plat::S_OK : plat::E_FAIL;
}

// Only an archive that cannot be opened or has the wrong magic fails; damage
// further in costs the damaged entries alone.
void CPArchive::LoadDirectory(const ReadDoor& door) {
    uint8_t sizeBytes[4];
    if (door.ReadAt(4, sizeBytes, sizeof(sizeBytes)) != sizeof(sizeBytes)) {
        LogDamage("directory", "no directory size");
        return;
    }
    const uint64_t fileSize = door.Size();
    const uint32_t directorySize = LoadLittleEndian32(sizeBytes);
    if (directorySize > fileSize - 8) {
        LogDamage("directory", "it runs past the end of the file");
        return;
    }
    ByteBuffer directory(directorySize);
    if (door.ReadAt(8, directory.data(), directory.size()) != directory.size()) {
        LogDamage("directory", "short read");
        return;
    }
    UnscrambleBuffer(directory.data(), directory.size());
    const uint64_t dataBase = 8 + static_cast<uint64_t>(directorySize);
    MeasureDirectory(directory, dataBase, fileSize);
    ParseDirectory(directory, dataBase, fileSize);
}

// A path of its own for each entry would take the directory's characters
// many times over (every entry of a deep folder repeats the folders' names),
// so what the entries will hold at the least is taken before any is made: a
// directory that cannot fit is refused after one light walk over it. Each
// distinct path counts once, as a later entry of a path replaces the one
// before; the walk logs the damage it meets.
void CPArchive::MeasureDirectory(const ByteBuffer& directory, uint64_t dataBase, uint64_t fileSize) const {
    // Grown as the walk goes, so it holds less than the entries it stands
    // for ever would.
    std::vector<uint64_t> stamps;
    const bool whole = WalkDirectory(directory, dataBase, fileSize, [this, &stamps](const MetEntry& met) {
        if (met.damage != nullptr) {
            LogDamage("entry \"" + ClipForLog(PathOf(met)) + "\"", met.damage);
        }
        if (met.kept) {
            stamps.push_back(PathStamp(met));
        }
    });
    if (!whole) {
        LogDamage("rest of the directory", "an entry runs past the directory");
    }
    std::sort(stamps.begin(), stamps.end());
    stamps.erase(std::unique(stamps.begin(), stamps.end()), stamps.end());
    uint64_t least = 0;
    for (const uint64_t stamp : stamps) {
        least += LeastEntryBytes(stamp & kPathCharsMask);
    }
    ReleaseStorage(stamps);
    // Taken and given back at once: past the ceiling it refuses the load.
    const LiveMemory::Held entries(least);
}

void CPArchive::ParseDirectory(const ByteBuffer& directory, uint64_t dataBase, uint64_t fileSize) {
    WalkDirectory(directory, dataBase, fileSize, [this, dataBase](const MetEntry& met) {
        if (met.kept) {
            Keep(CPArchiveEntry{dataBase + static_cast<uint64_t>(met.raw.offset), met.raw.size, PathOf(met)});
        }
    });
}

// A later entry of a path already kept replaces it.
void CPArchive::Keep(CPArchiveEntry&& entry) {
    const auto kept = entries_.find(std::string_view(entry.name));
    if (kept != entries_.end()) {
        entries_.erase(kept);
    }
    entries_.insert(std::move(entry));
}

const CPArchiveEntry* CPArchive::Find(const std::string& key) const {
    const auto found = entries_.find(std::string_view(key));
    return found != entries_.end() ? &*found : nullptr;
}

CPArchive::ReadResult CPArchive::ReadEntry(const CPArchiveEntry& entry, ByteBuffer& data) const {
    return ReadEntryHead(entry, entry.size, data);
}

CPArchive::ReadResult CPArchive::ReadEntryHead(const CPArchiveEntry& entry, uint32_t bytes, ByteBuffer& data) const {
    const ReadDoor door(hostPath_, path_);
    if (!door.IsOpen()) {
        return ReadResult::NotOpened;
    }
    data.resize(std::min(bytes, entry.size));
    const size_t got = door.ReadAt(entry.offset, data.data(), data.size());
    UnscrambleBuffer(data.data(), got);
    // The buffer comes unfilled: what a short read left is zeros.
    std::fill(data.begin() + static_cast<std::ptrdiff_t>(got), data.end(), 0);
    return got == data.size() ? ReadResult::Ok : ReadResult::Failed;
}

bool IsArchiveName(const std::string& name) {
    return name.size() >= 7 && name.compare(0, 4, "game") == 0 && name.compare(name.size() - 3, 3, "dat") == 0;
}

// The leading integer of the text between "game" and the last four
// characters, as the C conversion reads it; none gives 0.
int32_t ArchiveNumber(const std::string& name) {
    if (name.size() < 8) {
        return 0;
    }
    const std::string middle = name.substr(4, name.size() - 8);
    const long value = std::strtol(middle.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// Listed and opened through the one resolved folder, so a "Data" beside a
// "data" cannot split the two.
plat::HRESULT MountArchives() {
    const std::string hostFolder = ResolveReadPath("data");
    CPFileFinder finder(hostFolder + "/*.*");
    if (plat::Failed(finder.First())) {
        return plat::S_OK;
    }
    plat::HRESULT status = plat::S_OK;
    do {
        const std::string& name = finder.GetFoundName();
        if (finder.IsFolder() || !IsArchiveName(name)) {
            continue;
        }
        CPArchive& archive = g_Archives.emplace_back(ArchiveNumber(name), "Data\\" + name);
        if (plat::Failed(archive.Mount(hostFolder + "/" + name))) {
            status = plat::E_FAIL;
        }
    } while (finder.Next());
    std::stable_sort(g_Archives.begin(), g_Archives.end(),
                     [](const CPArchive& a, const CPArchive& b) { return a.GetNumber() > b.GetNumber(); });
    return status;
}

void UnmountArchives() { g_Archives.clear(); }
