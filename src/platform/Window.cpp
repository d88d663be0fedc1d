#include "platform/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <string_view>

#include "core/PLog.h"

namespace plat::win {
namespace {

// Xlib's own report of a broken connection ends the process; this one
// returns, and so Xlib goes on to the connection's exit handler.
int ReportBrokenConnection(Display*) {
    LogMessage(GetLogStream(), 0, "The connection to the display is lost; the game ends");
    return 0;
}

// When this returns instead of ending the process, every later call on the
// connection does nothing.
void OnDisplayLost(Display*, void* lost) {
    if (lost != nullptr) {
        *static_cast<bool*>(lost) = true;
    }
}

// Keeps every queued event but the window events of the window whose id is
// given.
int OtherThanWindow(void* id, SDL_Event* event) {
    return event->type == SDL_WINDOWEVENT && event->window.windowID == *static_cast<Uint32*>(id) ? 0 : 1;
}

Display* X11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

// Whether the video driver was named in SDL_VIDEODRIVER (or the hint of
// that name), a list of names separated by commas.
bool WasAskedFor(std::string_view driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view names = asked != nullptr ? asked : "";
    while (!names.empty()) {
        const size_t comma = names.find(',');
        const std::string_view name = names.substr(0, comma);
        if (name.size() == driver.size() && SDL_strncasecmp(name.data(), driver.data(), name.size()) == 0) {
            return true;
        }
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    }
    return false;
}

// Logs the reason and hands it to the caller; false.
bool Refuse(std::string* why, const std::string& reason) {
    LogMessage(GetLogStream(), 0, "Window: %s", reason.c_str());
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

}  // namespace

bool StartSdl(uint32_t subsystems) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(subsystems) == 0;
}

bool StartVideo(std::string* why) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return true;
    }
    if (!StartSdl(SDL_INIT_VIDEO)) {
        return Refuse(why, std::string("video cannot start: ") + SDL_GetError());
    }
    return true;
}

bool IsHeadlessVideo() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
}

std::unique_ptr<Window> Window::Create(const std::string& title, int width, int height, bool windowed,
                                       std::string* why) {
    if (!StartVideo(why)) {
        return nullptr;
    }
    // Without a display SDL falls back to drawing into memory: the game
    // would play on where no one sees it.
    if (IsHeadlessVideo() && !WasAskedFor(SDL_GetCurrentVideoDriver())) {
        Refuse(why, std::string("no display answered (video fell back to its \"") + SDL_GetCurrentVideoDriver() +
                        "\" driver, which shows nothing)");
        return nullptr;
    }
    // Pixels the graphics device can draw the back buffer into directly;
    // some drivers choose them with the window.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && (width > desktop.w || height > desktop.h)) {
        Refuse(why, "a window of " + std::to_string(width) + "x" + std::to_string(height) + " does not fit the " +
                        std::to_string(desktop.w) + "x" + std::to_string(desktop.h) + " screen");
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (!windowed) {
        flags |= SDL_WINDOW_FULLSCREEN;
    }
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
    if (window == nullptr) {
        Refuse(why, std::string("the window cannot be made: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Window> made(new Window(window, windowed));
    made->WatchDisplay();
    return made;
}

void Window::WatchDisplay() {
    if (Display* display = X11DisplayOf(window_)) {
        XSetIOErrorHandler(ReportBrokenConnection);
        XSetIOErrorExitHandler(display, OnDisplayLost, &displayLost_);
    }
}

// The connection outlives the window; a break after it has gone only logs.
void Window::StopWatchingDisplay() {
    if (Display* display = X11DisplayOf(window_)) {
        XSetIOErrorExitHandler(display, OnDisplayLost, nullptr);
    }
}

// Video and its event queue outlive the window: what the window said of
// itself (its hiding as it goes, above all) would reach the next window's
// message source as news of that window.
Window::~Window() {
    StopWatchingDisplay();
    Uint32 id = SDL_GetWindowID(window_);
    SDL_DestroyWindow(window_);
    SDL_FilterEvents(OtherThanWindow, &id);
}

int Window::ClientWidth() const {
    int width = 0;
    SDL_GetWindowSize(window_, &width, nullptr);
    return width;
}

int Window::ClientHeight() const {
    int height = 0;
    SDL_GetWindowSize(window_, nullptr, &height);
    return height;
}

WindowBorders Window::Borders() const {
    WindowBorders borders;
    if (SDL_GetWindowBordersSize(window_, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0) {
        return {};
    }
    return borders;
}

PictureRect PlacePicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        return {0, 0, windowWidth, windowHeight};
    }
    // Widened in 64 bits: a product of two sizes can pass 2^31.
    const int64_t wide = static_cast<int64_t>(windowWidth) * pictureHeight;
    const int64_t tall = static_cast<int64_t>(windowHeight) * pictureWidth;
    if (wide > tall) {
        const int width = static_cast<int>(tall / pictureHeight);
        return {(windowWidth - width) / 2, 0, width, windowHeight};
    }
    const int height = static_cast<int>(wide / pictureWidth);
    return {0, (windowHeight - height) / 2, windowWidth, height};
}

LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace plat::win
