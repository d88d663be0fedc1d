/*
 * Runs the SDL input backend against a real window and feeds it events pushed onto SDL's queue.
 * SetUp creates the window and the input object, then opens and acquires a keyboard and a mouse
 * against that window. Each test pushes motion, wheel, button, key or window-focus events and
 * reads device state, so the devices must take in queued events when they are read. TearDown
 * releases the devices before the input object and flushes the queue, so leftover events cannot
 * reach the next test.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/SdlMessageSource.h"
#include "platform/Window.h"
#include "platform/input/DirectInput.h"

using namespace plat::input;

namespace {

// The SDL backend under the offscreen driver, fed with pushed events.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = plat::win::Window::Create("Brackenfold", 800, 600, true);
        ASSERT_NE(window_, nullptr);
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8, input_), DI_OK);
        // Acquired at once: the window just shown counts as focused.
        keyboard_ = Open(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
        mouse_ = Open(GUID_SysMouse, c_dfDIMouse, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    }

    // Releases the devices before the input object that created them.
    void TearDown() override {
        keyboard_.reset();
        mouse_.reset();
        input_.reset();
        // Empties SDL's queue so unread events from this test are not seen by the next one.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    std::unique_ptr<Device> Open(REFGUID guid, const DIDATAFORMAT& format, DWORD level) {
        std::unique_ptr<Device> device;
        EXPECT_EQ(input_->CreateDevice(guid, device), DI_OK);
        EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(window_.get(), level), DI_OK);
        EXPECT_EQ(device->Acquire(), DI_OK);
        return device;
    }

    // SDL_PushEvent returns 1 once the event is queued.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

    void PushWindowEvent(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        // Carries this window's ID so the event is matched to the window the devices cooperate
        // with.
        event.window.windowID = SDL_GetWindowID(window_->GetSdlWindow());
        Push(event);
    }

    // Only the relative fields are set; the mouse reads deltas, not positions.
    void PushMotion(Sint32 dx, Sint32 dy) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        Push(event);
    }

    // With SDL_MOUSEWHEEL_FLIPPED the reported sign is reversed.
    void PushWheel(Sint32 notches, Uint32 direction) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = notches;
        event.wheel.direction = direction;
        Push(event);
    }

    void PushButton(Uint8 button, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        Push(event);
    }

    void PushKey(SDL_Scancode code, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = code;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        Push(event);
    }

    // Zero-initialised so a failed read does not leave garbage in the returned state.
    DIMOUSESTATE ReadMouse() {
        DIMOUSESTATE state{};
        EXPECT_EQ(mouse_->GetDeviceState(sizeof(state), &state), DI_OK);
        return state;
    }

    std::unique_ptr<plat::win::Window> window_;
    std::unique_ptr<DirectInput> input_;
    std::unique_ptr<Device> keyboard_;
    std::unique_ptr<Device> mouse_;
};

}  // namespace

// One notch reads as 120 counts and two back as -240, while a flipped notch reverses the sign;
// each read resets lZ, so the cases do not add up.
TEST_F(SdlInputTest, WheelNotchesReadAs120CountsAwayFromTheUser) {
    struct Case {
        Sint32 notches;
        Uint32 direction;
        LONG counts;
    };
    const Case cases[] = {
        {1, SDL_MOUSEWHEEL_NORMAL, 120},
        {-2, SDL_MOUSEWHEEL_NORMAL, -240},
        {1, SDL_MOUSEWHEEL_FLIPPED, -120},
    };
    for (const Case& c : cases) {
        PushWheel(c.notches, c.direction);
        EXPECT_EQ(ReadMouse().lZ, c.counts) << c.notches;
    }
}

// Motion sums to x 3+4=7 and y -1-1=-2, and two notches give 240; the next read finds all three
// counts reset.
TEST_F(SdlInputTest, MotionAccumulatesBetweenReadsAndResetsAfterARead) {
    PushMotion(3, -1);
    PushMotion(4, -1);
    PushWheel(1, SDL_MOUSEWHEEL_NORMAL);
    PushWheel(1, SDL_MOUSEWHEEL_NORMAL);
    DIMOUSESTATE state = ReadMouse();
    EXPECT_EQ(state.lX, 7);
    EXPECT_EQ(state.lY, -2);
    EXPECT_EQ(state.lZ, 240);
    state = ReadMouse();
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, 0);
}

// SDL's left, right, middle and X1 buttons map to device buttons 0, 1, 2 and 3. Each button is
// released and read before the next case, so only one button is down at a time.
TEST_F(SdlInputTest, ButtonsMapToDeviceButtons) {
    struct Case {
        Uint8 sdlButton;
        int deviceButton;
    };
    const Case cases[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}, {SDL_BUTTON_X1, 3}};
    for (const Case& c : cases) {
        PushButton(c.sdlButton, true);
        DIMOUSESTATE state = ReadMouse();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(state.rgbButtons[i], i == c.deviceButton ? 0x80 : 0) << int(c.sdlButton) << " button " << i;
        }
        PushButton(c.sdlButton, false);
        EXPECT_EQ(ReadMouse().rgbButtons[c.deviceButton], 0);
    }
}

// A key pressed and let go before a read shows down on that read only.
TEST_F(SdlInputTest, KeysReadByScanCode) {
    // The keypad 4 sets DIK_NUMPAD4, not the left arrow's code, and the right Ctrl stays down
    // across both reads.
    PushKey(SDL_SCANCODE_KP_4, true);
    PushKey(SDL_SCANCODE_RCTRL, true);
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_A, false);
    BYTE keys[256];
    ASSERT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_NUMPAD4], 0x80);
    EXPECT_EQ(keys[DIK_LEFT], 0);
    EXPECT_EQ(keys[DIK_RCONTROL], 0x80);
    EXPECT_EQ(keys[DIK_A], 0x80);
    ASSERT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_RCONTROL], 0x80);
    EXPECT_EQ(keys[DIK_A], 0);
}

// Focus loss makes both devices report DIERR_INPUTLOST, refuses reacquiring the mouse and turns
// off SDL's relative mouse mode; regaining focus lets both devices be acquired again.
TEST_F(SdlInputTest, FocusLossLetsTheDevicesGo) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    DIMOUSESTATE state;
    BYTE keys[256];
    EXPECT_EQ(mouse_->GetDeviceState(sizeof(state), &state), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard_->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
    EXPECT_EQ(mouse_->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(mouse_->Acquire(), DI_OK);
    EXPECT_EQ(keyboard_->Acquire(), DI_OK);
}

// A thousand motion events are drained by the message pump, which must not turn any of them into
// WM_CHAR.
TEST_F(SdlInputTest, MotionTheMessagePumpDropsStillReachesTheMouse) {
    plat::win::SdlMessageSource messages(window_.get());
    for (int i = 0; i < 1000; ++i) {
        PushMotion(1, 0);
    }
    plat::win::MSG message;
    while (messages.PeekMessage(message)) {
        EXPECT_NE(message.message, plat::win::WM_CHAR);
    }
    // The queue is empty, yet the mouse still reads the full 1000 units of motion that the pump
    // consumed.
    EXPECT_EQ(messages.Pending(), 0u);
    EXPECT_EQ(ReadMouse().lX, 1000);
}
