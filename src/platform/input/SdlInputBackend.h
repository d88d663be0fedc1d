#pragma once

#include <map>
#include <memory>

#include "platform/input/InputBackend.h"

union SDL_Event;
struct _SDL_Joystick;

namespace plat::input {

// Input from SDL. An event watch sees every event as it enters SDL's queue
// (the window's message source drains that queue), so key, button, motion,
// wheel and focus events reach the devices whoever takes them off the queue.
class SdlInputBackend : public InputBackend {
public:
    // Null, with a log line, when SDL's event or joystick system cannot start.
    static std::unique_ptr<SdlInputBackend> Create();
    ~SdlInputBackend() override;
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    void Pump() override;
    void SetMouseCaptured(bool captured) override;
    int JoystickCount() const override;
    std::string JoystickName(int index) const override;
    bool OpenJoystick(int index) override;
    void CloseJoystick(int index) override;
    JoystickShape GetJoystickShape(int index) const override;
    bool ReadJoystick(int index, JoystickSample& sample) override;

private:
    SdlInputBackend();
    static int Watch(void* backend, SDL_Event* event);
    void OnEvent(const SDL_Event& event);
    _SDL_Joystick* Joystick(int index) const;

    std::map<int, _SDL_Joystick*> joysticks_;
};

}  // namespace plat::input
