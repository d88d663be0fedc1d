#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "AudioTestSupport.h"
#include "platform/audio/Device.h"
#include "platform/audio/FilterGraph.h"
#include "support/LogCapture.h"
#include "support/OwnProcess.h"

using namespace audiotest;

// Without a sound output the device is not made and music cannot render;
// the caller carries on silent. OpenAL reads its backend list once, when the
// first device opens, so the test runs in a process of its own.
TEST(NoOutputTest, NoSoundOutputGivesNoDriverAndNoMusic) {
    RunInOwnProcess([] {
        setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
        LogCapture log;
        std::shared_ptr<Device> device;
        EXPECT_EQ(DirectSoundCreate8(nullptr, device), DSERR_NODRIVER);
        EXPECT_EQ(device, nullptr);
        EXPECT_TRUE(log.Contains("no sound output"));

        std::shared_ptr<FilterGraph> graph;
        ASSERT_EQ(CreateFilterGraph(graph), plat::S_OK);
        const char* path = "no_output_music.wav";
        ASSERT_TRUE(WriteTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 0.1));
        EXPECT_EQ(graph->RenderFile(path, nullptr), VFW_E_NO_AUDIO_HARDWARE);
        std::remove(path);
        EXPECT_EQ(graph->Run(), VFW_E_NOT_CONNECTED);
        EXPECT_STREQ(plat::ErrorName(static_cast<uint32_t>(DSERR_NODRIVER)), "DSERR_NODRIVER");
    });
}
