/*
 * Plays a music file by decoding it with libsndfile into 16-bit chunks of a quarter second and
 * queuing them on an OpenAL source through four buffers. Open checks the file and gets the device,
 * source and buffers before building the stream, and the constructor starts a feeder thread that
 * pumps every 10 ms while playing. Start, Stop, Position and the feeder share all playback state
 * under mutex_. played_ counts the frames of buffers already taken back, and the source's sample
 * offset adds the part heard since.
 */
#include "platform/audio/SndFileStream.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "core/PathResolver.h"
#include "core/ReadDoor.h"
#include "platform/audio/MusicTypes.h"

namespace plat::audio {
namespace {

constexpr int kBufferCount = 4;
constexpr int kChunksPerSecond = 4;  // four quarter seconds queued ahead
constexpr auto kFeedInterval = std::chrono::milliseconds(10);

// The buffers a stream queues; none when the library has not as many left.
std::vector<AlName> MakeBuffers() {
    std::vector<AlName> buffers;
    buffers.reserve(kBufferCount);
    for (int i = 0; i < kBufferCount; ++i) {
        // The new AlName tests false when the library gave no name; one failure drops every buffer
        // made so far, so a stream gets all four or none.
        if (!buffers.emplace_back(AlName::Kind::Buffer)) {
            return {};
        }
    }
    return buffers;
}

}  // namespace

HRESULT SndFileStream::Open(const char* path, std::unique_ptr<MusicStream>& stream) {
    ReadDoor door(ResolveReadPath(path), path);
    if (!door.IsOpen()) {
        return VFW_E_NOT_FOUND;
    }
    SF_INFO info = {};
    // The decoder takes the open file over and closes it, also when it
    // cannot read it.
    SoundFile file(sf_open_fd(door.Release(), SFM_READ, &info, SF_TRUE));
    if (file == nullptr) {
        return VFW_E_UNKNOWN_FILE_TYPE;
    }
    // A cut-off piece may open with an unknown frame count: its length and
    // every seek into it would be made up, so it is refused like an empty one.
    if (info.channels < 1 || info.channels > 2 || info.frames <= 0 || info.frames == SF_COUNT_MAX ||
        info.samplerate < 1 || static_cast<DWORD>(info.samplerate) > DSBFREQUENCY_MAX) {
        // Only mono and stereo 16-bit formats exist here, so more than two channels is refused, as
        // is any rate above DSBFREQUENCY_MAX.
        return VFW_E_CANNOT_RENDER;
    }
    std::shared_ptr<AlDevice> output = AlDevice::Acquire();
    if (output == nullptr) {
        return VFW_E_NO_AUDIO_HARDWARE;
    }
    AlName source(AlName::Kind::Source);
    std::vector<AlName> buffers = MakeBuffers();
    // On this and every earlier failure, stream is left untouched.
    if (!source || buffers.empty()) {
        return E_OUTOFMEMORY;
    }
    try {
        stream = std::make_unique<SndFileStream>(std::move(output), std::move(file), info, std::move(source),
                                                 std::move(buffers));
    } catch (const std::system_error&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Chunks hold a quarter second, at least one frame: e.g. 44100 Hz stereo gives 11025 frames, 44100
// bytes a chunk and 176400 bytes held for four buffers; 3 Hz would give 0 and becomes 1.
SndFileStream::SndFileStream(std::shared_ptr<AlDevice> output, SoundFile file, const SF_INFO& info, AlName source,
                             std::vector<AlName> buffers)
    : output_(std::move(output)),
      file_(std::move(file)),
      info_(info),
      format_(info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16),
      chunkFrames_(std::max<sf_count_t>(info.samplerate / kChunksPerSecond, 1)),
      buffers_(std::move(buffers)),
      copies_(static_cast<uint64_t>(chunkFrames_ * info.channels) * sizeof(short) * buffers_.size()),
      source_(std::move(source)),
      samples_(static_cast<size_t>(chunkFrames_ * info.channels)) {
    // Music is heard as it is: at the listener, unattenuated.
    alSourcei(source_.Get(), AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_.Get(), AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source_.Get(), AL_ROLLOFF_FACTOR, 0.0f);
    // Every buffer starts free.
    Unqueue();
    // The thread starts only after every member it reads is set up and all buffers are free.
    feeder_ = std::thread([this] { Feed(); });
}

SndFileStream::~SndFileStream() {
    {
        // quit_ is set under the lock, so the feeder cannot miss it between its check and its
        // wait.
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // Joining before Unqueue keeps the feeder off the source while it is stopped and cleared.
    feeder_.join();
    Unqueue();
}

double SndFileStream::Duration() const { return static_cast<double>(info_.frames) / info_.samplerate; }

void SndFileStream::Start(double seconds, std::function<void()> ended) {
    std::unique_lock<std::mutex> lock(mutex_);
    Unqueue();
    // Clamps into the piece: e.g. 2.5 s at 44100 Hz is frame 110250; a negative start gives 0, and
    // one past the end decodes nothing, so the first pump reports the end at once.
    const double frame = std::clamp(seconds * info_.samplerate, 0.0, static_cast<double>(info_.frames));
    played_ = std::min(static_cast<sf_count_t>(frame), info_.frames);
    sf_seek(file_.get(), played_, SEEK_SET);
    decoded_ = false;
    ended_ = std::move(ended);
    playing_ = true;
    // Pumping here queues the first chunks and starts the source without waiting for the feeder,
    // so an end found here runs ended on the caller's thread with mutex_ held.
    Pump();
    lock.unlock();
    wake_.notify_all();
}

void SndFileStream::Stop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    playing_ = false;
    ended_ = nullptr;
    Unqueue();
}

double SndFileStream::Position() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<double>(PlayedFrames()) / info_.samplerate;
}

void SndFileStream::SetGain(float gain) { alSourcef(source_.Get(), AL_GAIN, gain); }

// While playing, adds the source's offset into its queue: e.g. played_ 22050 and offset 5000 give
// 27050, capped at the frame count.
sf_count_t SndFileStream::PlayedFrames() const {
    if (!playing_) {
        return played_;
    }
    ALint offset = 0;
    alGetSourcei(source_.Get(), AL_SAMPLE_OFFSET, &offset);
    return std::min<sf_count_t>(played_ + offset, info_.frames);
}

void SndFileStream::Feed() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        if (playing_) {
            Pump();
        }
        // wait_for releases mutex_ while asleep, letting the other calls run between pumps; a
        // notify ends the wait early.
        wake_.wait_for(lock, kFeedInterval);
    }
}

// Takes back the buffers heard, refills them, restarts the source after an
// underrun and reports the end once everything queued has been heard.
void SndFileStream::Pump() {
    ALint processed = 0;
    alGetSourcei(source_.Get(), AL_BUFFERS_PROCESSED, &processed);
    // Buffers finish in queue order, so each one taken back moves the front chunk's frame count
    // into played_.
    for (; processed > 0 && !queued_.empty(); --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_.Get(), 1, &buffer);
        played_ += queued_.front();
        queued_.pop_front();
        free_.push_back(buffer);
    }
    // A buffer leaves free_ only when QueueNext filled and queued it; the loop stops when buffers
    // run out or the file is exhausted.
    while (!free_.empty() && !decoded_ && QueueNext(free_.back())) {
        free_.pop_back();
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source_.Get(), AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        return;
    }
    // A stopped source with chunks still queued has starved or not yet started, so it is played
    // again.
    if (!queued_.empty()) {
        alSourcePlay(source_.Get());
        return;
    }
    // Only an empty queue after the last read is the end; the callback is moved out first so it
    // runs once, and played_ makes Position report the full length.
    if (decoded_) {
        playing_ = false;
        played_ = info_.frames;
        const std::function<void()> ended = std::move(ended_);
        ended_ = nullptr;
        if (ended) {
            ended();
        }
    }
}

bool SndFileStream::QueueNext(ALuint buffer) {
    // A read of 0 frames or an error marks decoding done; samples_ can be reused at once because
    // alBufferData copies the data.
    const sf_count_t frames = sf_readf_short(file_.get(), samples_.data(), chunkFrames_);
    if (frames <= 0) {
        decoded_ = true;
        return false;
    }
    // E.g. 11025 stereo frames give 44100 bytes.
    const auto bytes = static_cast<ALsizei>(frames * info_.channels * static_cast<sf_count_t>(sizeof(short)));
    alBufferData(buffer, format_, samples_.data(), bytes, info_.samplerate);
    alSourceQueueBuffers(source_.Get(), 1, &buffer);
    queued_.push_back(frames);
    return true;
}

// Stops the source and takes every buffer back.
void SndFileStream::Unqueue() {
    alSourceStop(source_.Get());
    // Detaching from the stopped source drops its whole queue at once, so every buffer can go back
    // on free_.
    alSourcei(source_.Get(), AL_BUFFER, 0);
    free_.clear();
    for (const AlName& buffer : buffers_) {
        free_.push_back(buffer.Get());
    }
    queued_.clear();
}

}  // namespace plat::audio
