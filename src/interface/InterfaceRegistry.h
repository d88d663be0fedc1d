#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

#include "Input/InterfaceInputSink.h"

class AssetLoad;
class CPInterface;

// Every live interface in order of construction, as plain pointers: an
// interface enters at its construction and leaves at its destruction, each
// in constant time, the others keeping their order. The input task and the
// script functions reach all interfaces at once through the broadcasts,
// which walk the list newest first and never stop early.
class InterfaceRegistry : public InterfaceInputSink {
public:
    // Where CPInterface::Add reads the mouse (integer pixels); false when
    // there is no cursor to read. Tests give their own.
    using MousePositionSource = std::function<bool(int32_t& x, int32_t& y)>;

    void Register(CPInterface* ui);
    // The last interface to leave lets go of the load they were made in.
    void Unregister(const CPInterface* ui);
    const std::list<CPInterface*>& GetInterfaces() const { return interfaces_; }

    // The load the interfaces made in one pass share, so the menu's, made
    // together at the start, count against one budget: a new one for the
    // first interface made in a pass.
    std::shared_ptr<AssetLoad> PassLoad();

    // None: the input task's cursor, when there is an input task.
    void SetMousePositionSource(MousePositionSource source) { mouseSource_ = std::move(source); }
    bool GetMousePosition(int32_t& x, int32_t& y) const;

    // "mouse_move" with the position as fractions of the screen to every
    // script of the category "interface" (also with no interface), then the
    // cursor and hover of each interface.
    void InterfaceMouseMove(float x, float y) override;
    void InterfaceMouseDown(int32_t button, float x, float y) override;
    void InterfaceMouseUp(int32_t button, float x, float y) override;
    // The keyboard selection: next or previous enabled, shown button.
    void InterfaceMenuRight();
    void InterfaceMenuLeft();
    // The menu keys, as commands to each active interface's own script.
    void InterfaceSendMenuDown() override;
    void InterfaceSendMenuUp() override;
    void InterfaceSendMenuLeft() override;
    void InterfaceSendMenuRight() override;
    // Enter: a left click on each active interface's selected button.
    void InterfaceEnterPressed() override;
    void InterfaceEnterReleased() override;

private:
    using Place = std::list<CPInterface*>::iterator;

    // A broadcast under way, linked in the registry while it lives (also
    // when a call throws), so a removal can move it on: the interface it
    // reaches next, and the broadcast it interrupted, if a call started
    // this one.
    class Walk {
    public:
        explicit Walk(InterfaceRegistry& registry);
        ~Walk();
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

        Place next;
        Walk* const outer;

    private:
        InterfaceRegistry& registry_;
    };

    // Newest first; an interface that leaves during the walk is not reached,
    // nor one that enters.
    void ForEach(const std::function<void(CPInterface&)>& call);
    // The place before this one, newest first; none past the oldest.
    Place Older(Place place);

    std::list<CPInterface*> interfaces_;
    std::unordered_map<const CPInterface*, Place> places_;
    // The innermost broadcast under way.
    Walk* walks_ = nullptr;
    MousePositionSource mouseSource_;
    std::shared_ptr<AssetLoad> passLoad_;
    uint32_t passLoadFrame_ = 0;
};

// The one registry of the process.
InterfaceRegistry& GetInterfaceRegistry();
