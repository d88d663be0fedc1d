/*
 * Clones a gauss shot by copying its ribbon fields over.
 */
#include "game/weapons/PGaussShot.h"

CPRefPtr<CPShot> CPGaussShot::Clone() {
    CPRefPtr<CPGaussShot> clone(new CPGaussShot(GetWeaponName()));
    CopyRibbonFields(*clone);
    return clone;
}
