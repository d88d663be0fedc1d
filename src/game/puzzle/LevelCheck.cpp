/*
 * Checks a level file's records by building each tile into a scratch CPLevel with headless
 * services, then collects the errors and warnings. LevelChecker walks the object records once and
 * sorts them into starts, tiles and vehicles, keeping tiles by cell. The whole-level checks on
 * start, finish, teleports and doors then run over that cell map, in that order, because they need
 * every tile seen. Count is the one query all of those checks share.
 */
#include "game/puzzle/LevelCheck.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "game/puzzle/HeadlessLevelServices.h"
#include "game/puzzle/PLevel.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// A tile as the engine reads its text.
struct PlacedTile {
    std::string text;
    int32_t type = TileEmpty;
    int32_t param1 = 0;
    int32_t param2 = 0;
};

// All three ring kinds count as switching a door group, but only TileRing and TileRingDouble can
// set a group to start open.
bool IsRingTile(int32_t type) { return type == TileRing || type == TileRingDouble || type == TileRingOff; }

// Only x and y are printed, since positions here have z set to 0. %g drops trailing zeros, so a
// tile reads as (4, -2).
std::string Where(const D3DXVECTOR3& position) {
    char text[64];
    std::snprintf(text, sizeof(text), "(%g, %g)", static_cast<double>(position.x), static_cast<double>(position.y));
    return text;
}

class LevelChecker {
public:
    explicit LevelChecker(const LevelFileData& data) : data_(data) {}

    std::vector<LevelIssue> Run() {
        // The level serves only as a board for AddTile to read tiles into. Its services are the
        // headless ones, so building tiles plays and spawns nothing.
        CPLevel level(std::make_unique<HeadlessLevelServices>());
        for (const LevelObjectRecord& record : data_.Objects) {
            CheckRecord(level, record);
        }
        CheckStart();
        CheckFinish();
        CheckTeleports();
        CheckDoors();
        // Issues keep the order in which they were found: record errors in record order, then
        // start, finish, teleports and doors.
        return std::move(issues_);
    }

private:
    void Error(const std::string& text) { issues_.push_back({true, text}); }
    void Warning(const std::string& text) { issues_.push_back({false, text}); }

    void CheckRecord(CPLevel& level, const LevelObjectRecord& record) {
        const D3DXVECTOR3 world = WorldPositionOf(record);
        // Height is set to 0, so every later check sees positions on the board's plane.
        const D3DXVECTOR3 position(world.x, world.y, 0.0f);
        switch (ClassifyLevelRecord(record.Name)) {
            case LevelRecordKind::Player:
                starts_.push_back(position);
                return;
            case LevelRecordKind::Tile:
                CheckTile(level, TileTextOfRecord(record.Name), position);
                return;
            case LevelRecordKind::Enemy:
                CheckVehicle(record.Name);
                return;
            // Any kind other than player, tile and enemy is reported as a race record.
            default:
                Error("\"" + record.Name + "\" is a race record; puzzle levels hold none");
        }
    }

    // A vehicle drives along the level's three paths.
    void CheckVehicle(const std::string& name) {
        bool main = false;
        bool left = false;
        bool right = false;
        for (const SplineRecord& path : data_.Paths) {
            // The main path is either the one named "c_path" or any path whose name begins with
            // "path". rfind at 0 tests only that prefix.
            main = main || path.name == "c_path" || path.name.rfind("path", 0) == 0;
            left = left || path.name == "left";
            right = right || path.name == "right";
        }
        if (!(main && left && right)) {
            Error("vehicle \"" + name + "\" needs the paths \"c_path\", \"left\" and \"right\" to drive along");
        }
    }

    // Each tile is built alone on an empty cell, so the engine's reading
    // of its text is what is checked.
    void CheckTile(CPLevel& level, const std::string& text, const D3DXVECTOR3& position) {
        int32_t row = 0;
        int32_t column = 0;
        // CellIndex fails for positions off the board, so such a tile is reported and never built.
        if (!CPLevel::CellIndex(position, row, column)) {
            Error("tile \"" + text + "\" at " + Where(position) + " lies outside the board");
            return;
        }
        // The first tile in record order keeps the cell. Later tiles there are reported against it
        // and not built.
        if (tiles_.count({row, column}) != 0) {
            Error("tile \"" + text + "\" at " + Where(position) + " shares its cell with \"" +
                  tiles_[{row, column}].text + "\"");
            return;
        }
        TileCell& cell = level.Cells[row][column];
        cell.Type = TileEmpty;
        // Braced initialisers run left to right, so Param1 and Param2 are read only after AddTile
        // has written the cell.
        PlacedTile tile{text, level.AddTile(position, text), cell.Param1, cell.Param2};
        // An unknown text shows up as TileEmpty. The tile is still stored, so its cell counts as
        // taken and as ground for the start.
        if (tile.type == TileEmpty) {
            Error("tile \"" + text + "\" at " + Where(position) + " has no known type");
        }
        tiles_[{row, column}] = tile;
    }

    void CheckStart() {
        if (starts_.empty()) {
            Error("no start: the level needs one \"player\" record");
            return;
        }
        if (starts_.size() > 1) {
            Error(std::to_string(starts_.size()) + " starts: the level needs exactly one");
        }
        int32_t row = 0;
        int32_t column = 0;
        // With several starts, only the last one is tested for a tile under it.
        if (!CPLevel::CellIndex(starts_.back(), row, column) || tiles_.count({row, column}) == 0) {
            Error("the start at " + Where(starts_.back()) + " lies on no tile");
        }
    }

    void CheckFinish() {
        const auto finishes = Count([](const PlacedTile& t) { return t.type == TileFinish; });
        // Zero finishes and two or more both fail.
        if (finishes != 1) {
            Error(std::to_string(finishes) + " finishes: the level needs exactly one");
        }
    }

    void CheckTeleports() {
        for (const auto& placed : tiles_) {
            const PlacedTile& entry = placed.second;
            if (entry.type == TileTeleEnter) {
                const auto leadsHere = [&](const PlacedTile& t) {
                    // A destination is an exit whose first param equals the entry's first param,
                    // or an entry whose second param equals it.
                    return (t.type == TileTeleExit && t.param1 == entry.param1) ||
                           (t.type == TileTeleEnter && t.param2 == entry.param1);
                };
                if (Count(leadsHere) == 0) {
                    Error("teleport entry \"" + entry.text + "\" has no destination");
                }
            }
            // Exits are matched against entries by first param only; an entry-to-entry link does
            // not count for an exit.
            if (entry.type == TileTeleExit &&
                Count([&](const PlacedTile& t) { return t.type == TileTeleEnter && t.param1 == entry.param1; }) == 0) {
                Warning("teleport exit \"" + entry.text + "\" is reached by no entry");
            }
        }
    }

    void CheckDoors() {
        std::map<int32_t, int32_t> doorsInGroup;
        std::set<int32_t> opening;
        // The first pass counts doors per group, keyed by first param. A group is marked as
        // opening when any of its doors has a nonzero second param.
        for (const auto& [cell, tile] : tiles_) {
            if (IsDoorTile(tile.type)) {
                ++doorsInGroup[tile.param1];
                if (tile.param2 != 0) {
                    opening.insert(tile.param1);
                }
            }
        }
        for (const auto& counted : doorsInGroup) {
            const int32_t group = counted.first;
            const int32_t doors = counted.second;
            const std::string name = "door group " + std::to_string(group);
            const auto switches = [&](const PlacedTile& t) {
                // A ring switches the groups named in either of its params; a ring with params 2
                // and 5 counts for groups 2 and 5.
                return IsRingTile(t.type) && (t.param1 == group || t.param2 == group);
            };
            if (Count(switches) == 0) {
                Error(name + " is switched by no ring");
            }
            const auto setsOpen = [&](const PlacedTile& t) {
                // To start open, a group must be the first param of a ring or ringdouble. A
                // TileRingOff, or a second param, does not count.
                return (t.type == TileRing || t.type == TileRingDouble) && t.param1 == group;
            };
            if (opening.count(group) != 0 && Count(setsOpen) == 0) {
                Error(name + " should start open, but no ring or ringdouble names it first, so it starts closed");
            }
            if (doors >= 3) {
                Warning(name + " has " + std::to_string(doors) + " doors: only the first and the last switch");
            }
        }
        for (const auto& [cell, tile] : tiles_) {
            // Only a ring's first group is tested for a door here; its second param is not.
            if (IsRingTile(tile.type) && doorsInGroup.count(tile.param1) == 0) {
                Warning("\"" + tile.text + "\" names door group " + std::to_string(tile.param1) +
                        ", which has no door");
            }
        }
    }

    template <typename Test>
    size_t Count(const Test& test) const {
        return static_cast<size_t>(
            std::count_if(tiles_.begin(), tiles_.end(), [&](const auto& e) { return test(e.second); }));
    }

    // Held by reference, so the data must outlive the checker; CheckLevelRecords uses both within
    // one expression.
    const LevelFileData& data_;
    std::vector<LevelIssue> issues_;
    std::vector<D3DXVECTOR3> starts_;
    // Keyed by (row, column), so each cell holds at most one tile and iteration runs row by row,
    // then by column.
    std::map<std::pair<int32_t, int32_t>, PlacedTile> tiles_;
};

}  // namespace

std::vector<LevelIssue> CheckLevelRecords(const LevelFileData& data) { return LevelChecker(data).Run(); }
