#pragma once

#include <string>
#include <vector>

#include "Render/PRender.h"
#include "core/PRefObject.h"
#include "game/puzzle/LevelFixture.h"
#include "scene/PGameObject.h"

namespace level_test {

// Every part of the mansion that lamps switch, lamps dark: the lit forms
// hidden, the dark forms shown. "top13" is left out, as a model may lack a
// part.
inline const std::vector<std::pair<std::string, std::string>>& MansionLamps() {
    static const std::vector<std::pair<std::string, std::string>> lamps = {
        {"light1", "light_off1"},   {"light2", "light_off2"},     {"light3", "light_off3"},
        {"light4", "light_off4"},   {"light5", "light_off5"},     {"light6", "light_off6"},
        {"light7", "light_off7"},   {"light8", "light_off8"},     {"window9", "window_off9"},
        {"light10", "light_off10"}, {"forta11", "forta_off11"},   {"forta12", "forta_off12"},
        {"window12", "window_off12"}, {"top13", "top_off13"},
    };
    return lamps;
}

inline CPRefPtr<CPGameObject> DarkMansion() {
    CPRefPtr<CPGameObject> mansion(new CPGameObject("mansion.rdf"));
    for (const auto& [lit, dark] : MansionLamps()) {
        if (lit != "top13") {
            CPRefPtr<CPGameObject> part(new CPGameObject(lit));
            part->SetVisible(false);
            mansion->AddChild(part);
        }
        mansion->AddChild(CPRefPtr<CPGameObject>(new CPGameObject(dark)));
    }
    return mansion;
}

// The lit lamps of a mansion, in the order of MansionLamps.
inline std::vector<std::string> LitLamps(const CPGameObject& mansion) {
    std::vector<std::string> lit;
    for (const auto& [on, off] : MansionLamps()) {
        const CPRefPtr<CPGameObject> part = mansion.FindChild(on);
        if (part && part->IsVisible()) {
            lit.push_back(on);
        }
    }
    return lit;
}

// A level with a renderer (no device) for the level's cameras, fade and
// lights.
class StagingFixture : public LevelFixture {
protected:
    StagingFixture() : render(new CPRender()) {}

    CPRefPtr<CPRender> render;
};

}  // namespace level_test
