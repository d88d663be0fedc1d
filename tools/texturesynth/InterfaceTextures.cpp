/*
 * Draws the interface pictures procedurally and builds two results: a 512 x 512 atlas of the
 * pieces and a 1024 x 512 backdrop. Each piece is a blank Image with Paint calls layered in order,
 * so later layers blend over earlier ones. Most shapes come from SmoothStep edges and from
 * RoundedInside, a signed distance to a rounded rectangle.
 */
#include "InterfaceTextures.h"

#include <algorithm>
#include <cmath>

#include <cstdint>

namespace {

constexpr Colour kClear = {0, 0, 0, 0};
constexpr Colour kWhite = {1, 1, 1, 1};
constexpr Colour kInk = {0.04f, 0.05f, 0.1f, 1};

// Hermite easing between the edges: from 0.1 to 1.0, x 0.55 gives t 0.5 and a result of 0.5.
float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Distance from the edge of a rectangle with rounded corners, in pixels of
// a width x height picture; negative outside.
float RoundedInside(float u, float v, int width, int height, float radius) {
    // The distance is measured in pixels, not texture units, so radii and rim widths stay the same
    // size on every slab.
    const float x = u * static_cast<float>(width);
    const float y = v * static_cast<float>(height);
    const float halfW = static_cast<float>(width) * 0.5f;
    const float halfH = static_cast<float>(height) * 0.5f;
    const float qx = std::fabs(x - halfW) - (halfW - radius);
    const float qy = std::fabs(y - halfH) - (halfH - radius);
    // A rounded-box distance. At the centre of a 256 x 64 slab with radius 18, qx is -110 and qy
    // is -14. That makes `outside` -14, and the result is 32, the distance to the top edge.
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
    return radius - outside;
}

// A rounded slab: a vertical gradient from top to bottom inside, a light
// rim, a soft dark edge.
Image Slab(int width, int height, const Colour& top, const Colour& bottom, const Colour& rim, float radius) {
    Image image(width, height, kClear);
    // The 0.5-pixel threshold gives a hard outline that later layers soften.
    image.Paint(top, [=](float u, float v) { return RoundedInside(u, v, width, height, radius) > 0.5f ? 1.0f : 0.0f; });
    image.Paint(bottom, [=](float u, float v) {
        // The bottom colour takes over from 10% of the height down, reaching full weight at the
        // bottom edge.
        return RoundedInside(u, v, width, height, radius) > 0.5f ? SmoothStep(0.1f, 1.0f, v) : 0.0f;
    });
    image.Paint(rim, [=](float u, float v) {
        const float d = RoundedInside(u, v, width, height, radius);
        // The rim is full within 1.5 pixels of the edge and gone by 3 pixels.
        return d > 0.0f ? 1.0f - SmoothStep(1.5f, 3.0f, d) : 0.0f;
    });
    // A sheen over the upper half.
    image.Paint({1, 1, 1, top[3]}, [=](float u, float v) {
        // The sheen is 0.12 at the top and fades to nothing at 45% of the height. It stays 3
        // pixels inside the rim.
        return RoundedInside(u, v, width, height, radius) > 3.0f && v < 0.45f ? 0.12f * (1.0f - v / 0.45f) : 0.0f;
    });
    return image;
}

Image Medal(const Colour& metal, float alpha) {
    Image image(32, 32, kClear);
    const auto radius = [](float u, float v) { return std::hypot(u - 0.5f, v - 0.56f); };
    // Ribbon behind the disc.
    image.Paint({0.75f, 0.15f, 0.2f, alpha}, [=](float u, float v) {
        // The ribbon's half-width shrinks from 0.18 at the top to 0.135 at v 0.45, where the disc
        // covers it.
        return v < 0.45f && std::fabs(u - 0.5f) < 0.18f - v * 0.1f ? 1.0f : 0.0f;
    });
    image.Paint({metal[0] * 0.55f, metal[1] * 0.55f, metal[2] * 0.55f, alpha},
                [=](float u, float v) { return 1.0f - SmoothStep(0.36f, 0.4f, radius(u, v)); });
    image.Paint({metal[0], metal[1], metal[2], alpha},
                [=](float u, float v) { return 1.0f - SmoothStep(0.27f, 0.31f, radius(u, v)); });
    image.Paint({1, 1, 1, alpha}, [=](float u, float v) {
        // A soft highlight centred up and to the left of the disc's middle.
        return (1.0f - SmoothStep(0.0f, 0.12f, std::hypot(u - 0.42f, v - 0.46f))) * 0.7f;
    });
    return image;
}

Image NoMedal() {
    Image image(32, 32, kClear);
    image.Paint({0.6f, 0.65f, 0.8f, 0.55f}, [](float u, float v) {
        // An outline only: the weight peaks where the distance from the centre is 0.3, in a band
        // about 0.05 wide.
        return 1.0f - SmoothStep(0.02f, 0.05f, std::fabs(std::hypot(u - 0.5f, v - 0.56f) - 0.3f));
    });
    return image;
}

Image Lock() {
    Image image(32, 32, kClear);
    const Colour steel = {0.7f, 0.74f, 0.82f, 1};
    image.Paint(steel, [](float u, float v) {
        // An arc around (0.5, 0.4) with radius 0.2, kept above v 0.45 so only the shackle's top
        // half shows above the body.
        return (v > 0.12f && v < 0.55f && std::fabs(std::hypot(u - 0.5f, v - 0.4f) - 0.2f) < 0.06f && v < 0.45f) ? 1.0f
                                                                                                            : 0.0f;
    });
    image.Paint(steel, [](float u, float v) { return u > 0.22f && u < 0.78f && v > 0.45f && v < 0.88f ? 1.0f : 0.0f; });
    image.Paint(kInk, [](float u, float v) { return std::hypot(u - 0.5f, v - 0.62f) < 0.07f ? 1.0f : 0.0f; });
    return image;
}

Image Cursor() {
    Image image(32, 32, kClear);
    // An arrow with its tip at the top left, white with a dark outline.
    const auto inside = [](float u, float v, float grow) {
        const float x = u * 32.0f;
        const float y = v * 32.0f;
        // `grow` enlarges both the head and the tail by the same pixel margin.
        const bool head = x >= 1.0f - grow && y >= x * 0.6f - grow && y <= 22.0f + grow - x * 0.55f && x < 17.0f;
        const bool tail = std::fabs((x - 7.0f) - (y - 16.0f) * 0.5f) < 2.2f + grow && y > 14.0f && y < 27.0f + grow;
        return head || tail;
    };
    // The ink layer is 1.6 pixels larger, so it shows only as an outline around the white arrow
    // painted next.
    image.Paint(kInk, [&](float u, float v) { return inside(u, v, 1.6f) ? 1.0f : 0.0f; });
    image.Paint(kWhite, [&](float u, float v) { return inside(u, v, 0.0f) ? 1.0f : 0.0f; });
    // A blue tint that grows down the arrow, up to 0.6 at the bottom.
    image.Paint({0.55f, 0.75f, 1.0f, 1}, [&](float u, float v) { return inside(u, v, 0.0f) ? v * 0.6f : 0.0f; });
    return image;
}

Image Pip(bool lit) {
    Image image(16, 32, kClear);
    const Colour colour = lit ? Colour{1.0f, 0.78f, 0.3f, 1} : Colour{0.25f, 0.3f, 0.45f, 0.8f};
    // Inset 2.5 pixels from the 16 x 32 cell's edge.
    image.Paint(colour, [](float u, float v) { return RoundedInside(u, v, 16, 32, 3.0f) > 2.5f ? 1.0f : 0.0f; });
    return image;
}

Image Divider() {
    Image image(512, 16, kClear);
    image.Paint({1.0f, 0.8f, 0.4f, 1}, [](float u, float v) {
        // The weight is brightest at the centre line and fades out by 35% of the height away and
        // towards both ends.
        const float across = 1.0f - SmoothStep(0.0f, 0.35f, std::fabs(v - 0.5f));
        const float along = 1.0f - SmoothStep(0.1f, 0.5f, std::fabs(u - 0.5f));
        return across * along;
    });
    return image;
}

Image Display() {
    // A darker, more translucent slab than the buttons.
    return Slab(256, 64, {0.02f, 0.03f, 0.08f, 0.72f}, {0.05f, 0.08f, 0.16f, 0.78f}, {0.5f, 0.65f, 1.0f, 0.8f}, 14.0f);
}

}  // namespace

Image InterfaceAtlas() {
    // Place does not check bounds, so each piece below must fit within 512 x 512. The lowest slabs
    // end at y 272 + 96 = 368, and the rightmost medal ends at x 480 + 32 = 512.
    Image atlas(512, 512, kClear);
    const Colour rim = {0.7f, 0.82f, 1.0f, 1};
    atlas.Place(Slab(256, 64, {0.18f, 0.28f, 0.52f, 0.94f}, {0.07f, 0.11f, 0.26f, 0.94f}, rim, 18.0f), 0, 0);
    atlas.Place(Slab(256, 64, {0.95f, 0.72f, 0.3f, 1}, {0.7f, 0.38f, 0.12f, 1}, {1, 0.95f, 0.75f, 1}, 18.0f), 0, 64);
    atlas.Place(Slab(256, 64, {0.5f, 0.28f, 0.08f, 1}, {0.8f, 0.5f, 0.18f, 1}, {1, 0.85f, 0.5f, 1}, 18.0f), 0, 128);
    atlas.Place(Slab(128, 128, {0.04f, 0.06f, 0.14f, 0.86f}, {0.02f, 0.03f, 0.08f, 0.9f}, {0.45f, 0.6f, 0.95f, 1}, 16.0f),
                256, 0);
    atlas.Place(Cursor(), 384, 0);
    atlas.Place(Medal({1.0f, 0.8f, 0.22f, 1}, 1.0f), 416, 0);
    atlas.Place(Medal({0.82f, 0.86f, 0.92f, 1}, 1.0f), 448, 0);
    atlas.Place(Medal({0.85f, 0.52f, 0.25f, 1}, 1.0f), 480, 0);
    atlas.Place(NoMedal(), 416, 32);
    // Pips are 16 pixels wide, so the two sit side by side in one 32-pixel cell.
    atlas.Place(Pip(true), 448, 32);
    atlas.Place(Pip(false), 464, 32);
    atlas.Place(Lock(), 480, 32);
    atlas.Place(Slab(64, 64, {0.18f, 0.28f, 0.52f, 0.94f}, {0.07f, 0.11f, 0.26f, 0.94f}, rim, 14.0f), 256, 128);
    atlas.Place(Slab(64, 64, {0.95f, 0.72f, 0.3f, 1}, {0.7f, 0.38f, 0.12f, 1}, {1, 0.95f, 0.75f, 1}, 14.0f), 320, 128);
    atlas.Place(Slab(64, 64, {0.5f, 0.28f, 0.08f, 1}, {0.8f, 0.5f, 0.18f, 1}, {1, 0.85f, 0.5f, 1}, 14.0f), 384, 128);
    atlas.Place(Divider(), 0, 192);
    atlas.Place(Display(), 0, 208);
    atlas.Place(Slab(128, 96, {0.14f, 0.22f, 0.42f, 0.92f}, {0.05f, 0.08f, 0.2f, 0.92f}, rim, 12.0f), 0, 272);
    atlas.Place(Slab(128, 96, {0.3f, 0.42f, 0.72f, 0.96f}, {0.12f, 0.18f, 0.4f, 0.96f}, {1, 0.85f, 0.45f, 1}, 12.0f),
                128, 272);
    atlas.Place(Slab(128, 96, {0.08f, 0.12f, 0.28f, 0.96f}, {0.2f, 0.3f, 0.55f, 0.96f}, {1, 0.75f, 0.35f, 1}, 12.0f),
                256, 272);
    return atlas;
}

Image Backdrop() {
    // The horizon lies at 58% of the height, about row 297.
    constexpr float kHorizon = 0.58f;
    Image image(1024, 512, {0.03f, 0.04f, 0.12f, 1});
    // The sky brightens from the top down to the horizon.
    image.Paint({0.2f, 0.14f, 0.32f, 1}, [](float, float v) { return SmoothStep(0.0f, kHorizon, v); });
    image.Paint({0.95f, 0.55f, 0.3f, 1}, [](float u, float v) {
        // A glow band about a quarter of the height on either side of the horizon, strongest in
        // the middle.
        const float glow = 1.0f - SmoothStep(0.0f, 0.25f, std::fabs(v - kHorizon));
        return glow * glow * (1.0f - 0.5f * std::fabs(u - 0.5f)) * 0.85f;
    });
    // Single-pixel stars, thinning towards the horizon.
    image.Paint({1, 1, 0.92f, 1}, [](float u, float v) {
        const auto x = static_cast<uint32_t>(u * 1024.0f);
        const auto y = static_cast<uint32_t>(v * 512.0f);
        // A per-pixel integer hash, so the star field is the same on every run.
        uint32_t h = x * 73856093u ^ y * 19349663u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        // About one pixel in 160 above the band near the horizon gets a star. Its brightness takes
        // one of seven levels, dimmed the lower it sits.
        return v < kHorizon - 0.08f && h % 160u == 0 ? (0.3f + 0.7f * static_cast<float>(h % 7u) / 6.0f) *
                                                             (1.0f - v / kHorizon)
                                                       : 0.0f;
    });
    // The floor: tiles in perspective, brighter lines near the viewer.
    image.Paint({0.05f, 0.04f, 0.1f, 1}, [](float, float v) { return v > kHorizon ? 1.0f : 0.0f; });
    image.Paint({0.9f, 0.6f, 0.35f, 1}, [](float u, float v) {
        // Skipping rows at or just below the horizon avoids dividing by a near-zero distance.
        if (v <= kHorizon + 0.002f) {
            return 0.0f;
        }
        // Distance into the floor grows towards the horizon: at v 0.93 the depth is 1.0, and at
        // the bottom edge it is about 0.83.
        const float depth = 0.35f / (v - kHorizon);
        const float across = (u - 0.5f) * depth * 2.0f;
        const float lineX = std::fabs(across - std::round(across));
        const float lineZ = std::fabs(depth - std::round(depth));
        const float width = 0.02f * depth;
        // A tile line is drawn where either the depth or the sideways position is near a whole
        // number. The line width scales with depth so that distant lines keep a similar look.
        const float line = std::max(1.0f - SmoothStep(0.0f, width, lineX), 1.0f - SmoothStep(0.0f, width, lineZ));
        // Lines nearer than depth 1.5 are at full strength, and farther ones fade as 1.5 divided
        // by depth.
        return line * std::clamp(1.5f / depth, 0.0f, 1.0f) * 0.8f;
    });
    image.Paint({0.95f, 0.55f, 0.3f, 1}, [](float, float v) {
        // A warm glow on the floor just below the horizon, fading out over 12% of the height.
        return v > kHorizon ? (1.0f - SmoothStep(0.0f, 0.12f, v - kHorizon)) * 0.5f : 0.0f;
    });
    return image;
}
