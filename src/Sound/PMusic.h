#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/PTask.h"
#include "platform/audio/FilterGraph.h"

// The music task: one piece from "Data\Music" at a time, looping or once.
// Each pass it looks at the piece: a looping piece starts again at its end,
// and the end of a piece played once is sent to the script "main" as
// "stop_music" with the piece's name.
class CPMusic : public CPTask {
public:
    using GraphFactory = std::function<plat::HRESULT(std::shared_ptr<plat::audio::FilterGraph>&)>;

    // Graphs over the real output unless another maker is given (tests
    // record).
    explicit CPMusic(GraphFactory createGraph = nullptr);
    ~CPMusic() override;

    int32_t GetObjectSize() const override { return sizeof(CPMusic); }
    const char* GetTypeName() const override { return "CPMusic"; }
    int32_t GetKind() const override { return KindSystem; }

    // Starts the loaded piece; neither Begin nor End touch the task's
    // running and kill flags.
    bool Begin() override;
    void Update() override;
    // Stops the piece and rewinds it.
    void End() override;

    // Loads a piece without starting it (a looping one starts at the next
    // Update); the piece before it ends here. The render status, or 0. A
    // piece is built as a load: past the live memory ceiling it is refused
    // by name and plays nothing.
    plat::HRESULT Play(const std::string& name, bool loop);
    // Kept for every later piece as well.
    plat::HRESULT SetVolume(float level);
    void ReleaseGraph();

    const std::string& GetFileName() const { return fileName_; }
    bool IsPlaying() const { return playing_; }
    float GetVolume() const { return volume_; }

private:
    plat::HRESULT Render(const std::string& path);
    // Stop and rewind; false (reported) when either fails.
    bool StopAndRewind(int stopLine, int rewindLine);
    bool Restart();

    GraphFactory createGraph_;
    std::shared_ptr<plat::audio::FilterGraph> graph_;
    std::shared_ptr<plat::audio::MediaControl> control_;
    std::shared_ptr<plat::audio::MediaEvent> events_;
    std::shared_ptr<plat::audio::MediaPosition> position_;
    std::shared_ptr<plat::audio::BasicAudio> audio_;
    bool loop_ = false;
    std::string fileName_;
    bool playing_ = false;
    float volume_;
};

CPMusic* GetMusic();
