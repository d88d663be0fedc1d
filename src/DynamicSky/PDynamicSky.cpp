/*
 * Runs a sky dome whose band colours, rotation and orbiting bodies move between keyframes, while
 * weather states fade cloud layers in and out. Load parses a sky file inside an AssetLoad, and
 * Build sets up the dome, bodies, layers and weather from it. Each Update advances the current
 * values by a fixed day step along rates computed in BeginSegment, recolours the dome and bodies,
 * and moves to the next keyframe once the current one's duration has passed. Then it steps the
 * weather. At night, colours are blended towards a dimmed form by the share of the weather fade.
 */
#include "DynamicSky/PDynamicSky.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "DynamicSky/SkyRenderStates.h"
#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/PathResolver.h"
#include "platform/Random.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;
using plat::gfxx::D3DXVECTOR4;

namespace {

constexpr float kPi = 3.14159265f;
void ClampColour(D3DXVECTOR3& colour) {
    colour.x = std::clamp(colour.x, 0.0f, 255.0f);
    colour.y = std::clamp(colour.y, 0.0f, 255.0f);
    colour.z = std::clamp(colour.z, 0.0f, 255.0f);
}

// Every interpolated value of `key` moved by `rate` x `step`; the single
// colours and the dome alpha stay within 0..255.
void Advance(SkyKeyframe& key, const SkyKeyframe& rate, float step) {
    // Only bands present in both keyframes move, so keyframes with different band counts never
    // read past either one.
    for (size_t b = 0; b < key.bands.size() && b < rate.bands.size(); ++b) {
        key.bands[b] += rate.bands[b] * step;
    }
    for (auto [colour, change] : {std::pair{&key.ambient, &rate.ambient}, std::pair{&key.sun, &rate.sun},
                                  std::pair{&key.fog, &rate.fog}, std::pair{&key.extraColours[0], &rate.extraColours[0]},
                                  std::pair{&key.extraColours[1], &rate.extraColours[1]}}) {
        *colour += *change * step;
        ClampColour(*colour);
    }
    key.domeAlpha = std::clamp(key.domeAlpha + rate.domeAlpha * step, 0.0f, 255.0f);
    key.rotation += rate.rotation * step;
    for (int i = 0; i < 3; ++i) {
        key.values[i] += rate.values[i] * step;
    }
    for (size_t u = 0; u < key.orbitAngles.size() && u < rate.orbitAngles.size(); ++u) {
        key.orbitAngles[u] += rate.orbitAngles[u] * step;
        key.bodySizes[u] += rate.bodySizes[u] * step;
    }
}

// Per-second change from `from` to `to` over `from`'s duration; none for a
// duration that is not positive. Orbits leaving the last keyframe run on
// forwards through a full turn.
SkyKeyframe Rates(const SkyKeyframe& from, const SkyKeyframe& to, bool wrapOrbits) {
    const float perSecond = from.duration > 0.0f ? 1.0f / from.duration : 0.0f;
    // Starting from a copy of `from` keeps the fields that are not rates, such as duration,
    // effects and texture steps.
    SkyKeyframe rate = from;
    for (size_t b = 0; b < rate.bands.size() && b < to.bands.size(); ++b) {
        rate.bands[b] = (to.bands[b] - from.bands[b]) * perSecond;
    }
    rate.domeAlpha = (to.domeAlpha - from.domeAlpha) * perSecond;
    rate.rotation = (to.rotation - from.rotation) * perSecond;
    for (int i = 0; i < 3; ++i) {
        rate.values[i] = (to.values[i] - from.values[i]) * perSecond;
    }
    rate.ambient = (to.ambient - from.ambient) * perSecond;
    rate.sun = (to.sun - from.sun) * perSecond;
    rate.fog = (to.fog - from.fog) * perSecond;
    for (int i = 0; i < 2; ++i) {
        rate.extraColours[i] = (to.extraColours[i] - from.extraColours[i]) * perSecond;
    }
    for (size_t u = 0; u < rate.orbitAngles.size() && u < to.orbitAngles.size(); ++u) {
        rate.bodySizes[u] = (to.bodySizes[u] - from.bodySizes[u]) * perSecond;
        // Wrapping takes a full turn off the start angle. Going from 6.0 to 0.2 over 10 gives (0.2
        // - (6.0 - 6.283)) / 10, about 0.048 per second forwards, instead of -0.58 backwards.
        const float start = wrapOrbits ? from.orbitAngles[u] - 2.0f * kPi : from.orbitAngles[u];
        rate.orbitAngles[u] = (to.orbitAngles[u] - start) * perSecond;
    }
    return rate;
}

// The night variant: the chosen component v as (v - 20, v - 20, v), never
// below 0.
D3DXVECTOR3 NightColour(const D3DXVECTOR3& colour, int32_t channel) {
    // The channel is clamped to 0..2, so any stored value picks x, y or z. For example, v = 50
    // gives (30, 30, 50), and v = 12 gives (0, 0, 12).
    const float v = (&colour.x)[std::clamp(channel, 0, 2)];
    const float dimmed = v <= 20.0f ? 0.0f : v - 20.0f;
    return D3DXVECTOR3(dimmed, dimmed, v);
}

// Linear blend: a share of 0 keeps `from`, and a share of 1 gives `to`.
D3DXVECTOR3 Towards(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float share) { return from + (to - from) * share; }

uint32_t DomeColour(float alpha, const D3DXVECTOR3& colour, float glow) {
    // Alpha goes in the top byte, then red, green and blue. Each colour channel is raised by the
    // glow and capped at 255 before ColourByte converts it.
    const auto channel = [glow](float value) { return static_cast<uint32_t>(ColourByte(std::min(value + glow, 255.0f))); };
    return static_cast<uint32_t>(ColourByte(alpha)) << 24 | channel(colour.x) << 16 | channel(colour.y) << 8 |
           channel(colour.z);
}

}  // namespace

// The sun light is directional; UpdateBodies sets its direction and colour later.
CPDynamicSky::CPDynamicSky() { sunLight_.Type = plat::gfx::D3DLIGHT_DIRECTIONAL; }

CPDynamicSky::~CPDynamicSky() = default;

CPCloudLayer* CPDynamicSky::FindLayer(const std::string& name) const {
    // Gives null for a name not listed by the sky, and the weather code then treats it as no
    // layer.
    const auto it = layers_.find(name);
    return it != layers_.end() ? it->second.get() : nullptr;
}

bool CPDynamicSky::Load(const std::string& name) {
    // Build only runs when the file is read and parsed. Otherwise the sky stays unbuilt, but the
    // second effect is still loaded and the load's own result is returned.
    const bool built = AssetLoad::Build("Sky " + CloudsPath(name), [&](AssetLoad& load) {
        const auto file = load.Read(CloudsPath(name), "Sky " + name);
        SkyDescription sky;
        if (file->read && ReadSkyFile(name, file->bytes.data(), static_cast<int32_t>(file->bytes.size()), sky)) {
            Build(sky);
        }
    });
    LoadSecondEffect("data/effects/skyscape_light.fx");
    return built;
}

// Needs at least one keyframe, and a first keyframe index inside them, because keyframes_[0] and
// BeginSegment index them directly.
void CPDynamicSky::Build(const SkyDescription& sky) {
    timeSpeed_ = sky.timeSpeed;
    BuildDome(sky.radius, sky.segments, sky.centre, sky.verticalScale);
    LoadTexture(sky.domeTexture);
    LoadEffect(sky.domeEffect);
    bands_ = sky.bands;
    ringsPerBand_ = sky.RingsPerBand();
    keyframes_ = sky.keyframes;
    currentKeyframe_ = sky.firstKeyframe;
    for (const SkyBodyDescription& description : sky.bodies) {
        auto body = std::make_unique<CPSkyBody>();
        body->SetEffectNames(sky.bodyEffects[0], sky.bodyEffects[1]);
        body->SetOrbit(description.pole, description.distance, description.angleOffset);
        for (const std::string& texture : description.textures) {
            body->AddTexture(texture);
        }
        body->Build(description.halfSize);
        bodies_.push_back(std::move(body));
    }
    LoadLayers(sky.cloudLayers);
    // The weather cycle starts after the layers exist, because its first state looks up its layer
    // by name.
    weather_.Load(sky.weatherFile);
    StartWeatherCycle();
    rate_ = keyframes_[0];
    BeginSegment();
}

// Every spelling of one layer file names one layer, made once: its clouds
// would only be made again.
void CPDynamicSky::LoadLayers(const std::vector<std::string>& names) {
    std::unordered_map<std::string, std::shared_ptr<CPCloudLayer>> byFile;
    for (const std::string& name : names) {
        // operator[] creates an empty entry the first time a key is seen, so a null pointer marks
        // a file not yet loaded. Later spellings reuse that entry.
        std::shared_ptr<CPCloudLayer>& layer = byFile[PathKey(name)];
        if (layer == nullptr) {
            layer = std::make_shared<CPCloudLayer>();
            layer->Load(name);
        }
        // layers_ is keyed by the name as written, so a weather state finds its layer under any
        // listed spelling, and all spellings share one object.
        layers_[name] = layer;
    }
}

void CPDynamicSky::BuildDome(float radius, int32_t segments, const D3DXVECTOR3& centre, float verticalScale) {
    radius_ = radius;
    segments_ = segments;
    centre_ = centre;
    verticalScale_ = verticalScale;
    // With zero or fewer segments the dome gets no vertices, although radius, centre and scale are
    // still recorded.
    if (segments <= 0) {
        return;
    }
    // Rings run from the horizon (theta of pi/2, i = 0) up a quarter turn to the top. With 16
    // segments, quarter is 4 and the step is 22.5 degrees, giving 5 rings of 17 vertices each, 85
    // in all.
    const int32_t quarter = segments / 4;
    const float step = (360.0f / static_cast<float>(segments)) * (kPi / 180.0f);
    std::vector<CPVertex> vertices;
    for (int32_t i = 0; i <= quarter; ++i) {
        const float theta = kPi / 2.0f - static_cast<float>(i) * step;
        for (int32_t j = 0; j <= segments; ++j) {
            const float phi = static_cast<float>(j) * step;
            const D3DXVECTOR3 position(centre.x + radius * std::sin(theta) * std::cos(phi),
                                       centre.y + radius * std::sin(theta) * std::sin(phi),
                                       centre.z + verticalScale * radius * std::cos(theta));
            D3DXVECTOR3 normal;
            const D3DXVECTOR3 inward = -position;
            D3DXVec3Normalize(&normal, &inward);
            // Normals point from the vertex towards the origin, not towards the dome centre.
            // Texture u wraps twice around the dome, and v reaches 1.5 × quarter/(quarter + 1) at
            // the top ring, which is 1.2 when quarter is 4.
            vertices.push_back(CPVertex{position.x, position.y, position.z, normal.x, normal.y, normal.z, 0x80FFFFFF,
                                        0, 2.0f * static_cast<float>(j) / static_cast<float>(segments),
                                        1.5f * static_cast<float>(i) / static_cast<float>(quarter + 1), 0.0f, 0.0f});
        }
    }
    std::vector<uint16_t> indices;
    const int32_t row = segments + 1;
    // Two triangles per quad join ring i to ring i + 1; 16 segments give 4 × 16 × 6 = 384 indices.
    for (int32_t i = 0; i < quarter; ++i) {
        for (int32_t j = 0; j < segments; ++j) {
            const int32_t v = row * i + j;
            for (const int32_t index : {v, v + row, v + row + 1, v, v + row + 1, v + 1}) {
                indices.push_back(static_cast<uint16_t>(index));
            }
        }
    }
    Fill(vertices, indices, false);
}

void CPDynamicSky::BeginSegment() {
    const auto count = static_cast<int32_t>(keyframes_.size());
    // The last keyframe's segment runs back to keyframe 0, and only that segment wraps its orbits.
    const int32_t next = currentKeyframe_ + 1 < count ? currentKeyframe_ + 1 : 0;
    current_ = keyframes_[static_cast<size_t>(currentKeyframe_)];
    // night_ starts as a copy of the current keyframe, so its other fields and band count match;
    // MakeNightColours then overwrites only its colours.
    night_ = current_;
    rate_ = Rates(current_, keyframes_[static_cast<size_t>(next)], currentKeyframe_ == count - 1);
    for (size_t u = 0; u < bodies_.size(); ++u) {
        bodies_[u]->SelectEffect(current_.bodyEffects[u]);
        // A texture step of 1 moves that body to its next texture once, at the start of the
        // segment.
        if (current_.textureSteps[u] == 1) {
            bodies_[u]->NextTexture();
        }
    }
}

float CPDynamicSky::FadeShare() const {
    // Gives the fade's share as 0..1. For example, a fade of 2 out of a fadeTime of 4 gives 0.5,
    // and no fade time gives 0.
    return activeState_.fadeTime > 0.0f ? fade_ / activeState_.fadeTime : 0.0f;
}

void CPDynamicSky::MakeNightColours() {
    const int32_t channel = current_.nightChannel;
    for (size_t b = 0; b < current_.bands.size(); ++b) {
        night_.bands[b] = NightColour(current_.bands[b], channel);
    }
    night_.ambient = NightColour(current_.ambient, channel);
    night_.sun = NightColour(current_.sun, channel);
    night_.fog = NightColour(current_.fog, channel);
    for (int i = 0; i < 2; ++i) {
        night_.extraColours[i] = NightColour(current_.extraColours[i], channel);
    }
}

void CPDynamicSky::ColourDome(const std::vector<D3DXVECTOR3>& bands) {
    std::vector<CPVertex>& drawn = DrawnVertices();
    // Each colouring starts from a fresh copy of the source vertices, so the rotation below is
    // never applied on top of the last frame's rotation.
    drawn = GetSourceVertices();
    const int32_t row = segments_ + 1;
    const auto rings = static_cast<int32_t>(drawn.size()) / row;
    D3DXVECTOR3 light;
    D3DXVec3Normalize(&light, &lightPosition_);
    for (int32_t b = 0; b + 1 < bands_; ++b) {
        const D3DXVECTOR3 step = (bands[b + 1] - bands[b]) * (1.0f / static_cast<float>(ringsPerBand_));
        // Band pair b colours rings from b × ringsPerBand_ up to the next band's start. The last
        // pair takes one extra ring, and end is capped at the number of rings. With 3 bands, 2
        // rings per band and 5 rings, pair 0 colours rings 0-1 and pair 1 colours rings 2-4.
        const int32_t end = std::min((b + 1) * ringsPerBand_ + (b + 2 == bands_ ? 1 : 0), rings);
        D3DXVECTOR3 colour = bands[b];
        for (int32_t ring = b * ringsPerBand_; ring < end; ++ring) {
            // The colour steps before it is used, so a pair's last ring reaches the next band's
            // colour. The extra top ring goes one step further and is clamped.
            colour += step;
            ClampColour(colour);
            for (int32_t j = 0; j < row; ++j) {
                CPVertex& vertex = drawn[static_cast<size_t>(ring * row + j)];
                const D3DXVECTOR3 normal(vertex.nx, vertex.ny, vertex.nz);
                // Vertices facing away from the light get up to 56 extra per colour channel; a dot
                // product of -0.5 gives 28, and vertices facing the light get none.
                const float glow = std::min(-56.0f * std::min(D3DXVec3Dot(&normal, &light), 0.0f), 255.0f);
                vertex.diffuse = DomeColour(current_.domeAlpha, colour, glow);
            }
        }
    }
    D3DXMATRIX toCentre;
    D3DXMATRIX turn;
    D3DXMATRIX back;
    D3DXMatrixTranslation(&toCentre, -centre_.x, -centre_.y, -centre_.z);
    D3DXMatrixRotationY(&turn, -current_.rotation);
    D3DXMatrixTranslation(&back, centre_.x, centre_.y, centre_.z);
    // Turns the dome by -rotation about a y axis through its centre: the vertices are moved to the
    // origin, turned, then moved back.
    const D3DXMATRIX about = toCentre * turn * back;
    for (CPVertex& vertex : drawn) {
        const D3DXVECTOR3 from(vertex.x, vertex.y, vertex.z);
        D3DXVECTOR3 to;
        D3DXVec3TransformCoord(&to, &from, &about);
        vertex.x = to.x;
        vertex.y = to.y;
        vertex.z = to.z;
    }
}

void CPDynamicSky::Update(float dt) {
    // With no keyframes nothing runs at all, including the weather.
    if (keyframes_.empty()) {
        return;
    }
    const float weatherStep = dt * timeSpeed_;
    // The fade moves one day step at a time, towards fadeTime while fading in and towards 0
    // otherwise; dt plays no part in it.
    fade_ = fadingIn_ ? std::min(fade_ + kDayStep, activeState_.fadeTime) : std::max(fade_ - kDayStep, 0.0f);
    // Keyframe values advance by the fixed day step, the same unit dayClock_ counts in below.
    Advance(current_, rate_, kDayStep);
    const bool night = IsNight();
    if (night) {
        MakeNightColours();
    }
    const float share = night ? FadeShare() : 0.0f;
    const D3DXVECTOR3 fog = Towards(current_.fog, night_.fog, share);
    SetFogColour(fog.x, fog.y, fog.z);
    // handOut is false only once the sky is warmed up and the sun light has been set; in that case
    // dome colouring, ambient colour and the refill are skipped.
    const bool handOut = !(warmedUp_ && lightSet_);
    if (handOut) {
        // Band colours are blended towards night by the share; by day the share is 0, so these are
        // just the current bands.
        std::vector<D3DXVECTOR3> bands = current_.bands;
        for (size_t b = 0; b < bands.size(); ++b) {
            bands[b] = Towards(current_.bands[b], night_.bands[b], share);
        }
        ColourDome(bands);
    }
    dayClock_ += kDayStep;
    weatherClock_ += weatherStep;
    if (handOut) {
        const D3DXVECTOR3 ambient = Towards(current_.ambient, night_.ambient, share);
        SetAmbientColour(ambient.x, ambient.y, ambient.z);
    }
    SetSecondEffectFlag(false);
    if (handOut) {
        Fill(GetSourceVertices(), GetIndices(), true);
    }
    Draw(dt);
    UpdateBodies(handOut);
    ClearDepthBuffer();
    // A keyframe ends once dayClock_ goes past its duration. With a duration of 1 and a step of
    // 0.25, the switch happens on the fifth update, when the clock reaches 1.25.
    if (dayClock_ > keyframes_[static_cast<size_t>(currentKeyframe_)].duration) {
        dayClock_ = 0.0f;
        currentKeyframe_ = (currentKeyframe_ + 1) % static_cast<int32_t>(keyframes_.size());
        BeginSegment();
    }
    StepWeather();
}

void CPDynamicSky::UpdateBodies(bool handOut) {
    const bool night = IsNight();
    const float share = night ? FadeShare() : 0.0f;
    for (size_t u = 0; u < bodies_.size(); ++u) {
        CPSkyBody& body = *bodies_[u];
        body.SetOrbitAngle(current_.orbitAngles[u]);
        body.SetSize(current_.bodySizes[u]);
        if (night) {
            // As the share reaches 1, night fades the first body's quad alpha down to 55 and the
            // others' to 0. A share of 0.5 gives 155 for the first and 127 for the others, since
            // 127.5 is truncated.
            body.SetQuadAlpha(static_cast<int32_t>(255.0f - share * (u == 0 ? 200.0f : 255.0f)));
        }
        if (u == 0 && handOut) {
            lightSet_ = true;
            // Only the first body drives the light. Its position × 100 is the light that
            // ColourDome uses, and the sun light points from the body towards the origin.
            lightPosition_ = body.GetPosition() * 100.0f;
            const D3DXVECTOR3 sun = Towards(current_.sun, night_.sun, share) * (1.0f / 255.0f);
            SetSunLight(sunLight_, -body.GetPosition(), D3DXVECTOR4(sun.x, sun.y, sun.z, 1.0f));
            sunWritten_ = true;
        }
        body.Update(0.0f);
    }
}

// ---- Weather ------------------------------------------------------------------

void CPDynamicSky::StartWeatherCycle() {
    const std::vector<SkyWeatherState>& states = weather_.GetStates();
    // Without states, StepWeather returns at once and no layer is made active.
    hasWeather_ = !states.empty();
    if (!hasWeather_) {
        return;
    }
    weatherIndex_ = 0;
    activeState_ = states[0];
    weatherClock_ = 0.0f;
    fade_ = 0.0f;
    fadingIn_ = true;
    // The first state's layer is only recorded as active here; it is not placed or shown.
    if (CPCloudLayer* layer = FindLayer(activeState_.layerName)) {
        activeLayers_.push_back(layer);
    }
    NewWeatherDuration();
}

// mean + 0.1 x (a draw below 20 x mean x spread) - mean x spread; just the
// mean when fewer than one value can be drawn.
void CPDynamicSky::NewWeatherDuration() {
    const float mean = activeState_.meanDuration;
    const float range = 20.0f * mean * activeState_.spread;
    // Written as !(range >= 1) so that a NaN mean or spread also falls back to the mean.
    if (!(range >= 1.0f)) {
        weatherDuration_ = mean;
        return;
    }
    constexpr auto kLargest = static_cast<float>(std::numeric_limits<int32_t>::max() / 2);
    const auto draws = static_cast<int32_t>(std::min(range, kLargest));
    // For example, with a mean of 30 and a spread of 0.1, the range is 60. A draw of 0..59 then
    // gives 30 + 0..5.9 - 3, so the duration lands between 27 and 32.9.
    weatherDuration_ = mean + 0.1f * static_cast<float>(plat::Rand() % draws) - mean * activeState_.spread;
}

void CPDynamicSky::StepWeather() {
    if (!hasWeather_) {
        return;
    }
    // Negated so that a NaN clock or duration counts as not yet over. In the last fadeTime before
    // the end, the fade turns to fading out.
    if (!(weatherClock_ > weatherDuration_)) {
        if (weatherDuration_ - weatherClock_ <= activeState_.fadeTime) {
            fadingIn_ = false;
        }
        return;
    }
    const std::vector<SkyWeatherState>& states = weather_.GetStates();
    int32_t chosen = -1;
    // Each try draws an index other than the active one and keeps it when a roll of 0.00..0.99 is
    // not above that state's probability. A probability of 1 always passes and a negative one
    // never does. A single state can never be chosen.
    for (int draw = 0; draw < kMostWeatherDraws && chosen < 0; ++draw) {
        const auto index = static_cast<int32_t>(static_cast<uint32_t>(plat::Rand()) % states.size());
        if (index == weatherIndex_) {
            continue;
        }
        const float roll = static_cast<float>(plat::Rand() % 100) * 0.01f;
        if (!(roll > states[static_cast<size_t>(index)].probability)) {
            chosen = index;
        }
    }
    // With no other state to be had the active one simply goes on.
    if (chosen >= 0) {
        weatherIndex_ = chosen;
        activeState_ = states[static_cast<size_t>(chosen)];
        StartWeather();
    }
    // The clock restarts and a new duration is drawn even when no new state was chosen.
    weatherClock_ = 0.0f;
    NewWeatherDuration();
}

void CPDynamicSky::StartWeather() {
    fade_ = 0.0f;
    fadingIn_ = true;
    // At most two layers are tracked. Dropping the oldest leaves the layer now showing at the
    // front, and the new one goes behind it.
    if (activeLayers_.size() == 2) {
        activeLayers_.erase(activeLayers_.begin());
    }
    CPCloudLayer* outgoing = activeLayers_.empty() ? nullptr : activeLayers_.front();
    CPCloudLayer* incoming = FindLayer(activeState_.layerName);
    // The same layer again, or none both times, leaves the layers as they are; only the fade has
    // restarted above.
    if (incoming == outgoing) {
        return;
    }
    if (outgoing != nullptr) {
        outgoing->SetVisible(false, false);
    }
    if (incoming != nullptr) {
        // Clouds go back to base position plus offset before being shown, and setAlpha sets their
        // alphas to 255 and 0 at once.
        incoming->PlaceClouds();
        incoming->SetVisible(true, true);
        activeLayers_.push_back(incoming);
    }
}
