// The page around the game: its hooks, the clipboard, addresses and files through the browser.
#include "engine/services/Shell.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// clang-format off
EM_JS(void, pelko_page_hook, (const char* name), {
    var page = typeof window !== 'undefined' ? window.pelkoPage : undefined;
    var hook = page && page[UTF8ToString(name)];
    if (typeof hook === 'function') {
        try {
            // An exception from the page's hook ends here; otherwise it would unwind into the
            // compiled game code that made the call.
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
        // The length counts UTF-8 bytes plus one for the closing zero. The block comes from the
        // program's own heap, so the C++ side owns it and TakeError frees it.
        var n = lengthBytesUTF8(why) + 1;
        var p = _malloc(n);
        stringToUTF8(why, p, n);
        return p;
    };
    var bytes;
    var file = UTF8ToString(path);
    try {
        // Reads from Emscripten's virtual file system, so the path is the one the game wrote to,
        // not one on the player's disk.
        bytes = FS.readFile(file);
    } catch (e) {
        return fail('cannot read ' + file);
    }
    var name = file.substring(file.lastIndexOf('/') + 1);
    var type = UTF8ToString(mime);
    var page = window.pelkoPage;
    if (page && typeof page.share === 'function') {
        try {
            // The page's own share function comes first. Only an exception thrown during the call
            // leads on to the browser's ways below.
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
        // The click only starts the download, so the blob's address stays valid for another minute
        // before its memory is released.
        setTimeout(
            function() { URL.revokeObjectURL(a.href); }, 60000);
    };
    try {
        if (typeof File === 'function' && navigator.share && navigator.canShare) {
            var shared = new File([bytes], name, {
                type:
                    type
            });
            // Having navigator.share does not mean that files are accepted, so this very file is
            // asked about first.
            if (navigator.canShare({files : [shared]})) {
                navigator.share({files : [shared]}).catch(function(e) {
                    // Dismissed by the player: nothing more. Refused: the download instead.
                    if (!e || e.name !== 'AbortError') download();
                });
                // The share sheet is still open at this point: success means that the file was
                // offered, not that it was shared.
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

bool TakeError(char* raw, std::string* error) {
    // Null is the success value of the three functions that return a text. Otherwise the text is
    // copied before it is freed, and it is freed even when the caller passed no error string.
    if (!raw) return true;
    if (error) *error = raw;
    std::free(raw);
    return false;
}

}  // namespace

namespace eng::shell {

bool CopyToClipboard(const std::string& text, std::string* error) {
    return TakeError(pelko_copy_text(text.c_str()), error);
}

bool OpenUrl(const std::string& url, std::string* error) {
    return TakeError(pelko_open_url(url.c_str()), error);
}

bool OfferFile(const std::filesystem::path& file, const std::string& mimeType, std::string* error) {
    return TakeError(pelko_offer_file(file.string().c_str(), mimeType.c_str()), error);
}

void FirstFrameDrawn() {
    // Does nothing when the page defines no such hook.
    pelko_page_hook("ready");
}

void StartScreenShown() {
    pelko_page_hook("startScreen");
}

}  // namespace eng::shell
