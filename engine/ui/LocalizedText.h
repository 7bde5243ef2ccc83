#pragma once
// Keeps the UiText on its object in the current language: on enable and on every language
// change it sets the text to the phrase's translation and the font to the phrase's font for
// that language (or the font of `fontPhrase` when given; no font keeps the present one).
//
// The translation's {0}, {1}... take `args`; then, when `format` is set, its {0} takes the
// result ("{0}..." around a loading phrase).
#include <span>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace eng {

class Localization;
class UiText;

// `pattern` with every {i} replaced by args[i]; other braces are left as they are.
std::string FormatPhrase(const std::string& pattern, std::span<const std::string> args);

class LocalizedText : public Component {
public:
    std::string phrase;
    std::string fontPhrase;  // empty: the font of `phrase`
    std::string format;      // empty: the translation alone
    std::vector<std::string> args;

    void SetPhrase(std::string name);
    void SetArgs(std::vector<std::string> values);
    // Writes the current translation and font into the text now.
    void Refresh();
    // The text Refresh writes, for the current language.
    std::string CurrentText() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    Localization* subscribed_ = nullptr;
    ListenerId listener_ = 0;
};

}  // namespace eng
