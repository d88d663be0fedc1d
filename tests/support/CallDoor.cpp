/*
 * Checks one CallDoor against a table of object imports. It finds each object importing the door's
 * symbols and holds it to its allowance, then reports allowances whose object no longer imports
 * any of them. Every finding is one readable line, and an empty result means the door holds.
 */
#include "support/CallDoor.h"

#include <algorithm>
#include <set>

namespace {

const AllowedCaller* AllowanceOf(const CallDoor& door, const std::string& object) {
    const auto found = std::find_if(door.allowed.begin(), door.allowed.end(),
                                    [&](const AllowedCaller& allowed) { return allowed.object == object; });
    return found == door.allowed.end() ? nullptr : &*found;
}

std::string Listed(const std::set<std::string>& symbols) {
    std::string listed;
    for (const std::string& symbol : symbols) {
        // The set keeps names sorted and unique, so {b, a} lists as "a, b".
        listed += (listed.empty() ? "" : ", ") + symbol;
    }
    return listed;
}

}  // namespace

std::vector<std::string> WaysAroundTheDoor(const CallDoor& door, const ObjectImportTable& objects) {
    std::vector<std::string> ways;
    const auto callers = ObjectsImporting(door.symbols, objects);
    for (const auto& [object, symbols] : callers) {
        const AllowedCaller* const allowed = AllowanceOf(door, object);
        if (allowed == nullptr) {
            ways.push_back(object + " calls " + Listed(symbols) + " outside the door");
            continue;
        }
        // For kAllOfTheObject the count is set equal to the allowance, so the check below passes
        // without running objdump. Otherwise relocations are counted: two references against an
        // allowance of 1 add a line.
        const int references = allowed->references == kAllOfTheObject ? kAllOfTheObject
                                                                       : SymbolReferences(object, door.symbols);
        if (references != allowed->references) {
            ways.push_back(object + " refers to " + Listed(symbols) + " in " + std::to_string(references) +
                           " places; " + std::to_string(allowed->references) + " allowed (" + allowed->why + ")");
        }
    }
    for (const AllowedCaller& allowed : door.allowed) {
        // Only objects found importing a symbol are callers here, so an allowance whose object
        // imports none of them is reported as unused.
        if (callers.count(allowed.object) == 0) {
            ways.push_back(allowed.object + " no longer makes the call (" + allowed.why + "): drop its allowance");
        }
    }
    return ways;
}
