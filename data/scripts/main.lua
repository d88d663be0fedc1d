-- The game's flow: the menus, the level select, the options, the save
-- slots, the play screen with its win and fall messages, the pause menu and
-- the path view between levels. Every menu's buttons come here; the level's
-- events come from "game_interface" and the pause menu's from "gamemenu".
-- Written in what Lua 5.0 and 5.1 share: no "#", no "%", no string methods.

local LAST_LEVEL = 12
local MENU_ORDER = 450
local WIN_DELAY = 1.6
local FALL_MESSAGE_TIME = 3.0
local PATH_TIME_LIMIT = 15.0
-- Each half of the white fade the way between levels opens and closes
-- with, and the most of it one pass moves on, as the way's own opening.
local FADE_HALF = 0.5
local FADE_STEP_LIMIT = 0.1
-- How long the room the way arrives at is seen lit before the white closes
-- the way.
local ROOM_LIT_TIME = 2.5
local SLIDER_WIDTH = 168
local SLIDER_HEIGHT = 20
local RESOLUTIONS = { {640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1600, 1200} }
local RESOLUTION_COUNT = 5

local screens = {}        -- interface handles by screen name
local shown = nil         -- the menu screen now shown, or nil
local state = "menu"      -- menu, play, paused, winning, won, path, leaving
local level = 0           -- the level in play
local levelOpen = false    -- a level exists
local levelRunning = false -- and is started
local running = true

local hot = ""            -- the button under the mouse or the keyboard
local timers = { fall = 0, win = 0, path = 0, fade = 0, clear = 0, lit = 0 }
local result = {}         -- the last win: moves, time, best
local assigning = 0       -- the key binding row waiting for a key
local assignedNow = false -- a key was assigned among this pass's commands
local actions = {}        -- action names of the binding rows
local chosenResolution = 0
local hudTexts = {}       -- what the play screen shows now, by element
local levelCard = 0       -- the level select's card under the arrow keys:
                          -- 1 to 12, 13 for Back, 0 before the first key
local wayInView = false   -- the white has come and the way's view is up
local roomLit = false     -- the room the way arrives at has lit up
local damaged = {}        -- levels whose files would not load, by number
local tilesTold = nil     -- the count of tiles left the message box says

-- Small helpers ------------------------------------------------------------

local function Text(key)
  return GetString(key) or ""
end

local function Par(n)
  return tonumber(Text("level_par_" .. n)) or 0
end

local function LevelTitle(n)
  return Text("hud_level") .. " " .. n .. ": " .. Text("level_name_" .. n)
end

local function DamagedText(n)
  return Text("hud_level") .. " " .. n .. " " .. Text("level_unplayable")
end

-- Every time the player sees: "m:ss.t" under an hour, "h:mm:ss" from an
-- hour on, at most 99:59:59. The time is rounded as a whole before it is
-- split, so 59.95 s is "1:00.0", never "0:60.0".
local TIME_SHOWN_LIMIT = 99 * 3600 + 59 * 60 + 59

local function Split(whole, unit)
  local high = math.floor(whole / unit)
  return high, whole - high * unit
end

local function FormatTime(seconds)
  local tenths = math.floor(seconds * 10 + 0.5)
  if tenths < 36000 then
    local minutes, rest = Split(tenths, 600)
    local secs, tenth = Split(rest, 10)
    return string.format("%d:%02d.%d", minutes, secs, tenth)
  end
  local hours, rest = Split(math.min(math.floor(seconds + 0.5), TIME_SHOWN_LIMIT), 3600)
  local minutes, secs = Split(rest, 60)
  return string.format("%d:%02d:%02d", hours, minutes, secs)
end

-- 1 gold, 2 silver, 3 bronze, 4 none: gold at par, silver within a quarter
-- more moves.
local function MedalFor(moves, par)
  if moves <= 0 then
    return 4
  elseif moves <= par then
    return 1
  elseif moves <= par + math.floor((par + 3) / 4) then
    return 2
  end
  return 3
end

local function HasProfile()
  return GetProfileName() ~= nil and GetProfileName() ~= ""
end

local function SetHudText(name, text)
  if hudTexts[name] ~= text then
    hudTexts[name] = text
    SetText(screens.hud, name, text)
  end
end

local function Click()
  PlaySpecialSound("ring")
end

-- A save that was not written, or saves that could not be read, say so, and
-- why, for a while. Each screen has a place of its own for it in the
-- notice's file ("nt_" and the screen's name), where it covers nothing the
-- player needs there; where the room is narrow, it takes two lines.
local NOTICE_TIME = 6.0
-- The most of it one pass uses up: a level's load is one long pass.
local NOTICE_STEP_LIMIT = 0.1
local NOTICE_PLACES = { "menu", "newgame", "slots", "levels", "options", "pause", "win", "hud", "caption" }
local NOTICE_PLACE_COUNT = 9
local NOTICE_TWO_LINES = { options = true }
local noticeLeft = 0
local noticeHead = ""     -- the string the notice starts with
local noticeWhy = ""
local noticeAt = nil      -- the screen whose place shows the notice

-- The screen in front, whose place the notice takes.
local function FrontScreen()
  if state == "play" or state == "winning" then
    return "hud"
  elseif state == "paused" then
    return "pause"
  elseif state == "won" then
    return "win"
  elseif state == "path" or state == "leaving" then
    return "caption"
  end
  return shown or "menu"
end

local function PlaceNotice(screen)
  local lines = " "
  if NOTICE_TWO_LINES[screen] then
    lines = "^"
  end
  for i = 1, NOTICE_PLACE_COUNT do
    local place = NOTICE_PLACES[i]
    local text = ""
    if place == screen then
      text = Text(noticeHead) .. lines .. Text("save_failed_" .. noticeWhy)
    end
    SetWindowVisible(screens.notice, "nt_" .. place, place == screen)
    SetText(screens.notice, "nt_" .. place .. "_t", text)
  end
  UpdateInterfaceBuffers(screens.notice)
  noticeAt = screen
end

local function DrawNotice()
  if noticeLeft > 0 then
    noticeLeft = noticeLeft - math.min(GetDeltaTime(), NOTICE_STEP_LIMIT)
    if FrontScreen() ~= noticeAt then
      PlaceNotice(FrontScreen())
    end
    UpdateInterface(screens.notice)
  end
end

-- head is the notice's first words, why the word the save functions give.
local function ShowNotice(head, why)
  if screens.notice == nil then
    screens.notice = CreateInterface("notice", 0)
  end
  noticeHead = head
  noticeWhy = why
  noticeLeft = NOTICE_TIME
  noticeAt = nil
end

-- Screens -------------------------------------------------------------------

local Fill = {}

-- Adds a screen to the world with nothing selected: the mouse selects when
-- it moves, the first arrow key selects the first or last button.
local function Activate(ui)
  ActivateInterface(ui)
  DeselectCurrentButton(ui)
end

-- A screen put away lets go of its button first: a click still reaches a
-- hidden screen's button that was under the pointer or the arrow keys, and
-- would press it from under the screen shown in its place.
local function Hide(name)
  if name ~= nil then
    DeselectCurrentButton(screens[name])
    DeactivateInterface(screens[name])
  end
end

-- Shows one menu screen over the backdrop; nil shows none.
local function Show(name)
  Hide(shown)
  shown = name
  hot = ""
  if name ~= nil then
    if Fill[name] ~= nil then
      Fill[name](screens[name])
    end
    Activate(screens[name])
  end
end

-- A slot shows its name over the level it has reached and when it was
-- saved, so two saves of one name tell apart; "^" starts the second line.
local function SlotText(name, passed, stamp)
  local reached = math.min(passed + 1, LAST_LEVEL)
  return name .. "^" .. Text("hud_level") .. " " .. reached .. "  " .. stamp
end

-- The first reason a slot could not be read, "" when every one was; the
-- screen that listed them says so, as a save that was not written does.
local function TellUnread(unread)
  for i = 1, 3 do
    if unread[i] ~= nil and unread[i] ~= "" then
      ShowNotice("saves_unread", unread[i])
      return
    end
  end
end

-- A slot that could not be read is shown as such, never as an empty one.
Fill.slots = function(ui)
  local count, names, passed, stamps, taken, damaged, unread = GetSaves()
  for i = 1, count do
    local name = names[i]
    if unread[i] ~= "" then
      SetTextString(ui, "s_" .. i .. "_t", "slot_unread")
    elseif damaged[i] then
      SetTextString(ui, "s_" .. i .. "_t", "slot_damaged")
    elseif name == nil or name == "" then
      SetTextString(ui, "s_" .. i .. "_t", "slot_empty")
    else
      SetText(ui, "s_" .. i .. "_t", SlotText(name, passed[i], stamps[i]))
    end
  end
  TellUnread(unread)
end

local function ShowMedal(ui, prefix, medal, names)
  for i = 1, 4 do
    if names[i] ~= nil then
      SetWindowVisible(ui, prefix .. names[i], medal == i)
    end
  end
end

local MEDAL_WINDOWS = { "gold", "silver", "bronze", "none" }

-- A card shows the best medal won on its level, and under it the moves
-- of the best result, whose time runs along the card's foot; a locked
-- card shows its lock where the medal would be.
Fill.levels = function(ui)
  local passed = GetNumRacesPassed()
  for i = 1, LAST_LEVEL do
    local card = "l_" .. i
    local moves, seconds = GetLevelMovesAndTime(i)
    local open = i <= passed + 1
    SetText(ui, card .. "_n", tostring(i))
    if open then
      ShowMedal(ui, card .. "_", GetLevelMedal(i), MEDAL_WINDOWS)
      UnlockButton(ui, card)
    else
      ShowMedal(ui, card .. "_", 0, MEDAL_WINDOWS)
      LockButton(ui, card)
    end
    SetWindowVisible(ui, card .. "_lock", not open)
    if moves ~= nil and moves > 0 then
      SetText(ui, card .. "_m", tostring(moves))
      SetText(ui, card .. "_r", FormatTime(seconds))
    else
      SetText(ui, card .. "_m", "")
      SetText(ui, card .. "_r", "")
    end
  end
  SetText(ui, "lv_info", "")
  levelCard = 0
  UpdateInterfaceBuffers(ui)
end

local function ShowSlider(ui, prefix, volume)
  SetWindowSize(ui, prefix .. "_fill", SLIDER_WIDTH * volume, SLIDER_HEIGHT)
end

-- The size this run's window has, as an entry of the list; 0 for none.
local function ResolutionInUse()
  local width = GetCurrentResolution()
  for i = 1, RESOLUTION_COUNT do
    if RESOLUTIONS[i][1] == width then
      return i
    end
  end
  return 0
end

local function CurrentResolution()
  if chosenResolution > 0 then
    return chosenResolution
  end
  return math.max(ResolutionInUse(), 1)
end

Fill.options = function(ui)
  local r = RESOLUTIONS[CurrentResolution()]
  SetText(ui, "o_res_v", r[1] .. " x " .. r[2])
  if chosenResolution > 0 then
    SetTextString(ui, "o_res_later", "opt_res_later")
  else
    SetText(ui, "o_res_later", "")
  end
  ShowSlider(ui, "o_snd", GetSoundVolume())
  ShowSlider(ui, "o_mus", GetMusicVolume())
  local count, keys, values = GetActionNames()
  actions = {}
  SetText(ui, "o_key_note", "")
  -- Each binding row: the action on the left, its key on the button.
  for i = 1, 2 do
    local row = "o_key_" .. i
    if i <= count then
      actions[i] = values[i]
      SetWindowVisible(ui, row, true)
      SetText(ui, row .. "_l", Text("act_" .. values[i]))
      SetText(ui, row .. "_t", keys[i])
    else
      SetWindowVisible(ui, row, false)
      SetText(ui, row .. "_l", "")
      SetText(ui, row .. "_t", "")
    end
  end
  UpdateInterfaceBuffers(ui)
end

-- With every slot full, the new game says whose place it takes; with slots
-- that could not be read, that its progress may not be saved.
Fill.newgame = function(ui)
  SetEditBoxText(ui, "n_name", "")
  local count, names, passed, stamps, taken, damaged, unread = GetSaves()
  TellUnread(unread)
  if names[taken] ~= nil and names[taken] ~= "" then
    SetTextString(ui, "n_note", "new_replaces")
    SetText(ui, "n_note_slot", SlotText(names[taken], passed[taken], stamps[taken]))
  else
    SetText(ui, "n_note", "")
    SetText(ui, "n_note_slot", "")
  end
end

-- Levels --------------------------------------------------------------------

local function StopPlay()
  if levelRunning then
    StopLevel()
    levelRunning = false
  end
end

local function CloseLevel()
  StopPlay()
  if levelOpen then
    DeleteLevel()
    levelOpen = false
  end
  Hide("hud")
  Hide("win")
  Hide("pause")
end

-- The play screen's message box, with the text given; "" hides it. tiles
-- is the count of tiles left the text says, if it says one.
local function ShowHudMessage(text, tiles)
  tilesTold = tiles
  SetWindowVisible(screens.hud, "hud_fall", text ~= "")
  UpdateInterfaceBuffers(screens.hud)
  SetHudText("hud_fall_t", text)
end

local function ShowFallMessage(visible)
  if visible then
    ShowHudMessage(Text("hud_fell"))
  else
    ShowHudMessage("")
  end
end

-- "3 tiles left", "1 tile left".
local function TilesLeftText(count)
  if count == 1 then
    return count .. " " .. Text("hud_tile_left")
  end
  return count .. " " .. Text("hud_tiles_left")
end

-- The keys the play screen names: Escape always backs out; Restart is
-- whatever key the player bound to it, and goes unnamed when it has none.
local function HintText()
  local count, keys, values = GetActionNames()
  local restart = ""
  for i = 1, count do
    if values[i] == "restart" then
      restart = keys[i]
    end
  end
  if restart == "" or restart == "undefined key" then
    return Text("hud_hint_menu")
  end
  return Text("hud_hint_menu") .. "     " .. restart .. ": " .. Text("hud_hint_restart")
end

local function ShowLevels()
  CloseLevel()
  state = "menu"
  PlayMusic("menu.ogg")
  Show("levels")
end

-- A level whose file cannot be read is not played: the level select says
-- so, and says it again whenever its card is pointed at.
local function PlayLevel(n)
  CloseLevel()
  Show(nil)
  level = n
  levelOpen = true
  damaged[n] = not InitLevel("level" .. n, false, false)
  if damaged[n] then
    ShowLevels()
    SetText(screens.levels, "lv_info", DamagedText(n))
    return
  end
  StartLevel()
  levelRunning = true
  state = "play"
  timers.fall = 0
  hudTexts = {}
  ActivateInterface(screens.hud)
  ShowFallMessage(false)
  SetHudText("hud_level", Text("hud_level") .. " " .. n)
  SetHudText("hud_name", Text("level_name_" .. n))
  SetHudText("hud_hint", HintText())
  PlayMusic("level.ogg")
end

local function UpdateHud()
  local moves = GetMoves() or 0
  local left, total = GetPlatesLeft()
  SetHudText("hud_moves", Text("hud_moves") .. " " .. moves .. "   " .. Text("hud_par") .. " " .. Par(level))
  SetHudText("hud_time", FormatTime(GetPlayerTime() or 0))
  SetHudText("hud_plates", Text("hud_plates") .. " " .. (left or 0))
  -- A count of tiles left in the box goes once the count moves on: the
  -- winning roll takes the last tile.
  if tilesTold ~= nil and tilesTold ~= (left or 0) then
    ShowHudMessage("")
  end
end

local function SaveProgress()
  if not HasProfile() then
    return
  end
  local saved, why = SaveGame()
  if saved == false then
    ShowNotice("save_failed", why)
  end
end

-- The win: the result joins the records and the slot, then the win screen.
local function RecordWin()
  local moves = GetMoves()
  local seconds = GetPlayerTime()
  local bestMoves = GetLevelMovesAndTime(level)
  local improved = SetLevelMovesAndTime(level, moves, seconds)
  result = { moves = moves, seconds = seconds, best = bestMoves == 0 or improved,
             medal = MedalFor(moves, Par(level)) }
  SetLevelMedal(level, result.medal)
  if GetNumRacesPassed() < level then
    SetNumRacesPassed(level)
  end
  if level < LAST_LEVEL then
    SetCurrentMission(level + 1)
  end
  SaveProgress()
end

local function ShowWin()
  local ui = screens.win
  state = "won"
  Hide("hud")
  ShowMedal(ui, "w_", result.medal, MEDAL_WINDOWS)
  SetTextString(ui, "w_medal", "medal_" .. result.medal)
  SetText(ui, "w_moves", Text("win_moves") .. ":  " .. result.moves .. "   (" .. Text("hud_par") .. " " .. Par(level) .. ")")
  SetText(ui, "w_time", Text("win_time") .. ":  " .. FormatTime(result.seconds))
  if result.best then
    SetTextString(ui, "w_best", "win_best")
  else
    SetText(ui, "w_best", "")
  end
  if level < LAST_LEVEL then
    SetTextString(ui, "w_next_t", "win_next")
  else
    SetTextString(ui, "w_next_t", "win_last")
  end
  UpdateInterfaceBuffers(ui)
  Activate(ui)
end

-- After the last level the path view lights the last room, and the
-- ending's words follow, until the time runs out or the player backs out.
local function ShowPath()
  Hide("win")
  state = "path"
  timers.path = 0
  timers.lit = 0
  wayInView = false
  roomLit = false
  StartShowPath(true)
  if level >= LAST_LEVEL then
    SetTextString(screens.caption, "cap_t", "path_done")
  else
    SetText(screens.caption, "cap_t", Text("path_next") .. " " .. (level + 1) .. ": " .. Text("level_name_" .. (level + 1)))
  end
end

-- The way ends as it begins: the screen fades to white, what comes next
-- appears under the white, and the white clears.
local function LeavePath()
  if state == "path" then
    state = "leaving"
    timers.fade = 0
  end
end

local function ArriveFromPath()
  if level >= LAST_LEVEL then
    ShowLevels()
  else
    PlayLevel(level + 1)
  end
  timers.clear = FADE_HALF
  FadeToWhite(0)
end

local function Pause()
  state = "paused"
  StopPlay()
  Hide("hud")
  Activate(screens.pause)
end

local function Resume()
  Hide("pause")
  StartLevel()
  levelRunning = true
  ActivateInterface(screens.hud)
  state = "play"
end

-- A new screen size reaches "config.cfg" as the game ends; this run keeps
-- its window.
local function ApplyResolution()
  if chosenResolution > 0 then
    SetResolution(RESOLUTIONS[chosenResolution][1], RESOLUTIONS[chosenResolution][2])
  end
end

local function Quit()
  ApplyResolution()
  SaveProgress()
  SaveScore()
  KillAllTasks()
  running = false
end

-- Buttons -------------------------------------------------------------------

local function StartNewGame()
  local name = GetEditBoxText(screens.newgame, "n_name")
  if name == nil or name == "" then
    name = Text("new_default_name")
  end
  SetProfileName("")
  SetProfileName(name)
  SetPlayerName(name)
  SetNumRacesPassed(0)
  SetCurrentMission(1)
  SaveProgress()
  PlayLevel(1)
end

-- A slot that could not be read is looked at again, and told again.
local function LoadSlot(i)
  local count, names, passed, stamps, taken, damaged, unread = GetSaves()
  if unread[i] ~= "" then
    Fill.slots(screens.slots)
    return
  end
  if names[i] == nil or names[i] == "" then
    Show("newgame")
    return
  end
  LoadGame("save" .. (i - 1) .. ".sav")
  for n = 1, LAST_LEVEL do
    local moves = GetLevelMovesAndTime(n)
    SetLevelMedal(n, MedalFor(moves, Par(n)))
  end
  Show("levels")
end

local function ChangeVolume(prefix, step)
  local ui = screens.options
  if prefix == "o_snd" then
    local v = math.max(0, math.min(1, GetSoundVolume() + step))
    SetSoundVolume(v)
    ShowSlider(ui, prefix, v)
    PlaySpecialSound("step1")
  else
    local v = math.max(0, math.min(1, GetMusicVolume() + step))
    SetMusicVolume(v)
    ShowSlider(ui, prefix, v)
  end
  UpdateInterfaceBuffers(ui)
end

-- A window larger than the screen cannot be made, and one that fills it
-- under a title bar has its bottom rows cut off: only sizes the screen
-- shows whole, inside the window's frame and clear of the desktop's panels,
-- are offered, the smallest always. When the screen's size is not known,
-- every size is.
local function FitsTheScreen(size)
  local width, height = GetScreenSize()
  return width == nil or width <= 0 or (size[1] <= width and size[2] <= height)
end

local function NextResolution()
  local next = CurrentResolution()
  repeat
    next = next + 1
    if next > RESOLUTION_COUNT then
      next = 1
    end
  until next == 1 or FitsTheScreen(RESOLUTIONS[next])
  -- Back at the size in use, nothing waits for the next start.
  if next == ResolutionInUse() then
    chosenResolution = 0
  else
    chosenResolution = next
  end
  Fill.options(screens.options)
end

-- Enter, released to be assigned, also presses the button under it: that
-- press does not ask for a key again.
local function AssignKey(row)
  if actions[row] == nil or assignedNow then
    return
  end
  assigning = row
  SetTextString(screens.options, "o_key_" .. row .. "_t", "opt_press_key")
  SetAssignKey()
end

local buttons = {
  m_new = function() Show("newgame") end,
  m_continue = function() Show("slots") end,
  m_options = function() Show("options") end,
  m_quit = Quit,
  n_start = StartNewGame,
  n_back = function() Show("menu") end,
  s_1 = function() LoadSlot(1) end,
  s_2 = function() LoadSlot(2) end,
  s_3 = function() LoadSlot(3) end,
  s_back = function() Show("menu") end,
  lv_back = function() Show("menu") end,
  o_res = NextResolution,
  o_snd_dn = function() ChangeVolume("o_snd", -0.1) end,
  o_snd_up = function() ChangeVolume("o_snd", 0.1) end,
  o_mus_dn = function() ChangeVolume("o_mus", -0.1) end,
  o_mus_up = function() ChangeVolume("o_mus", 0.1) end,
  o_key_1 = function() AssignKey(1) end,
  o_key_2 = function() AssignKey(2) end,
  o_back = function() Show("menu") end,
  p_resume = Resume,
  p_restart = function() PlayLevel(level) end,
  p_levels = ShowLevels,
  p_menu = function() CloseLevel(); state = "menu"; PlayMusic("menu.ogg"); Show("menu") end,
  w_next = ShowPath,
  w_retry = function() PlayLevel(level) end,
  w_levels = ShowLevels,
}
for i = 1, LAST_LEVEL do
  local n = i
  buttons["l_" .. n] = function() PlayLevel(n) end
end

-- The screens a button may come from in each state.
local function ButtonAllowed(name)
  local prefix = string.sub(name, 1, 2)
  if state == "paused" then
    return prefix == "p_"
  elseif state == "won" then
    return prefix == "w_"
  end
  return state == "menu" and prefix ~= "p_" and prefix ~= "w_"
end

-- Back, from the Escape key or the "menu" action.
local function Back()
  if assigning > 0 then
    return
  elseif state == "play" then
    Pause()
  elseif state == "paused" then
    Resume()
  elseif state == "won" then
    ShowLevels()
  elseif state == "path" then
    LeavePath()
  elseif shown ~= nil and shown ~= "menu" then
    Show("menu")
  end
end

-- Commands ------------------------------------------------------------------

local backRequested = false
local handlers = {}

handlers.button = function(name)
  if buttons[name] ~= nil and ButtonAllowed(name) then
    Click()
    buttons[name]()
  end
end

local BACK_CARD = LAST_LEVEL + 1
local CARDS_A_ROW = 4

local function ShowLevelInfo(card)
  local ui = screens.levels
  if card > LAST_LEVEL then
    SetText(ui, "lv_info", "")
  elseif damaged[card] then
    SetText(ui, "lv_info", DamagedText(card))
  elseif card <= GetNumRacesPassed() + 1 then
    SetText(ui, "lv_info", LevelTitle(card) .. "   (" .. Text("levels_par") .. " " .. Par(card) .. ")")
  else
    SetTextString(ui, "lv_info", "levels_locked")
  end
end

-- A locked card takes the keys too, so it can say why it is locked; it is
-- not a button to press.
local function PointAtCard(card)
  local ui = screens.levels
  levelCard = card
  if card == BACK_CARD then
    SelectButton(ui, "lv_back")
  elseif card <= GetNumRacesPassed() + 1 then
    SelectButton(ui, "l_" .. card)
  else
    DeselectCurrentButton(ui)
  end
  ShowLevelInfo(card)
end

-- Left and Right step one card, Up and Down one row; below the last row
-- and after the last card lies Back.
local function StepCard(step)
  if levelCard == 0 then
    PointAtCard(1)
  elseif levelCard == BACK_CARD then
    if step < 0 then
      PointAtCard(LAST_LEVEL)
    end
  else
    PointAtCard(math.max(1, math.min(BACK_CARD, levelCard + step)))
  end
end

handlers.mouse_button_over = function(name)
  if name ~= hot then
    hot = name
    local card = string.sub(name, 1, 2) == "l_" and tonumber(string.sub(name, 3))
    if card and shown == "levels" then
      levelCard = card
      ShowLevelInfo(card)
    end
  end
end

handlers.mouse_button_out = function(name)
  if name == hot then
    hot = ""
  end
end

-- The Up key sends "menu_down", the Down key "menu_up".
handlers.menu_down = function()
  if shown == "levels" and state == "menu" then
    StepCard(-CARDS_A_ROW)
  else
    IMenuLeft()
  end
end

handlers.menu_up = function()
  if shown == "levels" and state == "menu" then
    StepCard(CARDS_A_ROW)
  else
    IMenuRight()
  end
end

local function SideStep(step)
  local prefix = string.sub(hot, 1, 5)
  if shown == "levels" and state == "menu" then
    StepCard(step)
  elseif shown == "options" and (prefix == "o_snd" or prefix == "o_mus") then
    ChangeVolume(prefix, step * 0.1)
  elseif step < 0 then
    IMenuLeft()
  else
    IMenuRight()
  end
end

handlers.menu_left = function() SideStep(-1) end
handlers.menu_right = function() SideStep(1) end

-- Typed characters go to the name box of a new game.
handlers.key = function(code)
  code = tonumber(code)
  if shown ~= "newgame" or code == nil or code == 27 then
    return
  elseif code == 13 then
    if state == "menu" then
      StartNewGame()
    end
  else
    EditBoxProcessKey(screens.newgame, "n_name", code)
  end
end

-- The keys the game reads for itself, whatever the bindings say: bound to
-- an action too, one press would do both, so an arrow would restart
-- instead of rolling. Each says what it does; Esc is the menu's own key.
local ROLLS = { says = "opt_key_rolls" }
local CHOOSES = { says = "opt_key_chooses" }
local OWN_KEYS = {
  Up = ROLLS, Down = ROLLS, Left = ROLLS, Right = ROLLS,
  ["NumPad 8"] = ROLLS, ["NumPad 2"] = ROLLS, ["NumPad 4"] = ROLLS, ["NumPad 6"] = ROLLS,
  Enter = CHOOSES, ["NumPad Enter"] = CHOOSES,
  Esc = { says = "opt_key_backs", action = "menu" },
}

-- Why the key cannot be the action's, or nil when it can.
local function Refusal(action, key)
  if key == "" or key == "undefined key" then
    return Text("opt_key_unnamed")
  end
  local own = OWN_KEYS[key]
  if own ~= nil and own.action ~= action then
    return key .. " " .. Text(own.says)
  end
  return nil
end

-- Binds the key to the action named by its value, and says what came of
-- it. A key another action holds is swapped for this action's old one;
-- when that one cannot be the other action's, the key is refused. The
-- bindings are written and read back at once, so the new key works from
-- the next press.
local function BindKey(action, key)
  local count, keys, values = GetActionNames()
  local old = ""
  local holder = nil
  for i = 1, count do
    if values[i] == action then
      old = keys[i]
    elseif keys[i] == key then
      holder = values[i]
    end
  end
  local refused = Refusal(action, key)
  if key == old then
    return ""
  elseif refused ~= nil then
    return refused
  elseif holder ~= nil and Refusal(holder, old) ~= nil then
    return key .. " " .. Text("opt_key_taken") .. " " .. Text("act_" .. holder)
  end
  SetAction(action, key)
  if holder ~= nil then
    SetAction(holder, old)
  end
  UpdateActions()
  if holder ~= nil then
    return Text("act_" .. holder) .. " " .. Text("opt_key_moved") .. " " .. old
  end
  return ""
end

handlers.key_assign = function(keyName)
  if assigning > 0 then
    local said = BindKey(actions[assigning], keyName)
    assigning = 0
    assignedNow = true
    Fill.options(screens.options)
    SetText(screens.options, "o_key_note", said)
  end
end

handlers.key_action = function(action, down)
  if down ~= "1" then
    return
  end
  if action == "menu" then
    backRequested = true
  elseif action == "restart" and state == "play" then
    PlayLevel(level)
  end
end

handlers.standart_action = function(action, down)
  if action == "escape" and down == "1" then
    backRequested = true
  end
end

-- The level's events, passed on by "game_interface".
handlers.again = function(fell)
  if state ~= "play" then
    return
  end
  if fell == "1" then
    PlaySpecialSound("weak")
    ShowFallMessage(true)
    timers.fall = FALL_MESSAGE_TIME
  else
    ShowFallMessage(false)
  end
end

-- The block rests on the finish with tiles still standing: the box says
-- how many, for as long as the fall message stays.
handlers.tiles_left = function(count)
  count = tonumber(count)
  if state == "play" and count ~= nil then
    ShowHudMessage(TilesLeftText(count), count)
    timers.fall = FALL_MESSAGE_TIME
  end
end

handlers.complete = function()
  if state == "play" then
    RecordWin()
    state = "winning"
    timers.win = WIN_DELAY
  end
end

-- The way's view is up under the white: its caption may show.
handlers.show_level = function()
  if state == "path" or state == "leaving" then
    wayInView = true
  end
end

handlers.complete2 = function()
  if state == "path" then
    roomLit = true
  end
end

-- The engine takes a reference for the scripts when an interface enters
-- the world; the handles kept in "screens" are enough.
handlers.add_object = function(handle)
  Release(StringToPointer(handle))
end

handlers.release_all = function()
  ApplyResolution()
  SaveProgress()
  for name, ui in pairs(screens) do
    Release(ui)
    screens[name] = nil
  end
  running = false
end

local function Handle(command, first, second)
  local handler = handlers[command]
  if handler ~= nil then
    handler(first or "", second or "")
  end
end

-- Each pass -----------------------------------------------------------------

-- The white clears over what came after the way.
local function ClearFade(step)
  if timers.clear > 0 then
    timers.clear = timers.clear - step
    FadeToWhite(1 - timers.clear / FADE_HALF)
  end
end

-- The way goes on to the next level once the room it arrives at has been
-- seen lit. The fade to white waits for the way's own opening fade to be
-- over.
local function FollowPath(step)
  timers.path = timers.path + step
  if roomLit then
    timers.lit = timers.lit + step
  end
  local seen = roomLit and level < LAST_LEVEL and timers.lit >= ROOM_LIT_TIME
  if state == "path" and (seen or timers.path > PATH_TIME_LIMIT) then
    LeavePath()
  end
  if state == "leaving" and timers.path > 2 * FADE_HALF then
    timers.fade = timers.fade + step
    if timers.fade >= FADE_HALF then
      ArriveFromPath()
    else
      FadeToWhite(1 - timers.fade / FADE_HALF)
    end
  end
end

local function Tick(dt)
  ClearFade(math.min(dt, FADE_STEP_LIMIT))
  if timers.fall > 0 then
    timers.fall = timers.fall - dt
    if timers.fall <= 0 and state == "play" then
      ShowFallMessage(false)
    end
  end
  if state == "winning" then
    timers.win = timers.win - dt
    if timers.win <= 0 then
      ShowWin()
    end
  elseif state == "path" or state == "leaving" then
    FollowPath(math.min(dt, FADE_STEP_LIMIT))
  end
end

-- The way's caption shows once its view is up; the last way's words, that
-- every room is lit, wait for the last room's light.
local function CaptionShown()
  return wayInView and (level < LAST_LEVEL or roomLit)
end

local function Draw()
  if state == "menu" or state == "paused" then
    UpdateInterface(screens.backdrop)
  end
  if shown ~= nil then
    UpdateInterface(screens[shown])
  end
  if state == "play" or state == "winning" then
    UpdateHud()
    UpdateInterface(screens.hud)
  elseif state == "paused" then
    UpdateInterface(screens.pause)
  elseif state == "won" then
    UpdateInterface(screens.win)
  elseif (state == "path" or state == "leaving") and CaptionShown() then
    UpdateInterface(screens.caption)
  end
  DrawNotice()
end

local function Start()
  SetActions(true)
  screens.backdrop = CreateInterface("backdrop", -1)
  local names = { "menu", "newgame", "slots", "levels", "options", "pause", "win", "hud", "caption" }
  for i = 1, 9 do
    screens[names[i]] = CreateInterface(names[i], 0)
  end
  PlayMusic("menu.ogg")
  Show("menu")
end

Start()
while running do
  while SetNextCommand(globalObject) do
    Handle(GetCurrentCommand(globalObject), GetCurrentParams(globalObject))
  end
  assignedNow = false
  if backRequested then
    backRequested = false
    Back()
  end
  if running then
    Tick(GetDeltaTime())
    Draw()
  end
  Update()
end
