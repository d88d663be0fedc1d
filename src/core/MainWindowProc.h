#pragma once

#include "platform/WinTypes.h"

// The main window's procedure: close, minimise and restore, activation in
// full screen, the cursor, and typed characters for the interface scripts.
// It reaches every service through its instance pointer, so a message that
// comes while a service does not exist (before start-up made it, after
// shutdown deleted it) leaves that service alone.
plat::win::LRESULT MainWindowProc(plat::win::HWND window, plat::win::UINT message, plat::win::WPARAM wParam,
                                  plat::win::LPARAM lParam);
