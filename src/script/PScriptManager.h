#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/PRefPtr.h"
#include "script/PLuaScript.h"

// The script host: every script of the script list by name and by
// category. Engine code talks to scripts only through its queued commands,
// which reach a script only while it runs.
class CPScriptManager {
public:
    CPScriptManager();
    // Gives every script its last run ("release_all"), then lets them go.
    virtual ~CPScriptManager();
    CPScriptManager(const CPScriptManager&) = delete;
    CPScriptManager& operator=(const CPScriptManager&) = delete;

    // Reads "Data\Scripts\list.dat"; false when it or a script file it
    // names cannot be read (the scripts before that line stay registered).
    bool LoadScriptList();
    // Registers a loaded script under its name (replacing an earlier one of
    // that name) and appends it to each category.
    void AddScript(const CPRefPtr<CPLuaScript>& script, const std::vector<std::string>& categories);

    CPRefPtr<CPLuaScript> FindScript(const std::string& name) const;

    // The texts are read only while the call lasts.
    void SendCommandByName(std::string_view name, std::string_view command, std::string_view params);
    void SendCommandByCategory(std::string_view category, std::string_view command, std::string_view params);
    void SendCommandByObject(const CPRefPtr<CPLuaScript>& script, std::string_view command, std::string_view params);

private:
    bool LoadListLine(const std::string& line);

    // Looked up by a sender's text without copying it.
    struct NameHash {
        using is_transparent = void;
        // FNV-1a: script names are short, and a send looks one up each time.
        size_t operator()(std::string_view name) const {
            uint64_t hash = 14695981039346656037ull;
            for (const char c : name) {
                hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
            }
            return static_cast<size_t>(hash);
        }
    };
    template <typename Value>
    using NameMap = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

    NameMap<CPRefPtr<CPLuaScript>> scripts_;
    NameMap<std::vector<CPRefPtr<CPLuaScript>>> categories_;
    // The entry a send by name found last: senders name one script many
    // times in a row. Entries are never erased while the host lives, and a
    // map's entries stay where they are.
    const NameMap<CPRefPtr<CPLuaScript>>::value_type* lastNamed_ = nullptr;
};

CPScriptManager* GetScriptManager();
