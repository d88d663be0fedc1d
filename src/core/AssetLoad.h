#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/Budgets.h"
#include "core/LiveMemory.h"
#include "core/PRefObject.h"

// What one load of game data shares: a level's load from InitLevel to its
// end, or a loader's own when no level loads (the fonts, the particle
// definitions, a script's model). Every file read by name is read once,
// under the key the file lookup uses (PathKey), so every spelling of a name
// is one file; what is read from a file is parsed once.
//
// Every load goes through one door, Build: what it builds is charged to the
// process's live memory as it is built (LiveMemory::Building), so a table a
// loader fills is counted without a constant of its own. A load that would
// take live memory past its ceiling is refused whole at its outermost door,
// with one log line naming it and the file being built. The few budgets
// counted by kind bound what is not memory (reading, building time).
//
// The load under way publishes itself while its outermost door is open, as
// the single-instance services do; loaders reached inside it join it.
class AssetLoad {
public:
    // What a load does that its memory does not bound: what it reads and
    // the time it takes to build.
    enum class Kind {
        FileBytes,       // bytes of distinct files read
        Models,          // models built, levels of detail included
        ModelFileBytes,  // bytes models are built from, a file once for each model built from it
    };
    static constexpr size_t kKindCount = static_cast<size_t>(Kind::ModelFileBytes) + 1;

    // A file of the game as the load read it.
    struct File {
        std::string path;  // as log lines name it
        bool read = false;
        bool tooLarge = false;  // refused unread for its size
        std::vector<uint8_t> bytes;
    };

    // The door of every load: runs body(load) in the load under way, else in
    // a new one named what ("Level data\levels\level3.txt", "Fonts
    // data\fonts\fonts.dat"), building from data. At the outermost door, a
    // load whose building would pass the live memory ceiling is refused with
    // one line naming it and the file being built, and the door answers
    // false. Nothing is left half made: undo drops what body put where it
    // outlives the door, and what the load made and let go is deleted at
    // once (CollectGarbageMadeSince), so the loads after it have the room
    // back, and the heap it freed goes back to the system. Inner doors pass
    // the refusal out. body answers void, or false for a load that failed
    // by itself. Code a C library or a script calls back runs aside from
    // the building (LiveMemory::Aside), so a door inside it refuses for
    // itself.
    template <class Body, class Undo = void (*)()>
    static bool Build(const std::string& what, Body&& body, Undo undo = [] {}) {
        Scope scope(current_ == nullptr ? Kept(what) : nullptr);
        return scope.Run(what, body, undo);
    }
    // The same, entering a kept load (or joining the load under way); what
    // names this part of it.
    template <class Body, class Undo = void (*)()>
    static bool Build(const std::shared_ptr<AssetLoad>& kept, const std::string& what, Body&& body,
                      Undo undo = [] {}) {
        Scope scope(kept);
        return scope.Run(what, body, undo);
    }
    // The door of a part of a load that stands on its own (a wave of a
    // sound list): as Build, except that inside a load the part alone is
    // refused past the ceiling, with its own line, and the load goes on
    // without it.
    template <class Body, class Undo = void (*)()>
    static bool BuildPart(const std::string& what, Body&& body, Undo undo = [] {}) {
        Scope scope(current_ == nullptr ? Kept(what) : nullptr);
        return scope.Run(what, body, undo, true);
    }

    // Names the file a loader parses while it lives, for a refusal's line.
    class Parsing {
    public:
        Parsing(AssetLoad& load, const std::string& file);
        ~Parsing();
        Parsing(const Parsing&) = delete;
        Parsing& operator=(const Parsing&) = delete;

    private:
        AssetLoad& load_;
        int unwinding_;
    };

    // A load its maker keeps between the doors that enter it, so what is
    // made apart in time is still one load (the interfaces made in one pass).
    static std::shared_ptr<AssetLoad> Kept(const std::string& what);

    // The load under way; null between loads.
    static AssetLoad* Current() { return current_; }

    // The file at a game path, read at its first use in the load; a file
    // that cannot be read is logged once as what ("Model box.rdf"). A file
    // larger than maxBytes, or than what is left of the load's budget of
    // file bytes, is refused unread (tooLarge) with a log line. Its bytes
    // count once against the load.
    std::shared_ptr<const File> Read(const std::string& path, const std::string& what,
                                     uint64_t maxBytes = kMostFileBytesPerLoad);

    // What make(file) builds from the file at path, built once a load for
    // each T and shared by every user of the load; make sees the file read
    // as Read does.
    // make may return the T or a shared pointer to it.
    template <class T, class Make>
    std::shared_ptr<const T> Parsed(const std::string& path, const std::string& what, Make&& make,
                                    uint64_t maxBytes = kMostFileBytesPerLoad) {
        std::shared_ptr<const void>& slot = parsed_[{std::type_index(typeid(T)), KeyOf(path)}];
        if (!slot) {
            const Parsing parsing(*this, path);
            slot = Shared<T>(make(*Read(path, what, maxBytes)));
        }
        return std::static_pointer_cast<const T>(slot);
    }

    // Whether a file or folder of that name is on disk, as the file lookup
    // finds it; each folder is listed once a load, however many names in it
    // are asked after.
    bool Exists(const std::string& path);

    // Counts count of kind made for file: false, and nothing counted, when
    // it would pass the kind's budget. The first refusal of each kind in the
    // load is logged, naming the file.
    bool Take(Kind kind, uint64_t count, const std::string& file);
    // Whether count of kind would fit, logged as Take logs a refusal;
    // nothing is counted.
    bool Fits(Kind kind, uint64_t count, const std::string& file);
    uint64_t Taken(Kind kind) const { return taken_[Index(kind)]; }
    static uint64_t Budget(Kind kind);

    // Whether a name has been seen in this load under the lookup's key:
    // true the first time for each key and set (a warning given once a load).
    bool FirstTime(const std::string& set, const std::string& path);

    const std::string& What() const { return what_; }

private:
    // Enters a kept load, or joins the load under way when there is one,
    // while it lives; only the door makes one.
    class Scope {
    public:
        explicit Scope(const std::shared_ptr<AssetLoad>& kept);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        template <class Body, class Undo>
        bool Run(const std::string& what, Body& body, Undo& undo, bool part = false) {
            // The outermost building on the thread refuses, and a part for
            // itself: one inside a script the load runs is outermost, as no
            // refusal may cross it.
            const bool outermost = part || !LiveMemory::IsBuilding();
            if (outermost) {
                load_->refusedIn_.clear();
            }
            const uint64_t made = ObjectsMade();
            const Parsing parsing(*load_, what);
            try {
                const LiveMemory::Building counted;
                if constexpr (std::is_void_v<std::invoke_result_t<Body&, AssetLoad&>>) {
                    body(*load_);
                    return true;
                } else {
                    return body(*load_);
                }
            } catch (const MemoryCeilingReached&) {
                if (!outermost) {
                    throw;
                }
            }
            const LiveMemory::Aside aside;
            undo();
            load_->RefuseForMemory(what, made);
            return false;
        }

    private:
        std::shared_ptr<AssetLoad> owned_;
        AssetLoad* load_;
    };

    explicit AssetLoad(const std::string& what);
    void RefuseForMemory(const std::string& what, uint64_t objectsMade);
    static size_t Index(Kind kind) { return static_cast<size_t>(kind); }
    static std::string KeyOf(const std::string& path);
    template <class T>
    static std::shared_ptr<const T> Shared(T&& value) {
        return std::make_shared<const T>(std::move(value));
    }
    template <class T>
    static std::shared_ptr<const T> Shared(std::shared_ptr<const T> value) {
        return value;
    }

    struct ParsedKey {
        std::type_index type;
        std::string path;
        bool operator==(const ParsedKey& other) const { return type == other.type && path == other.path; }
    };
    struct ParsedKeyHash {
        size_t operator()(const ParsedKey& key) const {
            return key.type.hash_code() ^ std::hash<std::string>()(key.path);
        }
    };

    static inline AssetLoad* current_ = nullptr;

    std::string what_;
    // What is being built, outermost first; at a refusal, the innermost as
    // it was when the ceiling was met.
    std::vector<std::string> building_;
    std::string refusedIn_;
    std::unordered_map<std::string, std::shared_ptr<const File>> files_;
    std::unordered_map<ParsedKey, std::shared_ptr<const void>, ParsedKeyHash> parsed_;
    // Lower-cased names of each folder listed, by the folder's key.
    std::unordered_map<std::string, std::unordered_set<std::string>> folders_;
    std::array<uint64_t, kKindCount> taken_{};
    std::array<bool, kKindCount> refused_{};
    std::unordered_set<std::string> seen_;
};
