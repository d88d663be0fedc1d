-- The game's first script. It runs once a pass until Escape is typed or
-- the demo time is up, then ends every task, which ends the program.
local playSeconds = 10
local escape = "27"
local elapsed = 0

while elapsed < playSeconds do
  while SetNextCommand(globalObject) do
    if GetCurrentCommand(globalObject) == "key" and GetCurrentParams(globalObject) == escape then
      elapsed = playSeconds
    end
  end
  Update()
  elapsed = elapsed + GetDeltaTime()
end
KillAllTasks()
