#pragma once

#include <algorithm>
#include <string>

#include "DynamicSky/PDynamicSky.h"
#include "Render/RendererFixture.h"
#include "SkyText.h"
#include "support/LogCapture.h"
#include "support/SourcePaths.h"

namespace skytest {

// A renderer (recording, or OpenGL in a window) with the sky's own effects
// and pictures, and sky files written by the test.
class SkyFixture : public rendertest::RendererFixture {
protected:
    void StartSky(bool recording) {
        for (const char* file : {"effects/sky_dome.fx", "effects/sun_add.fx", "effects/sun_blend.fx",
                                 "effects/skyscape_light.fx", "effects/volume_cloud.fx", "textures/sky.tga",
                                 "textures/sun.tga", "textures/cloud.tga"}) {
            WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
        }
        Start(recording);
    }

    static void WriteCloudFile(const std::string& name, const std::string& text) {
        WriteBytes("data/clouds/" + name, Bytes(text));
    }

    // The sky file as skyscape1.txt, loaded by the renderer.
    CPDynamicSky& LoadSky(const SkyText& text) {
        WriteCloudFile("skyscape1.txt", text.Text());
        render_->LoadSky(1);
        return *render_->GetSky();
    }
};

// A layer of two clouds of "puff.txt".
constexpr const char* kLayer =
    "offset 0 0 10\nvalue 1\nvalue 2\nvalues 1 2 3\nvalue 4\nclouds 2\n"
    "cloud puff.txt\nposition 5 0 0\nscale 2\nrotation 0\nvalue 1\n"
    "cloud puff.txt\nposition 0 5 0\nscale 1\nrotation 0\nvalue 2\n";
// Two puffs in the positive octant, lit from one point.
constexpr const char* kPuff =
    "lights 1\nlight 0 0 10\npuffs 2\n"
    "centre 1 1 1\nints 0 0\nvalue 1\nlight 0\nsize 3 4\n"
    "centre 2 2 6\nints 0 0\nvalue 1\nlight 0\nsize 0 0\n"
    "v 1\nv 2\nv 3\nv 4\nv 5\nv 6\nv 7\nv 8\n";

// A weather state of a weather file: its fifteen lines.
inline std::string WeatherState(const std::string& layer, float probability, float mean = 100.0f,
                                float spread = 0.2f, int night = 0, float fadeTime = 5.0f) {
    std::string text = "fade " + std::to_string(fadeTime) + "\nmean " + std::to_string(mean) + "\nspread " +
                       std::to_string(spread) + "\nlayer " + layer + "\n";
    for (int i = 0; i < 8; ++i) {
        text += "value 0\n";
    }
    return text + "night " + std::to_string(night) + "\nprobability " + std::to_string(probability) + "\nvalue 0\n";
}

// The log lines holding part.
inline long LinesWith(const LogCapture& log, const std::string& part) {
    return std::count_if(log.Lines().begin(), log.Lines().end(),
                         [&part](const std::string& line) { return line.find(part) != std::string::npos; });
}

}  // namespace skytest
