#include "platform/audio/RecordingMusicStream.h"

namespace plat::audio {

MusicStreamOpener RecordingMusicStream::Opener(std::shared_ptr<MusicRecord> record) {
    return [record](const char* path, std::unique_ptr<MusicStream>& stream) {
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
    record_->ended = nullptr;
}

}  // namespace plat::audio
