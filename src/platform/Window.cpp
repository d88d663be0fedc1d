#include "platform/Window.h"

#include <SDL.h>

#include "core/PLog.h"

namespace plat::win {

// Shut down and brought up again, video can lose the display (an X server
// then refuses the next window), so once up it stays up for the process.
bool StartVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogMessage(GetLogStream(), 0, "SDL video init failed: %s", SDL_GetError());
        return false;
    }
    return true;
}

std::unique_ptr<Window> Window::Create(const std::string& title, int width, int height, bool windowed) {
    if (!StartVideo()) {
        return nullptr;
    }
    // Pixels the graphics device can draw the back buffer into directly;
    // some drivers choose them with the window.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (!windowed) {
        flags |= SDL_WINDOW_FULLSCREEN;
    }
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
    if (window == nullptr) {
        LogMessage(GetLogStream(), 0, "Window creation failed: %s", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(window, windowed));
}

Window::~Window() { SDL_DestroyWindow(window_); }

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

LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace plat::win
