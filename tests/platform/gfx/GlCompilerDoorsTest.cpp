// The GL driver's compiler asks for memory on the calling thread, more or
// less as its shader cache finds a program or not: every shader and
// program the engine hands it goes through one door, which steps the
// thread aside from building, so the driver never moves the points where a
// load may be refused. The calls are read from what each object imports;
// the engine links the GL functions by name, and fetching one through a
// pointer would hide its calls, so no object may.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CallDoor.h"

namespace {

class GlCompilerDoorsTest : public ::testing::TestWithParam<CallDoor> {};

TEST_P(GlCompilerDoorsTest, OnlyTheDoorHandsProgramsToTheDriver) {
    EXPECT_EQ(WaysAroundTheDoor(GetParam()), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, GlCompilerDoorsTest,
    ::testing::Values(CallDoor{"ShadersAndPrograms",
                               {"glCreateShader", "glCreateShaderObjectARB", "glCreateShaderProgramv",
                                "glShaderSource*", "glCompileShader*", "glSpecializeShader*", "glShaderBinary",
                                "glCreateProgram", "glCreateProgramObjectARB", "glLinkProgram*",
                                "glProgramBinary"},
                               {{"src/platform/gfx/GlCompiler.cpp", kAllOfTheObject,
                                 "the driver's compiler, with the thread aside from building"}}},
                      CallDoor{"DriverFunctionsByName",
                               {"SDL_GL_GetProcAddress", "eglGetProcAddress", "glXGetProcAddress*"},
                               {}}),
    CallDoorName);

}  // namespace
