#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Input/NActionBindings.h"
#include "core/DamagedFile.h"
#include "core/PTask.h"
#include "platform/Event.h"
#include "platform/input/DirectInput.h"

class InterfaceInputSink;

// The one input task: polls the keyboard, the mouse and the first game
// controller once a pass, sees presses and releases as edges against the
// last pass, moves a cursor of its own and keeps the held flags the level
// reads. Edges become commands for the scripts and calls into the
// interfaces, as the key bindings of "Actions.cfg" say.
class CNInput : public CPTask {
public:
    static constexpr int32_t kOrderKey = 12;
    // The player's bindings; a file of another case keeps its name.
    static constexpr const char* kActionsFile = "actions.cfg";
    // The game's own bindings, for a player who has none, and for the
    // actions whose lines of the player's are damaged.
    static constexpr const char* kDefaultActionsFile = "Data\\Actions.cfg";

    CNInput();
    ~CNInput() override;

    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return "CNInput"; }
    // Reads "actions.cfg", or the game's defaults when it is missing, empty
    // or unreadable, and opens the devices; false when they cannot be
    // opened.
    bool Begin() override;
    // Why Begin failed, once it has.
    const std::string& GetBeginFailure() const { return beginFailure_; }
    void Update() override;
    int32_t GetKind() const override { return KindSystem; }

    // Rebuilds the bindings from the file; a negative status, with nothing
    // changed, when it cannot be read. A file read with damage is kept
    // aside before SaveActions writes over it, and the actions it does not
    // give keep the game's bindings.
    plat::HRESULT LoadActions(const std::string& file);
    // The bindings file's one writer: every action in the order it was read,
    // in the form LoadActions reads back unchanged, under the name the file
    // has on disk.
    // Refuses, with a log line, to write a file without bindings.
    plat::HRESULT SaveActions(const std::string& file = kActionsFile) const;
    // At shutdown: "Actions.cfg" is written back only when it was read, was
    // missing or empty, or the player changed a binding, so a file the game
    // could not read stays as the player left it.
    void SaveActionsOnExit() const;
    void SetAction(const std::string& value, const std::string& keyName);
    const CNActionBindings& GetBindings() const { return bindings_; }

    // The cursor in whole screen pixels, truncated toward zero.
    void GetMousePosition(int32_t& x, int32_t& y) const;
    void ReleaseDevices();

    // The interfaces the input reaches, or none; not owned.
    void SetInterfaces(InterfaceInputSink* interfaces) { interfaces_ = interfaces; }

    bool LeftButtonHeld() const { return leftButtonHeld_; }
    bool KeyLeftHeld() const { return keyLeftHeld_; }
    bool KeyRightHeld() const { return keyRightHeld_; }
    bool KeyUpHeld() const { return keyUpHeld_; }
    bool KeyDownHeld() const { return keyDownHeld_; }
    // Space: the vehicle's trigger.
    bool KeyFireHeld() const { return keyFireHeld_; }

    bool DispatchActions() const { return dispatchActions_; }
    void SetDispatchActions(bool dispatch) { dispatchActions_ = dispatch; }
    bool AssignKeyMode() const { return assignKeyMode_; }
    void SetAssignKeyMode(bool assign) { assignKeyMode_ = assign; }

private:
    bool OpenDevices();
    bool OpenKeyboard();
    bool OpenMouse();
    void OpenController();
    static plat::input::BOOL EnumControllerCallback(const plat::input::DIDEVICEINSTANCE* instance, void* input);
    static plat::input::BOOL EnumAxesCallback(const plat::input::DIDEVICEOBJECTINSTANCE* object, void* controller);

    void Acquire();
    plat::input::DIMOUSESTATE ReadMouse();
    void MoveCursor(const plat::input::DIMOUSESTATE& state);
    void SendWheel(plat::input::LONG wheel) const;
    void UpdateButtons(const plat::input::DIMOUSESTATE& state);
    void UpdateButton(int32_t button, bool down, bool& held);
    void ToInterfaces(void (InterfaceInputSink::*call)()) const;
    void ReadKeys();
    void KeyReleased(uint8_t code);
    void KeyPressed(uint8_t code);
    void FixedKeyReleased(uint8_t code);
    void FixedKeyPressed(uint8_t code);

    std::unique_ptr<plat::input::DirectInput> directInput_;
    std::unique_ptr<plat::input::Device> keyboard_;
    std::unique_ptr<plat::input::Device> mouse_;
    std::unique_ptr<plat::input::Device> controller_;
    std::unique_ptr<plat::win::Event> mouseEvent_;
    InterfaceInputSink* interfaces_ = nullptr;

    bool rightButtonHeld_ = false;
    bool middleButtonHeld_ = false;
    float mouseX_ = 0.0f;
    float mouseY_ = 0.0f;
    uint8_t keys_[256] = {};
    uint8_t previousKeys_[256] = {};
    void ReadBindings();
    // Data\Actions.cfg, or the bindings built in when it gives none.
    static CNActionBindings GameBindings();
    // Reports a failed call of the devices' opening; true when it succeeded.
    bool Opened(plat::HRESULT status, int line);
    bool Acquired(plat::HRESULT status, int line);

    CNActionBindings bindings_;
    // A bindings file read with damage: kept aside at the first write over
    // it, whichever writer makes it.
    mutable DamagedFile damaged_;
    bool writeBack_ = false;
    std::string beginFailure_;
    bool dispatchActions_ = true;
    bool assignKeyMode_ = false;
    bool leftButtonHeld_ = false;
    bool keyLeftHeld_ = false;
    bool keyRightHeld_ = false;
    bool keyUpHeld_ = false;
    bool keyDownHeld_ = false;
    bool keyFireHeld_ = false;
};

// The input task, or null.
CNInput* GetInput();
