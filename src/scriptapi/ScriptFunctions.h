#pragma once

#include <lua.hpp>

// The registered script functions that the registration tables name from
// more than one source file, grouped by what they work on. Each takes the
// script state, reads its arguments by position and returns how many
// results it pushed.
namespace scriptfn {

// Engine objects.
int SendCommandByObject(lua_State* state);
int SetPTransformation(lua_State* state);
int GetChildObject(lua_State* state);
int GetParentObject(lua_State* state);
int SetVisible(lua_State* state);
int SetCollision(lua_State* state);
int LoadRenderObject(lua_State* state);
int SetAnimation(lua_State* state);
int DrawDynamicObject(lua_State* state);
int ActivateObject(lua_State* state);
// Also registered as "DeactivateInterface".
int DeactivateObject(lua_State* state);
int LockButton(lua_State* state);
int UnlockButton(lua_State* state);
int SetFade(lua_State* state);
// The white fade the way between levels opens with.
int FadeToWhite(lua_State* state);

// Effects a script drives itself.
int StartLighting(lua_State* state);

// Frame timer and drawing aids.
// Also registered as "ClearGlobalTimer".
int ClearTimer(lua_State* state);
int StopGlobalTimer(lua_State* state);
int StartGlobalTimer(lua_State* state);
int GetFullTime(lua_State* state);
int IsWeather(lua_State* state);
int SetTemp(lua_State* state);
int GetTemp(lua_State* state);
int DrawLine(lua_State* state);
int InitWarning(lua_State* state);

// The level's life.
int InitLevel(lua_State* state);
int StartLevel(lua_State* state);
int StopLevel(lua_State* state);
int DeleteLevel(lua_State* state);

// The level's clocks, counters, flags and limits.
int GetLevelTime(lua_State* state);
int GetTime2(lua_State* state);
int GetPlayerTime(lua_State* state);
int GetTime(lua_State* state);
int GetCheckpointTime(lua_State* state);
int GetMoves(lua_State* state);
int GetPlatesLeft(lua_State* state);
int SetLevelTime(lua_State* state);
int GetLevelSize(lua_State* state);
int IsSingleMode(lua_State* state);
int IsTimeMode(lua_State* state);
int SetUpdateTime(lua_State* state);
int IsRaceStarted(lua_State* state);
int StartShowPath(lua_State* state);
int SetReversed(lua_State* state);
int SetPlaceToFinish(lua_State* state);
int SetCrash(lua_State* state);
int IsCrash(lua_State* state);
int SetGoals(lua_State* state);
int GetGoals(lua_State* state);
int SetMedalTimes(lua_State* state);
int GetMedalTime(lua_State* state);
int ClearLevelTimers(lua_State* state);
int SetLensFlare(lua_State* state);

// The level's path.
int GetSplineLinePoint(lua_State* state);
int GetClosestLineCenter(lua_State* state);
int GetPlayerSplineAngle(lua_State* state);

// The level's checkpoints.
int ChangeCheckpointPosition(lua_State* state);
int ShowCheckPoint(lua_State* state);

// Race state kept in the game data, and the course records.
int GetFormattedTime(lua_State* state);
int SetLevelStarted(lua_State* state);
int IsLevelStarted(lua_State* state);
int SetLevelTransportCount(lua_State* state);
int SetNumRounds(lua_State* state);
int GetRoundsNumber(lua_State* state);
int GetCurrentRound(lua_State* state);
int SetRoundTime(lua_State* state);
int GetRoundTime(lua_State* state);
int UpdateRoundsTime(lua_State* state);
int LoadMissionInfo(lua_State* state);
int GetCheckPointsCount(lua_State* state);
int GetCheckPointInfo(lua_State* state);
int GetSplineLineCount(lua_State* state);
int AddBonus(lua_State* state);
int EraseBonus(lua_State* state);
int GetBonusesCount(lua_State* state);
int ClearBonuses(lua_State* state);
int GetBonusList(lua_State* state);

// Progress counters that need no store of their own.
// Both also registered under the "Race" names.
int SetCurrentMission(lua_State* state);
int GetCurrentMission(lua_State* state);
int AddScore(lua_State* state);
int GetAICount(lua_State* state);

// Progress, records and scores kept in the game data.
int SetNumRacesPassed(lua_State* state);
int GetNumRacesPassed(lua_State* state);
int SetPoints(lua_State* state);
int GetPoints(lua_State* state);
int SetKills(lua_State* state);
int GetScore(lua_State* state);
int SetMaxAbilityCount(lua_State* state);
int SetPlayerMana(lua_State* state);
int GetPlayerMana(lua_State* state);
int SetDifficulty(lua_State* state);
int GetDifficulty(lua_State* state);
int SetDifficult(lua_State* state);
int GetDifficult(lua_State* state);
int SetLevelMedal(lua_State* state);
int GetLevelMedal(lua_State* state);
int SetLevelMovesAndTime(lua_State* state);
int GetLevelMovesAndTime(lua_State* state);
int GetBestTimeAttack(lua_State* state);
int GetTimeAttack(lua_State* state);
int GetTimeBest(lua_State* state);
int GetRecords(lua_State* state);
int CheckPlayerRecords(lua_State* state);
int SaveScore(lua_State* state);
int GetString(lua_State* state);
int IsInTable(lua_State* state);
int GetScoreLine(lua_State* state);

// Save slots and the player's profile.
int SaveGame(lua_State* state);
int LoadGame(lua_State* state);
int GetSaves(lua_State* state);
int DeleteSave(lua_State* state);
int NewPlayer(lua_State* state);
int SetProfileName(lua_State* state);
int GetProfileName(lua_State* state);
int SetPlayerName(lua_State* state);
int GetPlayerName(lua_State* state);
int InitPlayer(lua_State* state);
int ClearGameData(lua_State* state);

// Interfaces: windows, texts, edit boxes, cursor and keyboard selection.
int CreateInterface(lua_State* state);
int ActivateInterface(lua_State* state);
int SilentActivateInterface(lua_State* state);
int UpdateInterface(lua_State* state);
int UpdateInterfaceBuffers(lua_State* state);
int SetWindowVisible(lua_State* state);
int SetWindowPosition(lua_State* state);
int SetWindowPositionShop(lua_State* state);
int SetWindowSize(lua_State* state);
int GetWindowPosition(lua_State* state);
int SetText(lua_State* state);
int SetTextString(lua_State* state);
int SetTextPosition(lua_State* state);
int GetTextPosition(lua_State* state);
int SetFont(lua_State* state);
int SetFontString(lua_State* state);
int SetEditBoxText(lua_State* state);
int EditBoxProcessKey(lua_State* state);
int EditBoxTextLength(lua_State* state);
int GetEditBoxText(lua_State* state);
int SetCursor(lua_State* state);
int GetCursor(lua_State* state);
int DeselectCurrentButton(lua_State* state);
int SelectButton(lua_State* state);
int IMenuRight(lua_State* state);
int IMenuLeft(lua_State* state);
int EngineState(lua_State* state);

// Named sounds and music.
int PlaySpecialSound(lua_State* state);
int PlaySpecialSound3D(lua_State* state);
int UpdateSoundPosition(lua_State* state);
int StopSpecialSound(lua_State* state);
int IsSpecialSoundPlaying(lua_State* state);
int StopSounds(lua_State* state);
int PlayMusic(lua_State* state);
int PlayMusicNoLoop(lua_State* state);
int StopPlayingMusic(lua_State* state);
int GetMusicName(lua_State* state);
int GetSoundVolume(lua_State* state);
int SetSoundVolume(lua_State* state);
int GetMusicVolume(lua_State* state);
int SetMusicVolume(lua_State* state);

// Video.
int PlayVideo(lua_State* state);
int PlayVideoNoSound(lua_State* state);
int PlayVideo1(lua_State* state);
int StopVideo(lua_State* state);
int StopVideo1(lua_State* state);

// System.
int IsFileExists(lua_State* state);
int GoURL(lua_State* state);
int GetTextureSize(lua_State* state);
int StopScript(lua_State* state);
int GetMouse(lua_State* state);
int SetMouse(lua_State* state);
int GetBrightness(lua_State* state);
int GetCurrentResolution(lua_State* state);
int SetResolution(lua_State* state);
// The width and the height of the screen the window has to fit; 0 and 0
// while there is no video to ask.
int GetScreenSize(lua_State* state);
// Registered under every name that does nothing: the eight of the
// vehicle and display leftovers, and "SaveLog".
int DoNothing(lua_State* state);

// Cameras: the default camera, the level camera and the vehicle camera's
// modes.
int SetDefaultCamera(lua_State* state);
int SetCameraPos(lua_State* state);
int SetCameraZAngle(lua_State* state);
int GetCameraPositions(lua_State* state);
int GetCameraZAngle(lua_State* state);
int SetCamera(lua_State* state);
int SetFOV(lua_State* state);
int GetFov1(lua_State* state);
int GetFov2(lua_State* state);
int ChangeGameCamera(lua_State* state);
int SetCameraPlayer(lua_State* state);
int GetCameraPlayer(lua_State* state);

// The level's light, render effects, stepped effects and the car tuning.
int GetLight(lua_State* state);
int SetLight(lua_State* state);
int SetMotionBlur(lua_State* state);
int SetRadialBlur(lua_State* state);
int SetLightCoeff(lua_State* state);
int UpdateTrasser(lua_State* state);
int Pup(lua_State* state);
int Pdown(lua_State* state);
int Pleft(lua_State* state);
int Pright(lua_State* state);

// The heads-up display.
int InitGameInterface(lua_State* state);
int UpdateGameInterface(lua_State* state);
int UpdateScore(lua_State* state);
int UpdateTime(lua_State* state);
int GetHelthBarCoord(lua_State* state);

// Key actions.
int SetActions(lua_State* state);
int GetActionNames(lua_State* state);
int SetAssignKey(lua_State* state);
int SetAction(lua_State* state);
int SaveActions(lua_State* state);
int LoadActions(lua_State* state);
int UpdateActions(lua_State* state);

// Scene objects: placement, bounds, flags, copies, animation and rays.
int SetPosition(lua_State* state);
int GetPosition(lua_State* state);
int SetRotation(lua_State* state);
int GetBBoxInfo(lua_State* state);
int GetObjectSpeed(lua_State* state);
int IsRigid(lua_State* state);
int CheckVisible(lua_State* state);
int SetObjectVisible(lua_State* state);
int FindObject(lua_State* state);
int Clone(lua_State* state);
int StartAnimation(lua_State* state);
int IsDead(lua_State* state);
int CrossPlayerRay(lua_State* state);
int CrossInterfaceRay(lua_State* state);

// The shop: part catalogues, car set-ups and money.
int GetWeaponInfo(lua_State* state);
int GetMineInfo(lua_State* state);
int GetSuperWeaponInfo(lua_State* state);
int GetBumperInfo(lua_State* state);
int GetEquipmentInfo(lua_State* state);
int GetArmorInfo(lua_State* state);
int GetEngineInfo(lua_State* state);
int GetWeaponNames(lua_State* state);
int GetMineNames(lua_State* state);
int GetSuperWeaponNames(lua_State* state);
int GetBumperNames(lua_State* state);
int GetEquipmentNames(lua_State* state);
int GetArmorNames(lua_State* state);
int GetEngineNames(lua_State* state);
int IsValidGameDataName(lua_State* state);
int GetCarInfo(lua_State* state);
int GetRealCarInfo(lua_State* state);
int SetCarInfo(lua_State* state);
int CommitCarSettings(lua_State* state);
int AutoSetting(lua_State* state);
int SetMoney(lua_State* state);
int GetMoney(lua_State* state);
int GetActiveCar(lua_State* state);

// The level's vehicles: driving, nitro and abilities, the player's state,
// impulses, damage and death.
int SetCarParams(lua_State* state);
int SetBrake(lua_State* state);
int Spawn(lua_State* state);
int SetEngineMoment(lua_State* state);
int AddNitro(lua_State* state);
int GetNitro(lua_State* state);
int IsNitro(lua_State* state);
int GetPlayerSpeed(lua_State* state);
int GetPlayerSlide(lua_State* state);
int SetAbilitiesCount(lua_State* state);
int ActivateAbilities(lua_State* state);
int SetPlayerType(lua_State* state);
int SetTimeBonus(lua_State* state);
int GetPlayerDirection(lua_State* state);
int IsPlayerMoveForward(lua_State* state);
int IsPlayerMovingBackwards(lua_State* state);
int GetPlayerMass(lua_State* state);
int GetPlayerDamage(lua_State* state);
int IsPlayerDead(lua_State* state);
int IsInGloom(lua_State* state);
int IsDamageMsg(lua_State* state);
int IsDarkLeft(lua_State* state);
int IsLightLeft(lua_State* state);
int PlayerApplyImpulse(lua_State* state);
int ApplyImpulse(lua_State* state);
int Jump(lua_State* state);
int StopPlayerCar(lua_State* state);
int ThrowPlayer(lua_State* state);
int CheckIntersection(lua_State* state);
int DamagePlayer(lua_State* state);
int KillPlayer(lua_State* state);

// Weapons fired by name, and a vehicle's weapons.
int Shot(lua_State* state);
int Explosion(lua_State* state);
int DirectionalExplosion(lua_State* state);
int SetBonus(lua_State* state);
int SmartBomb(lua_State* state);
int PlayerShot(lua_State* state);
int SetCurrentWeapon(lua_State* state);
int SetPrevWeapon(lua_State* state);
int SetNextWeapon(lua_State* state);
int SetShot(lua_State* state);
int SetMineShot(lua_State* state);
int SetWeaponPos(lua_State* state);
// Rivals and the factions: the radar, the nearest faction member, a rival's
// damage and a driven vehicle's speed, direction, nitro and abilities.
int GetAIPositions(lua_State* state);
int GetNearestSunvanePlayer(lua_State* state);
int GetNearestDuskvanePlayer(lua_State* state);
int GetAIDamage(lua_State* state);
int IsEnemyDistance(lua_State* state);
int ActivateAbilitiesAI(lua_State* state);
int GetPlayerSpeedAI(lua_State* state);
int PlayerNitroAI(lua_State* state);
int SetAbilitiesCountAI(lua_State* state);
int GetPlayerDirectionAI(lua_State* state);
// Enemies: types and spawn points round the player.
int GetEnemyData(lua_State* state);
int GetPlayerPosition(lua_State* state);
int GetPositionForEnemy(lua_State* state);
int GetEnemyType(lua_State* state);
int IsEnemySourceNear(lua_State* state);

}  // namespace scriptfn
