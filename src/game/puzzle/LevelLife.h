#pragma once

#include <string>

class CPLevel;

// The one level's life, as the scripts drive it.

// Deletes any level first, then makes the new one the one level and loads
// it. A level that does not load stays, so starting it sends the game back.
CPLevel* CreateLevel(const std::string& name, bool singleMode, bool timeMode);
// Particles go first, then the level's play.
void StopLevel(CPLevel& level);
// A started level is stopped first, so no task reaches it once deleted;
// the mesh buffers its models drew from are let go after it.
void DestroyLevel();
