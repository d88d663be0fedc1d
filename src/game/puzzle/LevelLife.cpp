#include "game/puzzle/LevelLife.h"

#include "Render/PRender.h"
#include "core/PRefObject.h"
#include "game/puzzle/PLevel.h"
#include "scene/PParticlesManager.h"

CPLevel* CreateLevel(const std::string& name, bool singleMode, bool timeMode) {
    DestroyLevel();
    const uint64_t made = ObjectsMade();
    CPLevel* level = new CPLevel;
    if (!level->Load(name, singleMode, timeMode)) {
        // A level that did not load holds nothing: what a load refused half
        // way had built goes at once, and nothing outside it holds that.
        DestroyLevel();
        CollectGarbageMadeSince(made);
        level = new CPLevel;
    }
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
