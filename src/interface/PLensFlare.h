#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interface/FlareFile.h"
#include "interface/PInterface.h"

// A lens flare drawn as a screen interface: one translucent window per
// element of its description, laid along the line from a source point on
// the screen through the screen centre, fading in while the source is
// visible and out while it is not. Whoever knows where the source is sets
// it each pass and calls Update in place of Draw.
class CPLensFlare : public CPInterface {
public:
    // Opacity change per millisecond since the last step: a whole fade
    // takes 5.1 s.
    static constexpr float kFadePerMillisecond = 0.05f;
    static constexpr float kOpaque = 255.0f;

    CPLensFlare() = default;

    int32_t GetObjectSize() const override { return sizeof(CPLensFlare); }

    // Reads "Data\Interface\<name>.int" into one window an element, named
    // by its index, with the material of layer 200 + layer, "lensflare.fx"
    // and the first element's texture. The flare keeps its own name and
    // has no script. A missing file, or a flare refused for the memory it
    // would take, gives no elements.
    void Load(const std::string& name, int32_t layer) override;
    // One drawing step: the fade, the elements along the flare line at the
    // fade's opacity, then the quads drawn.
    void Update();

    void SetSource(int32_t x, int32_t y) {
        sourceX_ = x;
        sourceY_ = y;
    }
    void SetSourceVisible(bool visible) { sourceVisible_ = visible; }

    const std::vector<FlareElement>& GetFlares() const { return flares_; }
    bool IsSourceVisible() const { return sourceVisible_; }
    float GetFade() const { return fade_; }

private:
    // The element's window, its half size noted in the element.
    CPRefPtr<CPWindow> MakeElementWindow(FlareElement& element, size_t index);
    void StepFade();
    void PlaceElements();

    std::vector<FlareElement> flares_;
    bool sourceVisible_ = false;
    int32_t sourceX_ = 0;
    int32_t sourceY_ = 0;
    float fade_ = 0.0f;
    // The clock at the last step; none before the first, whose step fades
    // nothing.
    bool stepped_ = false;
    uint32_t lastStepTime_ = 0;
};
