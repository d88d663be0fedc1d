// The game asks the system for keys, buttons and the screen's size in one
// place each: a key read elsewhere would stay held when another window
// takes the focus, and a size taken elsewhere would offer windows that the
// title bar pushes off the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "support/SourcePaths.h"

namespace {

struct DoorCase {
    const char* name;
    std::vector<std::string> calls;
    // The folders and files of src/ that may make them.
    std::vector<std::string> door;
};

void PrintTo(const DoorCase& c, std::ostream* out) { *out << c.name; }

bool Inside(const std::string& file, const std::vector<std::string>& door) {
    for (const std::string& place : door) {
        if (file.rfind(place, 0) == 0) {
            return true;
        }
    }
    return false;
}

// The files of src/ outside the door that make one of the calls, each
// named with the call.
std::vector<std::string> CallsAround(const DoorCase& c) {
    const std::filesystem::path root = std::filesystem::path(SourceDir()) / "src";
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string file = entry.path().lexically_relative(root).generic_string();
        if (!entry.is_regular_file() || Inside(file, c.door)) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const std::string& call : c.calls) {
            if (text.find(call) != std::string::npos) {
                found.push_back(file + ": " + call);
            }
        }
    }
    return found;
}

class InputAndScreenDoors : public ::testing::TestWithParam<DoorCase> {};

TEST_P(InputAndScreenDoors, NoCallGoesAroundTheDoor) {
    EXPECT_TRUE(CallsAround(GetParam()).empty()) << ::testing::PrintToString(CallsAround(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Doors, InputAndScreenDoors,
    ::testing::Values(
        DoorCase{"keys_and_buttons_only_through_the_input_devices",
                 {"SDL_GetKeyboardState", "SDL_GetModState", "SDL_GetMouseState", "SDL_GetRelativeMouseState",
                  "SDL_GetGlobalMouseState"},
                 {"platform/input/"}},
        DoorCase{"the_screens_size_only_through_the_window_and_its_metrics",
                 {"SDL_GetDesktopDisplayMode", "SDL_GetCurrentDisplayMode", "SDL_GetDisplayBounds",
                  "SDL_GetDisplayUsableBounds", "SDL_GetWindowBordersSize"},
                 {"platform/Window.cpp", "platform/SystemMetrics.cpp"}}),
    [](const ::testing::TestParamInfo<DoorCase>& info) { return info.param.name; });

}  // namespace
