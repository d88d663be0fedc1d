#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One weather state: the cloud layer it shows and how long it lasts.
struct SkyWeatherState {
    float fadeTime = 0.0f;
    float meanDuration = 0.0f;
    float spread = 0.0f;  // the duration varies by +- mean x spread
    std::string layerName;
    int32_t carriedInts[2] = {};
    float carriedFloats[2] = {};
    int32_t carriedInt = 0;
    float carriedValue = 0.0f;
    int32_t carriedFlags[2] = {};
    int32_t night = 0;         // nonzero: the sky turns towards its night colours
    float probability = 0.0f;  // 0..1: the chance the state is taken when drawn
    int32_t carriedLast = 0;
};

// The sky's weather states, in file order.
class CPSkyWeather {
public:
    CPSkyWeather() = default;
    virtual ~CPSkyWeather() = default;
    CPSkyWeather(const CPSkyWeather&) = delete;
    CPSkyWeather& operator=(const CPSkyWeather&) = delete;

    // Appends the states of the file in the clouds folder, read through the
    // load under way (or one of its own); one that cannot be read adds
    // nothing.
    void Load(const std::string& name);
    // Appends the states of a weather file's text. A file cut short keeps
    // the states read whole, with a log line naming `name`.
    void Read(const std::string& name, const void* data, int32_t size);

    const std::vector<SkyWeatherState>& GetStates() const { return states_; }

private:
    std::vector<SkyWeatherState> states_;
};

// "Data\Clouds\" + name.
std::string CloudsPath(const std::string& name);
