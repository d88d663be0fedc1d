#pragma once

#include <AL/al.h>
#include <sndfile.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AlDevice.h"
#include "platform/audio/MusicStream.h"
#include "platform/audio/SoundTypes.h"

namespace plat::audio {

// A piece decoded by libsndfile and fed to an OpenAL source through a few
// queued buffers by a thread of its own, so that it plays on however long
// the caller's thread is busy.
class SndFileStream : public MusicStream {
public:
    static HRESULT Open(const char* path, std::unique_ptr<MusicStream>& stream);

    SndFileStream(std::shared_ptr<AlDevice> output, SNDFILE* file, const SF_INFO& info, ALuint source,
                  const std::vector<ALuint>& buffers);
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
    SNDFILE* file_;
    SF_INFO info_;
    ALenum format_;
    sf_count_t chunkFrames_;
    ALuint source_;
    std::vector<ALuint> buffers_;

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
