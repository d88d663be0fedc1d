#pragma once

#include <array>
#include <vector>

#include "platform/input/InputBackend.h"

namespace plat::input {

// Input that tests script: focus, keys, mouse counts and buttons, lost
// devices and game controllers.
class ScriptedInputBackend : public InputBackend {
public:
    ScriptedInputBackend() { SetFocus(true); }

    using InputBackend::LoseDevice;
    using InputBackend::MoveMouse;
    using InputBackend::SetFocus;
    using InputBackend::SetKey;
    using InputBackend::SetMouseButton;
    using InputBackend::TurnWheel;

    // Adds a controller with every axis centred, every button up and every
    // hat centred; returns its index.
    int AddJoystick(const JoystickShape& shape);
    void SetJoystickAxis(int index, int axis, int16_t value);
    void SetJoystickButton(int index, int button, bool down);
    void SetJoystickPov(int index, int hat, DWORD direction);
    void UnplugJoystick(int index);
    // The keyboard or the mouse goes; it cannot be acquired after.
    void Unplug(DeviceKind kind) { unplugged_[static_cast<size_t>(kind)] = true; }

    bool MouseCaptured() const { return mouseCaptured_; }
    bool JoystickOpen(int index) const { return joysticks_.at(static_cast<size_t>(index)).open; }

    bool Plugged(DeviceKind kind) const override { return !unplugged_[static_cast<size_t>(kind)]; }
    void SetMouseCaptured(bool captured) override { mouseCaptured_ = captured; }
    int JoystickCount() const override;
    std::string JoystickName(int index) const override;
    bool OpenJoystick(int index) override;
    void CloseJoystick(int index) override;
    JoystickShape GetJoystickShape(int index) const override;
    bool ReadJoystick(int index, JoystickSample& sample) override;

private:
    struct Joystick {
        JoystickShape shape;
        JoystickSample state;
        bool attached = true;
        bool open = false;
    };

    bool mouseCaptured_ = false;
    std::array<bool, 3> unplugged_{};
    std::vector<Joystick> joysticks_;
};

}  // namespace plat::input
