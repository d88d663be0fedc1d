#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/SystemMetrics.h"
#include "platform/WinTypes.h"

struct SDL_Window;

namespace plat::win {

// The program's one window: an SDL window whose client area is the
// requested size, ready for an OpenGL context. A size larger than the
// screen is refused.
class Window {
public:
    // Null when no window can be made, with the reason in why (when given);
    // also when video fell back to a driver that shows nothing, which only
    // a driver asked for by name in SDL_VIDEODRIVER may be.
    static std::unique_ptr<Window> Create(const std::string& title, int width, int height, bool windowed,
                                          std::string* why = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* GetSdlWindow() const { return window_; }
    int ClientWidth() const;
    int ClientHeight() const;
    // The frame round the client area, as the window manager tells it;
    // none where it tells nothing (no window manager, a full screen).
    WindowBorders Borders() const;
    bool IsWindowed() const { return windowed_; }
    // True once the connection to the display has broken (the window was
    // destroyed from outside, the display server ended). Drawing and events
    // then do nothing, and the game can still end as a close does.
    bool IsDisplayLost() const { return displayLost_; }

private:
    Window(SDL_Window* window, bool windowed) : window_(window), windowed_(windowed) {}
    void WatchDisplay();
    void StopWatchingDisplay();

    SDL_Window* window_;
    bool windowed_;
    bool displayLost_ = false;
};

// Where a picture shows in a window's client area of another size: the
// largest rectangle of the picture's own shape, centred, so a window that
// the window manager made wider or taller shows bars beside the picture
// rather than a stretched one. Rows count from the top.
struct PictureRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
PictureRect PlacePicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);

// Brings SDL's subsystems up, leaving the end signals to the game's own
// handler (EndSignals): SDL would take the ones still unhandled as it
// starts, and keep them for the process. False when they cannot start.
bool StartSdl(uint32_t subsystems);

// Brings SDL's video up, once for the process, and leaves it up: shut down
// and brought up again, video can lose the display (an X server then
// refuses the next window). False, with the reason in why, when it cannot.
bool StartVideo(std::string* why = nullptr);

// Whether video draws into memory only, with no screen to show it on (the
// offscreen and dummy drivers). False before video has started.
bool IsHeadlessVideo();

// Default processing of a window message: 0. The window system moves,
// sizes and focuses the window itself, and the window lives until its owner
// destroys it, so no message needs more.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace plat::win
