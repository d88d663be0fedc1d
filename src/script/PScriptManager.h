#pragma once

#include <string>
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

    void SendCommandByName(const std::string& name, const std::string& command, const std::string& params);
    void SendCommandByCategory(const std::string& category, const std::string& command, const std::string& params);
    void SendCommandByObject(const CPRefPtr<CPLuaScript>& script, const std::string& command,
                             const std::string& params);

private:
    bool LoadListLine(const std::string& line);

    std::unordered_map<std::string, CPRefPtr<CPLuaScript>> scripts_;
    std::unordered_map<std::string, std::vector<CPRefPtr<CPLuaScript>>> categories_;
};

CPScriptManager* GetScriptManager();
