// The browser's main loop and what the page may call. The contract with the page that hosts
// the game (web/README.md is the page's side of it):
//
// The page defines `Module` (with its canvas) before loading pelko.js, and may define
// `window.pelkoPage`; every hook on it is optional and called only if it is a function:
//   pelkoPage.ready()               the first frame is drawn (hide the loading cover)
//   pelkoPage.startScreen()         the start screen shows
//   pelkoPage.storageError(message) the browser refused storage (private mode, quota): the game
//                                   plays on from memory and keeps nothing after the tab closes
//   pelkoPage.openUrl(url)          open an address (the social login's page) in a new tab;
//                                   without it the game calls window.open itself
//   pelkoPage.share(name, bytes)    offer a PNG (Uint8Array) the player asked to share; without
//                                   it the game uses navigator.share or a download
// The game exports, for the page to call (Module.ccall or Module._name):
//   pelko_web_pause()               pause a running game (the tab was hidden, the page blurred)
//   pelko_web_storage_persistent()  1 when the player's data reaches IndexedDB, else 0
// `Module.arguments` are the game's command line (e.g. ["--score-service", "https://..."]).
// The player's data lives in /pelko-data on IndexedDB (pre.js here mounts and syncs it); the
// screen reader's mirror (pelkoPage.a11y, pelko_web_press) is WebA11y.cpp's.
#include <SDL.h>
#include <emscripten.h>

#include <functional>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Accessibility.h"

namespace eng::web {
Accessibility& StartAccessibility(Engine& engine);  // WebA11y.cpp
}  // namespace eng::web

namespace {

// clang-format off
EM_JS(int, pelko_storage_persistent, (), {
    return Module['pelkoStorage'] === 'indexeddb' ? 1 : 0;
});
// clang-format on

void RunFrame(void* arg) {
    auto* frame = static_cast<std::function<bool()>*>(arg);
    if (!(*frame)()) {
        emscripten_cancel_main_loop();
        delete frame;
    }
}

}  // namespace

namespace eng::platform {

void RunMainLoop(std::function<bool()> frame, bool) {
    // The page's animation frames pace the loop (0: requestAnimationFrame). The frame is owned
    // by the loop from here on; the call does not return.
    auto* owned = new std::function<bool()>(std::move(frame));
    emscripten_set_main_loop_arg(&RunFrame, owned, 0, 1);
}

void EngineStarted(Engine& engine) {
    web::StartAccessibility(engine);  // the screen reader's mirror
}

void WaitForStep(double) {}

bool RemembersWindow() {
    return false;
}

bool QuitEndsProgram() {
    return false;
}

void WaitWhileIdle(Engine&) {}

}  // namespace eng::platform

extern "C" {

// The page's "pause now": the same path as the window losing focus, so the game pauses on its
// next frame exactly as it does on the desktop.
EMSCRIPTEN_KEEPALIVE void pelko_web_pause() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

EMSCRIPTEN_KEEPALIVE int pelko_web_storage_persistent() {
    return pelko_storage_persistent();
}

}  // extern "C"
