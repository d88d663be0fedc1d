/*
 * Stands in for a music stream in tests, writing start, stop, position and gain into a shared
 * MusicRecord instead of playing anything. Opener returns a lambda that reuses one record for
 * every stream it makes. A process-wide atomic counts the streams currently alive.
 */
#include "platform/audio/RecordingMusicStream.h"

#include <atomic>

namespace plat::audio {
namespace {

std::atomic<uint64_t> gAlive{0};

}  // namespace

RecordingMusicStream::RecordingMusicStream(std::shared_ptr<MusicRecord> record) : record_(std::move(record)) {
    ++gAlive;
}

RecordingMusicStream::~RecordingMusicStream() { --gAlive; }

uint64_t RecordingMusicStream::Alive() { return gAlive.load(); }

MusicStreamOpener RecordingMusicStream::Opener(std::shared_ptr<MusicRecord> record) {
    return [record](const char* path, std::unique_ptr<MusicStream>& stream) {
        // A path listed in failures returns its stored status, leaves stream untouched and is not
        // added to rendered.
        const auto failure = record->failures.find(path);
        if (failure != record->failures.end()) {
            return failure->second;
        }
        record->rendered.emplace_back(path);
        stream = std::make_unique<RecordingMusicStream>(record);
        return S_OK;
    };
}

void RecordingMusicStream::Start(double seconds, std::function<void()> ended) {
    record_->playing = true;
    record_->position = seconds;
    record_->ended = std::move(ended);
}

void RecordingMusicStream::Stop() {
    record_->playing = false;
    // Clearing ended leaves the record with no end callback once the piece is stopped.
    record_->ended = nullptr;
}

}  // namespace plat::audio
