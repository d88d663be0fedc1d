/*
 * A voice that writes every command into a shared RecordedVoice for tests to read and steer.
 * Construction and destruction adjust a process-wide count, and destruction also marks the state
 * released.
 */
#include "platform/audio/RecordingVoice.h"

#include <atomic>

namespace plat::audio {
namespace {

std::atomic<uint64_t> gAlive{0};

}  // namespace

RecordingVoice::RecordingVoice(std::shared_ptr<RecordedVoice> state) : state_(std::move(state)) { ++gAlive; }

RecordingVoice::~RecordingVoice() {
    state_->released = true;
    --gAlive;
}

uint64_t RecordingVoice::Alive() { return gAlive.load(); }

void RecordingVoice::Upload(std::span<const uint8_t> bytes) {
    // When samplesOf is set, the data and the upload count go to that state instead, so voices
    // sharing it keep one copy of the samples.
    RecordedVoice& holder = state_->samplesOf != nullptr ? *state_->samplesOf : *state_;
    holder.data.assign(bytes.begin(), bytes.end());
    ++holder.uploads;
}

void RecordingVoice::Play(bool loop) {
    state_->playing = true;
    state_->looping = loop;
}

HRESULT RecordingVoice::Restore() {
    ++state_->restores;
    // Each pending restore failure makes one call fail and leaves lost set; e.g. with 2 pending,
    // the third call clears lost and succeeds.
    if (state_->restoreFailures > 0) {
        --state_->restoreFailures;
        return DSERR_BUFFERLOST;
    }
    state_->lost = false;
    return S_OK;
}

}  // namespace plat::audio
