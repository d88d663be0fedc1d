#pragma once

#include <string>

namespace plat::win {

// Tells the player why the game cannot go on: the text goes to the log and,
// when there is a screen to show it on, into a message box that waits for
// the player. Headless video drivers have no screen, so they get the log only.
void ShowFatalMessage(const std::string& title, const std::string& text);

}  // namespace plat::win
