/*
 * Reads a simple shot's model, side and values from its items, clones it with its copied model
 * shape, and relaunches it with no owner.
 */
#include "game/weapons/PSimpleShot.h"

#include "game/weapons/ShotItems.h"

bool CPSimpleShot::Init(const std::vector<std::string>& params) {
    ShotItems items(GetWeaponName(), params);
    TakeModel(items.Text(0));
    playerSide_ = items.IsPlayerSide(1) ? 1 : 0;
    firstNumber_ = items.Number(2, "first number", kAnyAmount);
    secondNumber_ = items.Number(3, "second number", kAnyAmount);
    text_ = items.Text(4);
    // All items are read before Usable is checked. The base Init then takes the launch sound from
    // the last item, and a failure in either one refuses the weapon.
    return items.Usable() && CPShot::Init(params);
}

CPRefPtr<CPShot> CPSimpleShot::Clone() {
    CPRefPtr<CPSimpleShot> clone(new CPSimpleShot(GetWeaponName()));
    CopyShotFields(*clone);
    // CopyFrom carries the shape TakeModel gave the prototype into the clone.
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
