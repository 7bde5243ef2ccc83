#pragma once
// What differs between the desktop and the browser, chosen when the program is built: the
// desktop's implementation is in desktop/, the browser's in web/. Nothing else in the engine or
// the game asks which one it runs on.
#include <filesystem>
#include <functional>
#include <string>

namespace eng {
class Engine;
}

namespace eng::platform {

// Threads a batch of independent work may spread over (the caller's included): 1 where there
// are no threads (a browser page).
unsigned WorkerThreads();
// Whether slow blocking work (opening the sound device) may move to a thread of its own.
bool CanStartThreads();

// SQLite's journal for the player's stores: WAL on the desktop; a rollback journal where WAL's
// shared memory is not available.
const char* StoreJournalMode();

// Calls `frame` once per displayed frame until it returns false. The desktop loops here (paced
// by the display when `vsync`, else sleeping toward Time's target rate); the browser runs it
// from the page's animation frames and this call never returns, so whatever `frame` uses must
// be owned by it.
void RunMainLoop(std::function<bool()> frame, bool vsync);

// The engine of a windowed game exists: the platform attaches what it adds (a browser page's
// screen-reader mirror).
void EngineStarted(Engine& engine);

// Whether the game's quit ends the program (the desktop) or returns to the start screen (a
// page cannot close its tab).
bool QuitEndsProgram();

// The page's hooks (no-ops on the desktop): the first frame is drawn; the start screen shows.
void FirstFrameDrawn();
void StartScreenShown();

// Offers a file the game wrote (the share card) to the player: the desktop leaves it where it
// was written; a browser offers it to the system's share sheet where it has one, else as a
// download. False (with the reason) when it could not even be offered.
bool OfferFile(const std::filesystem::path& file, const std::string& mimeType, std::string* error);

// The system clipboard. False with the reason when it refused.
bool CopyToClipboard(const std::string& text, std::string* error);

// Opens an http(s) address in the system's browser (a new tab in a page).
bool OpenUrl(const std::string& url, std::string* error);

}  // namespace eng::platform
