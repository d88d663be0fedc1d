#pragma once

#include "platform/ProcessSpawner.h"

// The spawner that "GoURL" opens links with: the system's own unless a
// test gave another (null gives the system's back).
plat::win::ProcessSpawner& GetLinkSpawner();
void SetLinkSpawner(plat::win::ProcessSpawner* spawner);
