// Every bound that keeps a data file, a script or a busy level from costing
// minutes or gigabytes lives in core/Budgets.h, where one look shows them
// all. A constant or macro named as a limit (kMax..., kMaximum..., kMost...,
// ...Limit, MAX_..., ..._CEILING, a literal maxDepth...) defined anywhere
// else in src/ fails here unless it is no budget at all: a rule of the
// game, a file's own layout, a type's range or a device's fixed capability.
// A limit is a name given a value, which no symbol tells, so this reads the
// source.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/SourceLines.h"

namespace {

const char* const kRuleOfTheGame = "a rule of the game";

// The limits that are no budget, by file and name, and why.
const std::map<std::pair<std::string, std::string>, const char*> kNotBudgets = {
    {{"src/platform/gfx/GfxTypes.h", "kMaxTextureStages"}, "the device's texture stages"},
    {{"src/platform/gfx/GfxTypes.h", "kMaxLights"}, "the device's lights"},
    {{"src/platform/gfx/GfxTypes.h", "D3DBLENDOP_MAX"}, "the blend that keeps the larger colour, no limit"},
    {{"src/platform/gfx/VertexLayout.h", "kMaxTexCoordSets"}, "the texture coordinates a vertex format can name"},
    {{"src/platform/audio/SoundTypes.h", "DSBVOLUME_MAX"}, "the sound layer's full volume, a value of its interface"},
    {{"src/platform/audio/SoundTypes.h", "DSBFREQUENCY_MAX"}, "the sound layer's highest rate, of its interface"},
    {{"src/platform/audio/SoundTypes.h", "DSBSIZE_MAX"}, "the sound layer's largest buffer, a value of its interface"},
    {{"src/platform/input/JoystickDevice.h", "kMaxAxes"}, "a joystick's axes"},
    {{"src/platform/input/JoystickDevice.cpp", "kMaxButtons"}, "a joystick's buttons"},
    {{"src/platform/input/JoystickDevice.cpp", "kMaxPovs"}, "a joystick's hats"},
    {{"src/platform/Random.h", "kRandMax"}, "the generator's range, 15 bits"},
    {{"src/scriptapi/VehicleFunctions.cpp", "kMaxNitro"}, "a full nitro tank, a rule of the game"},
    {{"src/scriptapi/ShopFunctions.cpp", "kDifficultOfferLimit"}, kRuleOfTheGame},
    {{"src/scriptapi/RivalFunctions.cpp", "kSearchLimit"}, "a distance no rival is found beyond, a rule of the game"},
    {{"src/game/ai/AI_Vehicle.h", "kMaxSteer"}, "how far a driver turns the wheels, a rule of the game"},
    {{"src/game/vehicles/PCar.h", "kMaxSteering"}, "how far a car's wheels turn, a rule of the game"},
    {{"src/game/vehicles/PCar.cpp", "kEngineMaxTarget"}, "the engine sound's highest pitch, a rule of the game"},
    {{"src/game/vehicles/CarParameters.h", "kMaxWheels"}, "the wheels a car has, a rule of the game"},
    {{"src/game/vehicles/CarParameters.cpp", "kMostGrip"}, "the grip a car may have and still drive"},
    {{"src/game/vehicles/CarParameters.cpp", "kMostAcceleration"}, "the drive a car may have and still drive"},
    {{"src/game/vehicles/CarParameters.cpp", "kLargest"}, "a float's range"},
    {{"src/DynamicSky/PDynamicSky.cpp", "kLargest"}, "half a whole number's range, so a sum cannot overflow"},
    {{"src/Sound/NSoundCache.cpp", "kMaxDistance"}, "where a sound stops fading with distance"},
    {{"src/interface/PEditBox.h", "kLetterWidthLimit"}, "where the box's layout takes no more letters"},
    {{"src/interface/PEditBox.h", "kSpaceWidthLimit"}, "where the box's layout takes no more spaces"},
    {{"src/core/CheckedNumber.h", "kMostAmount"}, "the range of a plain amount, so products stay floats"},
    {{"src/core/CheckedNumber.h", "kMostLayer"}, "the range of a render layer"},
    {{"src/core/CheckedNumber.h", "kMostWhole"}, "the range of a whole number"},
    {{"src/game/weapons/PExplosion.cpp", "kMostDamage"}, "the range of a plain amount"},
    {{"src/scriptapi/SaveSlot.h", "kMostNameBytes"}, "the slot's layout: what the slot's budget leaves its names"},
    {{"src/scriptapi/SaveSlot.h", "kNameLimit"}, "the letters the new-game box takes, a rule of the game"},
    {{"src/scriptapi/SlotMedals.h", "kMostTables"}, "the medals file's layout: the replaced slot's and the new one's"},
};

// The words that make a name a limit's, as a part of a name in each case:
// "Max" in kMaxDepth, "MAX" in MAX_DEPTH, "max" in maxDepth.
const std::string kTitleWords = "(Maximum|Max|Most|Limit|Ceiling|Largest|Biggest|Greatest)(?![a-z])";
const std::string kCapitalWords = "(MAXIMUM|MAX|MOST|LIMIT|CEILING|LARGEST)";
const std::string kLowerWords = "(maximum|max|most|limit|ceiling|largest)(?![a-z])";
// A name given a value, "= value" or "{value}", possibly on the next line.
const std::string kGivenAValue = R"(\s*(=(?!=)|\{))";

// The definitions of limits.
const std::vector<std::regex> kLimitDefinitions = {
    // kMaxDepth, kMaximumDepth, kDepthLimit, kLargestSide...
    std::regex(R"(\b(k\w*?)" + kTitleWords + R"(\w*))" + kGivenAValue),
    // MAX_DEPTH, DEPTH_MAX, DEPTH_LIMIT...
    std::regex(R"(\b(([A-Z][A-Z0-9]*_)*)" + kCapitalWords + R"((_[A-Z0-9]+)*)\b)" + kGivenAValue),
    // A macro of such a name, whatever it stands for.
    std::regex(R"(#\s*define\s+(\w*()" + kCapitalWords + "|" + kTitleWords + R"()\w*|)" + kLowerWords + R"(\w*)\b)"),
    // A constant of a lower-case name given a number: maxDepth, depthLimit.
    std::regex(R"(\b(?:constexpr|const)\s+[^;=(){}]*?\b()" + kLowerWords + R"(\w*|(?!k[A-Z])[a-z]\w*[a-z0-9])" +
               kTitleWords + R"(\w*)\s*(=|\{)\s*[-+(]*\s*[0-9])"),
};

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
    for (const SourceMatch& found : SourceMatches("src", kLimitDefinitions, {"src/core/Budgets.h"})) {
        const std::pair<std::string, std::string> limit{found.path, found.group};
        used.insert(limit);
        EXPECT_TRUE(kNotBudgets.count(limit) != 0)
            << found.where << "\n" << limit.second << " belongs in core/Budgets.h";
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
