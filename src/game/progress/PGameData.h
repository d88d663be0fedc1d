#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/progress/GameDataRecords.h"
#include "game/progress/PartCatalogue.h"
#include "platform/gfxx/Math.h"

// What the game keeps between levels and screens: the string table, the
// profile's car set-ups, the difficulty coefficients, progress, score tables
// and the current race's mission. One instance for the run; the scripts read
// and write its members directly.
class CPGameData {
public:
    static constexpr size_t kScoreTableCount = 6;
    static constexpr size_t kScoreTableSize = 7;
    static constexpr size_t kMedalCount = 16;
    static constexpr size_t kLevelRecordCount = 30;
    static constexpr int32_t kNoMedal = 4;
    static constexpr size_t kSaveSlotCount = 3;

    using ScoreTable = std::array<ScoreRecord, kScoreTableSize>;

    CPGameData();
    virtual ~CPGameData();
    CPGameData(const CPGameData&) = delete;
    CPGameData& operator=(const CPGameData&) = delete;

    // Resets medals, level records and kills, then reads "Data\strings.txt".
    void LoadStrings();
    // The string of the key; a key not in the table is entered with an
    // empty string.
    const std::string& GetString(const std::string& key) { return Strings[key]; }
    // Reads "Data\Levels\<name>". levelSources: the level's named points,
    // null when there is no level.
    void LoadMissionInfo(const std::string& name, const SourcePointMap* levelSources);
    // Resets the per-race state: rounds, model values, bonuses.
    void ClearGameData();

    // EditedCar from "DATA\player.dat", then CopyProfile.
    void InitPlayer();
    void CopyProfile();
    // The coefficients: all 1.0 on the hard setting, else "DATA\coeff.dat".
    void SetDifficult();
    // The price of a set-up; a name its catalogue lacks costs nothing.
    float AutoSetting(const CarInfo& record) const;
    // Money := amount, then "change_money" with it to the script "gamemenu".
    void SendMoneyChanged(float amount);
    // Enters a time into table 1 to 6; true when it made the table.
    bool CheckPlayerRecords(int32_t table, const ScoreRecord& record);
    // Writes "Data\scores.dat"; false when it could not.
    bool SaveScores() const;

    // The readers behind the loads, over the bytes of a file.
    void ReadStrings(const uint8_t* data, uint32_t size);
    void ReadMissionInfo(const uint8_t* data, uint32_t size, const SourcePointMap* levelSources);
    static CarInfo ReadPlayer(const uint8_t* data, uint32_t size);
    // False, with the coefficients unchanged, when a line is missing or
    // holds no number.
    bool ReadCoefficients(const uint8_t* data, uint32_t size);

    std::vector<BonusEntry> Bonuses;
    std::array<ScoreTable, kScoreTableCount> ScoreTables;
    PartCatalogue WeaponCatalogue;
    PartCatalogue MineCatalogue;
    PartCatalogue SuperWeaponCatalogue;
    PartCatalogue BumperCatalogue;
    PartCatalogue EquipmentCatalogue;
    PartCatalogue ArmorCatalogue;
    PartCatalogue EngineCatalogue;
    CarInfo EditedCar;
    CarInfo ActiveCar;
    float Money = 0.0f;
    std::vector<CheckPointRecord> CheckPoints;
    std::unordered_map<std::string, std::vector<SourceRecord>> MissionSources;
    std::unordered_map<std::string, std::string> Strings;
    int32_t CurrentMission = 1;
    std::vector<CarInfo> CarPresets;
    float BonusCoefficient = 1.0f;
    float DamageCoefficient = 1.0f;
    float TimeCoefficient = 1.0f;
    int32_t Kills = 0;
    // The car parameter the debug tuning functions change, 0 to 18.
    int32_t TuningIndex = 0;
    bool Difficult = false;
    int32_t CurrentSlot = -1;
    // The current slot's file as this game last wrote or loaded it: a save
    // writes over the slot only while it still holds that.
    std::vector<uint8_t> CurrentSlotFile;
    // What the last listing of the save slots that was read showed: the
    // game file of each slot (empty where it showed none), and the slot it
    // named for a new game to take (-1 for none). A new game takes another
    // player's place only where that listing named the player.
    std::array<std::vector<uint8_t>, kSaveSlotCount> ShownSlotFiles;
    int32_t ShownNewGameSlot = -1;
    int32_t RacesPassed = 1;
    RoundRecord Rounds;
    std::string PlayerName;
    std::string ProfileName;
    // Ground position (x, y) by vehicle model name.
    std::unordered_map<std::string, plat::gfxx::D3DXVECTOR2> ModelValues;
    int32_t BonusCount = 0;
    int32_t RoundsNumber = 1;
    float RoundTime = 0.0f;
    // Stored with RoundTime; kept for the scripts.
    float SecondRoundTime = 0.0f;
    int32_t TransportCount = 0;
    int32_t LevelTimer = 0;
    int32_t MaxAbilityCount = 0;
    // 10 or 9, as the scripts choose; nothing reads it.
    int32_t PlayerType = 0;
    int32_t PlayerMana = 0;
    bool LevelStarted = false;
    // Index = level - 1; kNoMedal = none, smaller is better.
    std::array<int32_t, kMedalCount> Medals;
    // Index = level - 1.
    std::array<LevelRecord, kLevelRecordCount> LevelRecords;
    int32_t Points = 1;

private:
    void ResetProgress();
    void AddCheckPoint(const std::string& line);
    void AddSource(const std::string& line, const SourcePointMap* levelSources);
};

// The instance, or null while none exists.
CPGameData* GetGameData();
