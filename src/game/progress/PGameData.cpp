/*
 * Loads and keeps the game's data between screens: the string table, mission check points and
 * sources, the player's car set-up, the difficulty coefficients and the score tables. Each Load
 * method opens a file and hands its bytes to a matching Read method, so the parsers work on bytes
 * alone. The parsers split lines with CPSectionReader and fields with CPTokenizer, padding short
 * input with empty strings so fixed indexes never run past the end. The constructor registers the
 * instance in a file-level pointer that GetGameData returns.
 */
#include "game/progress/PGameData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <tuple>

#include "core/Budgets.h"
#include "core/PFileReader.h"
#include "core/PFileWriter.h"
#include "core/PLog.h"
#include "core/PSectionReader.h"
#include "core/PTokenizer.h"
#include "core/Settings.h"
#include "core/TextUtils.h"
#include "script/PScriptManager.h"

namespace {

// Set by the constructor; the destructor clears it only while it still names that object.
CPGameData* g_GameData = nullptr;

constexpr const char* kStringsPath = "Data\\strings.txt";
constexpr const char* kPlayerPath = "DATA\\player.dat";
constexpr const char* kCoefficientsPath = "DATA\\coeff.dat";
constexpr const char* kScoresPath = "Data\\scores.dat";
constexpr const char* kMissionFolder = "Data\\Levels\\";
constexpr const char* kSourcesMarker = "sources";
constexpr const char* kNoPart = "none";
// One line per part in the order ReadPlayer reads them.
constexpr size_t kPlayerLineCount = 11;
constexpr size_t kCoefficientLineCount = 4;

CPSectionReader LinesOf(const uint8_t* data, uint32_t size) {
    // The section reader takes a signed 32-bit size, so a larger buffer is read only up to its
    // first INT32_MAX bytes.
    return CPSectionReader(data, static_cast<int32_t>(std::min<uint32_t>(size, INT32_MAX)));
}

// The first count lines; missing lines are empty.
std::vector<std::string> ReadLines(const uint8_t* data, uint32_t size, size_t count) {
    CPSectionReader reader = LinesOf(data, size);
    std::vector<std::string> lines(count);
    for (std::string& line : lines) {
        if (!reader.ReadLine(line)) {
            break;
        }
    }
    return lines;
}

// Tokens split at the delimiter with quoting; missing ones are empty.
std::vector<std::string> SplitTokens(const std::string& text, const char* delimiter, size_t count) {
    CPTokenizer tokenizer(text, delimiter, true);
    // Sized up front so tokens[count - 1] always exists; a line with fewer fields leaves the later
    // ones empty.
    std::vector<std::string> tokens(count);
    for (std::string& token : tokens) {
        if (!tokenizer.NextToken(token)) {
            break;
        }
    }
    return tokens;
}

int32_t SaturatingAdd(int32_t a, int32_t b) {
    // Sums in 64 bits and clamps to the int32 range, so INT32_MAX plus 5 stays INT32_MAX instead
    // of wrapping.
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// "name,weight;name,weight": each name covers its weight after the total so far.
std::vector<WeightedName> ReadWeightedList(const std::string& text) {
    std::vector<WeightedName> list;
    int32_t total = 0;
    CPTokenizer items(text, ";", true);
    std::string item;
    while (items.NextToken(item)) {
        const std::vector<std::string> parts = SplitTokens(item, ",", 2);
        // "a,3;b,5" gives a covering 0 to 3 and b covering 3 to 8, so EntryOfRoll with a roll of 3
        // picks b.
        const int32_t from = total;
        total = SaturatingAdd(total, TextToInt(parts[1]));
        list.push_back({parts[0], from, total});
    }
    return list;
}

std::optional<plat::gfxx::D3DXVECTOR3> FindPoint(const SourcePointMap& points, const std::string& name) {
    const auto found = points.find(name);
    return found == points.end() ? std::nullopt : std::optional(found->second);
}

// The files write "none" for an empty slot; CarInfo uses "" for no part.
std::string PartName(const std::string& line) { return line == kNoPart ? std::string() : line; }

bool IsFaster(const ScoreRecord& a, const ScoreRecord& b) {
    // Compares minutes, then seconds, then hundredths: 1:59.99 beats 2:00.00, and an equal time is
    // not faster.
    return std::tie(a.Minutes, a.Seconds, a.Hundredths) < std::tie(b.Minutes, b.Seconds, b.Hundredths);
}

float PriceOf(const PartCatalogue& catalogue, const std::string& name) {
    // An empty name is no part and costs nothing without a lookup.
    if (name.empty()) {
        return 0.0f;
    }
    const PartRecord* part = catalogue.Find(name);
    return part == nullptr ? 0.0f : static_cast<float>(part->Price);
}

}  // namespace

CPGameData* GetGameData() { return g_GameData; }

// Registering here means a newer instance replaces any older one as what GetGameData returns.
CPGameData::CPGameData() : MissionSources(100), Strings(100) {
    g_GameData = this;
    ResetProgress();
}

CPGameData::~CPGameData() {
    // Releases the bonus objects while GetGameData still returns this instance.
    Bonuses.clear();
    if (g_GameData == this) {
        g_GameData = nullptr;
    }
}

void CPGameData::ResetProgress() {
    // Every level starts with no medal and a (0.0, 0) best result.
    Medals.fill(kNoMedal);
    LevelRecords.fill(LevelRecord{});
    Kills = 0;
}

void CPGameData::LoadStrings() {
    // Progress resets even when the string file then fails to load.
    ResetProgress();
    CPFileReader reader(kStringsPath);
    // A failed load leaves the string table as it was.
    reader.LimitSize(kMostStringsFileBytes);
    if (reader.Load() != plat::S_OK) {
        LogMessage(GetLogStream(), 1, "Cannot load %s: no strings", kStringsPath);
        return;
    }
    ReadStrings(reader.GetData(), reader.GetLength());
}

void CPGameData::ReadStrings(const uint8_t* data, uint32_t size) {
    CPSectionReader reader = LinesOf(data, size);
    std::string line;
    while (reader.ReadLine(line)) {
        const std::vector<std::string> tokens = SplitTokens(line, "~", 2);
        // The table is not cleared first: a repeated key keeps the last line's text, and a line
        // without "~" maps its whole text to "".
        Strings[tokens[0]] = tokens[1];
    }
}

void CPGameData::LoadMissionInfo(const std::string& name, const SourcePointMap* levelSources) {
    // A missing file leaves no check points, while the previous mission's sources stay.
    CheckPoints.clear();
    CPFileReader reader(kMissionFolder + name);
    if (reader.Load() != plat::S_OK) {
        LogMessage(GetLogStream(), 0, "Cannot load mission %s", name.c_str());
        return;
    }
    ReadMissionInfo(reader.GetData(), reader.GetLength(), levelSources);
}

void CPGameData::ReadMissionInfo(const uint8_t* data, uint32_t size, const SourcePointMap* levelSources) {
    CheckPoints.clear();
    CPSectionReader reader = LinesOf(data, size);
    std::string line;
    // Lines before the "sources" line are check points, the rest sources; without that line every
    // line is a check point and the sources end up empty.
    while (reader.ReadLine(line) && line != kSourcesMarker) {
        AddCheckPoint(line);
    }
    MissionSources.clear();
    while (reader.ReadLine(line)) {
        AddSource(line, levelSources);
    }
}

void CPGameData::AddCheckPoint(const std::string& line) {
    // Value, three integers, a weighted type list, a fourth integer and a second weighted list,
    // separated by spaces.
    const std::vector<std::string> tokens = SplitTokens(line, " ", 7);
    CheckPointRecord record;
    record.Value = TextToFloat(tokens[0]);
    record.Param1 = TextToInt(tokens[1]);
    record.Param2 = TextToInt(tokens[2]);
    record.Param3 = TextToInt(tokens[3]);
    record.Types = ReadWeightedList(tokens[4]);
    record.Param4 = TextToInt(tokens[5]);
    record.SecondTypes = ReadWeightedList(tokens[6]);
    CheckPoints.push_back(std::move(record));
}

void CPGameData::AddSource(const std::string& line, const SourcePointMap* levelSources) {
    // Point name, group key, enabled flag, value and weighted types.
    const std::vector<std::string> tokens = SplitTokens(line, " ", 5);
    SourceRecord record;
    const auto point = levelSources == nullptr ? std::nullopt : FindPoint(*levelSources, tokens[0]);
    if (point) {
        record.Position = *point;
    } else {
        // The record is still added, at a default position.
        LogMessage(GetLogStream(), 0, "Mission source at unknown point %s", tokens[0].c_str());
    }
    // Any text but "0", an empty field included, enables the source.
    record.Enabled = tokens[2] != "0";
    record.Value = TextToFloat(tokens[3]);
    record.Types = ReadWeightedList(tokens[4]);
    // Sources sharing a group key are kept in file order under it.
    MissionSources[tokens[1]].push_back(std::move(record));
}

void CPGameData::ClearGameData() {
    // Back to round 1 with twenty zero round times.
    Rounds = RoundRecord{};
    ModelValues.clear();
    BonusCount = 0;
    Bonuses.clear();
}

void CPGameData::InitPlayer() {
    CPFileReader reader(kPlayerPath);
    // A missing player file gives an empty set-up; either way the active car is then copied from
    // it.
    EditedCar = reader.Load() == plat::S_OK ? ReadPlayer(reader.GetData(), reader.GetLength()) : CarInfo{};
    CopyProfile();
}

CarInfo CPGameData::ReadPlayer(const uint8_t* data, uint32_t size) {
    const std::vector<std::string> lines = ReadLines(data, size, kPlayerLineCount);
    CarInfo car;
    car.Weapon1 = PartName(lines[0]);
    car.Weapon2 = PartName(lines[1]);
    car.Weapon3 = PartName(lines[2]);
    car.Mine = PartName(lines[3]);
    car.Armor = PartName(lines[4]);
    car.Bumper = PartName(lines[5]);
    car.Engine = PartName(lines[6]);
    car.SuperWeapon = PartName(lines[7]);
    bool isNumber = false;
    car.SuperWeaponCount = TextToInt(lines[8], &isNumber);
    // An empty count line goes unreported; other text that is no number is logged and the count
    // keeps what TextToInt returned.
    if (!isNumber && !lines[8].empty()) {
        LogMessage(GetLogStream(), 0, "%s: the super weapon count \"%s\" is not a number", kPlayerPath,
                   lines[8].c_str());
    }
    car.Equipment1 = PartName(lines[9]);
    car.Equipment2 = PartName(lines[10]);
    return car;
}

// A copy, so later edits to EditedCar reach ActiveCar only on the next call.
void CPGameData::CopyProfile() { ActiveCar = EditedCar; }

void CPGameData::SetDifficult() {
    // Only with a nonzero cam_speed and Difficult set are the coefficients forced to 1.0;
    // otherwise a missing file leaves them unchanged.
    if (g_Settings.cam_speed != 0 && Difficult) {
        DamageCoefficient = BonusCoefficient = TimeCoefficient = 1.0f;
        return;
    }
    CPFileReader reader(kCoefficientsPath);
    if (reader.Load() == plat::S_OK) {
        ReadCoefficients(reader.GetData(), reader.GetLength());
    }
}

bool CPGameData::ReadCoefficients(const uint8_t* data, uint32_t size) {
    const std::vector<std::string> lines = ReadLines(data, size, kCoefficientLineCount);
    std::array<float, kCoefficientLineCount> values{};
    for (size_t i = 1; i < lines.size(); ++i) {
        bool isNumber = false;
        values[i] = TextToFloat(lines[i], &isNumber);
        if (!isNumber || !std::isfinite(values[i])) {
            LogMessage(GetLogStream(), 0, "%s: line %zu is not a number; the coefficients stay", kCoefficientsPath,
                       i + 1);
            return false;
        }
    }
    DamageCoefficient = values[1];
    BonusCoefficient = values[2];
    TimeCoefficient = values[3];
    return true;
}

float CPGameData::AutoSetting(const CarInfo& record) const {
    float total = 0.0f;
    total += PriceOf(WeaponCatalogue, record.Weapon1);
    total += PriceOf(WeaponCatalogue, record.Weapon2);
    total += PriceOf(WeaponCatalogue, record.Weapon3);
    total += PriceOf(EquipmentCatalogue, record.Equipment1);
    total += PriceOf(EquipmentCatalogue, record.Equipment2);
    total += PriceOf(ArmorCatalogue, record.Armor);
    total += PriceOf(BumperCatalogue, record.Bumper);
    total += PriceOf(EngineCatalogue, record.Engine);
    total += PriceOf(MineCatalogue, record.Mine);
    // The super weapon is priced per unit times the count; an empty or unknown name adds nothing.
    const PartRecord* super = record.SuperWeapon.empty() ? nullptr : SuperWeaponCatalogue.Find(record.SuperWeapon);
    if (super != nullptr) {
        // 32-bit product, wrapping as the integer arithmetic of the price does.
        const uint32_t product = static_cast<uint32_t>(super->Price) * static_cast<uint32_t>(record.SuperWeaponCount);
        total += static_cast<float>(static_cast<int32_t>(product));
    }
    return total;
}

void CPGameData::SendMoneyChanged(float amount) {
    Money = amount;
    char text[64];
    // Two decimals: 1234.5 is sent as "1234.50". Money is set even when no script manager exists.
    std::snprintf(text, sizeof(text), "%.2f", Money);
    if (CPScriptManager* const scripts = GetScriptManager()) {
        scripts->SendCommandByName("gamemenu", "change_money", text);
    }
}

bool CPGameData::CheckPlayerRecords(int32_t table, const ScoreRecord& record) {
    // Callers number tables 1 to 6; the row array is at table - 1.
    if (table < 1 || table > static_cast<int32_t>(kScoreTableCount)) {
        LogMessage(GetLogStream(), 0, "CheckPlayerRecords: no score table %d", table);
        return false;
    }
    ScoreTable& rows = ScoreTables[table - 1];
    // The first row the new time strictly beats, so among equal times the earlier entries keep
    // their places.
    const auto place =
        std::find_if(rows.begin(), rows.end(), [&](const ScoreRecord& row) { return IsFaster(record, row); });
    if (place == rows.end()) {
        return false;
    }
    // Rows from the place on move down one, dropping the last: entering at row 2 of 7 moves rows 2
    // to 6 down to 3 to 7 and loses the old row 7.
    std::move_backward(place, rows.end() - 1, rows.end());
    *place = record;
    return true;
}

bool CPGameData::SaveScores() const {
    CPFileWriter writer(kScoresPath, true);
    // Every row of every table is written, default rows too, each after its zero-based table
    // index: 42 records in all.
    for (size_t table = 0; table < ScoreTables.size(); ++table) {
        for (const ScoreRecord& row : ScoreTables[table]) {
            writer.WriteInt(static_cast<int32_t>(table));
            writer.WriteString(row.Name);
            writer.WriteInt(row.Minutes);
            writer.WriteInt(row.Seconds);
            writer.WriteInt(row.Hundredths);
        }
    }
    // Only the final save's result is reported.
    return writer.Save() == plat::S_OK;
}
