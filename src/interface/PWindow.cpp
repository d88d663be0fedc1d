/*
 * Builds an interface window's quad, either from values or from one line of an interface file,
 * hit-tests it and turns mouse events into script commands. Create and Load both set the name and
 * a half-pixel-shifted position, then BuildQuad turns the texel rectangle into texture coordinates
 * and puts the stored colour back on the new corners. Hovering is told to every interface-category
 * script, while a release inside the window goes only to the owner's script. Each mouse handler
 * here answers false, so the base window never asks its interface to rebuild quads.
 */
#include "interface/PWindow.h"

#include <cstdio>
#include <vector>

#include "core/Settings.h"
#include "core/TextUtils.h"
#include "interface/AlignToScreen.h"
#include "interface/InterfaceFile.h"
#include "interface/InterfaceQuad.h"
#include "interface/PInterface.h"
#include "script/PScriptManager.h"

namespace {

// Window positions sit half a pixel up and left, on the pixel centres.
constexpr float kPixelCentre = 0.5f;
// Screen size over the 1024 x 768 design screen, as the factors 1 / 1024
// and (rounded) 1 / 768.
constexpr float kStretchX = 0.0009765625f;
constexpr float kStretchY = 0.0013020834f;

// A field the line lacks reads as 0, so a short line gives a zero-sized quad or texture rectangle
// rather than failing.
float Field(const std::vector<std::string>& fields, size_t index) {
    return index < fields.size() ? TextToFloat(fields[index]) : 0.0f;
}

}  // namespace

void SendToInterfaceScripts(const std::string& command, const std::string& params) {
    if (CPScriptManager* const scripts = GetScriptManager()) {
        scripts->SendCommandByCategory("interface", command, params);
    }
}

CPWindow::CPWindow(CPInterface* owner) : owner_(owner) {}

bool CPWindow::HitTest(float x, float y) const { return QuadContains(vertices_.data(), x_, y_, x, y); }

// Corner 0 gives the left and top edges, corner 1 the right edge and corner 2 the bottom edge;
// this holds for quads laid out as SetSize lays them out.
bool CPWindow::QuadContains(const CPVertex* corners, float left, float top, float x, float y) {
    return left + corners[0].x <= x && x <= left + corners[1].x && top + corners[0].y <= y &&
           y <= top + corners[2].y;
}

bool CPWindow::Create(const std::string& name, float textureWidth, float textureHeight, float x, float y, float w,
                      float h, float u, float v, float uw, float vh) {
    SetPlace(name, x - kPixelCentre, y - kPixelCentre);
    SetVisible(true);
    BuildQuad(w, h, textureWidth, textureHeight, u, v, uw, vh);
    return true;
}

bool CPWindow::Load(CPSectionReader& reader, float textureWidth, float textureHeight) {
    std::string line;
    reader.ReadLine(line);
    const ElementLine element = SplitElementLine(line);
    const std::vector<std::string>& fields = element.fields;
    SetPlace(element.name, Field(fields, 0) - kPixelCentre, Field(fields, 1) - kPixelCentre);
    float w = Field(fields, 2);
    float h = Field(fields, 3);
    // Fields 8 and 9 are optional; without field 8 the shown flag keeps its current value, and any
    // text but "false" shows the window.
    if (fields.size() > 8) {
        SetVisible(fields[8] != "false");
        if (fields.size() > 9) {
            // For example, w = 512 on a 1280-pixel-wide screen becomes 1280 * 512 / 1024 = 640;
            // any other placement word moves the already shifted position instead of resizing.
            if (fields[9] == "stretch") {
                w = static_cast<float>(g_Settings.screenWidth) * w * kStretchX;
                h = static_cast<float>(g_Settings.screenHeight) * h * kStretchY;
            } else {
                AlignToScreen(x_, y_, fields[9]);
            }
        }
    }
    BuildQuad(w, h, textureWidth, textureHeight, Field(fields, 4), Field(fields, 5), Field(fields, 6),
              Field(fields, 7));
    return true;
}

void CPWindow::BuildQuad(float w, float h, float textureWidth, float textureHeight, float u, float v, float uw,
                         float vh) {
    const float left = u / textureWidth;
    const float top = v / textureHeight;
    // For example, u = 256 in a 512-texel texture gives a left coordinate of 0.5.
    vertices_ = InterfaceQuad(0.0f, 0.0f, w, h, TextureRect{left, top, left + uw / textureWidth, top + vh / textureHeight});
    // The quad is built with new vertices, so the stored colour has to be written into their
    // diffuse again.
    SetColour(colour_);
}

void CPWindow::SetSize(float w, float h) {
    const std::array<float, 4> xs = {0.0f, w, w, 0.0f};
    const std::array<float, 4> ys = {0.0f, 0.0f, h, h};
    for (size_t i = 0; i < vertices_.size(); ++i) {
        vertices_[i].x = xs[i];
        vertices_[i].y = ys[i];
    }
}

const uint16_t* CPWindow::GetIndices() const { return kQuadIndices.data(); }

void CPWindow::SetColour(uint32_t colour) {
    colour_ = colour;
    for (CPVertex& vertex : vertices_) {
        vertex.diffuse = colour;
    }
}

bool CPWindow::MouseOver(float, float) {
    SendToInterfaceScripts("mouse_window_over", name_);
    return false;
}

bool CPWindow::MouseOut(float, float) {
    SendToInterfaceScripts("mouse_window_out", name_);
    return false;
}

bool CPWindow::MouseUp(int32_t, float x, float y) {
    if (HitTest(x, y)) {
        // A float prints in at most 48 characters with two decimals.
        char position[128];
        // The parameters look like "name,12.00,34.50", with the position given in screen pixels.
        std::snprintf(position, sizeof(position), ",%.2f,%.2f", x, y);
        SendToOwnerScript("window", name_ + position);
    }
    return false;
}

void CPWindow::SendToOwnerScript(const std::string& command, const std::string& params) const {
    CPScriptManager* const scripts = GetScriptManager();
    if (owner_ != nullptr && scripts != nullptr) {
        scripts->SendCommandByObject(owner_->GetScript(), command, params);
    }
}
