#pragma once

// Script lines that define arm(finaliser): it leaves a proxy with that
// finaliser as garbage, with a whole collection due at the script's next
// allocation (making a table, a text or a closure is one).
inline const char* const kArmFinaliser = R"(
collectgarbage("setstepmul", 0)
local function arm(finaliser)
  collectgarbage()
  local proxy = newproxy(true)
  getmetatable(proxy).__gc = finaliser
  proxy = nil
  collectgarbage("stop")
  collectgarbage("restart")
end
)";
