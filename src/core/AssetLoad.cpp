/*
 * Scope publishes the outermost load through the static current_ and clears it when the owning
 * scope ends. Parsing stacks names in building_, and the innermost one an exception leaves sets
 * refusedIn_ for RefuseForMemory's log line. Read caches each file by its path key and keeps its
 * bytes only if Take charges them to the FileBytes budget. Exists lists each folder once, and
 * FirstTime remembers set and key pairs.
 */
#include "core/AssetLoad.h"

#include <malloc.h>

#include <exception>

#include "core/Budgets.h"
#include "core/PFileFinder.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/PathResolver.h"
#include "core/ReadFailure.h"
#include "core/TextUtils.h"

namespace {

struct KindText {
    uint64_t budget;
    const char* unit;
};

// Indexed by AssetLoad::Kind.
constexpr KindText kKinds[AssetLoad::kKindCount] = {
    {kMostFileBytesPerLoad, "bytes of files"},
    {kMostModelsPerLevelLoad, "models"},
    {kMostModelFileBytesPerLoad, "bytes of model files built from"},
};

}  // namespace

AssetLoad::AssetLoad(const std::string& what) : what_(what) {}

// Only a scope opened while no load is current owns and publishes kept. A nested scope ignores
// kept and borrows current_, so it joins the load under way.
AssetLoad::Scope::Scope(const std::shared_ptr<AssetLoad>& kept) {
    if (current_ == nullptr) {
        owned_ = kept;
        current_ = owned_.get();
    }
    load_ = current_;
}

AssetLoad::Scope::~Scope() {
    if (owned_) {
        current_ = nullptr;
    }
}

std::shared_ptr<AssetLoad> AssetLoad::Kept(const std::string& what) {
    return std::shared_ptr<AssetLoad>(new AssetLoad(what));
}

AssetLoad::Parsing::Parsing(AssetLoad& load, const std::string& file)
    : load_(load), unwinding_(std::uncaught_exceptions()) {
    load_.building_.push_back(file);
}

// The innermost part an exception leaves is what the refusal names.
AssetLoad::Parsing::~Parsing() {
    // An exception thrown after construction raises the count above unwinding_. The first Parsing
    // destroyed, the innermost, sets refusedIn_, and the outer ones find it already set.
    if (std::uncaught_exceptions() > unwinding_ && load_.refusedIn_.empty()) {
        load_.refusedIn_ = load_.building_.back();
    }
    load_.building_.pop_back();
}

// What the load made and let go goes with it, and the heap it took goes
// back to the system: the game would otherwise stay as large as the
// refused load made it.
void AssetLoad::RefuseForMemory(const std::string& what, uint64_t objectsMade) {
    CollectGarbageMadeSince(objectsMade);
    malloc_trim(0);
    const std::string in = what == what_ ? std::string() : " in " + what_;
    const std::string building = refusedIn_.empty() || refusedIn_ == what ? "it" : "building " + refusedIn_;
    LogMessage(GetLogStream(), 0, "%s is refused%s: %s would take more than the %llu MB the game may hold", what.c_str(),
               in.c_str(), building.c_str(), static_cast<unsigned long long>(LiveMemory::Ceiling() >> 20));
    refusedIn_.clear();
}

std::string AssetLoad::KeyOf(const std::string& path) { return PathKey(path); }

std::shared_ptr<const AssetLoad::File> AssetLoad::Read(const std::string& path, const std::string& what,
                                                       uint64_t maxBytes) {
    // The slot is filled at the end, so every spelling with this key gets this result again,
    // failed reads included, without reading the disk.
    std::shared_ptr<const File>& slot = files_[KeyOf(path)];
    if (slot) {
        return slot;
    }
    const Parsing parsing(*this, path);
    auto file = std::make_shared<File>();
    CPFileReader reader(path);
    reader.LimitSize(maxBytes);
    file->read = reader.Load() == plat::S_OK;
    file->path = reader.GetPath();
    file->tooLarge = reader.IsTooLarge();
    // A read that passes the budget becomes a failure, logged by Fits rather than as a read
    // failure. A file refused for its size is not logged here.
    if (file->read && Take(Kind::FileBytes, reader.GetLength(), file->path)) {
        file->bytes.assign(reader.GetData(), reader.GetData() + reader.GetLength());
    } else if (file->read) {
        file->read = false;
    } else if (!file->tooLarge) {
        LogReadFailure(what, file->path);
    }
    slot = std::move(file);
    return slot;
}

bool AssetLoad::Take(Kind kind, uint64_t count, const std::string& file) {
    if (!Fits(kind, count, file)) {
        return false;
    }
    taken_[Index(kind)] += count;
    return true;
}

bool AssetLoad::Fits(Kind kind, uint64_t count, const std::string& file) {
    const size_t index = Index(kind);
    const uint64_t budget = kKinds[index].budget;
    // Only Take adds to taken_, and only after this test passes, so taken_ never exceeds budget
    // and the subtraction cannot wrap. For example, with a budget of 8192 and 8190 taken, a count
    // of 2 fits and 3 does not.
    if (count <= budget - taken_[index]) {
        return true;
    }
    // The refused_ flag limits the log to one line per kind per load.
    if (!refused_[index]) {
        refused_[index] = true;
        LogMessage(GetLogStream(), 0, "%s makes more than %llu %s; %s and what it would make past that are left out",
                   what_.c_str(), static_cast<unsigned long long>(budget), kKinds[index].unit, file.c_str());
    }
    return false;
}

uint64_t AssetLoad::Budget(Kind kind) { return kKinds[Index(kind)].budget; }

bool AssetLoad::Exists(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
    // The listing is cached by the folder's key, so any spelling of the folder reuses it.
    const auto [entry, added] = folders_.try_emplace(KeyOf(folder));
    std::unordered_set<std::string>& names = entry->second;
    if (added) {
        CPFileFinder finder(folder.empty() ? std::string("*.*") : folder + "\\*.*");
        for (bool found = finder.First() == plat::S_OK; found; found = finder.Next()) {
            std::string name = finder.GetFoundName();
            names.insert(ToLowerText(name));
        }
    }
    std::string name = path.substr(cut == std::string::npos ? 0 : cut + 1);
    return names.count(ToLowerText(name)) != 0;
}

bool AssetLoad::FirstTime(const std::string& set, const std::string& path) {
    return seen_.insert(set + '\n' + KeyOf(path)).second;
}
