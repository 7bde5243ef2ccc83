#pragma once
// How a windowed game runs, chosen when the program is built: the desktop's loop (sdl/) or a
// browser page's animation frames (web/).
#include <functional>

namespace eng {
class Engine;
}

namespace eng::platform {

// Calls `frame` once per displayed frame until it returns false. The desktop loops here (paced
// by the display when `vsync`, else sleeping toward Time's target rate); the browser runs it
// from the page's animation frames and this call never returns, so whatever `frame` uses must
// be owned by it.
void RunMainLoop(std::function<bool()> frame, bool vsync);

// The engine of a windowed game exists: the platform attaches what it adds (a page's
// screen-reader mirror).
void EngineStarted(Engine& engine);

// Whether the game's quit ends the program (the desktop) or returns to the start screen (a
// page cannot close its tab).
bool QuitEndsProgram();

// Whether the window's place and size are the player's to keep between launches (a desktop
// window), or the page's (a browser's canvas).
bool RemembersWindow();

// After a frame: the desktop sleeps while nothing on screen would change (until input or the
// next timer); a page's animation frames pace themselves, and a still frame is just not drawn.
void WaitWhileIdle(Engine& engine);

// A display frame that came before the game's next step was due: the desktop sleeps until it
// is (`seconds`); a page's next animation frame comes by itself.
void WaitForStep(double seconds);

}  // namespace eng::platform
