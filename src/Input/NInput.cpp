/*
 * Turns keyboard, mouse and game controller state into game input once a pass. Begin loads the key
 * bindings from the player's file or the game's defaults, then opens DirectInput and the devices.
 * Update acquires the devices, moves a clamped cursor from relative mouse motion and finds button
 * edges, then compares this pass's 256 key bytes with the last pass's to find presses and
 * releases. Each key edge goes to the scripts as the bound action's value and, for a fixed set of
 * keys, as a standard action and a call into the interface sink. Bindings are written back at exit
 * only when writeBack_ allows it.
 */
#include "Input/NInput.h"

#include <algorithm>
#include <string_view>

#include "Input/InterfaceInputSink.h"
#include "Input/KeyNameTable.h"
#include "core/Budgets.h"
#include "core/PFileReader.h"
#include "core/PFileWriter.h"
#include "core/PKernel.h"
#include "core/PLog.h"
#include "core/PathResolver.h"
#include "core/TextUtils.h"
#include "core/Settings.h"
#include "platform/PlatError.h"
#include "script/PScriptManager.h"

using namespace plat::input;
using plat::HRESULT;

namespace {

constexpr const char* kSource = "Input/NInput";
constexpr const char* kActionListener = "action_listener";
// EnumAxesCallback sets every controller axis to report from -1000 to 1000.
constexpr LONG kAxisRange = 1000;

// The constructor sets this and the destructor clears it only while it still points at that
// instance, so GetInput returns the most recently constructed task or null.
CNInput* g_Input = nullptr;

// Null when there is no kernel.
plat::win::HWND MainWindow() {
    const CPKernel* const kernel = GetKernel();
    return kernel != nullptr ? kernel->GetMainWindow() : nullptr;
}

// DirectInput marks a key or button as down by the high bit of its state byte: 0x80 and 0x81 read
// as down, 0x7F as up.
bool IsDown(uint8_t state) { return (state & 0x80) != 0; }

// Reports a failed call; true when it succeeded.
bool Check(HRESULT status, int line) {
    if (plat::Failed(status)) {
        LogDXError(kSource, line, static_cast<uint32_t>(status));
        return false;
    }
    return true;
}

// Without a script manager the command is dropped with no log line.
void SendToCategory(const char* category, const char* command, const std::string& params) {
    if (CPScriptManager* const scripts = GetScriptManager()) {
        scripts->SendCommandByCategory(category, command, params);
    }
}

// Every action goes to the action_listener category as "name,state", e.g. "prev_weapon,0".
void SendAction(const std::string& params) { SendToCategory(kActionListener, "key_action", params); }
void SendStandartAction(const std::string& params) { SendToCategory(kActionListener, "standart_action", params); }

// The cursor on one axis: moved by step, kept within 0 .. size - 1 on the
// side it moves towards.
float MoveAxis(float position, float step, int32_t size) {
    const float moved = position + step;
    // With size 800, position 795 and step 10 the result is 799; a negative step is clamped only
    // at 0, so position 5 and step -8 gives 0.
    if (step > 0.0f) {
        const float last = static_cast<float>(size - 1);
        return moved < last ? moved : last;
    }
    return moved > 0.0f ? moved : 0.0f;
}

// The keys with an output of their own, whatever the bindings say.
enum class FixedKey { None, Escape, Backspace, Enter, Left, Right, Up, Down, Fire };

// Numpad 4, 6, 8 and 2 act as the arrow keys and both Enter keys as one, so each pair gives the
// same fixed output.
FixedKey FixedKeyOf(uint8_t code) {
    switch (code) {
        case DIK_ESCAPE: return FixedKey::Escape;
        case DIK_BACK: return FixedKey::Backspace;
        case DIK_RETURN:
        case DIK_NUMPADENTER: return FixedKey::Enter;
        case DIK_LEFT:
        case DIK_NUMPAD4: return FixedKey::Left;
        case DIK_RIGHT:
        case DIK_NUMPAD6: return FixedKey::Right;
        case DIK_UP:
        case DIK_NUMPAD8: return FixedKey::Up;
        case DIK_DOWN:
        case DIK_NUMPAD2: return FixedKey::Down;
        case DIK_SPACE: return FixedKey::Fire;
        default: return FixedKey::None;
    }
}

}  // namespace

CNInput* GetInput() { return g_Input; }

CNInput::CNInput() { g_Input = this; }

// The devices are released before the global is cleared, and it is cleared only if no later
// instance has replaced it.
CNInput::~CNInput() {
    ReleaseDevices();
    if (g_Input == this) {
        g_Input = nullptr;
    }
}

// Bindings are read before the devices open, so they exist for SaveActionsOnExit even when opening
// fails; beginFailure_ is cleared so a repeated Begin reports only its own failure. CPTask::Begin
// runs only once the required devices opened.
bool CNInput::Begin() {
    ReadBindings();
    beginFailure_.clear();
    return OpenDevices() && CPTask::Begin();
}

// Without bindings of the player's the game plays with its own; a file that
// is there but cannot be read is kept as the player left it.
void CNInput::ReadBindings() {
    // Three outcomes: a readable file with at least one action keeps its bindings and is written
    // back; a missing or empty one takes the game bindings and is written back; a file that exists
    // but cannot be read takes the game bindings and writeBack_ stays false.
    const bool read = plat::Succeeded(LoadActions(kActionsFile));
    if (read && !bindings_.GetActionNames().empty()) {
        writeBack_ = true;
        return;
    }
    // GamePathExists tells a missing file from an unreadable one; only an existing file that
    // failed to load is kept.
    const bool kept = !read && GamePathExists(kActionsFile);
    LogMessage(GetLogStream(), 0,
               kept ? "Cannot read %s: the game's default bindings are used and the file is kept"
                    : "%s is missing or holds no bindings: the game's default bindings are used",
               kActionsFile);
    bindings_ = GameBindings();
    writeBack_ = !kept;
}

// The same as the game's data gives, so a game without that file still
// has a key for every action of its menus.
CNActionBindings CNInput::GameBindings() {
    // The last resort when the game's file is missing or gives no action: it binds menu to Esc and
    // restart to R, in the same semicolon-separated line form the files use.
    constexpr std::string_view kBuiltIn = "menu;menu;Esc;false\r\nrestart;restart;R;false\r\n";
    CNActionBindings bindings;
    CPFileReader reader(kDefaultActionsFile);
    // The same size limit applies to the player's file in LoadActions.
    reader.LimitSize(kMostActionsFileBytes);
    if (plat::Succeeded(reader.Load())) {
        bindings.Read(reader.GetData(), static_cast<int32_t>(reader.GetLength()));
    }
    if (bindings.GetActionNames().empty()) {
        LogMessage(GetLogStream(), 0, "Cannot read %s: no default bindings; the game's own are used",
                   kDefaultActionsFile);
        bindings.Read(kBuiltIn.data(), static_cast<int32_t>(kBuiltIn.size()));
    }
    return bindings;
}

// A foreground device cannot be acquired while another window has the
// focus; the passes acquire it once the focus is back, so that is no
// reason for the game not to start.
bool CNInput::Acquired(HRESULT status, int line) { return status == DIERR_OTHERAPPHASPRIO || Opened(status, line); }

bool CNInput::Opened(HRESULT status, int line) {
    if (Check(status, line)) {
        return true;
    }
    // A sentence the player is told, its full stop left to the teller.
    std::string description = plat::ErrorDescription(static_cast<uint32_t>(status));
    // The stored text is the description without its final period, followed by the error name in
    // parentheses: a description "X." and name "N" give "X (N)".
    if (description.ends_with('.')) {
        description.pop_back();
    }
    beginFailure_ = description + " (" + plat::ErrorName(static_cast<uint32_t>(status)) + ")";
    return false;
}

bool CNInput::OpenDevices() {
    const CPKernel* const kernel = GetKernel();
    const plat::win::HINSTANCE instance = kernel != nullptr ? kernel->GetInstance() : nullptr;
    // Keyboard and mouse are required and are opened in that order, so beginFailure_ names the
    // first step that failed; the controller is optional.
    if (!Opened(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8, directInput_), 127)) {
        return false;
    }
    if (!OpenKeyboard() || !OpenMouse()) {
        return false;
    }
    OpenController();
    return true;
}

bool CNInput::OpenKeyboard() {
    const plat::win::HWND window = MainWindow();
    // Non-exclusive keyboard, so other applications can still read it; foreground, so it can be
    // read only while the main window has the focus.
    return Opened(directInput_->CreateDevice(GUID_SysKeyboard, keyboard_), 129) &&
           Opened(keyboard_->SetDataFormat(&c_dfDIKeyboard), 130) &&
           Opened(keyboard_->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), 132) &&
           Acquired(keyboard_->Acquire(), 136);
}

bool CNInput::OpenMouse() {
    const plat::win::HWND window = MainWindow();
    // Exclusive foreground access: while the game has the focus only it receives the mouse, and
    // the cursor is the one MoveCursor keeps.
    if (!Opened(directInput_->CreateDevice(GUID_SysMouse, mouse_), 137) ||
        !Opened(mouse_->SetDataFormat(&c_dfDIMouse), 138) ||
        !Opened(mouse_->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), 139)) {
        return false;
    }
    // An auto-reset event, initially unsignalled; it is registered before Acquire because
    // DirectInput accepts an event notification only on an unacquired device.
    mouseEvent_ = plat::win::CreateEvent(nullptr, false, false, nullptr);
    if (mouseEvent_ == nullptr || !Opened(mouse_->SetEventNotification(mouseEvent_.get()), 146)) {
        return false;
    }
    DIPROPDWORD bufferSize;
    bufferSize.dwData = 2;
    DIPROPDWORD axisMode;
    // Relative axes: each read gives the motion since the previous read, which MoveCursor adds to
    // the cursor.
    axisMode.dwData = DIPROPAXISMODE_REL;
    return Opened(mouse_->SetProperty(DIPROP_BUFFERSIZE, &bufferSize.diph), 155) &&
           Opened(mouse_->SetProperty(DIPROP_AXISMODE, &axisMode.diph), 163) && Acquired(mouse_->Acquire(), 165);
}

// No controller, or one that cannot be set up, is no failure: the game is
// played with keyboard and mouse.
void CNInput::OpenController() {
    // Only attached game controllers are listed, and the callback stops at the first one it
    // creates, so at most one controller is used.
    const HRESULT listed =
        directInput_->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumControllerCallback, this, DIEDFL_ATTACHEDONLY);
    if (plat::Failed(listed) || controller_ == nullptr) {
        return;
    }
    const plat::win::HWND window = MainWindow();
    // The axis ranges are set only after the data format and cooperative level succeed; a failure
    // here is logged but controller_ stays set and is still polled and acquired each pass.
    if (Check(controller_->SetDataFormat(&c_dfDIJoystick2), 173) &&
        Check(controller_->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), 175)) {
        // The device, not this, is the callback's context, as the callback needs only the device
        // to set each axis's range.
        Check(controller_->EnumObjects(EnumAxesCallback, controller_.get(), DIDFT_AXIS), 178);
    }
}

BOOL CNInput::EnumControllerCallback(const DIDEVICEINSTANCE* instance, void* input) {
    CNInput& self = *static_cast<CNInput*>(input);
    // A controller that cannot be created is skipped and the next listed one is tried.
    return plat::Failed(self.directInput_->CreateDevice(instance->guidInstance, self.controller_)) ? DIENUM_CONTINUE
                                                                                                   : DIENUM_STOP;
}

BOOL CNInput::EnumAxesCallback(const DIDEVICEOBJECTINSTANCE* object, void* controller) {
    DIPROPRANGE range;
    range.diph.dwHow = DIPH_BYID;
    range.diph.dwObj = object->dwType;
    range.lMin = -kAxisRange;
    range.lMax = kAxisRange;
    const HRESULT status = static_cast<Device*>(controller)->SetProperty(DIPROP_RANGE, &range.diph);
    // Stops at the first axis whose range cannot be set, so the axes after it keep their own
    // range.
    return plat::Failed(status) ? DIENUM_STOP : DIENUM_CONTINUE;
}

void CNInput::ReleaseDevices() {
    if (directInput_ == nullptr) {
        return;
    }
    // Each device is unacquired before it is released, and DirectInput is reset after the devices
    // it created; nothing happens when DirectInput was never created.
    for (std::unique_ptr<Device>* device : {&keyboard_, &mouse_, &controller_}) {
        if (*device != nullptr) {
            (*device)->Unacquire();
            device->reset();
        }
    }
    directInput_.reset();
}

plat::HRESULT CNInput::LoadActions(const std::string& file) {
    CPFileReader reader(file);
    reader.LimitSize(kMostActionsFileBytes);
    const HRESULT status = reader.Load();
    if (plat::Failed(status)) {
        return status;
    }
    // Read returns text describing the damage, empty for a clean file; on damage KeepDefaults is
    // given the game bindings, and damaged_ records the file either way so a later write can set a
    // damaged one aside.
    const std::string damage = bindings_.Read(reader.GetData(), static_cast<int32_t>(reader.GetLength()));
    if (!damage.empty()) {
        bindings_.KeepDefaults(GameBindings());
    }
    damaged_.NoteRead(file, damage);
    return status;
}

plat::HRESULT CNInput::SaveActions(const std::string& file) const {
    if (bindings_.GetActionNames().empty()) {
        LogMessage(GetLogStream(), 0, "%s is not written: there are no bindings", ClipForLog(file).c_str());
        return plat::E_FAIL;
    }
    // Named before a damaged file there goes aside under a name of its own.
    const std::string named = ResolveReadPath(file);
    // A damaged file that cannot be set aside is not written over.
    if (!damaged_.KeepAsideBeforeWriting(named)) {
        return plat::E_FAIL;
    }
    const std::string text = bindings_.Write();
    CPFileWriter writer(named);
    writer.Write(text.data(), static_cast<int32_t>(text.size()));
    return writer.Save();
}

void CNInput::SaveActionsOnExit() const {
    if (writeBack_) {
        SaveActions();
    }
}

void CNInput::SetAction(const std::string& value, const std::string& keyName) {
    // Any change marks the file for write-back, even one that was kept because it could not be
    // read at start.
    bindings_.SetAction(value, keyName);
    writeBack_ = true;
}

void CNInput::GetMousePosition(int32_t& x, int32_t& y) const {
    x = static_cast<int32_t>(mouseX_);
    y = static_cast<int32_t>(mouseY_);
}

void CNInput::Update() {
    // Devices are acquired before they are read, and the cursor moves before the button edges, so
    // a click is reported at the position of this pass.
    Acquire();
    const DIMOUSESTATE mouse = ReadMouse();
    const float oldX = mouseX_;
    const float oldY = mouseY_;
    MoveCursor(mouse);
    SendWheel(mouse.lZ);
    UpdateButtons(mouse);
    // The float position is compared, so motion of less than a pixel still counts as a move.
    if ((mouseX_ != oldX || mouseY_ != oldY) && interfaces_ != nullptr) {
        interfaces_->InterfaceMouseMove(mouseX_, mouseY_);
    }
    ReadKeys();
    bool released = false;
    // A key pressed and released between two passes shows no edge and sends nothing.
    for (int code = 0; code < 256; ++code) {
        const bool wasDown = IsDown(previousKeys_[code]);
        const bool isDown = IsDown(keys_[code]);
        if (wasDown && !isDown) {
            KeyReleased(static_cast<uint8_t>(code));
            released = true;
        } else if (!wasDown && isDown) {
            KeyPressed(static_cast<uint8_t>(code));
        }
    }
    // any_key is sent at most once a pass, only for releases, to the script named main.
    if (released) {
        if (CPScriptManager* const scripts = GetScriptManager()) {
            scripts->SendCommandByName("main", "any_key", "");
        }
    }
}

// One attempt a pass: a device that stays lost is tried again next pass.
void CNInput::Acquire() {
    // While the application is inactive every device is unacquired and none is reacquired, so the
    // reads fail and ReadMouse and ReadKeys fall back to their defaults.
    if (g_AppActive == 0) {
        for (Device* device : {keyboard_.get(), mouse_.get(), controller_.get()}) {
            if (device != nullptr) {
                device->Unacquire();
            }
        }
        return;
    }
    // The results are not checked: a device that stays unacquired makes this pass's read fail.
    mouse_->Acquire();
    keyboard_->Acquire();
    if (controller_ != nullptr) {
        controller_->Poll();
        controller_->Acquire();
    }
}

// A mouse that cannot be read has not moved and its buttons are as they
// were, so a lost read never makes up a click.
DIMOUSESTATE CNInput::ReadMouse() {
    DIMOUSESTATE state{};
    const HRESULT status = mouse_->GetDeviceState(sizeof(state), &state);
    // A lost mouse is reacquired for the next pass, but this pass's read still counts as failed.
    if (status == DIERR_INPUTLOST) {
        Acquire();
    }
    if (plat::Failed(status)) {
        state = DIMOUSESTATE{};
        // The held flags are copied back so UpdateButton sees no change and sends neither a press
        // nor a release.
        state.rgbButtons[0] = leftButtonHeld_ ? 0x80 : 0x00;
        state.rgbButtons[1] = rightButtonHeld_ ? 0x80 : 0x00;
        state.rgbButtons[2] = middleButtonHeld_ ? 0x80 : 0x00;
    }
    return state;
}

void CNInput::MoveCursor(const DIMOUSESTATE& state) {
    // The setting is added to 1 as a speed factor: with mouse 0.5 a motion of 4 counts moves the
    // cursor 6 pixels.
    const float scale = 1.0f + g_Settings.mouse;
    mouseX_ = MoveAxis(mouseX_, static_cast<float>(state.lX) * scale, g_Settings.screenWidth);
    mouseY_ = MoveAxis(mouseY_, static_cast<float>(state.lY) * scale, g_Settings.screenHeight);
}

void CNInput::SendWheel(LONG wheel) const {
    // Only the sign counts: one action a pass however far the wheel turned, up for prev_weapon and
    // down for next_weapon.
    if (wheel > 0) {
        SendAction("prev_weapon,0");
    } else if (wheel < 0) {
        SendAction("next_weapon,0");
    }
}

void CNInput::UpdateButtons(const DIMOUSESTATE& state) {
    UpdateButton(0, IsDown(state.rgbButtons[0]), leftButtonHeld_);
    UpdateButton(1, IsDown(state.rgbButtons[1]), rightButtonHeld_);
    UpdateButton(2, IsDown(state.rgbButtons[2]), middleButtonHeld_);
}

// The right and middle buttons also send actions, "0" on press and "1" on
// release: the reverse of the keys, which scripts rely on.
void CNInput::UpdateButton(int32_t button, bool down, bool& held) {
    // Only edges act; held is written last, after the interface call and the action.
    if (down == held) {
        return;
    }
    if (interfaces_ != nullptr) {
        if (down) {
            interfaces_->InterfaceMouseDown(button, mouseX_, mouseY_);
        } else {
            interfaces_->InterfaceMouseUp(button, mouseX_, mouseY_);
        }
    }
    // The left button, 0, reaches only the interfaces; the right one sends "mouse1,0" on press.
    if (button != 0) {
        SendAction("mouse" + std::to_string(button) + (down ? ",0" : ",1"));
    }
    held = down;
}

// A keyboard that cannot be read, above all while another window has the
// focus, reads as every key up: the keys are let go there, and their
// releases never reach the game. A key still held when the keyboard is
// taken again is pressed anew.
void CNInput::ReadKeys() {
    // The last pass's keys are saved before the read, so the edges in Update compare this read
    // with the previous one.
    std::copy(std::begin(keys_), std::end(keys_), previousKeys_);
    const HRESULT status = keyboard_->GetDeviceState(sizeof(keys_), keys_);
    if (status == DIERR_INPUTLOST) {
        keyboard_->Acquire();
    }
    if (plat::Failed(status)) {
        std::fill(std::begin(keys_), std::end(keys_), uint8_t{0});
    }
}

void CNInput::KeyReleased(uint8_t code) {
    // In assign mode the first key released ends the mode, and its name goes to the interface
    // before its own bound action is sent.
    if (assignKeyMode_) {
        assignKeyMode_ = false;
        SendToCategory("interface", "key_assign", std::string(KeyNameTable::GetName(code)) + ",false");
    }
    const CNInputBinding& slot = bindings_.GetKeySlot(code);
    // With dispatchActions_ off only the bound actions stop; the fixed keys still reach the
    // scripts and the interfaces.
    if (dispatchActions_ && slot.active) {
        SendAction(slot.value + ",0");
    }
    FixedKeyReleased(code);
}

void CNInput::KeyPressed(uint8_t code) {
    const CNInputBinding& slot = bindings_.GetKeySlot(code);
    if (dispatchActions_ && slot.active) {
        SendAction(slot.value + ",1");
    }
    FixedKeyPressed(code);
}

void CNInput::FixedKeyReleased(uint8_t code) {
    // Up, Down and Fire only clear their held flags on release and send no action.
    switch (FixedKeyOf(code)) {
        case FixedKey::Escape: SendStandartAction("escape,0"); break;
        case FixedKey::Backspace: SendStandartAction("backspace,0"); break;
        case FixedKey::Enter:
            SendStandartAction("enter,0");
            ToInterfaces(&InterfaceInputSink::InterfaceEnterReleased);
            break;
        case FixedKey::Left:
            SendStandartAction("left,0");
            keyLeftHeld_ = false;
            break;
        case FixedKey::Right:
            SendStandartAction("right,0");
            keyRightHeld_ = false;
            break;
        case FixedKey::Up: keyUpHeld_ = false; break;
        case FixedKey::Down: keyDownHeld_ = false; break;
        case FixedKey::Fire: keyFireHeld_ = false; break;
        case FixedKey::None: break;
    }
}

// Up asks the interfaces for "menu_down" and Down for "menu_up": the
// interface scripts are written for that.
void CNInput::FixedKeyPressed(uint8_t code) {
    // Left and Right send a standard action and call the interfaces, Up and Down only call the
    // interfaces, and Fire only sets its flag.
    switch (FixedKeyOf(code)) {
        case FixedKey::Escape: SendStandartAction("escape,1"); break;
        case FixedKey::Backspace: SendStandartAction("backspace,1"); break;
        case FixedKey::Enter:
            SendStandartAction("enter,1");
            ToInterfaces(&InterfaceInputSink::InterfaceEnterPressed);
            break;
        case FixedKey::Left:
            keyLeftHeld_ = true;
            SendStandartAction("left,1");
            ToInterfaces(&InterfaceInputSink::InterfaceSendMenuLeft);
            break;
        case FixedKey::Right:
            keyRightHeld_ = true;
            SendStandartAction("right,1");
            ToInterfaces(&InterfaceInputSink::InterfaceSendMenuRight);
            break;
        case FixedKey::Up:
            ToInterfaces(&InterfaceInputSink::InterfaceSendMenuDown);
            keyUpHeld_ = true;
            break;
        case FixedKey::Down:
            keyDownHeld_ = true;
            ToInterfaces(&InterfaceInputSink::InterfaceSendMenuUp);
            break;
        case FixedKey::Fire: keyFireHeld_ = true; break;
        case FixedKey::None: break;
    }
}

// Each fixed key names its interface call through a member-function pointer, so the null check of
// the sink sits in one place.
void CNInput::ToInterfaces(void (InterfaceInputSink::*call)()) const {
    if (interfaces_ != nullptr) {
        (interfaces_->*call)();
    }
}
