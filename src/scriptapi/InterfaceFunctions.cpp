// Script functions on screen interfaces: creating and activating them, their
// windows, texts, edit boxes, cursor and keyboard selection. An interface
// comes as the handle CreateInterface gave; without it, or without the named
// element, each changes nothing and returns nothing unless it says otherwise.
#include <optional>
#include <string>

#include "core/PScriptHandles.h"
#include "game/progress/PGameData.h"
#include "interface/InterfaceRegistry.h"
#include "interface/PInterface.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

namespace {

// Add and Activate both get this one ordering key, so an interface is placed the same way
// whichever activation a script uses.
constexpr int32_t kInterfaceOrderKey = 450;
// Where the shop's windows sit against the pixel grid.
constexpr float kShopOffset = 0.5f;

// Argument 1 is read as a handle; one that resolves to no CPInterface gives null, which callers
// here check before use, directly or through WithService.
CPInterface* InterfaceArg(lua_State* state) { return ReadHandleArg<CPInterface>(state, 1); }


// Runs the action with the interface and the element name (argument 2) when
// both are there.
template <typename Action>
int WithElement(lua_State* state, Action action) {
    CPInterface* const ui = InterfaceArg(state);
    // An empty optional means argument 2 was not a string; the action is then skipped, not run
    // with an empty name.
    const std::optional<std::string> name = ReadStringArg(state, 2);
    if (ui != nullptr && name) {
        action(*ui, *name);
    }
    // Always 0, since the setters built on this push no results.
    return 0;
}

// The string of the key; empty without the game data.
std::string LocalizedString(const std::string& key) {
    CPGameData* const data = GetGameData();
    // With no game data, SetTextString and SetFontString show an empty text rather than the key
    // itself.
    return data == nullptr ? std::string() : data->GetString(key);
}

// x and y of the element read by the getter, or -1, -1.
template <typename Getter>
int PushPosition(lua_State* state, Getter get) {
    // Both values are pushed even when the interface or name is missing, so a script always gets
    // two results.
    float x = -1.0f;
    float y = -1.0f;
    const CPInterface* const ui = InterfaceArg(state);
    const std::optional<std::string> name = ReadStringArg(state, 2);
    if (ui != nullptr && name) {
        get(*ui, *name, x, y);
    }
    PushNumber(state, x);
    // PushNumber's return is the count it pushed; adding the 1 for x gives the total for Lua.
    return 1 + PushNumber(state, y);
}

}  // namespace

namespace scriptfn {

// The handle holds the scripts' reference; Release gives it back.
int CreateInterface(lua_State* state) {
    // A non-string name creates nothing and returns no handle.
    const std::optional<std::string> name = ReadStringArg(state, 1);
    if (!name) {
        return 0;
    }
    // ui keeps the object alive while it loads; the scripts' reference is taken before ui goes out
    // of scope at return.
    const CPRefPtr<CPInterface> ui(new CPInterface);
    // Argument 2 is read as an integer and passed to Load with the name.
    ui->Load(*name, ReadIntegerArg(state, 2));
    CPScriptHandles::TakeScriptReference(ui.Get());
    PushHandle(state, CPScriptHandles::HandleOf(ui.Get()));
    return 1;
}

int ActivateInterface(lua_State* state) {
    // Goes through Add, while SilentActivateInterface calls Activate with the same key.
    return WithService(InterfaceArg(state), [](CPInterface& ui) { ui.Add(kInterfaceOrderKey); });
}

int SilentActivateInterface(lua_State* state) {
    return WithService(InterfaceArg(state), [](CPInterface& ui) { ui.Activate(kInterfaceOrderKey); });
}

int UpdateInterface(lua_State* state) {
    return WithService(InterfaceArg(state), [](CPInterface& ui) { ui.Draw(); });
}

int UpdateInterfaceBuffers(lua_State* state) {
    return WithService(InterfaceArg(state), [](CPInterface& ui) { ui.UpdateBuffers(); });
}

int SetWindowVisible(lua_State* state) {
    return WithElement(state,
                       [&](CPInterface& ui, const std::string& name) { ui.ShowWindow(name, ReadFlagArg(state, 3)); });
}

int SetWindowPosition(lua_State* state) {
    return WithElement(state, [&](CPInterface& ui, const std::string& name) {
        ui.SetWindowPos(name, ReadFloatArg(state, 3), ReadFloatArg(state, 4));
    });
}

int SetWindowPositionShop(lua_State* state) {
    return WithElement(state, [&](CPInterface& ui, const std::string& name) {
        // Both coordinates are shifted by kShopOffset: a script passing 100, 50 places the window
        // at 99.5, 49.5.
        ui.SetWindowPos(name, ReadFloatArg(state, 3) - kShopOffset, ReadFloatArg(state, 4) - kShopOffset);
    });
}

int SetWindowSize(lua_State* state) {
    return WithElement(state, [&](CPInterface& ui, const std::string& name) {
        ui.SetWindowSize(name, ReadFloatArg(state, 3), ReadFloatArg(state, 4));
    });
}

int GetWindowPosition(lua_State* state) {
    return PushPosition(state, [](const CPInterface& ui, const std::string& name, float& x, float& y) {
        ui.GetWindowPos(name, x, y);
    });
}

int SetText(lua_State* state) {
    // The text is checked before WithElement reads the interface and name; without a string text
    // the call returns at once.
    const std::optional<std::string> text = ReadStringArg(state, 3);
    if (!text) {
        return 0;
    }
    return WithElement(state, [&](CPInterface& ui, const std::string& name) { ui.SetWindowText(name, *text); });
}

int SetTextString(lua_State* state) {
    // The key is looked up at call time, not stored, so the text follows whatever GetString
    // returns then.
    const std::optional<std::string> key = ReadStringArg(state, 3);
    if (!key) {
        return 0;
    }
    return WithElement(state,
                       [&](CPInterface& ui, const std::string& name) { ui.SetWindowText(name, LocalizedString(*key)); });
}

int SetTextPosition(lua_State* state) {
    return WithElement(state, [&](CPInterface& ui, const std::string& name) {
        ui.SetTextPos(name, ReadFloatArg(state, 3), ReadFloatArg(state, 4));
    });
}

int GetTextPosition(lua_State* state) {
    return PushPosition(state, [](const CPInterface& ui, const std::string& name, float& x, float& y) {
        ui.GetTextPos(name, x, y);
    });
}

int SetFont(lua_State* state) {
    const std::optional<std::string> font = ReadStringArg(state, 3);
    const std::optional<std::string> text = ReadStringArg(state, 4);
    // Font and text must both be strings, or nothing changes.
    if (!font || !text) {
        return 0;
    }
    return WithElement(state, [&](CPInterface& ui, const std::string& name) { ui.ShowText(name, *font, *text); });
}

int SetFontString(lua_State* state) {
    const std::optional<std::string> font = ReadStringArg(state, 3);
    const std::optional<std::string> key = ReadStringArg(state, 4);
    if (!font || !key) {
        return 0;
    }
    return WithElement(state, [&](CPInterface& ui, const std::string& name) {
        ui.ShowText(name, *font, LocalizedString(*key));
    });
}

int SetEditBoxText(lua_State* state) {
    const std::optional<std::string> text = ReadStringArg(state, 3);
    if (!text) {
        return 0;
    }
    return WithElement(state, [&](CPInterface& ui, const std::string& name) {
        // The element must also be an edit box; when FindEditBox finds none, WithService skips the
        // action.
        WithService(ui.FindEditBox(name), [&](CPEditBox& box) { box.SetText(*text); });
    });
}

// Only the low 8 bits are a character code.
int EditBoxProcessKey(lua_State* state) {
    // Argument 3 goes through uint32_t before masking, so 321 (0x141) gives 65 (0x41) and -1 gives
    // 255.
    const auto code = static_cast<uint8_t>(static_cast<uint32_t>(ReadIntegerArg(state, 3)) & 0xFFu);
    return WithElement(state, [&](CPInterface& ui, const std::string& name) {
        WithService(ui.FindEditBox(name), [&](CPEditBox& box) { box.ProcessKey(code); });
    });
}

int EditBoxTextLength(lua_State* state) {
    const CPInterface* const ui = InterfaceArg(state);
    const std::optional<std::string> name = ReadStringArg(state, 2);
    // Without an interface or name nothing is returned, but a name that is no edit box returns 0.
    if (ui == nullptr || !name) {
        return 0;
    }
    const CPEditBox* const box = ui->FindEditBox(*name);
    // The length is the byte size of the box's stored string.
    return PushNumber(state, box == nullptr ? 0.0 : static_cast<double>(box->GetText().size()));
}

int GetEditBoxText(lua_State* state) {
    const CPInterface* const ui = InterfaceArg(state);
    const std::optional<std::string> name = ReadStringArg(state, 2);
    if (ui == nullptr || !name) {
        return 0;
    }
    // Whatever GetEditBoxText gives for the name is pushed, with no separate check that the box
    // exists.
    PushText(state, ui->GetEditBoxText(*name));
    return 1;
}

// The name is read first: a missing one is the script's error even without
// an interface.
int SetCursor(lua_State* state) {
    const std::string name(ReadCheckedTextArg(state, 2));
    return WithService(InterfaceArg(state), [&](CPInterface& ui) { ui.SetCursor(name); });
}

int GetCursor(lua_State* state) {
    const CPInterface* const ui = InterfaceArg(state);
    if (ui == nullptr) {
        return 0;
    }
    // Pushes the interface's current cursor name as text.
    PushText(state, ui->GetCursorName());
    return 1;
}

int DeselectCurrentButton(lua_State* state) {
    // Acts on the interface's currently selected button, so no element name is read.
    return WithService(InterfaceArg(state), [](CPInterface& ui) { ui.DeselectHotButton(); });
}

int SelectButton(lua_State* state) {
    return WithElement(state, [](CPInterface& ui, const std::string& name) { ui.SelectButton(name); });
}

int IMenuRight(lua_State*) {
    // Works on the interface registry, not on a handle, so it reads no arguments.
    GetInterfaceRegistry().InterfaceMenuRight();
    return 0;
}

int IMenuLeft(lua_State*) {
    GetInterfaceRegistry().InterfaceMenuLeft();
    return 0;
}

// Shows or hides the window named after the active set-up's engine.
int EngineState(lua_State* state) {
    CPInterface* const ui = InterfaceArg(state);
    const CPGameData* const data = GetGameData();
    // An empty engine name is skipped, so no window with an empty name is looked up.
    if (ui != nullptr && data != nullptr && !data->ActiveCar.Engine.empty()) {
        // Here the flag is argument 2, because the window name comes from the game data, not from
        // the script.
        ui->ShowWindow(data->ActiveCar.Engine, ReadFlagArg(state, 2));
    }
    return 0;
}

}  // namespace scriptfn
