/*
 * Parses a sky file's text into a SkyDescription in a fixed order: a header, then the keyframes,
 * the bodies and the cloud layer names, with every angle turned from degrees to radians. The
 * header is checked before anything else is read. Later sections keep only the items read whole
 * when the text runs out. ReadSkyFile returns false for a short or out-of-range header, or when no
 * keyframe survives, and the description may already hold header fields then.
 */
#include "DynamicSky/SkyFile.h"

#include "DynamicSky/SkyLineReader.h"
#include "core/Budgets.h"
#include "core/PLog.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;

void Complain(const std::string& name, const char* problem) {
    LogMessage(GetLogStream(), 0, "Sky file \"%s\": %s", name.c_str(), problem);
}

void ReadHeader(SkyLineReader& reader, SkyDescription& sky, int32_t& keyframeCount, int32_t& bodyCount,
                int32_t& layerCount) {
    sky.timeSpeed = reader.ReadFloat();
    sky.firstKeyframe = reader.ReadInt();
    sky.radius = reader.ReadFloat();
    sky.verticalScale = reader.ReadFloat();
    sky.segments = reader.ReadInt();
    sky.centre = reader.ReadVector();
    sky.domeTexture = reader.ReadName();
    sky.domeEffect = reader.ReadName();
    sky.bands = reader.ReadInt();
    keyframeCount = reader.ReadInt();
    bodyCount = reader.ReadInt();
    sky.bodyEffects[0] = reader.ReadName();
    sky.bodyEffects[1] = reader.ReadName();
    layerCount = reader.ReadInt();
    sky.weatherFile = reader.ReadName();
}

const char* HeaderProblem(const SkyDescription& sky, int32_t keyframes, int32_t bodies) {
    // Checks run in this order, so only the first problem found is logged.
    if (sky.segments < 4 || sky.segments > kMostSkySegments) {
        return "the dome needs 4 to 200 segments";
    }
    // The band count may not exceed the segment count, and RingsPerBand must give at least one
    // ring for each band.
    if (sky.bands < 2 || sky.bands > sky.segments || sky.RingsPerBand() < 1) {
        return "the dome needs at least two colour bands and a ring for each";
    }
    if (keyframes < 1) {
        return "no keyframe";
    }
    if (bodies < 0 || bodies > kMostSkyBodies) {
        return "the body count is out of range";
    }
    return nullptr;
}

SkyKeyframe ReadKeyframe(SkyLineReader& reader, int32_t bands, int32_t bodies) {
    SkyKeyframe key;
    key.duration = reader.ReadFloat();
    key.domeAlpha = reader.ReadFloat();
    key.rotation = reader.ReadFloat() * kRadiansPerDegree;
    // Stored one lower than written: a file value of 1 becomes channel 0, and 0 becomes -1.
    key.nightChannel = reader.ReadInt() - 1;
    for (int32_t b = 0; b < bands; ++b) {
        key.bands.push_back(reader.ReadVector());
    }
    key.sun = reader.ReadVector();
    key.ambient = reader.ReadVector();
    key.extraColours[0] = reader.ReadVector();
    key.extraColours[1] = reader.ReadVector();
    key.fog = reader.ReadVector();
    for (float& value : key.values) {
        value = reader.ReadFloat();
    }
    // A nonzero flag doubles the sun and ambient colours; for example, a sun of (0.5, 0.4, 0.3)
    // becomes (1, 0.8, 0.6).
    if (reader.ReadInt() != 0) {
        key.sun *= 2.0f;
        key.ambient *= 2.0f;
    }
    // Four values per body, grouped body by body, for the body count given in the header, even
    // when fewer body entries are read later.
    for (int32_t u = 0; u < bodies; ++u) {
        key.orbitAngles.push_back(reader.ReadFloat() * kRadiansPerDegree);
        key.bodyEffects.push_back(reader.ReadInt());
        key.bodySizes.push_back(reader.ReadFloat());
        key.textureSteps.push_back(reader.ReadInt());
    }
    return key;
}

SkyBodyDescription ReadBody(SkyLineReader& reader) {
    SkyBodyDescription body;
    body.pole = reader.ReadVector();
    body.halfSize = reader.ReadFloat();
    body.distance = reader.ReadFloat();
    body.angleOffset = reader.ReadFloat() * kRadiansPerDegree;
    const int32_t textures = reader.ReadInt();
    // Stops at the end of the text; the caller then drops this body.
    for (int32_t t = 0; t < textures && !reader.HasRunOut(); ++t) {
        body.textures.push_back(reader.ReadName());
    }
    return body;
}

}  // namespace

bool ReadSkyFile(const std::string& name, const void* data, int32_t size, SkyDescription& sky) {
    SkyLineReader reader(data, size);
    int32_t keyframes = 0;
    int32_t bodies = 0;
    int32_t layers = 0;
    ReadHeader(reader, sky, keyframes, bodies, layers);
    // A cut-short header is reported before the range checks, since its fields may be partly
    // unread.
    if (const char* problem = reader.HasRunOut() ? "the header is cut short" : HeaderProblem(sky, keyframes, bodies)) {
        Complain(name, problem);
        return false;
    }
    for (int32_t k = 0; k < keyframes && !reader.HasRunOut(); ++k) {
        // Read with the header's band and body counts. A keyframe cut short is dropped, and the
        // loop stops at the end of the text.
        SkyKeyframe key = ReadKeyframe(reader, sky.bands, bodies);
        if (!reader.HasRunOut()) {
            sky.keyframes.push_back(std::move(key));
        }
    }
    for (int32_t u = 0; u < bodies && !reader.HasRunOut(); ++u) {
        SkyBodyDescription body = ReadBody(reader);
        if (!reader.HasRunOut()) {
            sky.bodies.push_back(std::move(body));
        }
    }
    for (int32_t l = 0; l < layers && !reader.HasRunOut(); ++l) {
        std::string layer = reader.ReadName();
        if (!reader.HasRunOut()) {
            sky.cloudLayers.push_back(std::move(layer));
        }
    }
    // Running out here is only logged; the result still depends on whether a keyframe was kept.
    if (reader.HasRunOut()) {
        Complain(name, "the file ends early; what was read whole is kept");
    }
    if (sky.keyframes.empty()) {
        Complain(name, "no keyframe was read whole");
        return false;
    }
    // An out-of-range start falls back to the first keyframe: firstKeyframe 5 with three keyframes
    // read becomes 0.
    if (sky.firstKeyframe < 0 || sky.firstKeyframe >= static_cast<int32_t>(sky.keyframes.size())) {
        sky.firstKeyframe = 0;
    }
    return true;
}
