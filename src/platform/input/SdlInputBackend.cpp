/*
 * Turns SDL events into the shared input state of InputBackend and serves game controllers from
 * SDL's joystick API. Create starts SDL's event and joystick subsystems. The constructor registers
 * an event watch that passes key, mouse, wheel, focus and controller-removal events to the base
 * class as they are queued. Opened controllers are held in a map from device index to SDL handle.
 * Reads poll SDL's current values and convert hats to hundredths of a degree. The destructor
 * removes the watch, closes each open controller and quits the subsystems it started.
 */
#include "platform/input/SdlInputBackend.h"

#include <SDL.h>

#include "core/LiveMemory.h"
#include "core/PLog.h"
#include "platform/Window.h"
#include "platform/input/KeyMap.h"

namespace plat::input {
namespace {

constexpr Uint32 kSubsystems = SDL_INIT_EVENTS | SDL_INIT_JOYSTICK;
// One notch up (y = 1) becomes 120 counts, and two notches down become -240.
constexpr LONG kCountsPerNotch = 120;

// Device button of an SDL button: left 0, right 1, middle 2, first extra 3.
int DeviceButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        // Any other button, such as X2, gives -1, and that value is passed on unchanged to
        // SetMouseButton.
        default: return -1;
    }
}

// Converts SDL hat bits to point-of-view values in hundredths of a degree clockwise from up; for
// example, right-down is 13500, meaning 135 degrees. Centred, and any bit pattern not listed,
// gives kPovCentred.
DWORD PovOfHat(Uint8 hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return kPovCentred;
    }
}

}  // namespace

std::unique_ptr<SdlInputBackend> SdlInputBackend::Create() {
    if (!win::StartSdl(kSubsystems)) {
        LogMessage(GetLogStream(), 0, "SDL input init failed: %s", SDL_GetError());
        return nullptr;
    }
    // The constructor is private, so plain new is used here instead of make_unique.
    return std::unique_ptr<SdlInputBackend>(new SdlInputBackend());
}

SdlInputBackend::SdlInputBackend() {
    // The window was just shown and takes the focus, but some window systems
    // report that only later: counting it as focused lets the first
    // acquisition succeed, and a later focus loss still lets the devices go.
    SetFocus(true);
    // SDL hands this pointer back to Watch, which is why the destructor removes the watch before
    // anything else.
    SDL_AddEventWatch(&SdlInputBackend::Watch, this);
}

SdlInputBackend::~SdlInputBackend() {
    SDL_DelEventWatch(&SdlInputBackend::Watch, this);
    for (const auto& [index, joystick] : joysticks_) {
        SDL_JoystickClose(joystick);
    }
    SDL_QuitSubSystem(kSubsystems);
}

// SDL calls back from its own frames, which no exception may cross.
int SdlInputBackend::Watch(void* backend, SDL_Event* event) {
    const LiveMemory::Aside aside;
    static_cast<SdlInputBackend*>(backend)->OnEvent(*event);
    // SDL ignores an event watch's return value; the event stays in the queue either way.
    return 0;
}

void SdlInputBackend::OnEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Keys that no scan code stands for (DikFromSdl returns 0) are dropped.
            if (const BYTE code = DikFromSdl(event.key.keysym.scancode); code != 0) {
                SetKey(code, event.type == SDL_KEYDOWN);
            }
            break;
        case SDL_MOUSEMOTION: MoveMouse(event.motion.xrel, event.motion.yrel); break;
        case SDL_MOUSEWHEEL: {
            // Multiplying by -1 for a flipped wheel makes the reported sign follow the user's
            // physical motion. A flipped y of 2 gives 2 * 120 * -1 = -240.
            const LONG sense = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            TurnWheel(event.wheel.y * kCountsPerNotch * sense);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            SetMouseButton(DeviceButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Window events other than focus gain and loss are ignored.
                SetFocus(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            }
            break;
        // Any controller's removal reports a joystick loss; which controller it was is not passed
        // on.
        case SDL_JOYDEVICEREMOVED: LoseDevice(DeviceKind::Joystick); break;
        default: break;
    }
}

// Pumping moves pending system events into SDL's queue, and the watch sees them at that moment.
void SdlInputBackend::Pump() { SDL_PumpEvents(); }

void SdlInputBackend::SetMouseCaptured(bool captured) {
    // Drivers without relative mode (offscreen) keep the pointer as it is.
    SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
}

int SdlInputBackend::JoystickCount() const { return SDL_NumJoysticks(); }

std::string SdlInputBackend::JoystickName(int index) const {
    const char* name = SDL_JoystickNameForIndex(index);
    // A null name, for example for an index out of range, becomes an empty string.
    return name != nullptr ? name : "";
}

bool SdlInputBackend::OpenJoystick(int index) {
    // An index that is already open is reused rather than opened a second time.
    if (Joystick(index) != nullptr) {
        return true;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr) {
        LogMessage(GetLogStream(), 0, "Cannot open game controller %d: %s", index, SDL_GetError());
        return false;
    }
    joysticks_[index] = joystick;
    return true;
}

void SdlInputBackend::CloseJoystick(int index) {
    // Closing an index that was never opened does nothing.
    if (SDL_Joystick* joystick = Joystick(index)) {
        SDL_JoystickClose(joystick);
        joysticks_.erase(index);
    }
}

JoystickShape SdlInputBackend::GetJoystickShape(int index) const {
    SDL_Joystick* joystick = Joystick(index);
    if (joystick == nullptr) {
        // An unopened index gives the default-constructed shape.
        return {};
    }
    return {SDL_JoystickNumAxes(joystick), SDL_JoystickNumButtons(joystick), SDL_JoystickNumHats(joystick)};
}

bool SdlInputBackend::ReadJoystick(int index, JoystickSample& sample) {
    SDL_Joystick* joystick = Joystick(index);
    // Fails for an index that was not opened or for a controller that has been unplugged, leaving
    // the sample untouched.
    if (joystick == nullptr || SDL_JoystickGetAttached(joystick) != SDL_TRUE) {
        return false;
    }
    const JoystickShape shape = GetJoystickShape(index);
    // Each vector is resized to the controller's current counts, so a reused sample never keeps
    // stale entries.
    sample.axes.resize(static_cast<size_t>(shape.axes));
    for (int i = 0; i < shape.axes; ++i) {
        sample.axes[static_cast<size_t>(i)] = SDL_JoystickGetAxis(joystick, i);
    }
    sample.buttons.resize(static_cast<size_t>(shape.buttons));
    for (int i = 0; i < shape.buttons; ++i) {
        sample.buttons[static_cast<size_t>(i)] = SDL_JoystickGetButton(joystick, i) != 0;
    }
    sample.povs.resize(static_cast<size_t>(shape.hats));
    for (int i = 0; i < shape.hats; ++i) {
        sample.povs[static_cast<size_t>(i)] = PovOfHat(SDL_JoystickGetHat(joystick, i));
    }
    return true;
}

// Returns null for any index that is not open.
SDL_Joystick* SdlInputBackend::Joystick(int index) const {
    const auto found = joysticks_.find(index);
    return found != joysticks_.end() ? found->second : nullptr;
}

}  // namespace plat::input
