#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/Budgets.h"

// What one load of game data shares: a level's load from InitLevel to its
// end, or a loader's own when no level loads (the fonts, the particle
// definitions, a script's model). Every file read by name is read once,
// under the key the file lookup uses (PathKey), so every spelling of a name
// is one file; what is read from a file is parsed once; and what is made
// from the files is counted where it is made against one budget per kind,
// each kind past its budget logged once a load.
//
// The load under way publishes itself while its first scope lives, as the
// single-instance services do; loaders reached inside it join it.
class AssetLoad {
public:
    enum class Kind {
        FileBytes,       // bytes of distinct files read
        Models,          // models built, levels of detail included
        ModelFileBytes,  // bytes models are built from, a file once for each model built from it
        Vertices,       // mesh, sprite and sky vertices
        AnimationKeys,  // keys of part animations
        Sprites,
        Clouds,
        Puffs,
        SampleBytes,  // bytes of decoded sound samples
    };
    static constexpr size_t kKindCount = static_cast<size_t>(Kind::SampleBytes) + 1;

    // A file of the game as the load read it.
    struct File {
        std::string path;  // as log lines name it
        bool read = false;
        bool tooLarge = false;  // refused unread for its size
        std::vector<uint8_t> bytes;
    };

    // Joins the load under way, else begins one: what names it in log lines
    // ("Level data\levels\level3.txt", "Fonts data\fonts\fonts.dat").
    class Scope {
    public:
        explicit Scope(const std::string& what);
        // Enters a kept load, or joins the load under way when there is one.
        explicit Scope(const std::shared_ptr<AssetLoad>& kept);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        AssetLoad& Load() { return *load_; }

    private:
        std::shared_ptr<AssetLoad> owned_;
        AssetLoad* load_;
    };

    // A load its maker keeps between the scopes that enter it, so what is
    // made apart in time is still one load (the interfaces made in one pass).
    static std::shared_ptr<AssetLoad> Kept(const std::string& what);

    // The load under way; null between loads.
    static AssetLoad* Current();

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
    explicit AssetLoad(const std::string& what);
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

    std::string what_;
    std::unordered_map<std::string, std::shared_ptr<const File>> files_;
    std::unordered_map<ParsedKey, std::shared_ptr<const void>, ParsedKeyHash> parsed_;
    // Lower-cased names of each folder listed, by the folder's key.
    std::unordered_map<std::string, std::unordered_set<std::string>> folders_;
    std::array<uint64_t, kKindCount> taken_{};
    std::array<bool, kKindCount> refused_{};
    std::unordered_set<std::string> seen_;
};
