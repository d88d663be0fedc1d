#pragma once

#include "core/PRefObject.h"

// What a vehicle's game object holds of its car body; the car itself is a
// CPCar.
class CPCarBase : public CPRefObject {};
