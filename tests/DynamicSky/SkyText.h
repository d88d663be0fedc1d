/*
 * Builds the text of a test sky file from default values that a test overrides field by field,
 * then writes every line in one fixed order: header lines, then for each keyframe its lines with
 * one band line per band and one orbit block per body, then one pole and texture block per body,
 * then one line per layer. Text is the only method, and KeyText only holds values it reads. The
 * "keyframes" and "layers" header counts come from the vectors' sizes, but the "bands" header is
 * its own field, independent of each key's band list.
 */
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace skytest {

// One keyframe of a test sky: the band colours are given per band as one
// grey level each; every body gets the same orbit angle.
struct KeyText {
    float duration = 10.0f;
    float alpha = 255.0f;
    float rotationDegrees = 0.0f;
    int nightChannel = 3;
    // Each entry becomes one band line with the grey level repeated for three channels; its length
    // is not tied to SkyText::bands.
    std::vector<float> bands = {0.0f, 160.0f};
    float sun = 200.0f;
    float ambient = 60.0f;
    float fog = 90.0f;
    int doubling = 0;
    // Written once per body of the sky, so within a keyframe all bodies share this angle.
    float orbitDegrees = 180.0f;
    int bodyEffect = 0;
    float bodySize = 1.0f;
    int textureStep = 0;
};

// A sky file written from its parts, so each test changes only what it is
// about.
struct SkyText {
    float timeSpeed = 4.0f;
    int firstKeyframe = 0;
    float radius = 100.0f;
    int segments = 64;
    std::string centre = "0 0 0";
    int bands = 2;
    std::vector<KeyText> keys = {KeyText{}};
    // Sets both how many orbit blocks each keyframe gets and how many pole blocks follow, so the
    // two always match.
    int bodies = 1;
    std::string pole = "0 1 0";
    float distance = 50.0f;
    float halfSize = 5.0f;
    std::string domeTexture = "data/textures/sky.tga";
    // Every body block lists all of these after their count.
    std::vector<std::string> textures = {"data/textures/sun.tga"};
    std::vector<std::string> layers = {"layer.txt"};
    std::string weather = "weather.txt";

    std::string Text() const {
        std::ostringstream out;
        // The vscale, effect paths, extra and value lines are constant, with no field controlling
        // them.
        out << "speed " << timeSpeed << "\nfirst " << firstKeyframe << "\nradius " << radius
            << "\nvscale 1\nsegments " << segments << "\ncentre " << centre
            << "\ntexture " << domeTexture << "\neffect data/effects/sky_dome.fx\nbands " << bands
            << "\nkeyframes " << keys.size() << "\nbodies " << bodies
            << "\neffect1 data/effects/sun_add.fx\neffect2 data/effects/sun_blend.fx\nlayers " << layers.size()
            << "\nweather " << weather << "\n";
        for (const KeyText& key : keys) {
            out << "duration " << key.duration << "\nalpha " << key.alpha << "\nrotation " << key.rotationDegrees
                << "\nnight " << key.nightChannel << "\n";
            for (const float band : key.bands) {
                // For example, 160 gives "band 160 160 160".
                out << "band " << band << " " << band << " " << band << "\n";
            }
            out << "sun " << key.sun << " " << key.sun << " " << key.sun << "\nambient " << key.ambient << " "
                << key.ambient << " " << key.ambient << "\nextra 1 2 3\nextra 4 5 6\nfog " << key.fog << " "
                << key.fog << " " << key.fog << "\nvalue 1\nvalue 2\nvalue 3\ndouble " << key.doubling << "\n";
            for (int u = 0; u < bodies; ++u) {
                out << "orbit " << key.orbitDegrees << "\neffect " << key.bodyEffect << "\nsize " << key.bodySize
                    << "\nstep " << key.textureStep << "\n";
            }
        }
        for (int u = 0; u < bodies; ++u) {
            out << "pole " << pole << "\nhalf " << halfSize << "\ndistance " << distance << "\noffset 0\ntextures " << textures.size()
                << "\n";
            for (const std::string& texture : textures) {
                out << "texture " << texture << "\n";
            }
        }
        for (const std::string& layer : layers) {
            out << "layer " << layer << "\n";
        }
        return out.str();
    }
};

}  // namespace skytest
