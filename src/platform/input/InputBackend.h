#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/InputTypes.h"

namespace plat::input {

enum class DeviceKind { Keyboard, Mouse, Joystick };

// Mouse movement since the last take, in counts (120 per wheel notch,
// positive away from the user), and the buttons as they are now.
struct MouseSample {
    LONG x = 0;
    LONG y = 0;
    LONG wheel = 0;
    std::array<bool, 4> buttons{};
};

struct JoystickShape {
    int axes = 0;
    int buttons = 0;
    int hats = 0;
};

struct JoystickSample {
    std::vector<int16_t> axes;  // -32768..32767
    std::vector<bool> buttons;
    std::vector<DWORD> povs;  // hundredths of a degree clockwise from up, or kPovCentred
};

// Where the devices get their input: the system (SDL) or a test script.
// Holds the keyboard, mouse and focus state both kinds feed.
class InputBackend {
public:
    virtual ~InputBackend() = default;

    // Brings the state up to date with the system before a read.
    virtual void Pump() {}
    // Whether the keyboard or the mouse is there to be acquired.
    virtual bool Plugged(DeviceKind) const { return true; }
    // The exclusive mouse: relative motion with the cursor hidden, or let go.
    virtual void SetMouseCaptured(bool captured) = 0;

    virtual int JoystickCount() const = 0;
    virtual std::string JoystickName(int index) const = 0;
    virtual bool OpenJoystick(int index) = 0;
    virtual void CloseJoystick(int index) = 0;
    virtual JoystickShape GetJoystickShape(int index) const = 0;
    // False when the controller is gone.
    virtual bool ReadJoystick(int index, JoystickSample& sample) = 0;

    bool HasFocus() const { return focused_; }
    // Counters that move each time the window loses focus, or a device its
    // input; a device compares them with their values when it was acquired.
    uint32_t FocusLosses() const { return focusLosses_; }
    uint32_t Losses(DeviceKind kind) const { return losses_[static_cast<size_t>(kind)]; }

    // The keys by scan code, 0x80 for a key that is down or was pressed
    // since the last take: a tap shorter than the time between two takes
    // still shows as one press.
    void TakeKeyboard(BYTE (&keys)[256]);
    // The buttons likewise show the presses since the last take.
    MouseSample TakeMouse();

protected:
    void SetFocus(bool focused);
    void SetKey(BYTE code, bool down);
    void MoveMouse(LONG dx, LONG dy);
    void TurnWheel(LONG counts) { mouse_.wheel += counts; }
    void SetMouseButton(int button, bool down);
    void LoseDevice(DeviceKind kind) { ++losses_[static_cast<size_t>(kind)]; }

private:
    bool focused_ = false;
    uint32_t focusLosses_ = 0;
    std::array<uint32_t, 3> losses_{};
    std::array<BYTE, 256> keys_{};
    std::array<bool, 256> keysPressed_{};
    MouseSample mouse_;
    std::array<bool, 4> buttonsPressed_{};
};

}  // namespace plat::input
