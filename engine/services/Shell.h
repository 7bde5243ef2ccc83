#pragma once
// The system around the game, chosen when the program is built (sdl/ for the desktop, web/ for
// a browser page): the clipboard, opening an address, handing over a file, and the hooks of a
// page that hosts the game (no-ops on the desktop).
#include <filesystem>
#include <string>

namespace eng::shell {

// The system clipboard. False with the reason when it refused.
bool CopyToClipboard(const std::string& text, std::string* error);

// Opens an http(s) address in the system's browser (a new tab in a page).
bool OpenUrl(const std::string& url, std::string* error);

// Offers a file the game wrote (the share card) to the player: the desktop leaves it where it
// was written; a page offers it to the system's share sheet where it has one, else as a
// download. False (with the reason) when it could not even be offered.
bool OfferFile(const std::filesystem::path& file, const std::string& mimeType,
               std::string* error);

// The first frame is drawn; the start screen shows (a page hides its loading cover, switches
// to a waiting new build).
void FirstFrameDrawn();
void StartScreenShown();

}  // namespace eng::shell
