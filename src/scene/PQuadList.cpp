/*
 * Keeps a list of textured quad particles and turns them into vertices each frame. Update moves
 * each live particle, spawns its one follow-up at half its life, and buries it once its age passes
 * its life. Dead entries stay in place until a quarter of the list is dead, then are erased
 * together. FillVertices draws each live particle as a quad facing the camera, or as a streak
 * along its motion when no atlas is set. Colour comes from the colour keys, or else from the fade,
 * and texture coordinates come from the atlas frame that its age reaches.
 */
#include "scene/PQuadList.h"

#include <cmath>
#include <utility>

#include "core/FrameValues.h"
#include "scene/CurrentCamera.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

namespace {

// The two orders wind their triangles in opposite directions.
constexpr uint16_t kCameraQuadOrder[6] = {0, 2, 1, 0, 3, 2};
constexpr uint16_t kStreakOrder[6] = {0, 1, 2, 0, 2, 3};

bool NoZeroComponent(const D3DXVECTOR3& v) { return v.x != 0.0f && v.y != 0.0f && v.z != 0.0f; }

// Truncates toward zero and keeps the low 8 bits, so 255.9 gives 255 and 256 gives 0.
uint32_t LowByte(float value) { return static_cast<uint32_t>(static_cast<int64_t>(value)) & 0xFFu; }

// Alpha falling from full at birth to nothing at death; 0 at age 0, where
// 256 wraps to 0.
uint32_t FadeColour(const QuadParticle& p) {
    // For example, life 2 and age 0.5 give 1.5 * 256 / 2 = 192.
    const uint32_t alpha = p.life > p.age ? LowByte((p.life - p.age) * 256.0f / p.life) : 0u;
    return (alpha << 24) + 0xFFFFFFu;
}

}  // namespace

void WriteQuadIndices(uint16_t* indices, uint16_t base, const uint16_t (&order)[6]) {
    // Base is the index of the quad's first vertex in the shared buffer.
    for (int i = 0; i < 6; ++i) {
        indices[i] = static_cast<uint16_t>(base + order[i]);
    }
}

void CPQuadList::SetAtlas(int32_t columns, int32_t rows) {
    // Non-positive sizes switch the atlas off but leave the old tables in place.
    atlas_ = columns > 0 && rows > 0;
    if (!atlas_) {
        return;
    }
    columns_ = columns;
    rows_ = rows;
    frameCount_ = columns * rows;
    cellWidth_ = 1.0f / static_cast<float>(columns);
    cellHeight_ = 1.0f / static_cast<float>(rows);
    uTable_.resize(frameCount_);
    vTable_.resize(frameCount_);
    for (int32_t frame = 0; frame < frameCount_; ++frame) {
        // For example, with 4 columns and 2 rows, frame 5 starts at u = 1 * 0.25 and v = 1 * 0.5.
        uTable_[frame] = static_cast<float>(frame % columns) * cellWidth_;
        vTable_[frame] = static_cast<float>(frame / columns) * cellHeight_;
    }
}

void CPQuadList::Prepare(QuadParticle& particle) const {
    particle.previous = particle.position;
    // The rate runs through every atlas frame exactly once over the particle's life.
    particle.frameRate = static_cast<float>(frameCount_) / particle.life;
}

void CPQuadList::AddQuad(QuadParticle particle) {
    particles_.push_back(std::move(particle));
    Prepare(particles_.back());
    hasParticles_ = true;
}

void CPQuadList::Clear() {
    particles_.clear();
    dead_ = 0;
    hasParticles_ = false;
}

void CPQuadList::Bury(QuadParticle& particle) {
    particle.dead = true;
    particle.followUp.reset();
    // Dropping these releases the follow-up and the object's reference as soon as the particle
    // dies, not only when it is erased.
    particle.callbackObject = nullptr;
    ++dead_;
}

void CPQuadList::EndUpdate() {
    // Compacts once at least a quarter of the list is dead; for example, 3 dead out of 12
    // qualifies.
    if (dead_ > 0 && dead_ * 4 >= particles_.size()) {
        CloseUp();
    }
    hasParticles_ = GetParticleCount() > 0;
}

void CPQuadList::CloseUp() {
    std::erase_if(particles_, [](const QuadParticle& particle) { return particle.dead; });
    dead_ = 0;
}

void CPQuadList::Update() {
    const float dt = DeltaTime;
    // Follow-ups may join this very list while it is walked; they are
    // appended, so the walk reaches them in this pass.
    for (size_t i = 0; i < particles_.size(); ++i) {
        QuadParticle* p = &particles_[i];
        if (p->dead) {
            continue;
        }
        if (p->streak && NoZeroComponent(p->velocity)) {
            p->lastDirection = p->velocity;
        }
        p->velocity += p->acceleration * dt;
        p->position += p->velocity * dt;
        p->size += p->growth * dt;
        if (p->followUp && p->life * 0.5f < p->age) {
            SpawnFollowUp(*p);
            // The spawner may append to this list and move its storage, so the pointer is taken
            // again.
            p = &particles_[i];
        }
        // Age is checked before it grows, so a particle is drawn for one pass past its life before
        // it dies.
        if (p->age > p->life) {
            Bury(*p);
            continue;
        }
        p->age += dt;
        if (p->callback != nullptr) {
            p->callback(p->callbackObject.Get(), *p);
        }
    }
    EndUpdate();
}

void CPQuadList::SpawnFollowUp(QuadParticle& p) const {
    // Moved out, so it fires once; its position is relative to the particle that spawned it.
    const std::unique_ptr<ParticleSpawnRecord> followUp = std::move(p.followUp);
    followUp->position += p.position;
    if (spawner_) {
        spawner_(*followUp);
    }
}

void CPQuadList::EvaluateKeys(float t, uint32_t& colour, float& size) const {
    const size_t n = keys_.size();
    // If t is 0 or less, or there is only one key, the first key is used; if t is 1 or more, the
    // last key is used. The caller ensures there is at least one key.
    QuadKey key = t <= 0.0f || n == 1 ? keys_.front() : keys_.back();
    if (t > 0.0f && t < 1.0f && n > 1) {
        const float span = static_cast<float>(n - 1);
        const size_t i = static_cast<size_t>(span * t);
        // For example, with 3 keys and t = 0.75: span 2, i = 1, f = 0.5, so the result is halfway
        // between keys 1 and 2.
        const float f = (t - static_cast<float>(i) / span) * span;
        const QuadKey& from = keys_[i];
        const QuadKey& to = keys_[i + 1];
        key = QuadKey{from.a + (to.a - from.a) * f, from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f,
                      from.b + (to.b - from.b) * f, from.size + (to.size - from.size) * f};
    }
    colour = LowByte(key.a * 255.0f) << 24 | LowByte(key.r * 255.0f) << 16 | LowByte(key.g * 255.0f) << 8 |
             LowByte(key.b * 255.0f);
    size = key.size;
}

int32_t CPQuadList::FrameAt(const QuadParticle& particle) const {
    const double frames = static_cast<double>(particle.frameRate) * particle.age;
    if (!std::isfinite(frames) || frames < 0.0) {
        return 0;
    }
    // For example, 8 frames over life 2 gives a rate of 4; age 0.9 gives frame 3, and age 2.1
    // gives 8.4, which wraps to frame 0.
    return static_cast<int32_t>(std::fmod(std::trunc(frames), static_cast<double>(frameCount_)));
}

void CPQuadList::SetFrameCoordinates(CPVertex* quad, int32_t frame) const {
    const float u = atlas_ ? uTable_[frame] : 0.0f;
    const float v = atlas_ ? vTable_[frame] : 0.0f;
    const float w = atlas_ ? cellWidth_ : 1.0f;
    const float h = atlas_ ? cellHeight_ : 1.0f;
    // The corner order matches the corners in FillCameraQuad and FillStreak.
    const float corners[4][2] = {{u, v}, {u + w, v}, {u + w, v + h}, {u, v + h}};
    for (int i = 0; i < 4; ++i) {
        quad[i].u0 = corners[i][0];
        quad[i].v0 = corners[i][1];
    }
}

void CPQuadList::FillVertices(CPVertex* vertices, uint16_t* indices, uint16_t base, int32_t) {
    for (QuadParticle& p : particles_) {
        if (p.dead) {
            continue;
        }
        float half = p.growth * p.age + p.size;
        uint32_t colour = 0xFFFFFFFF;
        if (!keys_.empty()) {
            // With keys, the key's size replaces the grown size, and the key colour takes
            // precedence over the fade.
            EvaluateKeys(p.age / p.life, colour, half);
        } else if (p.fade) {
            colour = FadeColour(p);
        }
        if (!atlas_ && p.streak) {
            FillStreak(p, half, colour, vertices);
            WriteQuadIndices(indices, base, kStreakOrder);
        } else {
            FillCameraQuad(p, half, colour, vertices);
            WriteQuadIndices(indices, base, kCameraQuadOrder);
        }
        // A paused frame keeps the previous position, so a streak keeps its direction.
        if (DeltaTime > 0.0f) {
            p.previous = p.position;
        }
        vertices += 4;
        indices += 6;
        base = static_cast<uint16_t>(base + 4);
    }
}

void CPQuadList::FillCameraQuad(const QuadParticle& p, float half, uint32_t colour, CPVertex* quad) const {
    D3DXMATRIX placement = FacingMatrix(p.position);
    if (p.angle != 0.0f) {
        D3DXMATRIX turn;
        plat::gfxx::D3DXMatrixRotationZ(&turn, p.angle);
        // The angle turns the quad in its own plane before it is placed.
        placement = turn * placement;
    }
    const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (int i = 0; i < 4; ++i) {
        const D3DXVECTOR3 local(corners[i][0], corners[i][1], 0.0f);
        D3DXVECTOR3 placed;
        plat::gfxx::D3DXVec3TransformCoord(&placed, &local, &placement);
        quad[i] = CPVertex{placed.x, placed.y, placed.z, 0, 0, 0, colour, 0, 0, 0, 0, 0};
    }
    SetFrameCoordinates(quad, atlas_ ? FrameAt(p) : 0);
}

void CPQuadList::FillStreak(const QuadParticle& p, float half, uint32_t colour, CPVertex* quad) const {
    D3DXVECTOR3 direction = p.position - p.previous;
    plat::gfxx::D3DXVec3Normalize(&direction, &direction);
    float speed = plat::gfxx::D3DXVec3Length(&p.velocity);
    if (speed == 0.0f) {
        speed = plat::gfxx::D3DXVec3Length(&p.lastDirection);
    }
    // The streak's length grows with both its size and its speed; for example, half 0.1 and speed
    // 4 give a length of 2.
    const D3DXVECTOR3 head = p.position + direction * (5.0f * half * speed);
    const CPPerspectiveCamera* const camera = CurrentCamera();
    const D3DXVECTOR3 fromEye = p.position - (camera == nullptr ? D3DXVECTOR3() : camera->GetEye());
    const D3DXVECTOR3 along = head - p.position;
    D3DXVECTOR3 across;
    // Perpendicular to both the line of sight and the streak, so the ribbon shows its face to the
    // eye. Without a camera, the eye is taken to be at the origin.
    plat::gfxx::D3DXVec3Cross(&across, &fromEye, &along);
    plat::gfxx::D3DXVec3Normalize(&across, &across);
    across *= half;
    const D3DXVECTOR3 corners[4] = {p.position - across, p.position + across, head + across, head - across};
    for (int i = 0; i < 4; ++i) {
        quad[i] = CPVertex{corners[i].x, corners[i].y, corners[i].z, 0, 0, 0, colour, 0, 0, 0, 0, 0};
    }
    SetFrameCoordinates(quad, 0);
}
