#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Render/PVertex.h"
#include "core/PRefObject.h"
#include "core/PSectionReader.h"

class CPInterface;

// One textured rectangle of a screen interface: its quad in window space
// (corner 0 at the origin), its place on the screen, whether it is shown and
// whether it takes part in the mouse. Whoever draws or hit-tests it adds the
// position to the corners.
class CPWindow : public CPRefObject {
public:
    // The owner is not counted: its interface outlives the window, and its
    // destructor calls ClearOwner.
    explicit CPWindow(CPInterface* owner);

    int32_t GetObjectSize() const override { return sizeof(CPWindow); }
    const char* GetTypeName() const override { return "CPWindow"; }

    virtual void SetEnabled(bool enabled) { enabled_ = enabled; }
    // Edges included; neither the shown nor the enabled flag is looked at.
    virtual bool HitTest(float x, float y) const;
    // The window from values: position and size in pixels, the texture
    // rectangle (u, v, uw, vh) in texels of a texture of the given size.
    virtual bool Create(const std::string& name, float textureWidth, float textureHeight, float x, float y, float w,
                        float h, float u, float v, float uw, float vh);
    // Reads one window line: "name x,y,w,h,u,v,uw,vh[,shown[,placement]]".
    virtual bool Load(CPSectionReader& reader, float textureWidth, float textureHeight);
    virtual const CPVertex* GetVertices() const { return vertices_.data(); }
    virtual const uint16_t* GetIndices() const;
    virtual void SetVisible(bool visible) { visible_ = visible; }
    // Corners (0, 0), (w, 0), (w, h), (0, h); the texture rectangle stays.
    virtual void SetSize(float w, float h);
    // The mouse operations answer whether the element's look changed, so
    // that its interface rebuilds its quads.
    virtual bool MouseOver(float x, float y);
    virtual bool MouseOut(float x, float y);
    virtual bool MouseDown(int32_t button, float x, float y) { return false; }
    virtual bool MouseUp(int32_t button, float x, float y);
    virtual void ClearOwner() { owner_ = nullptr; }

    CPInterface* GetOwner() const { return owner_; }
    const std::string& GetName() const { return name_; }
    bool IsVisible() const { return visible_; }
    bool IsEnabled() const { return enabled_; }
    float GetX() const { return x_; }
    float GetY() const { return y_; }
    void SetPosition(float x, float y) {
        x_ = x;
        y_ = y;
    }
    uint32_t GetColour() const { return colour_; }
    // Also the diffuse colour of the four corners.
    void SetColour(uint32_t colour);

protected:
    // Whether (x, y) lies in the quad placed at (left, top), edges included.
    static bool QuadContains(const CPVertex* corners, float left, float top, float x, float y);
    // Queued for the owner's own script; dropped without an owner or script.
    void SendToOwnerScript(const std::string& command, const std::string& params) const;
    void SetPlace(const std::string& name, float x, float y) {
        name_ = name;
        SetPosition(x, y);
    }

private:
    void BuildQuad(float w, float h, float textureWidth, float textureHeight, float u, float v, float uw, float vh);

    CPInterface* owner_;
    std::array<CPVertex, 4> vertices_{};
    std::string name_;
    bool visible_ = true;
    bool enabled_ = true;
    float x_ = 0.0f;
    float y_ = 0.0f;
    uint32_t colour_ = 0xFFFFFFFFu;
};

// Sends a command to every script of the category "interface".
void SendToInterfaceScripts(const std::string& command, const std::string& params);
