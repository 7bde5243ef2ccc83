// The browser's platform layer. The contract with the page that hosts the game:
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
// The player's data lives in /pelko-data on IndexedDB (web/pre.js mounts and syncs it).
#include "engine/platform/Platform.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>
#include <memory>

namespace eng {
class Accessibility;
namespace web {
// engine/platform/web/WebA11y.cpp; weak, so a build without the mirror still links.
__attribute__((weak)) Accessibility& StartAccessibility(Engine& engine);
}  // namespace web
}  // namespace eng

namespace {

// clang-format off
EM_JS(void, pelko_page_hook, (const char* name), {
    var page = typeof window !== 'undefined' ? window.pelkoPage : undefined;
    var hook = page && page[UTF8ToString(name)];
    if (typeof hook === 'function') {
        try {
            hook.call(page);
        } catch (e) {
            console.warn('pelko: page hook failed', e);
        }
    }
});
// clang-format on

// Returns an error text (malloc'd) or 0.
// clang-format off
EM_JS(char*, pelko_offer_file, (const char* path, const char* mime), {
    var fail = function(why) {
        var n = lengthBytesUTF8(why) + 1;
        var p = _malloc(n);
        stringToUTF8(why, p, n);
        return p;
    };
    var bytes;
    var file = UTF8ToString(path);
    try {
        bytes = FS.readFile(file);
    } catch (e) {
        return fail('cannot read ' + file);
    }
    var name = file.substring(file.lastIndexOf('/') + 1);
    var type = UTF8ToString(mime);
    var page = window.pelkoPage;
    if (page && typeof page.share === 'function') {
        try {
            page.share(name, bytes);
            return 0;
        } catch (e) {
            console.warn('pelko: the page could not share', e);
        }
    }
    var download = function() {
        var a = document.createElement('a');
        a.href = URL.createObjectURL(new Blob([bytes], {
            type:
                type
        }));
        a.download = name;
        a.style.display = 'none';
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(
            function() { URL.revokeObjectURL(a.href); }, 60000);
    };
    try {
        if (typeof File === 'function' && navigator.share && navigator.canShare) {
            var shared = new File([bytes], name, {
                type:
                    type
            });
            if (navigator.canShare({files : [shared]})) {
                navigator.share({files : [shared]}).catch(function(e) {
                    // Dismissed by the player: nothing more. Refused: the download instead.
                    if (!e || e.name !== 'AbortError') download();
                });
                return 0;
            }
        }
        download();
        return 0;
    } catch (e) {
        return fail(String(e && e.message || e));
    }
});
// clang-format on

// The asynchronous clipboard needs a secure page; its refusal arrives later and is logged.
// clang-format off
EM_JS(char*, pelko_copy_text, (const char* text), {
    var fail = function(why) {
        var n = lengthBytesUTF8(why) + 1;
        var p = _malloc(n);
        stringToUTF8(why, p, n);
        return p;
    };
    if (!navigator.clipboard || typeof navigator.clipboard.writeText !== 'function')
        return fail('this page has no clipboard access (it needs https or localhost)');
    navigator.clipboard.writeText(UTF8ToString(text)).catch(function(e) {
        console.warn('pelko: the clipboard refused the text', e);
    });
    return 0;
});
// clang-format on

// clang-format off
EM_JS(char*, pelko_open_url, (const char* url), {
    var address = UTF8ToString(url);
    var page = window.pelkoPage;
    if (page && typeof page.openUrl === 'function') {
        try {
            page.openUrl(address);
            return 0;
        } catch (e) {
            console.warn('pelko: the page could not open the address', e);
        }
    }
    // With noopener no window is handed back, so a blocked pop-up cannot be told apart.
    window.open(address, '_blank', 'noopener');
    return 0;
});
// clang-format on

// clang-format off
EM_JS(int, pelko_storage_persistent, (), {
    return Module['pelkoStorage'] === 'indexeddb' ? 1 : 0;
});
// clang-format on

bool TakeError(char* raw, std::string* error) {
    if (!raw) return true;
    if (error) *error = raw;
    std::free(raw);
    return false;
}

void RunFrame(void* arg) {
    auto* frame = static_cast<std::function<bool()>*>(arg);
    if (!(*frame)()) {
        emscripten_cancel_main_loop();
        delete frame;
    }
}

}  // namespace

namespace eng::platform {

unsigned WorkerThreads() {
    return 1;
}

bool CanStartThreads() {
    return false;
}

const char* StoreJournalMode() {
    return "delete";
}

void RunMainLoop(std::function<bool()> frame, bool) {
    // The page's animation frames pace the loop (0: requestAnimationFrame). The frame is owned
    // by the loop from here on; the call does not return.
    auto* owned = new std::function<bool()>(std::move(frame));
    emscripten_set_main_loop_arg(&RunFrame, owned, 0, 1);
}

void EngineStarted(Engine& engine) {
    // The screen reader's mirror, where the build has it.
    if (&web::StartAccessibility) web::StartAccessibility(engine);
}

bool QuitEndsProgram() {
    return false;
}

void FirstFrameDrawn() {
    pelko_page_hook("ready");
}

void StartScreenShown() {
    pelko_page_hook("startScreen");
}

bool OfferFile(const std::filesystem::path& file, const std::string& mimeType, std::string* error) {
    return TakeError(pelko_offer_file(file.string().c_str(), mimeType.c_str()), error);
}

bool CopyToClipboard(const std::string& text, std::string* error) {
    return TakeError(pelko_copy_text(text.c_str()), error);
}

bool OpenUrl(const std::string& url, std::string* error) {
    return TakeError(pelko_open_url(url.c_str()), error);
}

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
