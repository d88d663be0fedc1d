/*
 * A button keeps three windows for its looks and a state that selects whose quad is drawn and
 * reported to the owner. Mouse handlers change that state and return true when the owner must
 * rebuild its quads. Load builds the looks from the reader in the order normal, over, pressed,
 * then copies the normal look's visibility, name and position onto the button. Over and out notify
 * every interface script, and a left release inside the normal look sends "button" with the name
 * to the owner's script.
 */
#include "interface/PButton.h"

#include "interface/PInterface.h"

void CPButton::SetEnabled(bool enabled) {
    // The state is reset before the owner rebuilds, so the rebuilt batch takes the normal look's
    // quad.
    state_ = StateNormal;
    if (GetOwner() != nullptr) {
        GetOwner()->UpdateBuffers();
    }
    CPWindow::SetEnabled(enabled);
}

bool CPButton::HitTest(float x, float y) const {
    const CPRefPtr<CPWindow>& normal = stateWindows_[StateNormal];
    // False before Load, when there is no normal look. The look's quad is tested at the button's
    // own position, not the look's.
    return normal && QuadContains(normal->GetVertices(), GetX(), GetY(), x, y);
}

void CPButton::SetSize(float w, float h) {
    CPWindow::SetSize(w, h);
    for (const CPRefPtr<CPWindow>& look : stateWindows_) {
        if (look) {
            look->SetSize(w, h);
        }
    }
}

bool CPButton::Load(CPSectionReader& reader, float textureWidth, float textureHeight) {
    state_ = StateNormal;
    for (CPRefPtr<CPWindow>& look : stateWindows_) {
        // Each call replaces any earlier looks. Every look shares the button's owner and reads one
        // window line, in array order.
        look = new CPWindow(GetOwner());
        look->Load(reader, textureWidth, textureHeight);
    }
    const CPWindow& normal = *stateWindows_[StateNormal];
    // This is the button's own SetVisible, so it also resets the state.
    SetVisible(normal.IsVisible());
    SetPlace(normal.GetName(), normal.GetX(), normal.GetY());
    return true;
}

// Before loading the button has no looks and shows its own empty quad.
const CPVertex* CPButton::GetVertices() const {
    const CPRefPtr<CPWindow>& look = stateWindows_[state_];
    return look ? look->GetVertices() : CPWindow::GetVertices();
}

const uint16_t* CPButton::GetIndices() const {
    const CPRefPtr<CPWindow>& look = stateWindows_[state_];
    return look ? look->GetIndices() : CPWindow::GetIndices();
}

void CPButton::SetVisible(bool visible) {
    state_ = StateNormal;
    CPWindow::SetVisible(visible);
}

bool CPButton::MouseOver(float, float) {
    // Returning true keeps the button hot in CPInterface::HoverAt and makes it rebuild its quads.
    state_ = StateOver;
    SendToInterfaceScripts("mouse_button_over", GetName());
    return true;
}

bool CPButton::MouseOut(float, float) {
    state_ = StateNormal;
    SendToInterfaceScripts("mouse_button_out", GetName());
    return true;
}

bool CPButton::MouseDown(int32_t button, float, float) {
    if (button != kLeftButton) {
        // Other buttons change nothing and ask for no rebuild.
        return false;
    }
    state_ = StatePressed;
    return true;
}

bool CPButton::MouseUp(int32_t button, float x, float y) {
    if (button != kLeftButton) {
        return false;
    }
    // A release inside the button clicks and shows the over look. A release outside only restores
    // the normal look and sends nothing.
    if (HitTest(x, y)) {
        state_ = StateOver;
        SendToOwnerScript("button", GetName());
    } else {
        state_ = StateNormal;
    }
    return true;
}

void CPButton::ClearOwner() {
    // The looks were built with the same owner, so they are cleared too.
    CPWindow::ClearOwner();
    for (const CPRefPtr<CPWindow>& look : stateWindows_) {
        if (look) {
            look->ClearOwner();
        }
    }
}
