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
    static const std::vector<std::pair<std::string, std::string>> lamps = [] {
        std::vector<std::pair<std::string, std::string>> made;
        for (int n = 1; n <= 8; ++n) {
            made.emplace_back("light" + std::to_string(n), "light_off" + std::to_string(n));
            made.emplace_back("hall" + std::to_string(n), "hall_off" + std::to_string(n));
        }
        made.insert(made.end(), {{"light9", "light_off9"},
                                 {"window9", "window_off9"},
                                 {"wing1", "wing_off1"},
                                 {"wing2", "wing_off2"},
                                 {"light10", "light_off10"},
                                 {"window12", "window_off12"},
                                 {"wing3", "wing_off3"},
                                 {"wing4", "wing_off4"},
                                 {"forta11", "forta_off11"},
                                 {"forta12", "forta_off12"},
                                 {"top13", "top_off13"}});
        return made;
    }();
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
