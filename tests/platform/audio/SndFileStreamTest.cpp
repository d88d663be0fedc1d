// A piece of music streamed into the sound library: what the library keeps
// of the queued chunks counts as live memory while the piece is open; a
// piece whose feeding thread the system cannot start, as when it has no
// room for the thread's stack, is refused as out of memory and keeps
// nothing open, so the script that asked for it plays on without music.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "AudioTestSupport.h"
#include "platform/audio/AlDevice.h"
#include "platform/audio/SndFileStream.h"
#include "support/LoadRoom.h"
#include "support/OwnProcess.h"
#include "support/RefusalSweep.h"
#include "support/ScratchFolder.h"

namespace {

// Every thread started from now on asks for a stack larger than any address
// space: none can start, whatever the threads already running take or give
// back meanwhile, while every other request for memory is met.
void LeaveNoRoomForAThread() {
    pthread_attr_t unstartable;
    ASSERT_EQ(pthread_attr_init(&unstartable), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&unstartable, size_t{1} << 50), 0);
    ASSERT_EQ(pthread_setattr_default_np(&unstartable), 0);
    pthread_attr_destroy(&unstartable);
}

// The sound library's copies of the chunks queued, a quarter second each,
// count beside the chunk the piece decodes into, until the piece goes.
TEST(SndFileStreamTest, TheLibrarysCopiesOfTheQueuedChunksCountWhileThePieceIsOpen) {
    const ScratchFolder folder;
    ASSERT_TRUE(audiotest::WriteTone("piece.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2.0));
    constexpr int64_t kChunkBytes = 48000 / 4 * 2;  // a quarter second of 16-bit mono
    const std::shared_ptr<plat::audio::AlDevice> output = plat::audio::AlDevice::Acquire();
    ASSERT_NE(output, nullptr);
    const uint64_t before = LiveMemory::Bytes();
    std::unique_ptr<plat::audio::MusicStream> stream;
    ASSERT_EQ(plat::audio::SndFileStream::Open("piece.ogg", stream), plat::S_OK);

    EXPECT_GE(LiveBytesSince(before), 5 * kChunkBytes);
    stream.reset();
    EXPECT_LT(std::abs(LiveBytesSince(before)), kChunkBytes);
}

TEST(SndFileStreamTest, APieceWithoutRoomForItsThreadIsOutOfMemoryAndKeepsNothingOpen) {
    const ScratchFolder folder;
    ASSERT_TRUE(audiotest::WriteTone("piece.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 0.3));
    RunInOwnProcess([] {
        // The sound device and its threads are up before.
        const std::shared_ptr<plat::audio::AlDevice> output = plat::audio::AlDevice::Acquire();
        ASSERT_NE(output, nullptr);
        const uint64_t descriptors = refusal::OpenDescriptors();
        LeaveNoRoomForAThread();
        std::unique_ptr<plat::audio::MusicStream> stream;

        EXPECT_EQ(plat::audio::SndFileStream::Open("piece.ogg", stream), plat::E_OUTOFMEMORY);

        EXPECT_EQ(stream, nullptr);
        EXPECT_EQ(refusal::OpenDescriptors(), descriptors);
    });
}

}  // namespace
