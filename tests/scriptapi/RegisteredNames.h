#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "scriptapi/ScriptRegistry.h"

// Every name the three registration tables give scripts, each once, in
// table order; a function added to a table is in the list.
inline std::vector<std::string> RegisteredNames() {
    std::vector<std::string> names;
    for (const ScriptFunction* table : {g_EngineFunctions, g_GameFunctions, g_ExtraFunctions}) {
        for (const ScriptFunction* entry = table; entry->name != nullptr; ++entry) {
            if (std::find(names.begin(), names.end(), entry->name) == names.end()) {
                names.emplace_back(entry->name);
            }
        }
    }
    return names;
}
