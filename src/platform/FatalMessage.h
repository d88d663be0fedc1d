#pragma once

#include <functional>
#include <string>

namespace plat::win {

// Tells the player why the game cannot go on: the text goes to the log and,
// when there is a screen to show it on, into a message box that waits for
// the player. Headless video drivers have no screen, so they get the log
// only. From then on there is nothing left to keep: an end signal ends the
// process at once (EndSignals), box and all.
void ShowFatalMessage(const std::string& title, const std::string& text);

// The same for a game that must leave the log file alone, since another
// copy of the game writes it: standard error takes the log's place.
void ShowFatalMessageOutsideTheLog(const std::string& title, const std::string& text);

// Shows the box and waits until the player closes it; returns why it could
// not be shown, or nothing.
using FatalMessageBox = std::function<std::string(const std::string& title, const std::string& text)>;

// SDL's message box unless a test installed another (null restores SDL's).
void SetFatalMessageBox(FatalMessageBox box);

}  // namespace plat::win
