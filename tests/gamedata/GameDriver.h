#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "interface/InterfaceRegistry.h"
#include "interface/PInterface.h"
#include "platform/Clock.h"
#include "platform/SdlMessageSource.h"

namespace gamedata {

// Plays the real program as a person would, through SDL's own event queue:
// the main loop's message queue is SDL's, and once a pass, before the
// message is taken, the driver looks at the game and runs its current step.
// A step returns true when it is done; the next pass starts the next one.
// After the last step, or when the passes run out, the window is closed.
// The game's clock moves by the same length as each pass begins, however
// long the pass takes, so what a test waits for takes as many passes on a
// busy machine as on an idle one.
class GameDriver : public plat::win::SdlMessageSource {
public:
    using Step = std::function<bool()>;

    // A frame of a screen that shows sixty a second.
    static constexpr double kPassSeconds = 1.0 / 60.0;

    // The game's clock is the driver's while it lives.
    explicit GameDriver(uint64_t passLimit);
    ~GameDriver() override;
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;

    void Then(Step step) { steps_.push_back(std::move(step)); }

    // Runs the whole program: start-up, the steps, shutdown. The program
    // keeps its archives mounted until its process ends; the tests go on.
    void Run();

    bool PeekMessage(plat::win::MSG& message) override {
        clock_.AdvanceSeconds(NextPassSeconds());
        ++passes_;
        if (!closed_ && (steps_.empty() || passes_ > passLimit_)) {
            closed_ = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        } else if (!closed_ && steps_.front()()) {
            steps_.pop_front();
        }
        return SdlMessageSource::PeekMessage(message);
    }

    // True when every step ran before the window was closed.
    bool Finished() const { return steps_.empty(); }
    uint64_t Passes() const { return passes_; }
    // How many steps are left, to name the one that did not finish.
    size_t StepsLeft() const { return steps_.size(); }

    static void Key(SDL_Scancode key, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        event.key.keysym.sym = SDL_GetKeyFromScancode(key);
        SDL_PushEvent(&event);
    }

    static void Type(const std::string& text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, text.c_str(), sizeof(event.text.text));
        SDL_PushEvent(&event);
    }

    // A step: the key goes down on one pass and up on the next, so the
    // input task sees both edges.
    static Step Tap(SDL_Scancode key) {
        auto pass = std::make_shared<int>(0);
        return [key, pass] {
            const int now = (*pass)++;
            if (now == 0) {
                Key(key, true);
            } else if (now == 1) {
                Key(key, false);
            }
            return now >= 2;
        };
    }

    static CPInterface* FindInterface(const std::string& name) {
        for (CPInterface* ui : GetInterfaceRegistry().GetInterfaces()) {
            if (ui->GetName() == name) {
                return ui;
            }
        }
        return nullptr;
    }

    static bool Showing(const std::string& name) {
        const CPInterface* ui = FindInterface(name);
        return ui != nullptr && ui->IsActive();
    }

    // A step that waits until the screen is shown.
    static Step WaitFor(const std::string& screen) {
        return [screen] { return Showing(screen); };
    }

protected:
    // How far the game's clock moves as the next pass begins.
    virtual double NextPassSeconds() const { return kPassSeconds; }

private:
    plat::win::TestClock clock_;
    std::deque<Step> steps_;
    uint64_t passLimit_;
    uint64_t passes_ = 0;
    bool closed_ = false;
};

}  // namespace gamedata
