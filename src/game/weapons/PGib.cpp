/*
 * Reads a gib that carries particle systems, and clones it. Init takes the model, emission
 * interval, comma-separated particle names and lifetime, and builds the particle child only when
 * every item read usably. Clone copies the gib fields, then the names and the interval.
 */
#include "game/weapons/PGib.h"

#include "core/PTokenizer.h"
#include "game/weapons/ShotItems.h"
#include "scene/PMeshLibrary.h"

bool CPGib::Init(const std::vector<std::string>& params) {
    ShotItems items(GetWeaponName(), params);
    TakeModel(items.Text(0));
    emissionInterval_ = items.Interval(1, "emission interval");
    particleSystems_ = CPTokenizer::Split(items.Text(2), ",", true);
    lifetime_ = items.Number(3, "lifetime", kAnyTime);
    if (!items.Usable()) {
        return false;
    }
    AddChild(CPMeshLibrary::CreateParticleObject(particleSystems_, emissionInterval_));
    return true;
}

CPRefPtr<CPShot> CPGib::Clone() {
    CPRefPtr<CPGib> clone(new CPGib(GetWeaponName()));
    CopyGibFields(*clone);
    clone->particleSystems_ = particleSystems_;
    clone->emissionInterval_ = emissionInterval_;
    return clone;
}
