-- The pause menu's script: its buttons, its menu keys, and the level's
-- start-up commands ("set_money", "init_game_interface"), go on to "main",
-- which runs the game's screens.
local passedOn = { button = true, menu_up = true, menu_down = true, menu_left = true, menu_right = true,
                   set_money = true, init_game_interface = true }

while true do
  while SetNextCommand(globalObject) do
    local command = GetCurrentCommand(globalObject)
    local params = GetCurrentParams(globalObject) or ""
    if command == "add_object" then
      Release(StringToPointer(params))
    elseif passedOn[command] then
      SendCommandByName("main", command, params)
    end
  end
  Update()
end
