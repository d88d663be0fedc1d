// Script functions on files, links, pictures, scripts, a few settings, the
// two video players, and the function registered under every name that
// does nothing.
#include <filesystem>
#include <string>

#include "Render/PAVIPlayer.h"
#include "Render/PAVIPlayer1.h"
#include "core/Budgets.h"
#include "core/PFileReader.h"
#include "core/PKernel.h"
#include "core/PathResolver.h"
#include "core/ReadDoor.h"
#include "core/Settings.h"
#include "platform/LinkLauncher.h"
#include "platform/PosixProcessSpawner.h"
#include "platform/SystemMetrics.h"
#include "platform/Window.h"
#include "platform/gfxx/ImageDecoder.h"
#include "script/PLuaScript.h"
#include "scriptapi/LinkSpawner.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

namespace {

constexpr int32_t kVideoOrderKey = 400;

plat::win::ProcessSpawner* g_LinkSpawner = nullptr;

// A plain file of the game folder that can be opened for reading.
bool CanOpenForReading(const std::string& path) {
    std::string hostPath;
    return ResolveGameReadPath(path, hostPath) && ReadDoor(hostPath, path).IsOpen();
}

// Width and height of the picture in the file, from its header alone
// however large the file; 0, 0 when it cannot be read or its header is not
// a picture's.
void PictureSize(const std::string& path, uint32_t& width, uint32_t& height) {
    width = 0;
    height = 0;
    for (uint64_t head = kPictureHeadBytes; head <= kPictureHeaderRoomBytes; head *= 2) {
        CPFileReader reader(path);
        if (plat::Failed(reader.LoadHead(static_cast<uint32_t>(head)))) {
            return;
        }
        uint32_t readWidth = 0;
        uint32_t readHeight = 0;
        const plat::gfxx::SizeInHead found =
            plat::gfxx::ReadImageSize(reader.GetData(), reader.GetLength(), readWidth, readHeight);
        if (found == plat::gfxx::SizeInHead::Found) {
            width = readWidth;
            height = readHeight;
        }
        if (found != plat::gfxx::SizeInHead::CutShort || reader.GetLength() == reader.GetFileSize()) {
            return;
        }
    }
}

// Runs the player's task after its file was opened.
void StartVideoTask(CPVideoPlayer& player) {
    player.SetOrderKey(kVideoOrderKey);
    if (CPKernel* const kernel = GetKernel()) {
        kernel->AddTask(CPRefPtr<CPTask>(&player));
    }
}

// The first player opens the file named by argument 1 and starts.
void PlayOnFirstPlayer(lua_State* state, bool noSound) {
    const std::optional<std::string_view> name = ReadTextArg(state, 1);
    CPAVIPlayer* const player = GetAVIPlayer();
    if (name && player != nullptr) {
        player->Open(std::string(*name), noSound);
        StartVideoTask(*player);
    }
}

void StopRunningPlayer(CPVideoPlayer* player) {
    if (player != nullptr && player->IsRunning()) {
        player->End();
    }
}

}  // namespace

plat::win::ProcessSpawner& GetLinkSpawner() {
    static plat::win::PosixProcessSpawner systemSpawner;
    return g_LinkSpawner != nullptr ? *g_LinkSpawner : systemSpawner;
}

void SetLinkSpawner(plat::win::ProcessSpawner* spawner) { g_LinkSpawner = spawner; }

namespace scriptfn {

int IsFileExists(lua_State* state) {
    return PushFlag(state, CanOpenForReading(std::string(ReadCheckedTextArg(state, 1))));
}

// Only an internet shortcut of the game folder is opened, and then only its
// http or https address, in the desktop's browser; the launcher logs every
// refusal, and nothing reaches the script.
int GoURL(lua_State* state) {
    const std::string path(ReadCheckedTextArg(state, 1));
    std::error_code error;
    const std::filesystem::path root = std::filesystem::current_path(error);
    if (!error) {
        plat::win::LinkLauncher(root, GetLinkSpawner()).Open(path);
    }
    return 0;
}

int GetTextureSize(lua_State* state) {
    uint32_t width = 0;
    uint32_t height = 0;
    PictureSize(std::string(ReadCheckedTextArg(state, 1)), width, height);
    lua_pushnumber(state, width);
    lua_pushnumber(state, height);
    return 2;
}

// The kernel ends the script at its next pass.
int StopScript(lua_State* state) {
    return WithService(ReadHandleArg<CPLuaScript>(state, 1), [](CPLuaScript& script) { script.Kill(); });
}

int GetMouse(lua_State* state) { return PushNumber(state, g_Settings.mouse); }

int SetMouse(lua_State* state) {
    g_Settings.mouse = ReadFloatArg(state, 1);
    return 0;
}

// The brightness is kept in the setting "plane".
int GetBrightness(lua_State* state) { return PushNumber(state, g_Settings.plane); }

int GetCurrentResolution(lua_State* state) { return PushNumber(state, g_Settings.screenWidth); }

// The window keeps its size for this run: the game calls it as it quits, so
// "config.cfg" carries the size to the next start. Sides below 1 change
// nothing.
int SetResolution(lua_State* state) {
    const int32_t width = ReadIntegerArg(state, 1);
    const int32_t height = ReadIntegerArg(state, 2);
    if (width > 0 && height > 0) {
        g_Settings.screenWidth = width;
        g_Settings.screenHeight = height;
    }
    return 0;
}

// The largest window size a player sees whole: the screen's usable area
// less the borders the window manager gives the game's window.
int GetScreenSize(lua_State* state) {
    const CPKernel* const kernel = GetKernel();
    const plat::win::HWND window = kernel != nullptr ? kernel->GetMainWindow() : nullptr;
    const plat::win::ScreenSize largest = plat::win::LargestClientSize(
        plat::win::GetUsableScreenSize(), window != nullptr ? window->Borders() : plat::win::WindowBorders{});
    lua_pushnumber(state, largest.width);
    lua_pushnumber(state, largest.height);
    return 2;
}

int DoNothing(lua_State*) { return 0; }

// The game makes no video player, so these find none and do nothing.
int PlayVideo(lua_State* state) {
    PlayOnFirstPlayer(state, false);
    return 0;
}

int PlayVideoNoSound(lua_State* state) {
    PlayOnFirstPlayer(state, true);
    return 0;
}

int PlayVideo1(lua_State* state) {
    const std::string name(ReadCheckedTextArg(state, 1));
    return WithService(GetAVIPlayer1(), [&](CPAVIPlayer1& player) {
        player.Open(name);
        StartVideoTask(player);
    });
}

int StopVideo(lua_State*) {
    StopRunningPlayer(GetAVIPlayer());
    return 0;
}

int StopVideo1(lua_State*) {
    StopRunningPlayer(GetAVIPlayer1());
    return 0;
}

}  // namespace scriptfn
