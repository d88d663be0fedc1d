#pragma once

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildWait.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

// A file the game wrote, as text; empty when there is none.
inline std::string TextOf(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// The game's own data files named, in the working folder's "data", with a
// script list naming "main" alone, the script the test writes.
inline void WriteGameData(std::initializer_list<const char*> files) {
    for (const char* file : files) {
        WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
    }
    WriteBytes("data/scripts/list.dat", Bytes("main t_system\n"));
}

// A game for the built program to start in a scratch folder: the least of
// the game's data, its own bindings, and a main script. The first game
// started plays until it is ended, leaving the file "playing"; once the
// test leaves the file "go" it plays three passes more and leaves "went".
// A game started while "playing" is there ends at once.
inline void WritePlayingGame() {
    WriteGameData({"effects/error.fx", "effects/simple.fx", "textures/error.tga", "actions.cfg"});
    WriteBytes("data/scripts/main.lua", Bytes(R"(
local function seen(name)
  local file = io.open(name, "r")
  if file then file:close() end
  return file ~= nil
end
if seen("playing") then
  KillAllTasks()
  Update()
else
  io.open("playing", "w"):close()
  while true do
    if seen("go") and not seen("went") then
      Update()
      Update()
      Update()
      io.open("went", "w"):close()
    end
    Update()
  end
end
)"));
}

// Waits until the game leaves the file; false, with the game ended and
// waited for, when it ended first or hung (the test has failed then).
inline bool WaitForGameToLeave(pid_t game, const std::string& file) {
    ChildWatch watch(game);
    int status = 0;
    while (!std::filesystem::exists(file)) {
        if (watch.Changed(status)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
