#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DynamicSky/PCloudLayer.h"
#include "DynamicSky/PSkyBody.h"
#include "DynamicSky/PSkyWeather.h"
#include "DynamicSky/PVolumeCloud.h"
#include "DynamicSky/SkyFile.h"
#include "DynamicSky/VertexObject.h"
#include "platform/gfx/GfxTypes.h"

// The sky: a dome coloured by a day cycle of keyframes, sky bodies circling
// it and a weather cycle switching cloud layers. Each update draws the dome
// and the bodies straight onto the device, then clears the depth buffer,
// and hands the keyframe's ambient colour, fog colour and sun light to the
// renderer.
class CPDynamicSky : public CPVertexObject {
public:
    // The day cycle does not advance in this system: every day step is 0.
    static constexpr float kDayStep = 0.0f;

    CPDynamicSky();
    ~CPDynamicSky() override;

    // Reads the sky file of the clouds folder and builds the sky, within the
    // load under way or one of its own, which its layer and cloud files go
    // through. A file that cannot be read or built from leaves the sky
    // empty; the second effect slot is loaded in every case. False when the
    // sky was refused for the memory it would take: it is then half built.
    bool Load(const std::string& name);
    // Advances by `dt` seconds, draws and hands out the lighting.
    virtual void Update(float dt);

    void SetWarmedUp(bool warmedUp) { warmedUp_ = warmedUp; }
    void SetLightSet(bool lightSet) { lightSet_ = lightSet; }
    bool IsWarmedUp() const { return warmedUp_; }
    bool IsLightSet() const { return lightSet_; }

    // The sun light the sky writes; the level's light record is set from it.
    const plat::gfx::D3DLIGHT9& GetSunLight() const { return sunLight_; }
    // Only a sky with a sun body writes a sun light; without one (or without
    // a readable file) the record stays empty.
    bool HasSunLight() const { return sunWritten_; }
    const std::vector<SkyKeyframe>& GetKeyframes() const { return keyframes_; }
    const SkyKeyframe& GetCurrent() const { return current_; }
    const SkyKeyframe& GetRate() const { return rate_; }
    int32_t GetCurrentKeyframe() const { return currentKeyframe_; }
    int32_t GetRingsPerBand() const { return ringsPerBand_; }
    float GetDayClock() const { return dayClock_; }
    float GetWeatherClock() const { return weatherClock_; }
    float GetWeatherDuration() const { return weatherDuration_; }
    int32_t GetWeatherIndex() const { return weatherIndex_; }
    float GetTimeSpeed() const { return timeSpeed_; }
    const std::vector<std::unique_ptr<CPSkyBody>>& GetBodies() const { return bodies_; }
    const std::vector<CPCloudLayer*>& GetActiveLayers() const { return activeLayers_; }
    CPCloudLayer* FindLayer(const std::string& name) const;
    const CPSkyWeather& GetWeather() const { return weather_; }

    // The change-over to the state just chosen: the layer shown so far
    // fades out, the state's layer fades in.
    void StartWeather();

private:
    void Build(const SkyDescription& sky);
    void LoadLayers(const std::vector<std::string>& names);
    void BuildDome(float radius, int32_t segments, const plat::gfxx::D3DXVECTOR3& centre, float verticalScale);
    void BeginSegment();
    void StartWeatherCycle();
    void NewWeatherDuration();
    void StepWeather();
    bool IsNight() const { return hasWeather_ && activeState_.night != 0; }
    // fade / fade time of the active state, 0 when that time is not positive.
    float FadeShare() const;
    void MakeNightColours();
    void ColourDome(const std::vector<plat::gfxx::D3DXVECTOR3>& bands);
    void UpdateBodies(bool handOut);

    float radius_ = 0.0f;
    int32_t segments_ = 0;
    float verticalScale_ = 0.0f;
    plat::gfxx::D3DXVECTOR3 centre_{0.0f, 0.0f, 0.0f};
    int32_t bands_ = 0;
    int32_t ringsPerBand_ = 0;
    std::vector<SkyKeyframe> keyframes_;
    SkyKeyframe rate_;
    SkyKeyframe current_;
    SkyKeyframe night_;
    int32_t currentKeyframe_ = 0;
    float dayClock_ = 0.0f;
    float timeSpeed_ = 4.0f;
    std::vector<std::unique_ptr<CPSkyBody>> bodies_;
    // By the names the sky gives; spellings of one file share its layer.
    std::map<std::string, std::shared_ptr<CPCloudLayer>> layers_;
    CPSkyWeather weather_;
    SkyWeatherState activeState_;
    bool hasWeather_ = false;
    int32_t weatherIndex_ = 0;
    float weatherClock_ = 0.0f;
    float weatherDuration_ = 0.0f;
    float fade_ = 0.0f;
    bool fadingIn_ = true;
    std::vector<CPCloudLayer*> activeLayers_;
    CPVolumeCloud cloudResource_;
    bool warmedUp_ = false;
    bool lightSet_ = false;
    plat::gfxx::D3DXVECTOR3 lightPosition_{0.0f, 0.0f, 0.0f};
    plat::gfx::D3DLIGHT9 sunLight_{};
    bool sunWritten_ = false;
};
