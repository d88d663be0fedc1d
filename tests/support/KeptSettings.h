#pragma once

#include "core/Settings.h"

// Puts back the program's settings, which a game's start reads from its
// "config.cfg" and its options change, when the test that made it goes.
class KeptSettings {
public:
    KeptSettings() = default;
    ~KeptSettings() { g_Settings = saved_; }
    KeptSettings(const KeptSettings&) = delete;
    KeptSettings& operator=(const KeptSettings&) = delete;

private:
    SettingValues saved_ = g_Settings;
};
