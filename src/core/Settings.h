#pragma once

#include <cstdint>

// The program's settings, read directly by the subsystems and bound to the
// keys of "config.cfg" by CPConfig. Member initialisers are the values used
// when the file does not set a key.
struct SettingValues {
    int32_t screenWidth = 640;
    int32_t screenHeight = 480;
    int32_t screenBPP = 16;
    int32_t fullScreen = 0;
    int32_t weight_div = 0;
    int32_t staticMode = 0;  // key "static"
    int32_t rolling = 0;
    int32_t texlod = -1;
    int32_t quadlevels = 0;
    int32_t bboxes = 0;
    int32_t channels = 2;
    int32_t frequency = 22050;
    int32_t bitrate = 8;
    float soundVolume = 0.5f;
    float musicVolume = 0.5f;
    float mouse = 0.0f;
    float plane = 0.5f;
    int32_t cam_speed = 0;
    int32_t distance = 200;
    int32_t startmenu = 1;
    float friction = 0.2f;
    float restitution = 0.0f;
    int32_t shadows = 1;
    int32_t bloom = 1;
    int32_t lensflare = 1;
    int32_t dust = 1;
    int32_t wheel = 1;
    int32_t psystems = 25;
    int32_t weather = 1;
    int32_t blur = 1;
    int32_t contrast = 1;
    float aniso = 0.0f;
};

extern SettingValues g_Settings;

// Back to the initial values (tests, and a store made afresh).
void ResetSettings();
