// A chunk that is not text is refused at every entry a script has, with the
// same words and a log line, while a text chunk through the same entry
// still loads and runs.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <map>
#include <ostream>
#include <set>
#include <string>

#include "support/LogCapture.h"
#include "support/ObjectImports.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"

namespace {

struct EntryCase {
    const char* name;
    // The body of "local function Load(chunk)": loads the chunk through the
    // entry and returns the function, or nil and the reason.
    const char* load;
    const char* refusal;
};

void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

const EntryCase kEntries[] = {
    {"loadstring", "return loadstring(chunk)", "[string \"?LuaQ\"] is not text but a precompiled chunk"},
    {"loadstring_named", "return loadstring(chunk, 'made')", "[string \"made\"] is not text but a precompiled chunk"},
    {"load_whole",
     "local given = false\n"
     "return load(function() if given then return nil end given = true return chunk end)",
     "(load) is not text but a precompiled chunk"},
    {"load_a_byte_at_a_time",
     "local at = 0\n"
     "return load(function() at = at + 1 if at <= string.len(chunk) then return string.sub(chunk, at, at) end end, "
     "'=bytes')",
     "bytes is not text but a precompiled chunk"},
    {"load_after_an_empty_piece",
     "local step = 0\n"
     "return load(function() step = step + 1 if step == 1 then return '' elseif step == 2 then return chunk end end)",
     "(load) is not text but a precompiled chunk"},
    {"loadfile",
     "local file = io.open('chunk.lua', 'wb') file:write(chunk) file:close()\n"
     "return loadfile('chunk.lua')",
     "chunk.lua is not text but a precompiled chunk"},
    {"loadfile_under_a_first_line_of_hash",
     "local file = io.open('chunk.lua', 'wb') file:write('#!/usr/bin/lua\\n' .. chunk) file:close()\n"
     "return loadfile('chunk.lua')",
     "chunk.lua is not text but a precompiled chunk"},
    {"dofile",
     "local file = io.open('chunk.lua', 'wb') file:write(chunk) file:close()\n"
     "local ok, why = pcall(dofile, 'chunk.lua')\n"
     "if ok then return function() end end\n"
     "return nil, why",
     "chunk.lua is not text but a precompiled chunk"},
};

class TextChunkEntryTest : public ::testing::TestWithParam<EntryCase> {
protected:
    void TearDown() override { CollectGarbage(); }

    ScratchFolder folder;
    LogCapture log;
};

// The script makes a precompiled chunk of a function with string.dump and
// hands it to the entry, then a text chunk of the same function.
TEST_P(TextChunkEntryTest, RefusesAPrecompiledChunkAndLoadsText) {
    const std::string source = std::string("local function Load(chunk)\n") + GetParam().load +
                               "\nend\n"
                               "local made, why = Load(string.dump(function() ran = (ran or 0) + 1 end))\n"
                               "refused = tostring(made == nil) .. ': ' .. tostring(why)\n"
                               "local text = Load('ran = (ran or 0) + 1')\n"
                               "if text then text() end\n";
    const CPRefPtr<CPLuaScript> script = RunProbe(source);

    EXPECT_EQ(ScriptGlobal(*script, "refused"), std::string("true: ") + GetParam().refusal);
    EXPECT_TRUE(log.Contains(std::string("Script chunk refused")) && log.Contains(GetParam().refusal))
        << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(ScriptGlobal(*script, "ran"), "1") << "the text chunk ran once, the precompiled one never";
}

INSTANTIATE_TEST_SUITE_P(Entries, TextChunkEntryTest, ::testing::ValuesIn(kEntries),
                         [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

// The log says where the script asked for the load.
TEST(TextChunkDoor, TheLogLineSaysWhereTheLoadWasAskedFor) {
    const LogCapture log;
    RunProbe("local made = loadstring(string.dump(function() end), 'made')\n");
    EXPECT_TRUE(log.Contains("Script chunk refused at [string \"probe\"]:1: [string \"made\"] is not text"))
        << ::testing::PrintToString(log.Lines());
    CollectGarbage();
}

// Lua's own entries, called on a bare state that no script task made, load
// through the door: an entry made anywhere in the program later cannot go
// around it, nor can Lua linked so that its loads skip the door.
TEST(TextChunkDoor, LuasOwnEntriesOnABareStateGoThroughTheDoor) {
    const std::string bytes = PrecompiledChunk("return 1");
    const LogCapture log;
    lua_State* const state = luaL_newstate();

    EXPECT_NE(luaL_loadbuffer(state, bytes.data(), bytes.size(), "=bare"), 0);
    EXPECT_STREQ(lua_tostring(state, -1), "bare is not text but a precompiled chunk");
    lua_settop(state, 0);
    EXPECT_EQ(luaL_loadstring(state, "return 1"), 0);
    lua_close(state);
    EXPECT_TRUE(log.Contains("Script chunk refused: bare is not text"));
}

// Only the door calls Lua's loader itself, and nothing reads a precompiled
// chunk's body.
TEST(TextChunkDoor, OnlyTheDoorCallsLuasOwnLoader) {
    const std::map<std::string, std::set<std::string>> expected = {
        {"src/script/TextChunkDoor.cpp", {"__real_lua_load"}}};
    EXPECT_EQ(ObjectsImporting({"__real_lua_load", "luaU_undump"}), expected);
}

}  // namespace
