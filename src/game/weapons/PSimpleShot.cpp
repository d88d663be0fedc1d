#include "game/weapons/PSimpleShot.h"

#include "game/weapons/ShotGeometry.h"

bool CPSimpleShot::Init(const std::vector<std::string>& params) {
    TakeModel(ShotParam(params, 0));
    playerSide_ = IsPlayerSide(params, 1) ? 1 : 0;
    firstNumber_ = ShotFloat(params, 2);
    secondNumber_ = ShotFloat(params, 3);
    text_ = ShotParam(params, 4);
    return CPShot::Init(params);
}

CPRefPtr<CPShot> CPSimpleShot::Clone() {
    CPRefPtr<CPSimpleShot> clone(new CPSimpleShot(GetWeaponName()));
    CopyShotFields(*clone);
    clone->CopyFrom(CPRefPtr<CPGameObject>(this));
    clone->firstNumber_ = firstNumber_;
    clone->secondNumber_ = secondNumber_;
    clone->text_ = text_;
    clone->playerSide_ = playerSide_;
    return clone;
}

void CPSimpleShot::Relaunch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                            float damageOverride) {
    relaunchWord_ = 0;
    Launch(position, direction, damageOverride, nullptr);
}
