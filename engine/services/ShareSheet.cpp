/*
 * Both kinds of share build a SharedItem and pass it through Share, which copies its text and
 * reports the outcome; the browser part hands web addresses to SDL.
 */
#include "engine/services/ShareSheet.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace eng::services {

void ClipboardShareSheet::ShareLink(const std::string& link, const std::string& subject) {
    SharedItem item;
    item.link = link;
    item.subject = subject;
    // Subject "Hi" and link "L" copy as "Hi" and "L" on two lines; without a subject there is no
    // blank first line.
    item.text = subject.empty() ? link : subject + "\n" + link;
    Share(std::move(item));
}

void ClipboardShareSheet::ShareText(const std::string& text, const std::string& subject) {
    SharedItem item;
    item.text = text;
    item.subject = subject;
    Share(std::move(item));
}

void ClipboardShareSheet::Share(SharedItem item) {
    item.copied = SDL_SetClipboardText(item.text.c_str()) == 0;
    if (!item.copied)
        Log::Warning(std::string("share: the clipboard is not available: ") + SDL_GetError());
    // Called after a failed copy too; listeners must look at `copied`.
    if (onShared) onShared(item);
}

bool SystemBrowser::Open(const std::string& url) {
    // Checked before SDL sees it, since SDL_OpenURL would also take other schemes such as file.
    if (!(url.starts_with("https://") || url.starts_with("http://"))) {
        Log::Warning("browser: only http and https addresses are opened");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning(std::string("browser: cannot open the address: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace eng::services
