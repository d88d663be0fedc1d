/*
 * Implements the music graph over one MusicStream made by the opener. RenderFile opens the stream,
 * Run and Stop start and halt it, and the graph keeps the position, state and volume while the
 * stream is stopped. Halt is the one path to stopping: it saves the stream's position and empties
 * the event queue. The end of the piece reaches the caller as an EC_COMPLETE that the stream
 * pushes into the shared queue.
 */
#include "platform/audio/FilterGraph.h"

#include "platform/audio/AudioValues.h"
#include "platform/audio/SndFileStream.h"

namespace plat::audio {

// Stops a running stream before the stream is destroyed.
FilterGraph::~FilterGraph() { Halt(); }

HRESULT FilterGraph::QueryInterface(std::shared_ptr<MediaControl>& control) {
    // The aliasing constructor shares ownership of the whole graph while pointing at one
    // interface, so any interface keeps the graph alive; the graph must be held by a shared_ptr.
    control = std::shared_ptr<MediaControl>(shared_from_this(), this);
    return S_OK;
}

HRESULT FilterGraph::QueryInterface(std::shared_ptr<MediaEvent>& events) {
    events = std::shared_ptr<MediaEvent>(shared_from_this(), this);
    return S_OK;
}

HRESULT FilterGraph::QueryInterface(std::shared_ptr<MediaPosition>& position) {
    position = std::shared_ptr<MediaPosition>(shared_from_this(), this);
    return S_OK;
}

HRESULT FilterGraph::QueryInterface(std::shared_ptr<BasicAudio>& audio) {
    audio = std::shared_ptr<BasicAudio>(shared_from_this(), this);
    return S_OK;
}

HRESULT FilterGraph::RenderFile(const char* path, const char* playList) {
    if (path == nullptr) {
        return E_POINTER;
    }
    if (stream_ != nullptr) {
        return VFW_E_WRONG_STATE;
    }
    const HRESULT status = opener_(path, stream_);
    if (Failed(status)) {
        // A failed open leaves no stream, so RenderFile may be tried again.
        stream_.reset();
        return status;
    }
    // A volume set before rendering takes effect here.
    stream_->SetGain(HundredthsToGain(volume_));
    return S_OK;
}

void FilterGraph::Start() {
    // The callback holds the queue, not the graph, so it still has somewhere to push its event.
    stream_->Start(position_, [events = events_] { events->Push(EC_COMPLETE); });
    state_ = State_Running;
}

void FilterGraph::Halt() {
    if (state_ == State_Running) {
        position_ = stream_->Position();
        stream_->Stop();
        state_ = State_Stopped;
    }
    // An end reached before the stop no longer means anything.
    events_->Clear();
}

HRESULT FilterGraph::Run() {
    if (stream_ == nullptr) {
        return VFW_E_NOT_CONNECTED;
    }
    if (state_ != State_Running) {
        // Halt here only clears events left from before, since the graph is not running.
        Halt();
        Start();
    }
    return S_OK;
}

HRESULT FilterGraph::Stop() {
    Halt();
    return S_OK;
}

HRESULT FilterGraph::GetState(LONG timeoutMs, OAFilterState* state) {
    if (state == nullptr) {
        return E_POINTER;
    }
    *state = state_;
    return S_OK;
}

HRESULT FilterGraph::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) {
    if (code == nullptr || param1 == nullptr || param2 == nullptr) {
        return E_POINTER;
    }
    if (!events_->Take(timeoutMs, *code)) {
        return E_ABORT;
    }
    *param1 = S_OK;
    *param2 = 0;
    return S_OK;
}

HRESULT FilterGraph::put_CurrentPosition(REFTIME position) {
    if (stream_ == nullptr) {
        return VFW_E_NOT_CONNECTED;
    }
    // Written negated so that NaN is refused as well.
    if (!(position >= 0.0 && position <= stream_->Duration())) {
        return E_INVALIDARG;
    }
    const bool running = state_ == State_Running;
    // Halt saves the old position first; it is overwritten just after.
    Halt();
    position_ = position;
    if (running) {
        Start();
    }
    return S_OK;
}

HRESULT FilterGraph::get_CurrentPosition(REFTIME* position) {
    if (position == nullptr) {
        return E_POINTER;
    }
    if (stream_ == nullptr) {
        return VFW_E_NOT_CONNECTED;
    }
    *position = state_ == State_Running ? stream_->Position() : position_;
    return S_OK;
}

HRESULT FilterGraph::get_Duration(REFTIME* duration) {
    if (duration == nullptr) {
        return E_POINTER;
    }
    if (stream_ == nullptr) {
        return VFW_E_NOT_CONNECTED;
    }
    *duration = stream_->Duration();
    return S_OK;
}

HRESULT FilterGraph::put_Volume(LONG volume) {
    if (!IsVolumeInRange(volume)) {
        return E_INVALIDARG;
    }
    volume_ = volume;
    if (stream_ != nullptr) {
        stream_->SetGain(HundredthsToGain(volume));
    }
    return S_OK;
}

HRESULT FilterGraph::get_Volume(LONG* volume) {
    if (volume == nullptr) {
        return E_POINTER;
    }
    *volume = volume_;
    return S_OK;
}

HRESULT CreateFilterGraph(std::shared_ptr<FilterGraph>& graph) {
    graph = std::make_shared<FilterGraph>(&SndFileStream::Open);
    return S_OK;
}

}  // namespace plat::audio
