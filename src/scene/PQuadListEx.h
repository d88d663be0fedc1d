#pragma once

#include <array>
#include <vector>

#include "scene/PQuadList.h"

// Spots: particles laid down once as flat squares in the world (scorch
// marks, splashes). Their quads are built when they are added and only
// recoloured afterwards; they fade at the end of their life and go when the
// camera looks more than 20 units away from them.
class CPQuadListEx : public CPQuadList {
public:
    static constexpr float kKeepDistance = 20.0f;

    void FillVertices(CPVertex* vertices, uint16_t* indices, uint16_t base, int32_t unused) override;
    // Drops spots far from the camera's target and the dead; ages the rest.
    void Update() override;
    // The particle's velocity gives the spot's rotation about x, y and z.
    void AddQuad(QuadParticle particle) override;
    void Clear() override;

protected:
    void CloseUp() override;

private:
    using Quad = std::array<CPVertex, 4>;

    Quad BuildQuad(const QuadParticle& particle) const;
    uint32_t SpotColour(const QuadParticle& particle) const;

    // One quad per particle, in the order of the particles.
    std::vector<Quad> quads_;
};
