/*
 * Turns link and text shares into one SharedItem that goes to the clipboard, and opens web
 * addresses through the shell layer.
 */
#include "engine/services/ShareSheet.h"

#include "engine/core/Log.h"
#include "engine/services/Shell.h"

namespace eng::services {

void ClipboardShareSheet::ShareLink(const std::string& link, const std::string& subject) {
    SharedItem item;
    item.link = link;
    item.subject = subject;
    // Subject "Hi" and link L give "Hi", a newline, then L; without a subject, no blank first line
    // appears.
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
    std::string why;
    item.copied = shell::CopyToClipboard(item.text, &why);
    if (!item.copied) Log::Warning("share: the clipboard is not available: " + why);
    // Reported after a refusal too, so the callback must look at item.copied.
    if (onShared) onShared(item);
}

bool SystemBrowser::Open(const std::string& url) {
    if (!(url.starts_with("https://") || url.starts_with("http://"))) {
        Log::Warning("browser: only http and https addresses are opened");
        return false;
    }
    if (std::string why; !shell::OpenUrl(url, &why)) {
        Log::Warning("browser: cannot open the address: " + why);
        return false;
    }
    return true;
}

}  // namespace eng::services
