// Textures and effects are made from files in one place each, where the
// texel ceiling and the load under way count them: a call that makes one
// anywhere else gets around the budgets and the sharing.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace {

namespace fs = std::filesystem;

struct DoorCase {
    const char* name;
    std::vector<std::string> calls;
    const char* door;  // the one file under src/ that makes the calls
};

void PrintTo(const DoorCase& c, std::ostream* out) { *out << c.name; }

// The files under src/, outside the platform layer that defines the calls,
// whose text holds one of them.
std::vector<std::string> FilesCalling(const std::vector<std::string>& calls) {
    const fs::path source = fs::path(SourceDir()) / "src";
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
        const std::string relative = fs::relative(entry.path(), source).generic_string();
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || relative.rfind("platform/", 0) == 0 ||
            (extension != ".cpp" && extension != ".h")) {
            continue;
        }
        const std::vector<uint8_t> bytes = ReadBytes(entry.path());
        const std::string text(bytes.begin(), bytes.end());
        for (const std::string& call : calls) {
            if (text.find(call) != std::string::npos) {
                found.push_back(relative);
                break;
            }
        }
    }
    return found;
}

class DeviceFileDoorsTest : public ::testing::TestWithParam<DoorCase> {};

TEST_P(DeviceFileDoorsTest, OnlyTheDoorMakesThemFromFiles) {
    EXPECT_EQ(FilesCalling(GetParam().calls), std::vector<std::string>{GetParam().door});
}

INSTANTIATE_TEST_SUITE_P(
    Doors, DeviceFileDoorsTest,
    ::testing::Values(DoorCase{"TexturesFromPictureFiles",
                               {"CreateTextureFromFileInMemory", "CreateCubeTextureFromFileInMemory",
                                "DecodePictureInMemory", "CreateTextureFromPicture", "CreateCubeTextureFromPicture",
                                "LoadTextureFile"},
                               "Render/PTexture.cpp"},
                      DoorCase{"EffectsFromEffectFiles", {"D3DXCreateEffect("}, "Render/DeviceFiles.cpp"}),
    [](const ::testing::TestParamInfo<DoorCase>& info) { return std::string(info.param.name); });

}  // namespace
