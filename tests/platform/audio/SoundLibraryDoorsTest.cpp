// What the sound libraries hand out is owned from the moment they hand it
// out, each kind in one place: OpenAL's buffers and sources by their name's
// holder, whose count the refusal sweeps compare, the output by the shared
// output, a decoder's file by the stream's holder. A new place that takes
// one fails here, so no name or handle is held bare across a call that may
// be refused. The calls are read from what each object imports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CallDoor.h"

namespace {

class SoundLibraryDoorsTest : public ::testing::TestWithParam<CallDoor> {};

TEST_P(SoundLibraryDoorsTest, EachHandleIsTakenInOnePlace) {
    EXPECT_EQ(WaysAroundTheDoor(GetParam()), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SoundLibraryDoorsTest,
    ::testing::Values(CallDoor{"BuffersAndSources",
                               {"alGenBuffers", "alGenSources", "alDeleteBuffers", "alDeleteSources"},
                               {{"src/platform/audio/AlName.cpp", kAllOfTheObject,
                                 "the holder of one name, counted while it lives"}}},
                      CallDoor{"Output",
                               {"alcOpenDevice", "alcCloseDevice", "alcCreateContext", "alcDestroyContext"},
                               {{"src/platform/audio/AlDevice.cpp", kAllOfTheObject,
                                 "the process's one output, opened into its holder"}}},
                      CallDoor{"DecodersFiles",
                               {"sf_open_fd", "sf_close"},
                               {{"src/platform/audio/SndFileStream.cpp", kAllOfTheObject,
                                 "the music stream's file, held from its open"}}}),
    CallDoorName);

}  // namespace
