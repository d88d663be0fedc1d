#pragma once

#include <cstdint>
#include <string>

#include "core/PRefPtr.h"
#include "scene/PGameObject.h"

// One checkpoint of a level file, from a record "chk<number>_<model>".
struct LevelCheckPoint {
    // The digits and '-' after "chk".
    std::string NumberText;
    int32_t Number = 0;
    // The checkpoint model, hidden until the race shows it.
    CPRefPtr<CPGameObject> Object;
};
