// Every bound that keeps a data file, a script or a busy level from costing
// minutes or gigabytes lives in core/Budgets.h, where one look shows them
// all. A limit named kMax..., kMost... or kLimit... defined anywhere else in
// src/ fails here unless it is no budget at all: a rule of the game, a
// file's own layout or a device's fixed capability.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/SourceLines.h"

namespace {

// The limits that are no budget, by file and name, and why.
const std::map<std::pair<std::string, std::string>, const char*> kNotBudgets = {
    {{"src/platform/gfx/GfxTypes.h", "kMaxTextureStages"}, "the device's texture stages"},
    {{"src/platform/gfx/GfxTypes.h", "kMaxLights"}, "the device's lights"},
    {{"src/platform/gfx/VertexLayout.h", "kMaxTexCoordSets"}, "the texture coordinates a vertex format can name"},
    {{"src/platform/input/JoystickDevice.h", "kMaxAxes"}, "a joystick's axes"},
    {{"src/platform/input/JoystickDevice.cpp", "kMaxButtons"}, "a joystick's buttons"},
    {{"src/platform/input/JoystickDevice.cpp", "kMaxPovs"}, "a joystick's hats"},
    {{"src/scriptapi/VehicleFunctions.cpp", "kMaxNitro"}, "a full nitro tank, a rule of the game"},
    {{"src/game/ai/AI_Vehicle.h", "kMaxSteer"}, "how far a driver turns the wheels, a rule of the game"},
    {{"src/game/vehicles/PCar.h", "kMaxSteering"}, "how far a car's wheels turn, a rule of the game"},
    {{"src/game/vehicles/CarParameters.h", "kMaxWheels"}, "the wheels a car has, a rule of the game"},
    {{"src/game/vehicles/CarParameters.cpp", "kMostGrip"}, "the grip a car may have and still drive"},
    {{"src/game/vehicles/CarParameters.cpp", "kMostAcceleration"}, "the drive a car may have and still drive"},
    {{"src/Sound/NSoundCache.cpp", "kMaxDistance"}, "where a sound stops fading with distance"},
    {{"src/core/CheckedNumber.h", "kMostAmount"}, "the range of a plain amount, so products stay floats"},
    {{"src/core/CheckedNumber.h", "kMostLayer"}, "the range of a render layer"},
    {{"src/core/CheckedNumber.h", "kMostWhole"}, "the range of a whole number"},
    {{"src/game/weapons/PExplosion.cpp", "kMostDamage"}, "the range of a plain amount"},
    {{"src/scriptapi/SaveSlot.h", "kMostNameBytes"}, "the slot's layout: what the slot's budget leaves its names"},
    {{"src/scriptapi/SlotMedals.h", "kMostTables"}, "the medals file's layout: the replaced slot's and the new one's"},
};

// A definition of a limit: its name followed by its value.
const std::regex kLimitDefinition(R"(\b(k(Max|Most|Limit)[A-Z0-9_]\w*)\s*(=(?!=)|\{))");

// A default argument standing for "no budget at all".
const std::regex kLargestValueDefault(
    R"(=\s*(UINT32_MAX|UINT64_MAX|SIZE_MAX|std::numeric_limits<[\w:\s]+>::max\(\))\s*[,)])");

// "src/a.h:12: text" as the file and the text.
std::pair<std::string, std::string> FileAndText(const std::string& found) {
    const size_t fileEnd = found.find(':');
    const size_t textStart = found.find(": ", fileEnd + 1);
    return {found.substr(0, fileEnd), found.substr(textStart + 2)};
}

bool IsHeader(const std::string& file) { return file.size() > 2 && file.compare(file.size() - 2, 2, ".h") == 0; }

}  // namespace

TEST(BudgetDoors, EveryLimitOutsideBudgetsIsNoBudget) {
    std::set<std::pair<std::string, std::string>> used;
    for (const std::string& found : SourceLinesWith("src", {"kMax", "kMost", "kLimit"}, {"src/core/Budgets.h"})) {
        const auto [file, text] = FileAndText(found);
        std::smatch match;
        if (!std::regex_search(text, match, kLimitDefinition)) {
            continue;
        }
        const std::pair<std::string, std::string> limit{file, match[1].str()};
        used.insert(limit);
        EXPECT_TRUE(kNotBudgets.count(limit) != 0) << found << "\n" << limit.second << " belongs in core/Budgets.h";
    }
    // An allowance nothing uses any more is one too many.
    for (const auto& [limit, why] : kNotBudgets) {
        EXPECT_TRUE(used.count(limit) != 0) << limit.first << " no longer defines " << limit.second << " (" << why
                                            << ")";
    }
}

TEST(BudgetDoors, NoHeaderDefaultsABudgetToTheLargestNumber) {
    for (const std::string& found : SourceLinesWith("src", {"_MAX", "::max()"}, {})) {
        const auto [file, text] = FileAndText(found);
        EXPECT_FALSE(IsHeader(file) && std::regex_search(text, kLargestValueDefault))
            << found << "\nname a budget from core/Budgets.h, or let every caller name its own";
    }
}
