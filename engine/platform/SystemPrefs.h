#pragma once
// What the player's system says about them, for the settings they have not chosen yet.
#include <string>
#include <vector>

namespace eng::platform {

// The locales the system prefers, best first ("ka_GE.UTF-8", "en-US"): LC_ALL, LC_MESSAGES and
// LANG as a program would read them (the first that is set, and not "C" or "POSIX"), then SDL's
// preferred locales (the desktop's list, a browser's navigator.languages).
std::vector<std::string> PreferredLocales();

// Whether the system asks for less motion. The browser page tells it from
// prefers-reduced-motion; a desktop says nothing, so it stays false there.
bool SystemReducedMotion();
void SetSystemReducedMotion(bool on);

}  // namespace eng::platform
