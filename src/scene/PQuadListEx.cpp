/*
 * Keeps flat spots in the world on top of the base particle list. Each added particle gets a quad
 * built once and stored in quads_ at the same index as the particle. Update buries spots that are
 * past their life or too far from the camera's target, and CloseUp keeps quads_ aligned with the
 * particles. Each fill only recolours the stored quads, sets their atlas frame and copies them
 * out.
 */
#include "scene/PQuadListEx.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/FrameValues.h"
#include "scene/CurrentCamera.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Each corner lies kLift along the spot's own z before rotation and translation.
constexpr float kLift = 0.03f;
// The last part of a spot's life, in which it fades.
constexpr float kFadeTail = 0.4f;
// Two triangles over BuildQuad's corners: 0,1,2 and 0,2,3.
constexpr uint16_t kSpotOrder[6] = {0, 1, 2, 0, 2, 3};

// Only x and y are compared, so a spot at any height is kept while it is inside a 40-unit square
// around the target.
bool FarFrom(const D3DXVECTOR3& position, const D3DXVECTOR3& target) {
    return position.x < target.x - CPQuadListEx::kKeepDistance || position.x > target.x + CPQuadListEx::kKeepDistance ||
           position.y < target.y - CPQuadListEx::kKeepDistance || position.y > target.y + CPQuadListEx::kKeepDistance;
}

}  // namespace

CPQuadListEx::Quad CPQuadListEx::BuildQuad(const QuadParticle& p) const {
    D3DXMATRIX aboutZ;
    D3DXMATRIX aboutY;
    D3DXMATRIX aboutX;
    D3DXMATRIX move;
    plat::gfxx::D3DXMatrixRotationZ(&aboutZ, p.velocity.z);
    plat::gfxx::D3DXMatrixRotationY(&aboutY, p.velocity.y);
    plat::gfxx::D3DXMatrixRotationX(&aboutX, p.velocity.x);
    plat::gfxx::D3DXMatrixTranslation(&move, p.position.x, p.position.y, p.position.z);
    // Row-vector order: the corners turn about z, then y, then x, and then move to the position.
    const D3DXMATRIX placement = aboutZ * aboutY * aboutX * move;
    const float s = p.size;
    const float corners[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        const D3DXVECTOR3 local(corners[i][0], corners[i][1], kLift);
        D3DXVECTOR3 placed;
        plat::gfxx::D3DXVec3TransformCoord(&placed, &local, &placement);
        quad[i] = CPVertex{placed.x, placed.y, placed.z, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0};
    }
    // Frame 0 is a placeholder; FillVertices sets the real frame on each fill when there is an
    // atlas.
    SetFrameCoordinates(quad.data(), 0);
    return quad;
}

void CPQuadListEx::AddQuad(QuadParticle particle) {
    particles_.push_back(std::move(particle));
    // The quad is pushed right after the particle, so quads_[i] always belongs to particles_[i].
    Prepare(particles_.back());
    quads_.push_back(BuildQuad(particles_.back()));
    hasParticles_ = true;
}

void CPQuadListEx::Clear() {
    CPQuadList::Clear();
    quads_.clear();
}

void CPQuadListEx::Update() {
    const CPPerspectiveCamera* const camera = CurrentCamera();
    const D3DXVECTOR3 target = camera == nullptr ? D3DXVECTOR3() : camera->GetTarget();
    for (QuadParticle& p : particles_) {
        if (p.dead) {
            continue;
        }
        // Aging follows this check, so a spot is buried one pass after its age passes its life.
        if (FarFrom(p.position, target) || p.age > p.life) {
            Bury(p);
            continue;
        }
        p.age += DeltaTime;
    }
    EndUpdate();
}

// The quads close up with their particles.
void CPQuadListEx::CloseUp() {
    size_t kept = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        if (!particles_[i].dead) {
            // This has to run before the base CloseUp, whose dead particles pick the quads to
            // keep.
            quads_[kept++] = quads_[i];
        }
    }
    quads_.resize(kept);
    CPQuadList::CloseUp();
}

uint32_t CPQuadListEx::SpotColour(const QuadParticle& p) const {
    // The colour stays full white until the age passes 60% of the life.
    if (!p.fade || !(p.life - p.life * kFadeTail < p.age)) {
        return 0xFFFFFFFF;
    }
    if (!(p.life > p.age)) {
        return 0;
    }
    // Grey fills alpha and all three colour bytes. For example, life 10 and age 9 give 1 * 256 /
    // 10 * 2.5 = 64, so the colour is 0x40404040.
    const uint32_t grey = static_cast<uint32_t>(static_cast<int64_t>((p.life - p.age) * 256.0f / p.life * 2.5f)) & 0xFFu;
    return grey * 0x01010101u;
}

void CPQuadListEx::FillVertices(CPVertex* vertices, uint16_t* indices, uint16_t base, int32_t) {
    for (size_t i = 0; i < particles_.size(); ++i) {
        const QuadParticle& p = particles_[i];
        if (p.dead) {
            continue;
        }
        Quad& quad = quads_[i];
        const uint32_t colour = SpotColour(p);
        for (CPVertex& vertex : quad) {
            vertex.diffuse = colour;
        }
        if (HasAtlas()) {
            SetFrameCoordinates(quad.data(), FrameAt(p));
        }
        // Only living spots are written, one quad each, which matches GetVertexCount.
        std::copy(quad.begin(), quad.end(), vertices);
        WriteQuadIndices(indices, base, kSpotOrder);
        vertices += 4;
        indices += 6;
        base = static_cast<uint16_t>(base + 4);
    }
}
