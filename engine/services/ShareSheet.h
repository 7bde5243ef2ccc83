#pragma once
// The native share sheet. A desktop puts the text on the clipboard and the game shows a
// confirmation; `onShared` tells the game what was shared and whether the clipboard took it.
#include <functional>
#include <string>

namespace eng::services {

struct SharedItem {
    std::string text;  // what went to the clipboard
    std::string subject;
    std::string link;     // empty for a text share
    bool copied = false;  // the clipboard accepted it
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void ShareLink(const std::string& link, const std::string& subject) = 0;
    virtual void ShareText(const std::string& text, const std::string& subject) = 0;

    std::function<void(const SharedItem&)> onShared;
};

// SDL's clipboard.
class ClipboardShareSheet : public ShareSheet {
public:
    void ShareLink(const std::string& link, const std::string& subject) override;
    void ShareText(const std::string& text, const std::string& subject) override;

private:
    void Share(SharedItem item);
};

// Opens an address in the desktop's browser (only http and https).
class Browser {
public:
    virtual ~Browser() = default;
    virtual bool Open(const std::string& url) = 0;
};

class SystemBrowser : public Browser {
public:
    bool Open(const std::string& url) override;
};

}  // namespace eng::services
