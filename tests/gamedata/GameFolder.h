#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>

#include "core/PArchive.h"
#include "core/Settings.h"
#include "game/progress/PGameData.h"
#include "interface/SPFontManager.h"
#include "support/KeptSettings.h"
#include "support/KeptShadowMatrix.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace gamedata {

// The game's own data folder, as the game finds it from its working folder.
inline std::filesystem::path SourceData() { return std::filesystem::path(SourceDir()) / "data"; }

// A scratch game folder whose "data" shows the game's data read-only: each
// entry of the data folder but the archives is linked, so only loose files
// are read, and files the game writes (saves, scores) land in the scratch
// folder, never in the repository. Given a main script, the game runs
// that script alone in place of its own.
class GameFolder {
public:
    explicit GameFolder(const std::string& mainScript = "") {
        std::filesystem::create_directories("data");
        for (const auto& entry : std::filesystem::directory_iterator(SourceData())) {
            const std::string name = entry.path().filename().string();
            // The game writes "Saves" as it names it; a player's own folder
            // of either case stays out.
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            const bool written = lower == "saves" || lower == "scores.dat";
            const bool archive = name.rfind("game", 0) == 0 && entry.path().extension() == ".dat";
            const bool replaced = lower == "scripts" && !mainScript.empty();
            if (!written && !archive && !replaced) {
                std::filesystem::create_symlink(entry.path(), std::filesystem::path("data") / name);
            }
        }
        if (!mainScript.empty()) {
            WriteBytes("data/scripts/list.dat", Bytes("main t_system\n"));
            WriteBytes("data/scripts/main.lua", Bytes(mainScript));
        }
        WriteBytes("actions.cfg", ReadBytes(std::filesystem::path(SourceDir()) / "actions.cfg"));
    }

private:
    ScratchFolder folder_;
    KeptShadowMatrix shadow_;
    KeptSettings settings_;
};

// A scratch game folder with the game's data only as the build packed it,
// "data/game1.dat", the key bindings and a settings file of the given
// screen size.
class GameArchiveFolder {
public:
    GameArchiveFolder(int width, int height) {
        WriteBytes("data/game1.dat", ReadBytes(SourceData() / "game1.dat"));
        WriteBytes("actions.cfg", ReadBytes(std::filesystem::path(SourceDir()) / "actions.cfg"));
        const std::string settings =
            "screenWidth = " + std::to_string(width) + "\r\nscreenHeight = " + std::to_string(height) + "\r\n";
        WriteBytes("config.cfg", Bytes(settings));
    }
    // The game mounts the folder's archives at start-up and keeps them; its
    // levels set the scene's shadow projection.
    ~GameArchiveFolder() { UnmountArchives(); }
    GameArchiveFolder(const GameArchiveFolder&) = delete;
    GameArchiveFolder& operator=(const GameArchiveFolder&) = delete;

private:
    ScratchFolder folder_;
    KeptShadowMatrix shadow_;
    KeptSettings settings_;
};

// The smallest and the largest window the options offer.
constexpr std::pair<int, int> kSmallestAndLargestScreens[] = {{640, 480}, {1600, 1200}};

// A scratch game folder with the game's strings and fonts, on a screen of
// that size: what the interface files are laid out for.
class GameScreenOfSize {
public:
    GameScreenOfSize(int width, int height) {
        g_Settings.screenWidth = width;
        g_Settings.screenHeight = height;
        data_.LoadStrings();
        fonts_.LoadFonts();
    }
    ~GameScreenOfSize() { ResetSettings(); }
    GameScreenOfSize(const GameScreenOfSize&) = delete;
    GameScreenOfSize& operator=(const GameScreenOfSize&) = delete;

private:
    GameFolder folder_;
    CPGameData data_;
    SPFontManager fonts_;
};

}  // namespace gamedata
