#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/ObjectImports.h"

// An object allowed a kind of call: how many places in it refer to the
// call's symbols, and why it may. An object allowed one call of the kind
// states its count, so a second call in it fails; an object that is all
// door (a loader, a decoder) may refer to them anywhere in it.
constexpr int kAllOfTheObject = -1;

struct AllowedCaller {
    std::string object;
    int references;
    const char* why;
};

// A door's hold on a kind of call: the symbols that make it, and the only
// objects that may.
struct CallDoor {
    const char* name;
    std::vector<std::string> symbols;
    std::vector<AllowedCaller> allowed;
};

inline void PrintTo(const CallDoor& door, std::ostream* out) { *out << door.name; }

// The door's name as its case's name in a table of doors.
inline std::string CallDoorName(const ::testing::TestParamInfo<CallDoor>& info) { return info.param.name; }

// Each way around the door among the objects, as a line to read: an object
// outside it making the call, an allowed one referring to the call in more
// places than allowed (a second call in a file allowed one), or an
// allowance no longer used. Empty while the door holds.
std::vector<std::string> WaysAroundTheDoor(const CallDoor& door,
                                           const ObjectImportTable& objects = EngineObjectImports());
