#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/FrameValues.h"
#include "core/PRefObject.h"
#include "game/puzzle/LevelFile.h"
#include "game/puzzle/LevelFixture.h"
#include "game/puzzle/PLevel.h"
#include "support/KeptShadowMatrix.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace level_test {

// Recording services whose input a test sets, and which note each model
// asked for as "file@layerBase".
class PlayServices : public RecordingServices {
public:
    LevelInput ReadInput() const override { return input; }
    CPRefPtr<CPGameObject> LoadModel(const std::string& file, int32_t layerBase) override {
        models.push_back(file + "@" + std::to_string(layerBase));
        return CPRefPtr<CPGameObject>(new CPGameObject(file));
    }

    LevelInput input;
    std::vector<std::string> models;
};

inline void WriteLevel(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes("data/levels/" + name + ".lvl", bytes);
}

// A level loaded from a file in a scratch game folder, played pass by pass.
class LevelPlayFixture : public ::testing::Test {
protected:
    LevelPlayFixture() {
        auto recording = std::make_unique<PlayServices>();
        services = recording.get();
        level = std::make_unique<CPLevel>(std::move(recording));
    }
    ~LevelPlayFixture() override {
        level.reset();
        DeltaTime = 0.0f;
        CollectGarbage();
    }

    bool Load(const std::vector<uint8_t>& bytes, const std::string& name = "level1") {
        WriteLevel(name, bytes);
        return level->Load(name, false, false);
    }

    void Pass(float dt = 1.0f / 60.0f) {
        DeltaTime = dt;
        level->Update();
    }

    // Passes until the test holds; false when it never does.
    template <typename Test>
    bool PassUntil(const Test& test, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (test()) {
                return true;
            }
            Pass();
        }
        return test();
    }

    bool Sent(const std::string& event) const {
        return std::find(services->events.begin(), services->events.end(), event) != services->events.end();
    }

    KeptShadowMatrix shadow;
    ScratchFolder folder;
    LogCapture log;
    PlayServices* services = nullptr;
    std::unique_ptr<CPLevel> level;
};

}  // namespace level_test
