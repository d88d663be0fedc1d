#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "scene/PRenderObject.h"
#include "scene/QuadParticle.h"

// One colour key of a particle's life: alpha, red, green, blue (0..1) and
// the half size.
struct QuadKey {
    float a = 0.0f;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float size = 0.0f;
};

// All living particles of one particle definition. Each pass moves and ages
// them; each frame draws every one as a square facing the camera, coloured by
// the colour keys or faded out, optionally run through a frame atlas or
// stretched along its flight as a streak. The particles lie side by side in
// the order they were added, and are drawn in that order. One that dies stays
// in its place, skipped, until the dead are a quarter of the list; the living
// then close up over them. A full budget churning through its particles
// every pass is so one walk through memory, with few particles moved.
class CPQuadList : public CPRenderObject {
public:
    // Hands a follow-up record to whoever spawns particles.
    using Spawner = std::function<void(const ParticleSpawnRecord&)>;

    CPQuadList() : CPRenderObject(nullptr) {}

    bool GetBatchFlag() const override { return false; }
    void SetBatchFlag(bool) override {}
    int32_t GetVertexCount() const override { return 4 * static_cast<int32_t>(GetParticleCount()); }
    int32_t GetIndexCount() const override { return 6 * static_cast<int32_t>(GetParticleCount()); }
    void FillVertices(CPVertex* vertices, uint16_t* indices, uint16_t base, int32_t unused) override;
    bool IsMadeOfQuads() const override { return true; }
    void FillIndices(uint16_t*, int32_t, uint16_t*, uint16_t*) override {}
    // The particles move every pass.
    CPFillMark GetFillMark() const override { return {}; }

    // Moves and ages the particles by the frame time, spawns the follow-ups
    // of those past half their life and drops the dead. A particle's
    // callback may change the particle but not add to or clear the list.
    virtual void Update();
    virtual void AddQuad(QuadParticle particle);
    virtual void Clear();

    // Frames run left to right, then top to bottom; fewer than one column or
    // row means no atlas.
    void SetAtlas(int32_t columns, int32_t rows);
    void AddKey(const QuadKey& key) { keys_.push_back(key); }
    // Colour (ARGB) and half size at t of the life, 0..1; one key holds.
    void EvaluateKeys(float t, uint32_t& colour, float& size) const;
    void SetSpawner(Spawner spawner) { spawner_ = std::move(spawner); }

    bool HasParticles() const { return hasParticles_; }
    // The living particles.
    size_t GetParticleCount() const { return particles_.size() - dead_; }
    // Visits the living particles in the order they were added.
    template <class Visit>
    void ForEachParticle(Visit&& visit) const {
        for (const QuadParticle& particle : particles_) {
            if (!particle.dead) {
                visit(particle);
            }
        }
    }

protected:
    bool HasAtlas() const { return atlas_; }
    // The atlas frame shown at the particle's age.
    int32_t FrameAt(const QuadParticle& particle) const;
    // Texture coordinates of the four corners of a frame, or of the whole
    // texture without an atlas.
    void SetFrameCoordinates(CPVertex* quad, int32_t frame) const;
    // Frame rate and previous position of a particle joining the list.
    void Prepare(QuadParticle& particle) const;
    // The particle is skipped from now on and dropped when the living next
    // close up; what it holds on to is let go at once.
    void Bury(QuadParticle& particle);
    // Closes up once the dead are a quarter of the list, and notes whether
    // any particle is left.
    void EndUpdate();
    // Drops the dead, the living keeping their order.
    virtual void CloseUp();

    // The living and the dead not yet dropped, in the order they were added.
    std::vector<QuadParticle> particles_;
    size_t dead_ = 0;
    bool hasParticles_ = false;

private:
    // The follow-up may join this list, moving its particles: the particle
    // is not to be used after.
    void SpawnFollowUp(QuadParticle& particle) const;
    void FillCameraQuad(const QuadParticle& particle, float half, uint32_t colour, CPVertex* quad) const;
    void FillStreak(const QuadParticle& particle, float half, uint32_t colour, CPVertex* quad) const;

    std::vector<QuadKey> keys_;
    bool atlas_ = false;
    int32_t rows_ = 1;
    int32_t columns_ = 1;
    std::vector<float> uTable_;
    std::vector<float> vTable_;
    int32_t frameCount_ = 0;
    float cellWidth_ = 1.0f;
    float cellHeight_ = 1.0f;
    Spawner spawner_;
};

// Writes the six indices of a quad at base in the given corner order.
void WriteQuadIndices(uint16_t* indices, uint16_t base, const uint16_t (&order)[6]);
