#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/FrameValues.h"
#include "core/PRefObject.h"
#include "game/puzzle/LevelServices.h"
#include "game/puzzle/PLevel.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"

namespace level_test {

// Writes down, in order, what the level asked of its services:
// "sound NAME", "command SCRIPT COMMAND PARAMS" and "particles NAME xCOUNT"
// for a run of particles of one name.
class RecordingServices : public LevelServices {
public:
    void PlaySound(const std::string& name) override { events.push_back("sound " + name); }
    void SpawnParticle(const LevelParticleSpawn& particle) override {
        particles.push_back(particle);
        const std::string prefix = "particles " + particle.Name + " x";
        if (!events.empty() && events.back().rfind(prefix, 0) == 0) {
            events.back() = prefix + std::to_string(std::stoi(events.back().substr(prefix.size())) + 1);
        } else {
            events.push_back(prefix + "1");
        }
    }
    void SendCommand(const std::string& script, const std::string& command, const std::string& params) override {
        events.push_back("command " + script + " " + command + " " + params);
    }
    LevelInput ReadInput() const override { return input; }

    LevelInput input;
    std::vector<std::string> events;
    std::vector<LevelParticleSpawn> particles;
};

// A map row per x (row 10 + i at x = originX + 2i), a letter per y (column
// 10 + j at y = originY + 2j); '.' is no tile.
using BoardMap = std::vector<std::string>;

// Doors as staging leaves them: 'd' closed, 'o' open.
inline const std::map<char, std::string>& TileLetters() {
    static const std::map<char, std::string> letters = {
        {'P', "plate"},       {'F', "finish"},        {'S', "strong"},   {'W', "weak"},
        {'T', "teleenter,1"}, {'X', "teleexit,1"},    {'R', "ring,1"},   {'O', "ringoff,1"},
        {'D', "ringdouble,1"}, {'d', "doorxplus,1,0"}, {'o', "doorxplus,1,1"},
    };
    return letters;
}

inline plat::gfxx::D3DXVECTOR3 Cell(float x, float y) { return plat::gfxx::D3DXVECTOR3(x, y, 0.0f); }

// A level with recording services, source models whose looks can be told
// apart (each has one child named after the model), and a board built from
// a map with the block resting on a cell.
class LevelFixture : public ::testing::Test {
protected:
    LevelFixture() {
        auto recording = std::make_unique<RecordingServices>();
        services = recording.get();
        level = std::make_unique<CPLevel>(std::move(recording));
        level->PlateModel = SourceModel("plate_look");
        level->StrongModel = SourceModel("strong_look");
        level->FinishModel = SourceModel("finish_look");
        level->TeleEnterModel = SourceModel("teleenter_look");
        level->TeleExitModel = SourceModel("teleexit_look");
        level->DoorModel = SourceModel("door_look");
        level->DoorShutModel = SourceModel("doorshut_look");
        level->RingModel = SourceModel("ring_look");
        level->RingOffModel = SourceModel("ringoff_look");
        level->BlockModel = new CPGameObject("block");
        level->CubeModel = new CPGameObject("cube");
    }
    ~LevelFixture() override {
        level.reset();
        DeltaTime = 0.0f;
        CollectGarbage();
    }

    static CPRefPtr<CPGameObject> SourceModel(const std::string& look) {
        CPRefPtr<CPGameObject> model(new CPGameObject(look + ".rdf"));
        model->AddChild(CPRefPtr<CPGameObject>(new CPGameObject(look)));
        return model;
    }

    // Tiles and their records as the loader makes them; PlatesLeft as a
    // reset sets it.
    void Build(const BoardMap& map, float originX = 0.0f, float originY = 0.0f) {
        for (size_t i = 0; i < map.size(); ++i) {
            for (size_t j = 0; j < map[i].size(); ++j) {
                const auto letter = TileLetters().find(map[i][j]);
                if (letter == TileLetters().end()) {
                    continue;
                }
                const plat::gfxx::D3DXVECTOR3 position =
                    Cell(originX + 2.0f * static_cast<float>(i), originY + 2.0f * static_cast<float>(j));
                const int32_t type = level->AddTile(position, letter->second);
                level->TileRecords.push_back(TileRecord{position, letter->second, type});
                TileCell& cell = *level->CellAt(position);
                if (IsDoorTile(cell.Type)) {
                    cell.DoorOpen = cell.Param2 != 0 ? 1 : 0;
                }
            }
        }
        level->PlatesLeft = static_cast<int32_t>(level->TileRecords.size()) - 1;
    }

    // The block at rest on the cell of (x, y).
    void PlaceBlock(float x, float y) {
        level->BlockModel->SetPosition(plat::gfxx::D3DXVECTOR3(x, y, CPLevel::kRestHeight));
        level->BlockModel->UpdateTransform();
        level->Block = level->BlockModel;
        level->BlockPosition = level->BlockModel->GetPosition();
        level->BlockMatrix = level->BlockModel->GetWorldMatrix();
    }

    TileCell& CellOf(float x, float y) { return *level->CellAt(Cell(x, y)); }

    void Link(float fromX, float fromY, size_t slot, float toX, float toY) {
        int32_t row = 0;
        int32_t column = 0;
        ASSERT_TRUE(CPLevel::CellIndex(Cell(toX, toY), row, column));
        CellOf(fromX, fromY).Links[slot] = CellLink{row, column};
    }

    // Passes of dt until the block rests; the number of passes.
    int RunUntilRest(float dt = 1.0f / 60.0f) {
        DeltaTime = dt;
        int passes = 0;
        while (!level->BlockAtRest && passes < 10000) {
            level->MoveBlock();
            ++passes;
        }
        return passes;
    }

    // "+x", "-x", "+y" or "-y", then the whole roll.
    void Roll(const std::string& direction, float dt = 1.0f / 60.0f) {
        const float sign = direction[0] == '+' ? 1.0f : -1.0f;
        if (direction[1] == 'x') {
            level->StartRollX(sign);
        } else {
            level->StartRollY(sign);
        }
        RunUntilRest(dt);
    }

    int RunDropIn(float dt = 1.0f / 60.0f) {
        DeltaTime = dt;
        int passes = 0;
        while (level->DroppingIn && passes < 10000) {
            level->MoveBlock();
            ++passes;
        }
        return passes;
    }

    RecordingServices* services = nullptr;
    std::unique_ptr<CPLevel> level;
};

}  // namespace level_test
