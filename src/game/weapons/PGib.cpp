#include "game/weapons/PGib.h"

#include "core/PTokenizer.h"
#include "game/weapons/ShotGeometry.h"
#include "scene/PMeshLibrary.h"

bool CPGib::Init(const std::vector<std::string>& params) {
    TakeModel(ShotParam(params, 0));
    emissionInterval_ = ShotFloat(params, 1);
    particleSystems_ = CPTokenizer::Split(ShotParam(params, 2), ",", true);
    lifetime_ = ShotFloat(params, 3);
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
