/*
 * Keeps the live interfaces in a list, with a map from each interface to its list position, so
 * entering and leaving are constant time; it also fans input events out to them. Every broadcast
 * runs through ForEach, which keeps its next position in a stack-allocated Walk linked into
 * walks_. Unregister moves every walk's next position past the interface being removed, so a call
 * that destroys an interface, even the next one to be reached, cannot leave a broadcast on an
 * erased iterator. The registry also hands out a per-frame shared asset load and reads the mouse
 * through a replaceable source.
 */
#include "interface/InterfaceRegistry.h"

#include <cstdio>
#include <iterator>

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

// The entry is made apart and moved in, so a refused allocation leaves
// the registry as it was.
void InterfaceRegistry::Register(CPInterface* ui) {
    std::list<CPInterface*> entry{ui};
    places_.emplace(ui, entry.begin());
    // Splice keeps the iterator stored in places_ valid; it now points into interfaces_.
    interfaces_.splice(interfaces_.end(), entry);
}

// A broadcast about to reach the interface goes on with the one before it.
void InterfaceRegistry::Unregister(const CPInterface* ui) {
    const auto found = places_.find(ui);
    // An unknown or already removed pointer is ignored.
    if (found == places_.end()) {
        return;
    }
    const Place place = found->second;
    // All nested walks are checked, not just the innermost, because an outer broadcast may also be
    // about to reach this interface.
    for (Walk* walk = walks_; walk != nullptr; walk = walk->outer) {
        if (walk->next == place) {
            walk->next = Older(place);
        }
    }
    places_.erase(found);
    interfaces_.erase(place);
    if (interfaces_.empty()) {
        // Drops the registry's hold on the shared load; the next PassLoad call makes a fresh one.
        passLoad_.reset();
    }
}

InterfaceRegistry::Place InterfaceRegistry::Older(Place place) {
    // Walks run newest first, that is, towards begin. For the list [A, B, C]: Older(end) is C,
    // Older(C) is B, and Older(A) is end, which means none. On an empty list Older(end) is end.
    return place == interfaces_.begin() ? interfaces_.end() : std::prev(place);
}

std::shared_ptr<AssetLoad> InterfaceRegistry::PassLoad() {
    // A new load is made when none is held or when FrameCounter has changed since the last one.
    // For example, three menus built in frame 40 share one load, while one built in frame 41 gets
    // its own.
    if (!passLoad_ || passLoadFrame_ != FrameCounter) {
        passLoad_ = AssetLoad::Kept("Interfaces");
        passLoadFrame_ = FrameCounter;
    }
    return passLoad_;
}

bool InterfaceRegistry::GetMousePosition(int32_t& x, int32_t& y) const {
    // A set source takes the place of the input task entirely.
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

InterfaceRegistry::Walk::Walk(InterfaceRegistry& registry)
    : next(registry.Older(registry.interfaces_.end())), outer(registry.walks_), registry_(registry) {
    registry_.walks_ = this;
}

// Walks live on the stack and nest, so the one destroyed is always the innermost, and this pop
// restores its outer walk.
InterfaceRegistry::Walk::~Walk() { registry_.walks_ = outer; }

void InterfaceRegistry::ForEach(const std::function<void(CPInterface&)>& call) {
    Walk walk(*this);
    while (walk.next != interfaces_.end()) {
        const Place current = walk.next;
        // The walk advances before the call, so a call that removes the current interface does not
        // matter, and Unregister handles a call that removes the next one. Interfaces made during
        // the call are appended at the newest end, behind the walk, so they are not reached.
        walk.next = Older(current);
        call(**current);
    }
}

void InterfaceRegistry::InterfaceMouseMove(float x, float y) {
    // Two floats print in at most 100 characters with two decimals.
    char fractions[128];
    // The position is given as a fraction of the screen. For example, x 512 on a screen 1024 wide
    // prints as "0.50".
    std::snprintf(fractions, sizeof(fractions), "%.2f,%.2f", x / static_cast<float>(g_Settings.screenWidth),
                  y / static_cast<float>(g_Settings.screenHeight));
    // Scripts hear the move before the interfaces update their cursors and hover.
    SendToInterfaceScripts("mouse_move", fractions);
    ForEach([x, y](CPInterface& ui) { ui.OnMouseMove(x, y); });
}

void InterfaceRegistry::InterfaceMouseDown(int32_t button, float x, float y) {
    ForEach([button, x, y](CPInterface& ui) { ui.OnMouseDown(button, x, y); });
}

void InterfaceRegistry::InterfaceMouseUp(int32_t button, float x, float y) {
    ForEach([button, x, y](CPInterface& ui) { ui.OnMouseUp(button, x, y); });
}

// Each member function pointer becomes a std::function that calls that method on every interface.
void InterfaceRegistry::InterfaceMenuRight() { ForEach(&CPInterface::SelectNextButton); }
void InterfaceRegistry::InterfaceMenuLeft() { ForEach(&CPInterface::SelectPreviousButton); }
void InterfaceRegistry::InterfaceSendMenuDown() { ForEach(&CPInterface::SendMenuDown); }
void InterfaceRegistry::InterfaceSendMenuUp() { ForEach(&CPInterface::SendMenuUp); }
void InterfaceRegistry::InterfaceSendMenuLeft() { ForEach(&CPInterface::SendMenuLeft); }
void InterfaceRegistry::InterfaceSendMenuRight() { ForEach(&CPInterface::SendMenuRight); }
void InterfaceRegistry::InterfaceEnterPressed() { ForEach(&CPInterface::PressHotButton); }
void InterfaceRegistry::InterfaceEnterReleased() { ForEach(&CPInterface::ReleaseHotButton); }
