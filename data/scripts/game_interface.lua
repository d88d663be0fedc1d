while true do
  Update()
end
