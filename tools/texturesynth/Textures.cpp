/*
 * Paints each game texture as an Image by stacking Paint layers. Each layer is a colour and a
 * per-texel weight that a lambda computes from u and v in 0..1, and later layers lie over earlier
 * ones. Small shape helpers turn u and v into distances for those weights. Slab gives most tiles a
 * shared base of grain, rim and seam, and other recipes paint over it. MakeTextures and
 * MakeTerrainTextures pair each image with the file name that main writes it under.
 */
#include "Textures.h"

#include <algorithm>
#include <cmath>

#include "InterfaceTextures.h"
#include "Noise.h"

namespace {

constexpr int kTile = 128;
constexpr float kPi = 3.14159265f;

float SmoothStep(float edge0, float edge1, float x) {
    // Clamping first makes the result 0 below edge0 and 1 above edge1. For example, edges 0 and
    // 0.02 with x = 0.01 give t = 0.5 and a result of 0.5.
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Distance from the nearest edge of the unit square.
float EdgeDistance(float u, float v) {
    // This is 0 on the border and 0.5 at the centre.
    return std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
}

float Radius(float u, float v) {
    return std::hypot(u - 0.5f, v - 0.5f);
}

Colour Scale(const Colour& c, float k) {
    // Alpha is left unscaled, so darkening a colour never makes it more transparent.
    return {c[0] * k, c[1] * k, c[2] * k, c[3]};
}

// Grain of the given colour, a rim that lightens towards the top-left and
// darkens towards the bottom-right, and a dark seam at the very edge.
Image Slab(const Colour& base, uint32_t seed, float grain, float rim) {
    Image image(kTile, kTile, base);
    const Noise noise(seed);
    // The grain is a darker shade of the base itself, so any base colour keeps its hue.
    image.Paint(Scale(base, 0.6f), [&](float u, float v) { return noise.Fractal(u, v, 4, 5) * grain; });
    image.Paint({1, 1, 1, 1}, [&](float u, float v) {
        return (u < rim || v < rim) && EdgeDistance(u, v) < rim ? 0.25f : 0.0f;
    });
    image.Paint({0, 0, 0, 1}, [&](float u, float v) {
        return (u > 1.0f - rim || v > 1.0f - rim) && EdgeDistance(u, v) < rim ? 0.3f : 0.0f;
    });
    // The weight is 1 on the border and fades to 0 by 0.02 in, which is about 2.5 texels on the
    // 128 tile.
    image.Paint({0, 0, 0, 1}, [](float u, float v) { return 1.0f - SmoothStep(0.0f, 0.02f, EdgeDistance(u, v)); });
    return image;
}

Image Block() {
    Image image = Slab({0.82f, 0.52f, 0.22f, 1}, 11, 0.5f, 0.07f);
    const Noise noise(12);
    // Wood rings along v.
    image.Paint({0.45f, 0.25f, 0.1f, 1}, [&](float u, float v) {
        // Nine whole sine periods along v make the rings meet across the top and bottom edges. The
        // noise shifts them by up to three periods, so the rings wander.
        const float wave = std::sin((v * 9.0f + noise.Fractal(u, v, 2, 3) * 3.0f) * 2.0f * kPi);
        // Only the wave crests above 0.6 darken, which leaves thin rings rather than stripes.
        return SmoothStep(0.6f, 1.0f, wave) * 0.5f;
    });
    return image;
}

Image Plate() {
    return Slab({0.55f, 0.6f, 0.68f, 1}, 21, 0.35f, 0.06f);
}

Image Strong() {
    Image image = Slab({0.38f, 0.42f, 0.48f, 1}, 31, 0.3f, 0.08f);
    image.Paint({0.2f, 0.22f, 0.26f, 1}, [](float u, float v) {
        // Here d is the distance to the nearer of the two diagonals, so the weight draws an X. The
        // X is cut off within 0.12 of the edge to leave the rim clear.
        const float d = std::min(std::fabs(u - v), std::fabs(u + v - 1.0f));
        return (1.0f - SmoothStep(0.02f, 0.04f, d)) * (EdgeDistance(u, v) > 0.12f ? 0.8f : 0.0f);
    });
    for (const float cu : {0.16f, 0.84f}) {
        for (const float cv : {0.16f, 0.84f}) {
            image.Paint({0.85f, 0.88f, 0.9f, 1}, [=](float u, float v) {
                // A bolt head sits near each corner, with a radius of about 0.03 to 0.045.
                return 1.0f - SmoothStep(0.03f, 0.045f, std::hypot(u - cu, v - cv));
            });
        }
    }
    return image;
}

Image Weak() {
    Image image = Slab({0.78f, 0.74f, 0.62f, 1}, 41, 0.4f, 0.05f);
    const Noise noise(42);
    image.Paint({0.25f, 0.2f, 0.15f, 1}, [&](float u, float v) {
        const float n = noise.Fractal(u, v, 3, 4);
        // A crack is drawn where the noise crosses 0.5, and the narrow 0.012 band keeps the cracks
        // thin.
        return (1.0f - SmoothStep(0.0f, 0.012f, std::fabs(n - 0.5f))) * 0.9f;
    });
    return image;
}

Image Finish() {
    Image image = Slab({0.2f, 0.16f, 0.1f, 1}, 51, 0.3f, 0.06f);
    image.Paint({1.0f, 0.8f, 0.25f, 1}, [](float u, float v) {
        // A gold band runs at 0.14 in from the edge. The black layer next covers everything inside
        // it beyond 0.2, and the centre glow is then laid over that black.
        return 1.0f - SmoothStep(0.0f, 0.05f, std::fabs(EdgeDistance(u, v) - 0.14f));
    });
    image.Paint({0.02f, 0.02f, 0.02f, 1}, [](float u, float v) { return SmoothStep(0.17f, 0.2f, EdgeDistance(u, v)); });
    image.Paint({1.0f, 0.9f, 0.5f, 1}, [](float u, float v) { return (1.0f - SmoothStep(0.0f, 0.3f, Radius(u, v))) * 0.6f; });
    return image;
}

Image Swirl(const Colour& base, const Colour& glow, float turn, uint32_t seed) {
    Image image = Slab(base, seed, 0.25f, 0.06f);
    image.Paint(glow, [=](float u, float v) {
        const float r = Radius(u, v);
        const float angle = std::atan2(v - 0.5f, u - 0.5f);
        // The factor 3 on the angle makes three arms. The r * turn term twists them with radius,
        // so the sign of turn sets the direction: 18 for the entry tile and -18 for the exit.
        const float arms = std::sin(angle * 3.0f + r * turn);
        // The arms fade out between radius 0.3 and 0.42, so they stay inside the tile.
        return SmoothStep(0.3f, 1.0f, arms) * (1.0f - SmoothStep(0.3f, 0.42f, r));
    });
    image.Paint(glow, [](float u, float v) { return 1.0f - SmoothStep(0.0f, 0.1f, Radius(u, v)); });
    return image;
}

Image Ring(const Colour& base, const Colour& ring, int rings) {
    Image image = Slab(base, 61, 0.3f, 0.06f);
    for (int i = 0; i < rings; ++i) {
        // Each ring is 0.1 smaller than the last: with rings = 2 the radii are 0.3 and 0.2.
        const float radius = 0.3f - 0.1f * static_cast<float>(i);
        image.Paint(ring, [=](float u, float v) {
            return 1.0f - SmoothStep(0.02f, 0.04f, std::fabs(Radius(u, v) - radius));
        });
    }
    return image;
}

Image Door() {
    Image image = Slab({0.55f, 0.2f, 0.15f, 1}, 71, 0.35f, 0.07f);
    image.Paint({0.95f, 0.8f, 0.2f, 1}, [](float u, float v) {
        // u + v is never negative here, so fmod gives diagonal stripes every 0.25, each 0.1 wide.
        // Stripes stop 0.1 inside the edge.
        const float stripe = std::fmod(u + v, 0.25f);
        return (stripe < 0.1f && EdgeDistance(u, v) > 0.1f) ? 0.7f : 0.0f;
    });
    return image;
}

// A shut door: the door's striped frame around the dark gap it leaves.
Image DoorShut() {
    Image image = Door();
    // Everything beyond 0.15 from the edge goes nearly black, so the stripes survive only in the
    // band between 0.1 and 0.15.
    image.Paint({0.02f, 0.015f, 0.015f, 1}, [](float u, float v) { return SmoothStep(0.12f, 0.15f, EdgeDistance(u, v)); });
    image.Paint({0.12f, 0.06f, 0.05f, 1}, [](float u, float v) {
        // The weight rises from 0.15 to 0.18 and falls back by 0.3, which gives a dim, lighter lip
        // just inside the gap.
        return SmoothStep(0.15f, 0.18f, EdgeDistance(u, v)) * (1.0f - SmoothStep(0.18f, 0.3f, EdgeDistance(u, v)));
    });
    return image;
}

Image Ground() {
    Image image(256, 256, {0.16f, 0.3f, 0.2f, 1});
    const Noise noise(81);
    image.Paint({0.3f, 0.45f, 0.22f, 1}, [&](float u, float v) { return noise.Fractal(u, v, 8, 5); });
    // This finer second layer, at 32 cells and half weight, breaks up the broad patches.
    image.Paint({0.08f, 0.15f, 0.1f, 1}, [&](float u, float v) { return noise.Fractal(u, v, 32, 2) * 0.5f; });
    return image;
}

Image Glow() {
    Image image(64, 64, {1, 1, 1, 0});
    image.Paint({1, 1, 1, 1}, [](float u, float v) {
        const float r = Radius(u, v);
        // Here cross is the distance to the nearer axis through the centre, which makes four rays.
        // They fade out between radius 0.1 and 0.5.
        const float cross = std::min(std::fabs(u - 0.5f), std::fabs(v - 0.5f));
        const float star = (1.0f - SmoothStep(0.0f, 0.03f, cross)) * (1.0f - SmoothStep(0.1f, 0.5f, r));
        // The round glow falls off as a square, and where they overlap the brighter of glow and
        // rays wins.
        return std::max(std::pow(1.0f - SmoothStep(0.0f, 0.5f, r), 2.0f), star);
    });
    return image;
}

Image Arrow() {
    Image image(64, 64, {1, 1, 1, 0});
    image.Paint({1, 1, 1, 1}, [](float u, float v) {
        // Pointing up: a head over a shaft.
        const bool head = v > 0.1f && v < 0.55f && std::fabs(u - 0.5f) < (v - 0.1f) * 0.9f;
        const bool shaft = v >= 0.55f && v < 0.9f && std::fabs(u - 0.5f) < 0.12f;
        return head || shaft ? 1.0f : 0.0f;
    });
    return image;
}

Image Panel() {
    // An alpha of 0.82 leaves the panel slightly see-through behind its light border.
    Image image(128, 128, {0.05f, 0.08f, 0.16f, 0.82f});
    image.Paint({0.55f, 0.7f, 1.0f, 1}, [](float u, float v) {
        return 1.0f - SmoothStep(0.015f, 0.03f, EdgeDistance(u, v));
    });
    return image;
}

Image Button(const Colour& top, const Colour& bottom) {
    Image image(256, 64, top);
    image.Paint(bottom, [](float, float v) { return v; });
    image.Paint({1, 1, 1, 1}, [](float u, float v) {
        // Horizontal distance is scaled by 4 because the image is four times wider than tall,
        // which keeps the border equal in texels. A v of 0.08 is 5 of 64 texels, and the u
        // equivalent of 0.02 is 5 of 256.
        const float edge = std::min(std::min(u, 1.0f - u) * 4.0f, std::min(v, 1.0f - v));
        return 1.0f - SmoothStep(0.04f, 0.08f, edge);
    });
    return image;
}

// Where a texel lies in its piece of a bond laid in rows across the
// texture, perRow pieces to a row, each row shifted half a piece from the
// last: along and across run from 0 to 1 over the piece.
struct BondPlace {
    float along;
    float across;
};

BondPlace InBond(float u, float v, float rows, float perRow) {
    const float row = std::floor(v * rows);
    // Odd rows are shifted by half a piece before wrapping. For example, v = 0.3 with 4 rows is
    // row 1, so along is the fraction of u * perRow + 0.5, and across is 0.2.
    return {std::fmod(u * perRow + 0.5f * std::fmod(row, 2.0f), 1.0f), std::fmod(v * rows, 1.0f)};
}

// Rows of dressed stone: courses of blocks, each row's joints halfway
// along the row above's, with grain in every block.
Image Wall() {
    Image image(kTile, kTile, {0.78f, 0.72f, 0.6f, 1});
    const Noise noise(101);
    image.Paint({0.62f, 0.55f, 0.44f, 1}, [&](float u, float v) { return noise.Fractal(u, v, 8, 4) * 0.7f; });
    image.Paint({0.42f, 0.38f, 0.32f, 1}, [](float u, float v) {
        const BondPlace at = InBond(u, v, 4.0f, 2.0f);
        const float joint =
            std::min(std::min(at.along, 1.0f - at.along) * 2.0f, std::min(at.across, 1.0f - at.across));
        return 1.0f - SmoothStep(0.01f, 0.04f, joint);
    });
    return image;
}

// Overlapping slates in rows, dark blue-grey, each row's lower edge in
// shadow.
Image Roof() {
    Image image(kTile, kTile, {0.3f, 0.33f, 0.4f, 1});
    const Noise noise(111);
    image.Paint({0.2f, 0.22f, 0.28f, 1}, [&](float u, float v) { return noise.Fractal(u, v, 8, 4) * 0.8f; });
    image.Paint({0.08f, 0.08f, 0.12f, 1}, [](float u, float v) {
        const BondPlace at = InBond(u, v, 8.0f, 4.0f);
        // The lower fifth of each row is shaded, and a thin joint separates neighbouring slates.
        // Each slate is 32 by 16 texels.
        const float seam = std::max(SmoothStep(0.8f, 1.0f, at.across),
                                    1.0f - SmoothStep(0.0f, 0.04f, std::min(at.along, 1.0f - at.along)));
        return seam * 0.8f;
    });
    return image;
}

// A sash window: a pale frame round four panes of the given glass, the
// glass lighter towards its top.
Image Window(const Colour& glass, const Colour& glassTop) {
    Image image(64, 64, {0.92f, 0.9f, 0.84f, 1});
    image.Paint(glass, [](float u, float v) {
        // Here pane is the distance to the nearest frame bar. That means the outer edge, the
        // vertical bar at u = 0.5 or the cross bar at v = 0.45, and glass shows where this
        // distance exceeds about 0.05.
        const float pane = std::min(EdgeDistance(u, v), std::min(std::fabs(u - 0.5f), std::fabs(v - 0.45f)));
        return SmoothStep(0.03f, 0.05f, pane);
    });
    image.Paint(glassTop, [](float u, float v) {
        const float pane = std::min(EdgeDistance(u, v), std::min(std::fabs(u - 0.5f), std::fabs(v - 0.45f)));
        // The lighter glass fades out towards v = 0.9, so the top of each pane is brightest.
        return SmoothStep(0.03f, 0.05f, pane) * (1.0f - SmoothStep(0.0f, 0.9f, v)) * 0.6f;
    });
    return image;
}

Image Gravel() {
    Image image(kTile, kTile, {0.72f, 0.64f, 0.5f, 1});
    const Noise noise(121);
    image.Paint({0.55f, 0.48f, 0.38f, 1}, [&](float u, float v) { return noise.Fractal(u, v, 16, 3); });
    image.Paint({0.88f, 0.84f, 0.74f, 1},
                [&](float u, float v) { return SmoothStep(0.6f, 0.75f, noise.Fractal(v, u, 32, 2)); });
    return image;
}

Image Leaves() {
    Image image(64, 64, {0.12f, 0.3f, 0.12f, 1});
    const Noise noise(131);
    image.Paint({0.25f, 0.45f, 0.15f, 1}, [&](float u, float v) { return noise.Fractal(u, v, 8, 3); });
    image.Paint({0.05f, 0.14f, 0.06f, 1},
                [&](float u, float v) { return SmoothStep(0.5f, 0.7f, noise.Fractal(v, u, 16, 2)); });
    return image;
}

// The sky all round, wrapping left to right: from the deep blue overhead
// (the top row) to a pale horizon three quarters down, with fair-weather
// clouds between; below the horizon the haze of the distant land.
Image Sky() {
    constexpr float kHorizon = 0.75f;
    Image image(512, 256, {0.22f, 0.42f, 0.82f, 1});
    // The power 2.5 keeps the deep blue over more of the sky. Halfway to the horizon the weight is
    // only about 0.18.
    image.Paint({0.72f, 0.84f, 0.96f, 1}, [](float, float v) { return std::pow(std::min(v / kHorizon, 1.0f), 2.5f); });
    image.Paint({0.6f, 0.68f, 0.66f, 1}, [](float, float v) { return SmoothStep(kHorizon, kHorizon + 0.03f, v); });
    const Noise noise(141);
    const auto cover = [&](float u, float v) {
        // Clouds are limited to the band from about 0.08 down to just above the horizon, so none
        // are drawn over the land haze.
        const float band = SmoothStep(0.08f, 0.25f, v) * (1.0f - SmoothStep(0.7f, kHorizon - 0.005f, v));
        return SmoothStep(0.44f, 0.62f, noise.Fractal(u, v, 4, 5)) * band;
    };
    image.Paint({0.98f, 0.98f, 1.0f, 1}, [&](float u, float v) { return cover(u, v) * 0.95f; });
    // Their undersides greyer, a little below where they are thickest.
    image.Paint({0.68f, 0.7f, 0.76f, 1}, [&](float u, float v) {
        // The noise is sampled 0.02 higher in v. Greying therefore lands just below where the
        // cloud above is thickest.
        return cover(u, v) * SmoothStep(0.6f, 0.8f, noise.Fractal(u, v - 0.02f, 4, 5)) * 0.6f;
    });
    return image;
}

}  // namespace

// Large patches of earth and dry grass, darker than the board's green and
// the stone of the tiles; the level number turns the tint a little.
Image TerrainColour(int level) {
    // The tint cycles every four levels: shifts of 0, 0.04, 0.08 and 0.12. Level 5 matches level 1
    // in tint but not in grain, since the noise seed differs.
    const float shift = static_cast<float>(level % 4) * 0.04f;
    // Red rises by the shift while blue falls by half of it, warming the field.
    Image image(64, 64, {0.36f + shift, 0.3f, 0.18f - shift * 0.5f, 1});
    const Noise noise(200 + static_cast<uint32_t>(level));
    image.Paint({0.22f, 0.26f, 0.12f, 1}, [&](float u, float v) { return noise.Fractal(u, v, 4, 4); });
    image.Paint({0.45f, 0.38f, 0.24f, 1}, [&](float u, float v) { return noise.Fractal(v, u, 8, 3) * 0.6f; });
    return image;
}

// Grain about mid grey, which the ground's second stage doubles.
Image TerrainDetail() {
    Image image(64, 64, {0.5f, 0.5f, 0.5f, 1});
    const Noise noise(300);
    // The seed is fixed, so every level gets the same detail grain.
    image.Paint({0.3f, 0.3f, 0.3f, 1}, [&](float u, float v) { return noise.Fractal(u, v, 8, 3) * 0.8f; });
    image.Paint({0.62f, 0.62f, 0.6f, 1}, [&](float u, float v) { return noise.Fractal(v, u, 16, 2) * 0.5f; });
    return image;
}

std::vector<NamedImage> MakeTerrainTextures(int levelCount) {
    std::vector<NamedImage> images;
    for (int level = 1; level <= levelCount; ++level) {
        // For level 3 this gives level3/color.dds and level3/detail1.dds. A levelCount below 1
        // returns an empty list.
        const std::string folder = "level" + std::to_string(level) + "/";
        images.emplace_back(folder + "color.dds", TerrainColour(level));
        images.emplace_back(folder + "detail1.dds", TerrainDetail());
    }
    return images;
}

std::vector<NamedImage> MakeTextures() {
    // Each name is the file name main writes under the textures folder. The extension matches the
    // TGA writer main uses.
    return {
        {"block.tga", Block()},
        {"plate.tga", Plate()},
        {"strong.tga", Strong()},
        {"weak.tga", Weak()},
        {"finish.tga", Finish()},
        {"teleenter.tga", Swirl({0.3f, 0.15f, 0.45f, 1}, {0.85f, 0.5f, 1.0f, 1}, 18.0f, 91)},
        {"teleexit.tga", Swirl({0.1f, 0.35f, 0.4f, 1}, {0.4f, 1.0f, 0.95f, 1}, -18.0f, 92)},
        // Slate, not green: a ring tile must stand out from the green board.
        {"ring.tga", Ring({0.24f, 0.28f, 0.4f, 1}, {0.6f, 1.0f, 0.5f, 1}, 1)},
        {"ringdouble.tga", Ring({0.24f, 0.28f, 0.4f, 1}, {0.6f, 1.0f, 0.5f, 1}, 2)},
        {"ringoff.tga", Ring({0.42f, 0.2f, 0.2f, 1}, {1.0f, 0.5f, 0.45f, 1}, 1)},
        {"door.tga", Door()},
        {"doorshut.tga", DoorShut()},
        {"ground.tga", Ground()},
        {"glow.tga", Glow()},
        {"arrow.tga", Arrow()},
        {"panel.tga", Panel()},
        {"button.tga", Button({0.22f, 0.35f, 0.6f, 0.95f}, {0.1f, 0.16f, 0.32f, 0.95f})},
        {"button_over.tga", Button({0.35f, 0.55f, 0.9f, 1.0f}, {0.15f, 0.28f, 0.55f, 1.0f})},
        {"button_down.tga", Button({0.1f, 0.16f, 0.32f, 1.0f}, {0.22f, 0.35f, 0.6f, 1.0f})},
        {"ui.tga", InterfaceAtlas()},
        {"backdrop.tga", Backdrop()},
        {"wall.tga", Wall()},
        {"roof.tga", Roof()},
        {"window.tga", Window({0.1f, 0.14f, 0.24f, 1}, {0.45f, 0.55f, 0.7f, 1})},
        {"windowlit.tga", Window({1.0f, 0.72f, 0.3f, 1}, {1.0f, 0.95f, 0.7f, 1})},
        {"gravel.tga", Gravel()},
        {"leaves.tga", Leaves()},
        {"skybox.tga", Sky()},
    };
}
