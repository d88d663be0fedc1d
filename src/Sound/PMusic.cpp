/*
 * Plays one music piece at a time through a filter graph built by the factory, which defaults to
 * CreateFilterGraph. Play drops the old graph, queries the control, event, position and audio
 * interfaces, and renders the file inside an AssetLoad build. Begin runs the piece, Update polls
 * events and state on each pass, and End stops and rewinds it. The volume lives in volume_, starts
 * from the settings and is applied to each new piece. GetMusic returns the latest instance until
 * it is destroyed.
 */
#include "Sound/PMusic.h"

#include "Sound/NSound.h"
#include "Sound/SoundReport.h"
#include "core/AssetLoad.h"
#include "core/PathResolver.h"
#include "core/ReadFailure.h"
#include "core/Settings.h"
#include "script/PScriptManager.h"

using namespace plat::audio;

namespace {

CPMusic* g_Music = nullptr;

constexpr const char* kSource = "Sound/PMusic";
constexpr int kLineControl = 55;
constexpr int kLineEvents = 56;
constexpr int kLinePosition = 57;
constexpr int kLineAudio = 58;
constexpr int kLineRender = 59;
constexpr int kLineRun = 72;
constexpr int kLineEndStop = 88;
constexpr int kLineEndRewind = 93;
constexpr int kLineVolume = 121;
constexpr int kLineCompleteStop = 151;
constexpr int kLineCompleteRewind = 157;
constexpr int kLineState = 166;
constexpr int kLineLoopRewind = 176;
constexpr int kLineLoopRun = 182;

bool Reported(plat::HRESULT status, int line) { return ReportedSoundError(kSource, line, status); }

}  // namespace

CPMusic* GetMusic() { return g_Music; }

CPMusic::CPMusic(GraphFactory createGraph) : createGraph_(std::move(createGraph)), volume_(g_Settings.musicVolume) {
    if (!createGraph_) {
        createGraph_ = &CreateFilterGraph;
    }
    g_Music = this;
}

CPMusic::~CPMusic() {
    ReleaseGraph();
    g_Music = nullptr;
}

void CPMusic::ReleaseGraph() {
    // The interfaces taken from the graph are released before the graph itself is aborted and
    // released.
    audio_.reset();
    control_.reset();
    events_.reset();
    position_.reset();
    if (graph_ != nullptr) {
        graph_->Abort();
        graph_.reset();
    }
}

plat::HRESULT CPMusic::Play(const std::string& name, bool loop) {
    ReleaseGraph();
    playing_ = false;
    fileName_ = name;
    const std::string path = "Data\\Music\\" + name;
    loop_ = loop;
    if (plat::Failed(createGraph_(graph_))) {
        // If no graph can be made, the result is S_OK with playing_ false, so Update does nothing.
        return plat::S_OK;
    }
    if (Reported(graph_->QueryInterface(control_), kLineControl) ||
        Reported(graph_->QueryInterface(events_), kLineEvents) ||
        Reported(graph_->QueryInterface(position_), kLinePosition) ||
        Reported(graph_->QueryInterface(audio_), kLineAudio)) {
        return plat::S_OK;
    }
    // A piece refused for the memory it would take is its door's line, and
    // plays nothing.
    plat::HRESULT status = plat::S_OK;
    // Build returns false when the load is refused; Render's status comes back through the
    // captured variable.
    if (!AssetLoad::Build("Music " + path, [&](AssetLoad&) { status = Render(path); })) {
        return plat::S_OK;
    }
    if (Reported(status, kLineRender)) {
        LogReadFailure("Music", path);
        return plat::S_OK;
    }
    playing_ = true;
    // The new audio interface starts at the kept volume rather than its own default.
    SetVolume(volume_);
    return status;
}

// Only paths inside the game folder are played.
plat::HRESULT CPMusic::Render(const std::string& path) {
    std::string hostPath;
    if (!ResolveGameReadPath(path, hostPath)) {
        return plat::E_ACCESSDENIED;
    }
    return graph_->RenderFile(hostPath.c_str(), nullptr);
}

bool CPMusic::Begin() {
    plat::HRESULT status = plat::S_OK;
    if (playing_) {
        // Begin returns true only for exactly S_OK; any other success code from Run makes it
        // false.
        status = control_->Run();
        if (Reported(status, kLineRun)) {
            return false;
        }
    }
    SetVolume(volume_);
    return status == plat::S_OK;
}

void CPMusic::End() {
    if (playing_ && StopAndRewind(kLineEndStop, kLineEndRewind)) {
        playing_ = false;
    }
}

bool CPMusic::StopAndRewind(int stopLine, int rewindLine) {
    // Evaluation stops at the first failure, so a failed stop skips the rewind.
    return !Reported(control_->Stop(), stopLine) && !Reported(position_->put_CurrentPosition(0.0), rewindLine);
}

bool CPMusic::Restart() {
    return !Reported(position_->put_CurrentPosition(0.0), kLineLoopRewind) &&
           !Reported(control_->Run(), kLineLoopRun);
}

void CPMusic::Update() {
    if (!playing_) {
        return;
    }
    LONG code = 0;
    LONG_PTR param1 = 0;
    LONG_PTR param2 = 0;
    // A zero timeout makes this a poll, taking at most one event per pass.
    if (plat::Succeeded(events_->GetEvent(&code, &param1, &param2, 0))) {
        // At completion the piece is stopped and rewound, so the state check below finds it not
        // running.
        if (code == EC_COMPLETE && !StopAndRewind(kLineCompleteStop, kLineCompleteRewind)) {
            return;
        }
        events_->FreeEventParams(code, param1, param2);
    }
    OAFilterState state = State_Stopped;
    // A failed state query or a running piece ends this pass.
    if (Reported(control_->GetState(1, &state), kLineState) || state == State_Running) {
        return;
    }
    if (loop_) {
        // Restart's result is not checked; a failed restart is retried on a later pass.
        Restart();
        return;
    }
    playing_ = false;
    if (CPScriptManager* scripts = GetScriptManager()) {
        // The script is told only when a script manager exists.
        scripts->SendCommandByName("main", "stop_music", fileName_);
    }
}

plat::HRESULT CPMusic::SetVolume(float level) {
    volume_ = level;
    if (audio_ == nullptr) {
        return plat::S_OK;
    }
    // Uses the same level curve as sounds, so 0.5 gives -437.
    const plat::HRESULT status = audio_->put_Volume(CNSound::VolumeToHundredths(level));
    Reported(status, kLineVolume);
    return status;
}
