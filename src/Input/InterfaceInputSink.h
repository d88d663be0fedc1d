#pragma once

#include <cstdint>

// What the input task tells the interfaces each pass: the cursor, the mouse
// buttons, the arrow keys as menu navigation and Enter as a click on the
// selected button. The interface registry answers each call by walking
// every registered interface.
class InterfaceInputSink {
public:
    virtual ~InterfaceInputSink() = default;

    virtual void InterfaceMouseMove(float x, float y) = 0;
    virtual void InterfaceMouseDown(int32_t button, float x, float y) = 0;
    virtual void InterfaceMouseUp(int32_t button, float x, float y) = 0;
    virtual void InterfaceSendMenuDown() = 0;
    virtual void InterfaceSendMenuUp() = 0;
    virtual void InterfaceSendMenuLeft() = 0;
    virtual void InterfaceSendMenuRight() = 0;
    virtual void InterfaceEnterPressed() = 0;
    virtual void InterfaceEnterReleased() = 0;
};
