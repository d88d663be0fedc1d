/*
 * Backs tests with controllers kept in a vector, indexed by the value that AddJoystick returns.
 * Tests set each controller's state directly, and ReadJoystick copies that state out whole.
 * Unplugging keeps the entry, so later indices stay valid. It marks the controller detached so it
 * can no longer be opened or read, and it reports a joystick loss to the base class.
 */
#include "platform/input/ScriptedInputBackend.h"

namespace plat::input {

int ScriptedInputBackend::AddJoystick(const JoystickShape& shape) {
    Joystick joystick;
    joystick.shape = shape;
    joystick.state.axes.assign(static_cast<size_t>(shape.axes), 0);
    joystick.state.buttons.assign(static_cast<size_t>(shape.buttons), false);
    joystick.state.povs.assign(static_cast<size_t>(shape.hats), kPovCentred);
    joysticks_.push_back(joystick);
    // The first controller gets 0, the next 1 and so on; entries are never removed.
    return static_cast<int>(joysticks_.size()) - 1;
}

void ScriptedInputBackend::SetJoystickAxis(int index, int axis, int16_t value) {
    // at() throws std::out_of_range for a controller or element index outside what AddJoystick set
    // up; the other setters behave the same way.
    joysticks_.at(static_cast<size_t>(index)).state.axes.at(static_cast<size_t>(axis)) = value;
}

void ScriptedInputBackend::SetJoystickButton(int index, int button, bool down) {
    joysticks_.at(static_cast<size_t>(index)).state.buttons.at(static_cast<size_t>(button)) = down;
}

void ScriptedInputBackend::SetJoystickPov(int index, int hat, DWORD direction) {
    joysticks_.at(static_cast<size_t>(index)).state.povs.at(static_cast<size_t>(hat)) = direction;
}

void ScriptedInputBackend::UnplugJoystick(int index) {
    joysticks_.at(static_cast<size_t>(index)).attached = false;
    // The loss is reported for joysticks as a kind, not for this index.
    LoseDevice(DeviceKind::Joystick);
}

int ScriptedInputBackend::JoystickCount() const { return static_cast<int>(joysticks_.size()); }

std::string ScriptedInputBackend::JoystickName(int index) const {
    return "Scripted controller " + std::to_string(index);
}

bool ScriptedInputBackend::OpenJoystick(int index) {
    // An out-of-range index returns false here instead of throwing. Opening a controller that is
    // already open succeeds again.
    if (index < 0 || index >= static_cast<int>(joysticks_.size()) || !joysticks_[static_cast<size_t>(index)].attached) {
        return false;
    }
    joysticks_[static_cast<size_t>(index)].open = true;
    return true;
}

void ScriptedInputBackend::CloseJoystick(int index) { joysticks_.at(static_cast<size_t>(index)).open = false; }

JoystickShape ScriptedInputBackend::GetJoystickShape(int index) const {
    return joysticks_.at(static_cast<size_t>(index)).shape;
}

bool ScriptedInputBackend::ReadJoystick(int index, JoystickSample& sample) {
    const Joystick& joystick = joysticks_.at(static_cast<size_t>(index));
    // An unknown index still throws; only an unplugged controller fails softly, leaving the sample
    // untouched.
    if (!joystick.attached) {
        return false;
    }
    sample = joystick.state;
    return true;
}

}  // namespace plat::input
