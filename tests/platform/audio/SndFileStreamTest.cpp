// A piece of music whose feeding thread the system cannot start, as under
// an address-space limit: the piece is refused as out of memory and keeps
// nothing open, so the script that asked for it plays on without music.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>

#include <fstream>
#include <memory>
#include <string>

#include "AudioTestSupport.h"
#include "platform/audio/AlDevice.h"
#include "platform/audio/SndFileStream.h"
#include "support/OwnProcess.h"
#include "support/RefusalSweep.h"
#include "support/ScratchFolder.h"

namespace {

// Bytes of address space the process holds now.
uint64_t AddressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) {
            return std::stoull(line.substr(7)) << 10;
        }
    }
    return 0;
}

// Room for the blocks a piece takes, not for a thread's stack.
void LimitAddressSpaceShortOfAThread() {
    pthread_attr_t defaults;
    size_t stack = 0;
    pthread_getattr_default_np(&defaults);
    pthread_attr_getstacksize(&defaults, &stack);
    pthread_attr_destroy(&defaults);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = AddressSpaceBytes() + stack / 2;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
}

TEST(SndFileStreamTest, APieceWithoutRoomForItsThreadIsOutOfMemoryAndKeepsNothingOpen) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "a sanitizer takes its own memory in pieces larger than the room left here";
#endif
    const ScratchFolder folder;
    ASSERT_TRUE(audiotest::WriteTone("piece.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 0.3));
    RunInOwnProcess([] {
        // The device's own threads start before the limit.
        const std::shared_ptr<plat::audio::AlDevice> output = plat::audio::AlDevice::Acquire();
        ASSERT_NE(output, nullptr);
        const uint64_t descriptors = refusal::OpenDescriptors();
        LimitAddressSpaceShortOfAThread();
        std::unique_ptr<plat::audio::MusicStream> stream;

        EXPECT_EQ(plat::audio::SndFileStream::Open("piece.ogg", stream), plat::E_OUTOFMEMORY);

        EXPECT_EQ(stream, nullptr);
        EXPECT_EQ(refusal::OpenDescriptors(), descriptors);
    });
}

}  // namespace
