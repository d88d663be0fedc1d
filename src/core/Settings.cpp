/*
 * Holds the one global settings store; ResetSettings assigns a default-built value to it.
 */
#include "core/Settings.h"

SettingValues g_Settings;

void ResetSettings() { g_Settings = SettingValues{}; }
