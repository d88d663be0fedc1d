#pragma once

#include <memory>

#include "platform/audio/BasicAudio.h"
#include "platform/audio/MediaControl.h"
#include "platform/audio/MediaEvent.h"
#include "platform/audio/MediaEventQueue.h"
#include "platform/audio/MediaPosition.h"
#include "platform/audio/MusicStream.h"

namespace plat::audio {

// A music graph: renders one file, then plays it through its control,
// event, position and audio interfaces. The piece keeps playing on its own
// between the caller's polls. After the end of the piece the graph stays
// running, silent, until it is stopped.
class FilterGraph : public MediaControl,
                    public MediaEvent,
                    public MediaPosition,
                    public BasicAudio,
                    public std::enable_shared_from_this<FilterGraph> {
public:
    explicit FilterGraph(MusicStreamOpener opener) : opener_(std::move(opener)) {}
    ~FilterGraph() override;

    HRESULT QueryInterface(std::shared_ptr<MediaControl>& control);
    HRESULT QueryInterface(std::shared_ptr<MediaEvent>& events);
    HRESULT QueryInterface(std::shared_ptr<MediaPosition>& position);
    HRESULT QueryInterface(std::shared_ptr<BasicAudio>& audio);

    // Opens the file for playing, stopped at its start. The path is found as
    // every game path is (either separator, names matched ignoring case).
    HRESULT RenderFile(const char* path, const char* playList);
    HRESULT Abort() { return S_OK; }

    HRESULT Run() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG timeoutMs, OAFilterState* state) override;

    HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) override;
    HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override { return S_OK; }

    HRESULT put_CurrentPosition(REFTIME position) override;
    HRESULT get_CurrentPosition(REFTIME* position) override;
    HRESULT get_Duration(REFTIME* duration) override;

    HRESULT put_Volume(LONG volume) override;
    HRESULT get_Volume(LONG* volume) override;

private:
    void Start();
    void Halt();

    MusicStreamOpener opener_;
    std::unique_ptr<MusicStream> stream_;
    OAFilterState state_ = State_Stopped;
    double position_ = 0.0;
    LONG volume_ = 0;
    std::shared_ptr<MediaEventQueue> events_ = std::make_shared<MediaEventQueue>();
};

// A graph over the real output, decoding WAV, Ogg Vorbis, FLAC and MP3.
HRESULT CreateFilterGraph(std::shared_ptr<FilterGraph>& graph);

}  // namespace plat::audio
