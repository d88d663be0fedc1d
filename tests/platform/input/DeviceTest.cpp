/*
 * Drives the DirectInput-style device layer through a scripted backend and checks the result code
 * of each call. The fixture installs a ScriptedInputBackend as the process-wide input backend and
 * creates the input object. Tests then open devices in a fixed order: CreateDevice, SetDataFormat,
 * SetCooperativeLevel, and later Acquire. They script the backend with keys, motion, focus
 * changes, lost or unplugged devices and joysticks, then read the results through GetDeviceState,
 * Poll and the property calls. The last test checks that result codes have printable names.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/PlatError.h"
#include "platform/input/DirectInput.h"
#include "platform/input/ScriptedInputBackend.h"

using namespace plat::input;
using plat::HRESULT;

namespace {

// The input system over a scripted backend, as the input task would open it.
class DeviceTest : public ::testing::Test {
protected:
    // The backend is installed before DirectInput8Create, so the input object and every device it
    // opens are driven by this test's script; ASSERT ends the test if creation fails.
    void SetUp() override {
        backend_ = std::make_shared<ScriptedInputBackend>();
        SetInputBackend(backend_);
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8, input_), DI_OK);
    }
    // Clears the process-wide backend so nothing scripted here reaches the next test.
    void TearDown() override { SetInputBackend(nullptr); }

    // Formats the device and sets its cooperative level but does not acquire it, so each test
    // decides when acquisition happens; EXPECT is used because gtest's ASSERT only works in void
    // functions.
    std::unique_ptr<Device> Open(REFGUID guid, const DIDATAFORMAT& format, DWORD level) {
        std::unique_ptr<Device> device;
        EXPECT_EQ(input_->CreateDevice(guid, device), DI_OK);
        EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(nullptr, level), DI_OK);
        return device;
    }
    // Non-exclusive and foreground: the device is lost on focus loss but does not capture the
    // pointer.
    std::unique_ptr<Device> OpenKeyboard() {
        return Open(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    }
    // Exclusive and foreground, which is the level that makes the backend capture the pointer
    // while the device is acquired.
    std::unique_ptr<Device> OpenMouse() { return Open(GUID_SysMouse, c_dfDIMouse, DISCL_EXCLUSIVE | DISCL_FOREGROUND); }

    static HRESULT ReadMouse(Device& mouse, DIMOUSESTATE& state) { return mouse.GetDeviceState(sizeof(state), &state); }
    // The keyboard state is 256 bytes, one per scan code, with 0x80 meaning down.
    static HRESULT ReadKeys(Device& keyboard, BYTE (&keys)[256]) { return keyboard.GetDeviceState(256, keys); }

    std::shared_ptr<ScriptedInputBackend> backend_;
    std::unique_ptr<DirectInput> input_;
};

// Collects the controllers offered, stopping at the first as the input task does.
BOOL TakeFirst(const DIDEVICEINSTANCE* instance, void* ref) {
    static_cast<std::vector<GUID>*>(ref)->push_back(instance->guidInstance);
    // Returning DIENUM_STOP ends the enumeration, so the vector gets at most the first controller
    // offered.
    return DIENUM_STOP;
}

// Gives every axis the range -1000..1000, addressed by its identifier.
BOOL SetAxisRange(const DIDEVICEOBJECTINSTANCE* object, void* ref) {
    DIPROPRANGE range;
    range.diph.dwHow = DIPH_BYID;
    range.diph.dwObj = object->dwType;
    range.lMin = -1000;
    range.lMax = 1000;
    // Enumeration continues only while each SetProperty succeeds, so the first refused axis stops
    // it; with this range, a raw reading of 16384 later reads as 500.
    return static_cast<Device*>(ref)->SetProperty(DIPROP_RANGE, &range.diph) == DI_OK ? DIENUM_CONTINUE : DIENUM_STOP;
}

}  // namespace

// An older version (0x0700), a newer one (0x0900) and a wrong interface id each fail with their
// own code, and none of them hands back an input object.
TEST_F(DeviceTest, CreationChecksVersionAndInterface) {
    struct Case {
        DWORD version;
        GUID interfaceId;
        HRESULT expected;
    };
    const Case cases[] = {
        {0x0700, IID_IDirectInput8, DIERR_OLDDIRECTINPUTVERSION},
        {0x0900, IID_IDirectInput8, DIERR_BETADIRECTINPUTVERSION},
        {0x0800, GUID_SysMouse, DIERR_NOINTERFACE},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DirectInput> input;
        EXPECT_EQ(DirectInput8Create(nullptr, c.version, c.interfaceId, input), c.expected) << c.version;
        EXPECT_EQ(input, nullptr);
    }
}

TEST_F(DeviceTest, KeyboardReportsKeysByScanCode) {
    auto keyboard = OpenKeyboard();
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    backend_->SetKey(DIK_LEFT, true);
    backend_->SetKey(DIK_LWIN, true);
    BYTE keys[256];
    ASSERT_EQ(ReadKeys(*keyboard, keys), DI_OK);
    // Checks all 256 codes, so any stray key that is reported down also fails the test.
    for (int code = 0; code < 256; ++code) {
        const bool down = code == DIK_LEFT || code == DIK_LWIN;
        EXPECT_EQ(keys[code], down ? 0x80 : 0x00) << code;
    }
}

// Each case opens a fresh keyboard, so an Acquire in one case does not carry over into the next.
TEST_F(DeviceTest, MisuseIsRefusedWithItsResult) {
    struct Case {
        const char* what;
        HRESULT (*act)(Device& keyboard);
        HRESULT expected;
    };
    const Case cases[] = {
        {"read before acquiring", [](Device& k) { BYTE keys[256]; return ReadKeys(k, keys); }, DIERR_NOTACQUIRED},
        {"poll before acquiring", [](Device& k) { return k.Poll(); }, DIERR_NOTACQUIRED},
        {"unacquire before acquiring", [](Device& k) { return k.Unacquire(); }, DI_NOEFFECT},
        {"mouse format", [](Device& k) { return k.SetDataFormat(&c_dfDIMouse); }, DIERR_INVALIDPARAM},
        {"no data format", [](Device& k) { return k.SetDataFormat(nullptr); }, plat::E_POINTER},
        {"both exclusive and not",
         [](Device& k) { return k.SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND); },
         DIERR_INVALIDPARAM},
        {"neither foreground nor background", [](Device& k) { return k.SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE); },
         DIERR_INVALIDPARAM},
        {"wrong state size",
         [](Device& k) {
             // Acquires first so that the size check, not DIERR_NOTACQUIRED, decides the result.
             k.Acquire();
             // 300 bytes is not the keyboard's 256-byte state size.
             BYTE keys[300];
             return k.GetDeviceState(sizeof(keys), keys);
         },
         DIERR_INVALIDPARAM},
        {"acquire twice", [](Device& k) { k.Acquire(); return k.Acquire(); }, DI_NOEFFECT},
        {"format while acquired", [](Device& k) { k.Acquire(); return k.SetDataFormat(&c_dfDIKeyboard); }, DIERR_ACQUIRED},
        {"range on a keyboard",
         [](Device& k) {
             DIPROPRANGE range;
             // A keyboard has no axes, so DIPROP_RANGE is refused as unsupported.
             return k.SetProperty(DIPROP_RANGE, &range.diph);
         },
         DIERR_UNSUPPORTED},
        {"property with a bad size",
         [](Device& k) {
             DIPROPDWORD value;
             // 4 is smaller than a DIPROPDWORD, so the header's size does not match the property.
             value.diph.dwSize = 4;
             return k.SetProperty(DIPROP_BUFFERSIZE, &value.diph);
         },
         DIERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        auto keyboard = OpenKeyboard();
        EXPECT_EQ(c.act(*keyboard), c.expected) << c.what;
    }
    // A device whose data format was never set refuses Acquire with DIERR_INVALIDPARAM.
    std::unique_ptr<Device> unformatted;
    ASSERT_EQ(input_->CreateDevice(GUID_SysKeyboard, unformatted), DI_OK);
    EXPECT_EQ(unformatted->Acquire(), DIERR_INVALIDPARAM);
}

// A foreground device reports the loss once (DIERR_INPUTLOST) and is then simply unacquired
// (DIERR_NOTACQUIRED). It cannot be reacquired until focus returns, while a background device
// keeps reading.
TEST_F(DeviceTest, FocusLossLosesForegroundDevicesOnly) {
    auto keyboard = OpenKeyboard();
    auto background = Open(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(background->Acquire(), DI_OK);

    backend_->SetFocus(false);
    BYTE keys[256];
    EXPECT_EQ(ReadKeys(*keyboard, keys), DIERR_INPUTLOST);
    EXPECT_EQ(ReadKeys(*keyboard, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(ReadKeys(*background, keys), DI_OK);

    backend_->SetFocus(true);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(ReadKeys(*keyboard, keys), DI_OK);
}

// The loss is latched: focus that returns before the next read still yields DIERR_INPUTLOST once,
// and a new Acquire recovers the device.
TEST_F(DeviceTest, FocusLostAndRegainedBetweenReadsStillLosesTheDevice) {
    auto keyboard = OpenKeyboard();
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    backend_->SetFocus(false);
    backend_->SetFocus(true);
    BYTE keys[256];
    EXPECT_EQ(ReadKeys(*keyboard, keys), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(ReadKeys(*keyboard, keys), DI_OK);
}

// Losing the mouse affects only the mouse; the keyboard on the same backend keeps reading.
TEST_F(DeviceTest, LostDeviceAnswersInputLostUntilAcquiredAgain) {
    auto mouse = OpenMouse();
    auto keyboard = OpenKeyboard();
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    backend_->LoseDevice(DeviceKind::Mouse);
    DIMOUSESTATE state;
    BYTE keys[256];
    EXPECT_EQ(ReadMouse(*mouse, state), DIERR_INPUTLOST);
    EXPECT_EQ(ReadKeys(*keyboard, keys), DI_OK);
    EXPECT_EQ(mouse->Acquire(), DI_OK);
    EXPECT_EQ(ReadMouse(*mouse, state), DI_OK);
}

// Capture follows exclusive acquisition. Unacquire, focus loss (seen on the next read) and
// destroying an acquired device each release it, and a non-exclusive mouse never takes it.
TEST_F(DeviceTest, ExclusiveMouseHoldsThePointerOnlyWhileAcquired) {
    auto mouse = OpenMouse();
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    EXPECT_TRUE(backend_->MouseCaptured());
    EXPECT_EQ(mouse->Unacquire(), DI_OK);
    EXPECT_FALSE(backend_->MouseCaptured());

    ASSERT_EQ(mouse->Acquire(), DI_OK);
    backend_->SetFocus(false);
    DIMOUSESTATE state;
    EXPECT_EQ(ReadMouse(*mouse, state), DIERR_INPUTLOST);
    EXPECT_FALSE(backend_->MouseCaptured());

    backend_->SetFocus(true);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    mouse.reset();
    EXPECT_FALSE(backend_->MouseCaptured());

    auto shared = Open(GUID_SysMouse, c_dfDIMouse, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    ASSERT_EQ(shared->Acquire(), DI_OK);
    EXPECT_FALSE(backend_->MouseCaptured());
}

// Motion before Acquire is ignored. Relative counts sum between reads (x 3+4=7, y -2+0=-2, wheel
// -240), and a read resets them to zero while held buttons stay at 0x80.
TEST_F(DeviceTest, MouseCountsAccumulateBetweenReadsAndReset) {
    auto mouse = OpenMouse();
    backend_->MoveMouse(50, 50);  // before acquisition: not counted
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    backend_->MoveMouse(3, -2);
    backend_->MoveMouse(4, 0);
    backend_->TurnWheel(-240);
    backend_->SetMouseButton(1, true);
    backend_->SetMouseButton(3, true);

    DIMOUSESTATE state;
    ASSERT_EQ(ReadMouse(*mouse, state), DI_OK);
    EXPECT_EQ(state.lX, 7);
    EXPECT_EQ(state.lY, -2);
    EXPECT_EQ(state.lZ, -240);
    EXPECT_EQ(std::vector<BYTE>(state.rgbButtons, state.rgbButtons + 4), (std::vector<BYTE>{0, 0x80, 0, 0x80}));

    ASSERT_EQ(ReadMouse(*mouse, state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
}

TEST_F(DeviceTest, MouseInAbsoluteModeReportsTheSum) {
    auto mouse = OpenMouse();
    // Only dwData is set here; the header fields are left as the property type gives them.
    DIPROPDWORD mode;
    mode.dwData = DIPROPAXISMODE_ABS;
    ASSERT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &mode.diph), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    DIMOUSESTATE state;
    backend_->MoveMouse(3, 1);
    ASSERT_EQ(ReadMouse(*mouse, state), DI_OK);
    backend_->MoveMouse(2, 1);
    ASSERT_EQ(ReadMouse(*mouse, state), DI_OK);
    // In absolute mode the position carries across reads: x 3+2=5 and y 1+1=2.
    EXPECT_EQ(state.lX, 5);
    EXPECT_EQ(state.lY, 2);
}

TEST_F(DeviceTest, DevicePropertiesReadBack) {
    auto mouse = OpenMouse();
    DIPROPDWORD size;
    size.dwData = 2;
    ASSERT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
    DIPROPDWORD read;
    ASSERT_EQ(mouse->GetProperty(DIPROP_BUFFERSIZE, &read.diph), DI_OK);
    EXPECT_EQ(read.dwData, 2u);
    ASSERT_EQ(mouse->GetProperty(DIPROP_AXISMODE, &read.diph), DI_OK);
    // The axis mode defaults to relative when it is never set.
    EXPECT_EQ(read.dwData, DIPROPAXISMODE_REL);
}

// The test uses four axes, button 2 and POV 0 of the joystick added here. Raw readings map
// linearly onto the set range: -32768 to -1000, 0 to 0, 32767 to 1000 and 16384 to 500.
TEST_F(DeviceTest, ControllerAxesReadInTheirSetRange) {
    const int index = backend_->AddJoystick({4, 3, 1});
    std::vector<GUID> offered;
    ASSERT_EQ(input_->EnumDevices(DI8DEVCLASS_GAMECTRL, &TakeFirst, &offered, DIEDFL_ATTACHEDONLY), DI_OK);
    ASSERT_EQ(offered.size(), 1u);

    auto joystick = Open(offered[0], c_dfDIJoystick2, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    ASSERT_EQ(joystick->EnumObjects(&SetAxisRange, joystick.get(), DIDFT_AXIS), DI_OK);
    ASSERT_EQ(joystick->Acquire(), DI_OK);

    const int16_t raw[] = {-32768, 0, 32767, 16384};
    const LONG expected[] = {-1000, 0, 1000, 500};
    for (int axis = 0; axis < 4; ++axis) {
        backend_->SetJoystickAxis(index, axis, raw[axis]);
    }
    backend_->SetJoystickButton(index, 2, true);
    backend_->SetJoystickPov(index, 0, 9000);

    DIJOYSTATE2 state;
    // Controllers are polled before their state is read.
    ASSERT_EQ(joystick->Poll(), DI_OK);
    ASSERT_EQ(joystick->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ((std::vector<LONG>{state.lX, state.lY, state.lZ, state.lRx}),
              std::vector<LONG>(expected, expected + 4));
    // A fifth axis that the joystick never reports reads as 0, and POV 1 reads as centred.
    EXPECT_EQ(state.lRy, 0);
    EXPECT_EQ(state.rgbButtons[2], 0x80);
    EXPECT_EQ(state.rgbButtons[0], 0);
    EXPECT_EQ(state.rgdwPOV[0], 9000u);
    EXPECT_EQ(state.rgdwPOV[1], kPovCentred);

    DIPROPRANGE range;
    range.diph.dwHow = DIPH_BYOFFSET;
    range.diph.dwObj = 4;  // lY
    ASSERT_EQ(joystick->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    EXPECT_EQ(range.lMin, -1000);
    EXPECT_EQ(range.lMax, 1000);
    range.diph.dwHow = DIPH_BYID;
    // Instance 7 names an axis the joystick lacks, so setting its range fails with DIERR_NOTFOUND.
    range.diph.dwObj = DIDFT_ABSAXIS | DIDFT_MakeInstance(7);
    EXPECT_EQ(joystick->SetProperty(DIPROP_RANGE, &range.diph), DIERR_NOTFOUND);
}

TEST_F(DeviceTest, UnpluggedControllerIsLost) {
    const int index = backend_->AddJoystick({2, 1, 0});
    // The instance GUID is GUID_Joystick's id plus the backend's joystick index.
    auto joystick = Open(GUID{GUID_Joystick.id + static_cast<uint32_t>(index)}, c_dfDIJoystick2,
                         DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    ASSERT_EQ(joystick->Acquire(), DI_OK);
    backend_->UnplugJoystick(index);
    EXPECT_EQ(joystick->Poll(), DIERR_INPUTLOST);
    // After the first DIERR_INPUTLOST, an unplugged controller refuses reacquisition with
    // DIERR_UNPLUGGED, and destroying the device closes the backend's joystick.
    EXPECT_EQ(joystick->Acquire(), DIERR_UNPLUGGED);
    joystick.reset();
    EXPECT_FALSE(backend_->JoystickOpen(index));
}

// With no controller attached, enumeration offers nothing and CreateDevice fails without returning
// a device.
TEST_F(DeviceTest, WithoutControllerNoneIsOffered) {
    std::vector<GUID> offered;
    ASSERT_EQ(input_->EnumDevices(DI8DEVCLASS_GAMECTRL, &TakeFirst, &offered, DIEDFL_ATTACHEDONLY), DI_OK);
    EXPECT_TRUE(offered.empty());
    std::unique_ptr<Device> device;
    EXPECT_EQ(input_->CreateDevice(GUID_Joystick, device), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
}

TEST(InputErrorTest, ResultsHaveNamesForTheReport) {
    struct Case {
        HRESULT status;
        const char* name;
    };
    const Case cases[] = {
        {DIERR_INPUTLOST, "DIERR_INPUTLOST"},
        {DIERR_NOTACQUIRED, "DIERR_NOTACQUIRED"},
        {DIERR_UNPLUGGED, "DIERR_UNPLUGGED"},
        {DIERR_DEVICENOTREG, "DIERR_DEVICENOTREG"},
        {DIERR_INVALIDPARAM, "E_INVALIDARG"},
    };
    for (const Case& c : cases) {
        // The name and description lookups take the code as an unsigned 32-bit value, while
        // HRESULT is signed.
        const auto code = static_cast<uint32_t>(c.status);
        EXPECT_STREQ(plat::ErrorName(code), c.name);
        EXPECT_STRNE(plat::ErrorDescription(code), "n/a") << c.name;
    }
}
