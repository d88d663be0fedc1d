// Every registered name, called by a script with no engine services at all
// and with arguments of every wrong kind, gives the answer for an absent
// target and never brings the process down.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/FrameValues.h"
#include "core/PScriptHandles.h"
#include "core/Settings.h"
#include "game/puzzle/LevelLife.h"
#include "scriptapi/RegisteredNames.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"
#include "support/TestObjects.h"

namespace {

// One character per argument set, in the order the probe calls them: no
// arguments, tables, forged handles as numbers and texts, other userdata
// (the io library's file and a live engine object of no script-facing
// class). A digit is the number of results, "E" the script's argument error.
// Handles returned are released, so nothing made outlives the test.
// Every name not listed answers "0000": nothing changed, nothing returned.
const std::map<std::string, std::string> kAnswers = {
    {"GetDeltaTime", "1111"},        {"SendCommandByName", "EE0E"},   {"SendCommandByCategory", "EE0E"},
    {"SetNextCommand", "1111"},      {"PointerToString", "1111"},     {"StringToPointer", "EE1E"},
    {"CheckString", "EE1E"},         {"GetChildObject", "EE1E"},      {"SplitString", "EE1E"},
    {"GetParentObject", "1111"},     {"ToInt", "1111"},               {"GetSplineLineCount", "1111"},
    {"GetFullTime", "1111"},         {"IsWeather", "1111"},           {"GetFormattedTime", "3333"},
    {"PlaySpecialSound3D", "EE0E"},  {"PlaySpecialSound", "EE0E"},    {"GetSoundVolume", "1111"},
    {"GetMusicVolume", "1111"},      {"GetMouse", "1111"},            {"GetBrightness", "1111"},
    {"GetCurrentResolution", "1111"}, {"StopSpecialSound", "EE0E"},   {"IsSpecialSoundPlaying", "EE1E"},
    {"GetScreenSize", "2222"},
    {"GetTemp", "1111"},             {"IsFileExists", "EE1E"},        {"GetTextureSize", "EE2E"},
    {"GoURL", "EE0E"},               {"AddScore", "1111"},            {"GetAICount", "1111"},
    {"PlayVideo1", "EE0E"},          {"GetDifficulty", "1111"},       {"IsInTable", "1111"},
    {"GetScoreLine", "2222"},        {"GetSaves", "7777"},            {"GetPlayerName", "0111"},
    {"CreateInterface", "0010"},     {"GetWindowPosition", "2222"},   {"GetTextPosition", "2222"},
    {"SetCursor", "EE0E"},           {"InitLevel", "EE1E"},
    {"LoadRenderObject", "EE0E"},    {"StartLighting", "0010"},
    {"ChangeGameCamera", "1111"},    {"UpdateTrasser", "1111"},
    {"CrossPlayerRay", "4444"},      {"GetObjectSpeed", "1111"},      {"IsRigid", "1111"},
    {"CheckVisible", "1111"},        {"FindObject", "EE1E"},          {"IsDead", "1111"},
    {"Shot", "EE0E"},                {"SetCurrentWeapon", "EE0E"},    {"GetPlayerSpeed", "1111"},
    {"GetPlayerSlide", "1111"},      {"GetPlayerMass", "0111"},       {"IsInGloom", "1111"},
    {"IsDamageMsg", "1111"},         {"IsDarkLeft", "1111"},          {"IsLightLeft", "1111"},
    {"DamagePlayer", "1111"},
    {"IsEnemyDistance", "1111"},     {"GetPlayerPosition", "3333"},   {"GetEnemyData", "EE0E"},
};

class RegisteredNameTest : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override {
        DestroyLevel();
        ResetSettings();
        TimeScale = 1.0f;
        DeltaTime = 0.0f;
        CollectGarbage();
    }

    ScratchFolder folder;
    LogCapture log;
};

TEST_P(RegisteredNameTest, AnswersAsForAnAbsentTarget) {
    CPRefPtr<Thing> thing(new Thing);
    const std::string thingHandle = CPScriptHandles::Format(thing.Get());
    const CPRefPtr<CPLuaScript> script = StartTestScript("probe", R"(
local thing = StringToPointer(")" + thingHandle + R"(")
local sets = {
  {},
  {{}, {}, {}, {}, {}, {}, {}},
  {12345, "12345", 7, "7", 7, 7, 7},
  {io.stdout, thing, io.stdout, thing, io.stdout, thing, io.stdout},
}
local function outcome(ok, ...)
  if not ok then return "E" end
  for i = 1, select('#', ...) do
    if type(select(i, ...)) == "userdata" then Release(select(i, ...)) end
  end
  return tostring(select('#', ...))
end
local f = )" + GetParam() + R"(
result = ""
for _, args in ipairs(sets) do
  result = result .. outcome(pcall(f, unpack(args)))
end
)");
    script->Update();
    const auto listed = kAnswers.find(GetParam());
    EXPECT_EQ(ScriptGlobal(*script, "result"), listed == kAnswers.end() ? "0000" : listed->second);
    EXPECT_FALSE(script->IsKilled());
    EXPECT_EQ(thing->GetRefCount(), 1) << "a forged handle took or dropped a reference";
}

INSTANTIATE_TEST_SUITE_P(EveryName, RegisteredNameTest, ::testing::ValuesIn(RegisteredNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
