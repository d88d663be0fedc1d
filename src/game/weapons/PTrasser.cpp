/*
 * Clones a tracer by copying the ribbon shot's fields into a new one.
 */
#include "game/weapons/PTrasser.h"

CPRefPtr<CPShot> CPTrasser::Clone() {
    CPRefPtr<CPTrasser> clone(new CPTrasser(GetWeaponName()));
    CopyRibbonFields(*clone);
    return clone;
}
