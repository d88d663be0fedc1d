/*
 * Turns window messages into game state: being minimised or hidden, or losing the full screen,
 * suspends the global timer's task and clears g_AppActive, and the reverse resets the render
 * device, resumes the task and sets g_AppActive. Close and destroy post a quit through the
 * kernel's message source, and typed characters go as decimal text to the interface scripts' "key"
 * command.
 */
#include "core/MainWindowProc.h"

#include <string>

#include "Render/PRender.h"
#include "core/PApplication.h"
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "core/Settings.h"
#include "platform/Cursor.h"
#include "platform/Window.h"
#include "script/PScriptManager.h"

using namespace plat::win;

namespace {

void PostQuit() {
    const CPKernel* kernel = GetKernel();
    if (kernel != nullptr && kernel->GetMessageSource() != nullptr) {
        kernel->GetMessageSource()->PostQuitMessage(0);
    }
}

// Minimised or hidden: time stands still and no task runs.
void Deactivate() {
    if (CPKernel* kernel = GetKernel()) {
        kernel->SuspendTask(GetGlobalTimer());
    }
    g_AppActive = 0;
}

void Activate() {
    if (CPRender* render = GetRender()) {
        // The device is reset before the timer's task resumes.
        render->ResetDevice();
    }
    if (CPKernel* kernel = GetKernel()) {
        kernel->ResumeTask(GetGlobalTimer());
    }
    g_AppActive = 1;
}

void OnSize(WPARAM wParam) {
    // Any other size, restored or maximised, activates, even when nothing changed, so each such
    // WM_SIZE resets the render device.
    if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE) {
        Deactivate();
    } else {
        Activate();
    }
}

// A windowed game keeps running in the background; only a full-screen one
// stops when it loses the screen.
void OnActivate(WPARAM wParam) {
    // While exiting, activation changes are ignored, so the timer is not resumed during shutdown.
    if (g_Exiting != 0 || g_Settings.fullScreen == 0) {
        return;
    }
    const WPARAM state = LoWord(wParam);
    // A nonzero high word means the window is minimised as it activates, which counts as inactive,
    // as WA_INACTIVE does.
    if ((state == WA_ACTIVE || state == WA_CLICKACTIVE) && HiWord(wParam) == 0) {
        Activate();
    } else {
        Deactivate();
    }
}

void OnChar(WPARAM wParam) {
    if (CPScriptManager* scripts = GetScriptManager()) {
        // The code goes as decimal text: 'a' (97) goes as "97".
        scripts->SendCommandByCategory("interface", "key", std::to_string(static_cast<unsigned>(wParam)));
    }
}

}  // namespace

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
        // Both return 0 without reaching DefWindowProc.
        case WM_CLOSE: PostQuit(); return 0;
        case WM_SIZE: OnSize(wParam); break;
        case WM_ACTIVATE: OnActivate(wParam); break;
        // Returning 1 skips DefWindowProc, so the cursor stays hidden over the window.
        case WM_SETCURSOR: SetCursor(nullptr); return 1;
        case WM_CHAR: OnChar(wParam); break;
        default: break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
