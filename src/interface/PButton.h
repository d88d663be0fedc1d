#pragma once

#include <array>

#include "core/PRefPtr.h"
#include "interface/PWindow.h"

// A window with three looks, each a window of its own: normal, under the
// mouse ("over") and pressed. The quad drawn is the current look's, placed
// at the button's position; the hit area is always the normal look's.
class CPButton : public CPWindow {
public:
    enum State : int32_t { StateNormal = 0, StateOver = 1, StatePressed = 2 };
    static constexpr int32_t kLeftButton = 0;

    explicit CPButton(CPInterface* owner) : CPWindow(owner) {}

    int32_t GetObjectSize() const override { return sizeof(CPButton); }
    const char* GetTypeName() const override { return "CPButton"; }

    // Back to the normal look, shown at once (the owner rebuilds its quads).
    void SetEnabled(bool enabled) override;
    // The normal look's quad at the button's position.
    bool HitTest(float x, float y) const override;
    // Reads three window lines: normal, over, pressed.
    bool Load(CPSectionReader& reader, float textureWidth, float textureHeight) override;
    const CPVertex* GetVertices() const override;
    const uint16_t* GetIndices() const override;
    void SetVisible(bool visible) override;
    // All three looks.
    void SetSize(float w, float h) override;
    bool MouseOver(float x, float y) override;
    bool MouseOut(float x, float y) override;
    bool MouseDown(int32_t button, float x, float y) override;
    bool MouseUp(int32_t button, float x, float y) override;
    void ClearOwner() override;

    State GetState() const { return state_; }
    const CPRefPtr<CPWindow>& GetStateWindow(State state) const { return stateWindows_[state]; }

private:
    std::array<CPRefPtr<CPWindow>, 3> stateWindows_;
    State state_ = StateNormal;
};
