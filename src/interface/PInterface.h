#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/PRefPtr.h"
#include "interface/InterfaceFile.h"
#include "interface/PButton.h"
#include "interface/PEditBox.h"
#include "interface/PWindow.h"
#include "interface/TextRecord.h"
#include "platform/gfx/GfxTypes.h"
#include "scene/PGameObject.h"
#include "scene/PRenderObject.h"

// A screen interface: a game object whose render part is one quad batch
// made of its visible windows and buttons in file order (later ones drawn
// over earlier ones), with its cursor and text objects as children. It
// keeps the element under the mouse or chosen by keyboard (the hot one),
// turns mouse, menu keys and Enter into element events while it is active,
// and sends its elements' and menu commands to its own script. Every live
// interface is in the interface registry.
class CPInterface : public CPGameObject {
public:
    CPInterface();
    // Leaves the registry; its windows may outlive it in a script's hands
    // and forget it.
    ~CPInterface() override;

    int32_t GetObjectSize() const override { return sizeof(CPInterface); }
    const char* GetTypeName() const override { return typeName_.c_str(); }

    // Active, re-evaluates every interface at the mouse position, then
    // enters the world.
    void Add(int32_t orderKey) override;
    // Inactive, then leaves the world; the hot element and looks stay.
    void Remove() override;
    // Reads "Data\Interface\<name>1024.int"; the quads go to render layer
    // 200 + layer. A missing or broken file leaves the interface empty. What
    // it makes counts against the load of the interfaces made in the pass.
    virtual void Load(const std::string& name, int32_t layer);
    // Lists its light (when on and the frame has room) and queues it for
    // this frame.
    virtual void Draw();
    // Active and in the world, without looking at the mouse.
    virtual void Activate(int32_t orderKey);

    // Rebuilds the quad batch: one quad a visible element, at its position.
    void UpdateBuffers();

    // Mouse, in screen pixels. Moves reach the cursor and hover only while
    // active and with a cursor; a press there first looks at what lies under
    // it, and clicks always reach the hot element.
    void OnMouseMove(float x, float y);
    void HoverAt(float x, float y);
    void OnMouseDown(int32_t button, float x, float y);
    void OnMouseUp(int32_t button, float x, float y);
    // Keyboard selection over the enabled, shown buttons; wraps round only
    // from a hot button.
    void SelectNextButton();
    void SelectPreviousButton();
    // Makes the named enabled, shown button hot, as the mouse inside it would.
    void SelectButton(const std::string& name);
    void SendMenuUp() { SendMenuCommand("menu_up"); }
    void SendMenuDown() { SendMenuCommand("menu_down"); }
    void SendMenuLeft() { SendMenuCommand("menu_left"); }
    void SendMenuRight() { SendMenuCommand("menu_right"); }
    // Enter down and up: a left click one pixel inside the hot button.
    void PressHotButton();
    void ReleaseHotButton();

    // Appends a window or button as the loader does.
    void AddElement(const CPRefPtr<CPWindow>& element);

    // Element operations for the scripts; an unknown name changes nothing.
    // Window changes show after UpdateBuffers, text changes at once.
    void ShowWindow(const std::string& name, bool visible);
    void SetWindowPos(const std::string& name, float x, float y);
    void SetWindowSize(const std::string& name, float w, float h);
    // False, with x and y untouched, when there is no such window.
    bool GetWindowPos(const std::string& name, float& x, float& y) const;
    // Stores the text element's text and lays it out in its font.
    void SetWindowText(const std::string& name, const std::string& text);
    // Moves the text element and lays its own text out again.
    void SetTextPos(const std::string& name, float x, float y);
    // False, with x and y untouched, when there is no such text element.
    bool GetTextPos(const std::string& name, float& x, float& y) const;
    // Lays another text out in another font at the text element's place;
    // the element's own font and text stay.
    void ShowText(const std::string& name, const std::string& font, const std::string& text);
    // The box's text, or an empty text when there is no such box.
    std::string GetEditBoxText(const std::string& name) const;
    CPEditBox* FindEditBox(const std::string& name) const;
    // Hides the current cursor and makes the named one current, shown at the
    // pointer; a name without a cursor object leaves no cursor shown.
    void SetCursor(const std::string& name);
    const std::string& GetCursorName() const { return cursorName_; }
    // A hot button leaves its hover and nothing is hot; a hot plain window
    // or no hot element changes nothing.
    void DeselectHotButton();

    const CPRefPtr<CPRenderObject>& GetQuadBatch() const { return quadBatch_; }
    const std::unordered_map<std::string, CPRefPtr<CPWindow>>& GetWindows() const { return windows_; }
    const std::vector<CPRefPtr<CPWindow>>& GetElements() const { return elements_; }
    const std::vector<CPRefPtr<CPButton>>& GetButtons() const { return buttons_; }
    const std::unordered_map<std::string, CPRefPtr<CPEditBox>>& GetEditBoxes() const { return editBoxes_; }
    const std::unordered_map<std::string, TextRecord>& GetTexts() const { return texts_; }
    const CPRefPtr<CPWindow>& GetHotElement() const { return hotElement_; }
    void ClearHotElement() { hotElement_ = nullptr; }
    const CPRefPtr<CPGameObject>& GetCursor() const { return cursor_; }
    const std::unordered_map<std::string, CPRefPtr<CPGameObject>>& GetCursors() const { return cursors_; }
    float GetCursorX() const { return cursorX_; }
    float GetCursorY() const { return cursorY_; }
    bool IsLightOn() const { return lightOn_; }
    const plat::gfx::D3DLIGHT9& GetLight() const { return light_; }
    bool IsActive() const { return active_; }

private:
    // Back to an interface of no file: no elements, light nor picture.
    void Unload();
    void Read(const void* data, int32_t size, int32_t layer);
    void AddWindowBlock(const InterfaceElementBlock& block, const InterfaceFileContents& contents);
    void AddButtonBlock(const InterfaceElementBlock& block, const InterfaceFileContents& contents);
    void AddEditBoxBlock(const InterfaceElementBlock& block);
    void AddTextBlock(const InterfaceElementBlock& block);
    // The text game object and its record at the shifted, anchored place.
    TextRecord MakeTextRecord(const std::string& font, float x, float y, const std::string& anchor);
    void BuildCursor(const CPWindow& window, const std::string& texture);
    // Active and with a cursor: the mouse hovers over its elements.
    bool TracksMouse() const { return active_ && cursor_; }
    // The hot element when it is one of the buttons, else none.
    const CPButton* HotButton() const;
    // Hover one pixel inside the button's top-left corner.
    void HoverInside(const CPWindow& button);
    void ClickHotButton(bool press);
    void SendMenuCommand(const char* command) const;
    CPWindow* FindWindow(const std::string& name) const;
    TextRecord* FindText(const std::string& name);

    float cursorX_ = 0.0f;
    float cursorY_ = 0.0f;
    CPRefPtr<CPRenderObject> quadBatch_;
    std::unordered_map<std::string, CPRefPtr<CPWindow>> windows_;
    std::vector<CPRefPtr<CPWindow>> elements_;
    std::vector<CPRefPtr<CPButton>> buttons_;
    std::unordered_map<std::string, CPRefPtr<CPEditBox>> editBoxes_;
    CPRefPtr<CPWindow> hotElement_;
    std::unordered_map<std::string, TextRecord> texts_;
    plat::gfx::D3DLIGHT9 light_{};
    bool lightOn_ = false;
    CPRefPtr<CPGameObject> cursor_;
    std::unordered_map<std::string, CPRefPtr<CPGameObject>> cursors_;
    std::string cursorName_;
    // The text objects and cursors of the load under way, in file order.
    std::vector<CPRefPtr<CPGameObject>> madeChildren_;
    bool active_ = false;
    std::string typeName_;
};
