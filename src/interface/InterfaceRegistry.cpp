#include "interface/InterfaceRegistry.h"

#include <algorithm>
#include <cstdio>

#include "Input/NInput.h"
#include "core/AssetLoad.h"
#include "core/FrameValues.h"
#include "core/Settings.h"
#include "interface/PInterface.h"
#include "interface/PWindow.h"

InterfaceRegistry& GetInterfaceRegistry() {
    // Never destroyed: an interface released during exit still leaves it.
    static InterfaceRegistry* const registry = new InterfaceRegistry;
    return *registry;
}

void InterfaceRegistry::Unregister(const CPInterface* ui) {
    interfaces_.erase(std::remove(interfaces_.begin(), interfaces_.end(), ui), interfaces_.end());
    if (interfaces_.empty()) {
        passLoad_.reset();
    }
}

std::shared_ptr<AssetLoad> InterfaceRegistry::PassLoad() {
    if (!passLoad_ || passLoadFrame_ != FrameCounter) {
        passLoad_ = AssetLoad::Kept("Interfaces");
        passLoadFrame_ = FrameCounter;
    }
    return passLoad_;
}

bool InterfaceRegistry::GetMousePosition(int32_t& x, int32_t& y) const {
    if (mouseSource_) {
        return mouseSource_(x, y);
    }
    const CNInput* const input = GetInput();
    if (input == nullptr) {
        return false;
    }
    input->GetMousePosition(x, y);
    return true;
}

void InterfaceRegistry::ForEach(const std::function<void(CPInterface&)>& call) const {
    for (size_t i = interfaces_.size(); i > 0; --i) {
        if (i <= interfaces_.size()) {
            call(*interfaces_[i - 1]);
        }
    }
}

void InterfaceRegistry::InterfaceMouseMove(float x, float y) {
    // Two floats print in at most 100 characters with two decimals.
    char fractions[128];
    std::snprintf(fractions, sizeof(fractions), "%.2f,%.2f", x / static_cast<float>(g_Settings.screenWidth),
                  y / static_cast<float>(g_Settings.screenHeight));
    SendToInterfaceScripts("mouse_move", fractions);
    ForEach([x, y](CPInterface& ui) { ui.OnMouseMove(x, y); });
}

void InterfaceRegistry::InterfaceMouseDown(int32_t button, float x, float y) {
    ForEach([button, x, y](CPInterface& ui) { ui.OnMouseDown(button, x, y); });
}

void InterfaceRegistry::InterfaceMouseUp(int32_t button, float x, float y) {
    ForEach([button, x, y](CPInterface& ui) { ui.OnMouseUp(button, x, y); });
}

void InterfaceRegistry::InterfaceMenuRight() { ForEach(&CPInterface::SelectNextButton); }
void InterfaceRegistry::InterfaceMenuLeft() { ForEach(&CPInterface::SelectPreviousButton); }
void InterfaceRegistry::InterfaceSendMenuDown() { ForEach(&CPInterface::SendMenuDown); }
void InterfaceRegistry::InterfaceSendMenuUp() { ForEach(&CPInterface::SendMenuUp); }
void InterfaceRegistry::InterfaceSendMenuLeft() { ForEach(&CPInterface::SendMenuLeft); }
void InterfaceRegistry::InterfaceSendMenuRight() { ForEach(&CPInterface::SendMenuRight); }
void InterfaceRegistry::InterfaceEnterPressed() { ForEach(&CPInterface::PressHotButton); }
void InterfaceRegistry::InterfaceEnterReleased() { ForEach(&CPInterface::ReleaseHotButton); }
