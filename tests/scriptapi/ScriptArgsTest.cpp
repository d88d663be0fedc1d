/*
 * Tests the ScriptArgs readers and pushers on a bare Lua state. Nil, missing or unsuitable values
 * read as defaults. Handles come only from light userdata naming a live object. A failed checked
 * read raises a Lua error that still runs C++ destructors. PushTexts grows the stack for any
 * count. Each test gets a fresh state with the standard libraries, closed and garbage-collected in
 * TearDown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/PRefPtr.h"
#include "scriptapi/ScriptArgs.h"
#include "support/TestObjects.h"

namespace {

class ScriptArgsTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = luaL_newstate();
        luaL_openlibs(state);
    }
    void TearDown() override {
        lua_close(state);
        CollectGarbage();
    }
    // Leaves the value of a Lua expression at stack position 1.
    void Push(const std::string& expression) {
        // Clears the stack, runs the expression as a chunk that returns it, then trims to the
        // first value so index 1 holds exactly that value.
        lua_settop(state, 0);
        ASSERT_EQ(luaL_dostring(state, ("return " + expression).c_str()), 0) << expression;
        lua_settop(state, 1);
    }
    lua_State* state = nullptr;
};

struct ReaderCase {
    const char* expression;
    double number;
    int32_t integer;
    bool flag;
    const char* text;  // null: no text
};

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST_F(ScriptArgsTest, ReadersGiveDefaultsForUnsuitableValues) {
    // Integers truncate toward zero (-2.7 gives -2) and clamp to the int32 range, so 1e20 reads as
    // kMax. Text comes from numbers as Lua formats them ('1e+20') and from strings, and a
    // non-numeric string reads as 0. Every value except nil and false is a true flag, 0 included.
    const ReaderCase cases[] = {
        {"nil", 0, 0, false, nullptr},         {"false", 0, 0, false, nullptr},
        {"true", 0, 0, true, nullptr},         {"0", 0, 0, true, "0"},
        {"'12'", 12, 12, true, "12"},          {"'abc'", 0, 0, true, "abc"},
        {"-2.7", -2.7, -2, true, "-2.7"},      {"1e20", 1e20, kMax, true, "1e+20"},
        {"-1e20", -1e20, kMin, true, "-1e+20"}, {"{}", 0, 0, true, nullptr},
        {"io.stdout", 0, 0, true, nullptr},
    };
    for (const ReaderCase& c : cases) {
        Push(c.expression);
        EXPECT_DOUBLE_EQ(ReadNumberArg(state, 1), c.number) << c.expression;
        EXPECT_EQ(ReadIntegerArg(state, 1), c.integer) << c.expression;
        EXPECT_FLOAT_EQ(ReadFloatArg(state, 1), static_cast<float>(c.number)) << c.expression;
        EXPECT_EQ(ReadFlagArg(state, 1), c.flag) << c.expression;
        const std::optional<std::string_view> text = ReadTextArg(state, 1);
        EXPECT_EQ(text.has_value(), c.text != nullptr) << c.expression;
        if (text && c.text != nullptr) {
            EXPECT_EQ(*text, c.text) << c.expression;
        }
        // None of these values is light userdata, so none yields a handle id.
        EXPECT_EQ(ReadHandleIdArg(state, 1), 0) << c.expression;
    }
}

TEST_F(ScriptArgsTest, MissingArgumentsReadAsDefaults) {
    lua_settop(state, 0);
    // Index 3 lies above an empty stack and reads like nil.
    EXPECT_EQ(ReadIntegerArg(state, 3), 0);
    EXPECT_FALSE(ReadFlagArg(state, 3));
    EXPECT_FALSE(ReadTextArg(state, 3).has_value());
    EXPECT_EQ(ReadHandleArg<Thing>(state, 3), nullptr);
}

TEST_F(ScriptArgsTest, NotANumberReadsAsZeroInteger) {
    Push("0/0");
    EXPECT_TRUE(std::isnan(ReadNumberArg(state, 1)));
    // NaN has no integer value, and the integer reader gives 0 for it.
    EXPECT_EQ(ReadIntegerArg(state, 1), 0);
}

TEST_F(ScriptArgsTest, HandlesReadOnlyAsLiveLightUserdata) {
    CPRefPtr<Thing> thing(new Thing);
    const int32_t handle = CPScriptHandles::HandleOf(thing.Get());
    lua_settop(state, 0);
    // The stack holds a live handle, a handle with no object, a light pointer too wide for an
    // int32 id, and a full userdata. Only the first reads as an object.
    PushHandle(state, handle);
    PushHandle(state, 987654321);
    lua_pushlightuserdata(state, reinterpret_cast<void*>(intptr_t{1} << 40));
    lua_newuserdata(state, sizeof(Thing*));
    EXPECT_EQ(ReadHandleArg<Thing>(state, 1), thing.Get());
    EXPECT_EQ(ReadHandleArg<Thing>(state, 2), nullptr);
    EXPECT_EQ(ReadHandleIdArg(state, 3), 0);
    EXPECT_EQ(ReadHandleIdArg(state, 4), 0);
}

// A failed check unwinds the C++ frames it crosses, destructors included.
int CheckedWithLiveObject(lua_State* state) {
    // Holds a reference for the frame's life; its release on unwind is what the ref count check at
    // the end observes.
    const CPRefPtr<Thing> held(static_cast<Thing*>(lua_touserdata(state, lua_upvalueindex(1))));
    const std::string copy(ReadCheckedTextArg(state, 1));
    lua_pushstring(state, copy.c_str());
    return 1;
}

TEST_F(ScriptArgsTest, CheckedTextErrorRunsDestructors) {
    CPRefPtr<Thing> thing(new Thing);
    lua_settop(state, 0);
    lua_pushlightuserdata(state, thing.Get());
    lua_pushcclosure(state, CheckedWithLiveObject, 1);
    // The closure is copied so index 1 survives the first call. Called with 5, the number converts
    // to the text "5".
    lua_pushvalue(state, 1);
    lua_pushnumber(state, 5);
    ASSERT_EQ(lua_pcall(state, 1, 1, 0), 0);
    EXPECT_STREQ(lua_tostring(state, -1), "5");
    lua_settop(state, 1);
    // Called with no argument, the checked read fails with a Lua error.
    ASSERT_NE(lua_pcall(state, 0, 0, 0), 0);
    EXPECT_NE(std::string(lua_tostring(state, -1)).find("bad argument #1"), std::string::npos);
    // Back to 1, so held's destructor ran while the error crossed the C++ frame.
    EXPECT_EQ(thing->GetRefCount(), 1);
}

TEST_F(ScriptArgsTest, PushTextsMakesRoomForAnyCount) {
    // 500 is far beyond Lua's guaranteed free slots (LUA_MINSTACK is 20), so PushTexts has to grow
    // the stack first.
    const std::vector<std::string> texts(500, "t");
    lua_settop(state, 0);
    EXPECT_EQ(PushTexts(state, texts), 500);
    EXPECT_EQ(lua_gettop(state), 500);
    EXPECT_STREQ(lua_tostring(state, 500), "t");
}

}  // namespace
