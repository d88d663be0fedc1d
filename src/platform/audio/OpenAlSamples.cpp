#include "platform/audio/OpenAlSamples.h"

#include <algorithm>

#include "platform/audio/OpenAlVoice.h"

namespace plat::audio {

std::shared_ptr<OpenAlSamples> OpenAlSamples::Create() {
    AlName buffer(AlName::Kind::Buffer);
    if (!buffer) {
        return nullptr;
    }
    return std::make_shared<OpenAlSamples>(std::move(buffer));
}

void OpenAlSamples::Leave(const OpenAlVoice* voice) { std::erase(voices_, voice); }

void OpenAlSamples::Fill(ALenum format, std::span<const uint8_t> bytes, uint32_t blockAlign, ALsizei rate) {
    const size_t whole = bytes.size() - bytes.size() % blockAlign;
    // OpenAL keeps its storage while the size stays, and takes the new one
    // before it frees the old when it changes.
    if (whole != copy_.Bytes()) {
        copy_.Resize(whole);
    }
    std::vector<OpenAlVoice::Place> places;
    places.reserve(voices_.size());
    for (OpenAlVoice* voice : voices_) {
        places.push_back(voice->LetGo());
    }
    alBufferData(buffer_.Get(), format, bytes.data(), static_cast<ALsizei>(whole), rate);
    for (size_t i = 0; i < voices_.size(); ++i) {
        voices_[i]->TakeBack(places[i]);
    }
}

}  // namespace plat::audio
