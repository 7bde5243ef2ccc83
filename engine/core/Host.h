#pragma once
// What the machine the game runs on allows, chosen when the program is built (sdl/ for the
// desktop, web/ for a browser page): nothing else in the engine asks which one it is.

namespace eng::host {

// Threads a batch of independent work may spread over (the caller's included): 1 where there
// are no threads (a browser page).
unsigned WorkerThreads();
// Whether slow blocking work (opening the sound device) may move to a thread of its own.
bool CanStartThreads();

// SQLite's journal for the player's stores: WAL on the desktop; a rollback journal where WAL's
// shared memory is missing (a browser page).
const char* StoreJournalMode();

// Whether the sound device may open now: always on the desktop; in a browser page only once the
// player has touched, clicked or pressed a key (an audio context made earlier starts suspended,
// and the browser warns of it).
bool MaySoundStart();

}  // namespace eng::host
