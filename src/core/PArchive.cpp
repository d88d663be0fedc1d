#include "core/PArchive.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/LittleEndian.h"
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
    explicit DirectoryCursor(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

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
    const std::vector<uint8_t>& bytes_;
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
const char* EntryDamage(const RawEntry& raw, const std::string& path, uint64_t dataBase, uint64_t fileSize) {
    if (!IsComponentName(raw.name)) {
        return "bad name";
    }
    if (path.size() > kMostArchivePathChars) {
        return "path too long";
    }
    if (raw.offset >= 0 && dataBase + static_cast<uint64_t>(raw.offset) + raw.size > fileSize) {
        return "its data lie beyond the end of the archive";
    }
    return nullptr;
}

// A skipped folder's children are walked over without a key or a log line.
struct Folder {
    std::string prefix;
    int64_t remaining;
    bool skipped;
};

}  // namespace

size_t CPArchiveEntryKey::operator()(std::string_view path) const {
    size_t hash = 14695981039346656037ull;
    for (const char c : path) {
        hash = (hash ^ static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)))) * 1099511628211ull;
    }
    return hash;
}

bool CPArchiveEntryKey::operator()(std::string_view a, std::string_view b) const {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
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
    std::vector<uint8_t> directory(directorySize);
    if (door.ReadAt(8, directory.data(), directory.size()) != directory.size()) {
        LogDamage("directory", "short read");
        return;
    }
    UnscrambleBuffer(directory.data(), directory.size());
    ParseDirectory(directory, 8 + static_cast<uint64_t>(directorySize), fileSize);
}

// Depth first, each folder's children right behind it; walked with an
// explicit stack so a deep tree cannot exhaust the call stack.
void CPArchive::ParseDirectory(const std::vector<uint8_t>& directory, uint64_t dataBase, uint64_t fileSize) {
    DirectoryCursor cursor(directory);
    std::vector<Folder> folders{{"", 1, false}};
    while (!folders.empty()) {
        if (folders.back().remaining <= 0) {
            folders.pop_back();
            continue;
        }
        --folders.back().remaining;
        RawEntry raw;
        if (!ReadRawEntry(cursor, raw)) {
            LogDamage("rest of the directory", "an entry runs past the directory");
            return;
        }
        const Folder& parent = folders.back();
        std::string path = parent.prefix + raw.name;
        const char* damage = parent.skipped ? nullptr : EntryDamage(raw, path, dataBase, fileSize);
        if (damage != nullptr) {
            LogDamage("entry \"" + ClipForLog(path) + "\"", damage);
        }
        const bool skipped = parent.skipped || damage != nullptr;
        if (raw.offset < 0) {
            if (raw.childCount > 0) {
                folders.push_back({skipped ? std::string() : path + "\\", raw.childCount, skipped});
            }
        } else if (!skipped) {
            Keep(CPArchiveEntry{dataBase + static_cast<uint64_t>(raw.offset), raw.size, std::move(path)});
        }
    }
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
