#pragma once

#include <AL/al.h>
#include <sndfile.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/LiveMemory.h"
#include "platform/audio/AlDevice.h"
#include "platform/audio/AlName.h"
#include "platform/audio/MusicStream.h"
#include "platform/audio/SoundTypes.h"

namespace plat::audio {

// Closes the decoder's file with its holder.
struct SoundFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

// A piece decoded by libsndfile and fed to an OpenAL source through a few
// queued buffers by a thread of its own, so that it plays on however long
// the caller's thread is busy.
class SndFileStream : public MusicStream {
public:
    // E_OUTOFMEMORY, with nothing kept, when OpenAL has no source or
    // buffers left or the system no thread to feed them.
    static HRESULT Open(const char* path, std::unique_ptr<MusicStream>& stream);

    // Throws std::system_error when the feeding thread cannot start.
    SndFileStream(std::shared_ptr<AlDevice> output, SoundFile file, const SF_INFO& info, AlName source,
                  std::vector<AlName> buffers);
    ~SndFileStream() override;
    SndFileStream(const SndFileStream&) = delete;
    SndFileStream& operator=(const SndFileStream&) = delete;

    double Duration() const override;
    void Start(double seconds, std::function<void()> ended) override;
    void Stop() override;
    double Position() const override;
    void SetGain(float gain) override;

private:
    void Feed();
    void Pump();
    bool QueueNext(ALuint buffer);
    void Unqueue();
    sf_count_t PlayedFrames() const;

    std::shared_ptr<AlDevice> output_;
    SoundFile file_;
    SF_INFO info_;
    ALenum format_;
    sf_count_t chunkFrames_;
    // The source goes before the buffers queued on it.
    std::vector<AlName> buffers_;
    // OpenAL's copies of the chunks queued, a full chunk to each buffer.
    LiveMemory::Held copies_;
    AlName source_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread feeder_;
    bool quit_ = false;
    bool playing_ = false;
    bool decoded_ = false;
    std::function<void()> ended_;
    std::vector<ALuint> free_;
    std::deque<sf_count_t> queued_;
    sf_count_t played_ = 0;
    std::vector<short> samples_;
};

}  // namespace plat::audio
