#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/MusicRecord.h"
#include "platform/audio/MusicStream.h"

namespace plat::audio {

// A music stream that plays nothing and writes what it is told into a
// record; the piece ends only when the test says so. It stands for the
// sound library's source and buffers, which a real stream names, and is
// counted alive as they are.
class RecordingMusicStream : public MusicStream {
public:
    // Renders paths into streams over the record, as the record allows.
    static MusicStreamOpener Opener(std::shared_ptr<MusicRecord> record);
    // Streams alive in the process.
    static uint64_t Alive();

    explicit RecordingMusicStream(std::shared_ptr<MusicRecord> record);
    ~RecordingMusicStream() override;
    RecordingMusicStream(const RecordingMusicStream&) = delete;
    RecordingMusicStream& operator=(const RecordingMusicStream&) = delete;

    double Duration() const override { return record_->duration; }
    void Start(double seconds, std::function<void()> ended) override;
    void Stop() override;
    double Position() const override { return record_->position; }
    void SetGain(float gain) override { record_->gain = gain; }

private:
    std::shared_ptr<MusicRecord> record_;
};

}  // namespace plat::audio
