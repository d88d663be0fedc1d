/*
 * Reads weather states from a text file in the clouds folder and appends them to the list, one
 * state per fixed run of fields. Load goes through AssetLoad::Build. If that load is refused, its
 * second callback trims the list back to its earlier length.
 */
#include "DynamicSky/PSkyWeather.h"

#include "DynamicSky/SkyLineReader.h"
#include "core/AssetLoad.h"
#include "core/PLog.h"

std::string CloudsPath(const std::string& name) { return "Data\\Clouds\\" + name; }

// A weather file refused for the memory it would take adds no state.
void CPSkyWeather::Load(const std::string& name) {
    // The count before loading, so a refusal drops exactly the states this file added.
    const size_t kept = states_.size();
    AssetLoad::Build(
        "Weather " + CloudsPath(name),
        [&](AssetLoad& load) {
            const auto file = load.Read(CloudsPath(name), "Weather " + name);
            if (file->read) {
                Read(name, file->bytes.data(), static_cast<int32_t>(file->bytes.size()));
            }
        },
        [&] { states_.resize(kept); });
}

void CPSkyWeather::Read(const std::string& name, const void* data, int32_t size) {
    SkyLineReader reader(data, size);
    const int32_t count = reader.ReadInt();
    // A zero or negative count reads no state and logs nothing.
    for (int32_t i = 0; i < count && !reader.HasRunOut(); ++i) {
        SkyWeatherState state;
        state.fadeTime = reader.ReadFloat();
        state.meanDuration = reader.ReadFloat();
        state.spread = reader.ReadFloat();
        state.layerName = reader.ReadName();
        state.carriedInts[0] = reader.ReadInt();
        state.carriedInts[1] = reader.ReadInt();
        state.carriedFloats[0] = reader.ReadFloat();
        state.carriedFloats[1] = reader.ReadFloat();
        state.carriedInt = reader.ReadInt();
        state.carriedValue = reader.ReadFloat();
        state.carriedFlags[0] = reader.ReadInt();
        state.carriedFlags[1] = reader.ReadInt();
        state.night = reader.ReadInt();
        state.probability = reader.ReadFloat();
        state.carriedLast = reader.ReadInt();
        // A state is kept only when all fifteen of its fields were read; the one cut short is
        // dropped.
        if (!reader.HasRunOut()) {
            states_.push_back(std::move(state));
        }
    }
    if (reader.HasRunOut() && count > 0) {
        LogMessage(GetLogStream(), 0, "Weather file \"%s\" ends early; %zu states kept", name.c_str(), states_.size());
    }
}
