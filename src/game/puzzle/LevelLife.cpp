#include "game/puzzle/LevelLife.h"

#include "Render/PRender.h"
#include "game/puzzle/PLevel.h"
#include "scene/PParticlesManager.h"

CPLevel* CreateLevel(const std::string& name, bool singleMode, bool timeMode) {
    DestroyLevel();
    CPLevel* const level = new CPLevel;
    level->Load(name, singleMode, timeMode);
    return level;
}

void StopLevel(CPLevel& level) {
    if (CPParticlesManager* const particles = GetParticlesManager()) {
        particles->ClearAll();
    }
    level.Stop();
}

void DestroyLevel() {
    CPLevel* const level = GetLevel();
    if (level == nullptr) {
        return;
    }
    if (level->Updater) {
        StopLevel(*level);
    }
    delete level;
    if (CPRender* const render = GetRender()) {
        render->ClearBlockCache();
    }
}
