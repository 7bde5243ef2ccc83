/*
 * Builds the displayed string from a translation, its arguments and an optional outer format, and
 * pushes it with a matching font into the UiText beside it. Enabling, a language change and the
 * setters all end in Refresh, while CurrentText does the composing without touching the widget.
 */
#include "engine/ui/LocalizedText.h"

#include <cctype>

#include "engine/loc/Localization.h"
#include "engine/ui/UiText.h"

namespace eng {

std::string FormatPhrase(const std::string& pattern, std::span<const std::string> args) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            size_t j = i + 1;
            while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) ++j;
            // At least one digit and at most three are accepted, so the index stays below 1000 and
            // stoul can't overflow.
            if (j > i + 1 && j < pattern.size() && pattern[j] == '}' && j - i <= 4) {
                const size_t index = std::stoul(pattern.substr(i + 1, j - i - 1));
                if (index < args.size()) {
                    out += args[index];
                    // The loop's ++i then steps past the closing brace. Inserted text isn't
                    // scanned again, so an argument containing "{0}" appears literally.
                    i = j;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

void LocalizedText::SetPhrase(std::string name) {
    phrase = std::move(name);
    // While inactive the value is just stored; OnEnable's Refresh applies it later.
    if (isActiveAndEnabled()) Refresh();
}

void LocalizedText::SetArgs(std::vector<std::string> values) {
    args = std::move(values);
    if (isActiveAndEnabled()) Refresh();
}

std::string LocalizedText::CurrentText() const {
    Localization* loc = Localization::Current();
    // Without a Localization the phrase name itself is shown.
    std::string text = loc ? loc->Translation(phrase) : phrase;
    if (!args.empty()) text = FormatPhrase(text, args);
    if (!format.empty()) {
        const std::string one[1] = {text};
        text = FormatPhrase(format, one);
    }
    return text;
}

void LocalizedText::Refresh() {
    UiText* text = GetComponent<UiText>();
    // An empty phrase leaves the widget's present text and font alone.
    if (!text || phrase.empty()) return;
    text->SetText(CurrentText());
    if (Localization* loc = Localization::Current()) {
        const std::string font = loc->Font(fontPhrase.empty() ? phrase : fontPhrase);
        if (!font.empty()) text->SetFont(font);
    }
}

void LocalizedText::OnEnable() {
    subscribed_ = Localization::Current();
    if (subscribed_) {
        listener_ = subscribed_->OnLanguageChanged().AddListener(
            [this] {
                if (isActiveAndEnabled()) Refresh();
            },
            LifeToken());
    }
    Refresh();
}

void LocalizedText::OnDisable() {
    // Only the table we subscribed to, and only while it is still the live one.
    if (subscribed_ && subscribed_ == Localization::Current())
        subscribed_->OnLanguageChanged().RemoveListener(listener_);
    subscribed_ = nullptr;
    listener_ = 0;
}

}  // namespace eng
