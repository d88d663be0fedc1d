-- The play screen's script. The level sends it its events ("again",
-- "complete", "switch", "show_level", "complete2"); they go on to "main",
-- which shows the play screen and the win and fall messages.
while true do
  while SetNextCommand(globalObject) do
    local command = GetCurrentCommand(globalObject)
    local params = GetCurrentParams(globalObject) or ""
    if command == "add_object" then
      Release(StringToPointer(params))
    elseif command ~= "delete_object" and command ~= "release_all" then
      SendCommandByName("main", command, params)
    end
  end
  Update()
end
