/*
 * Turns the system's ordered locale names into the language name to offer, looking at the front
 * entry alone: {"en_US", "ka_GE"} gives Latin even though Georgian is second.
 */
#include "game/core/SystemLanguage.h"

#include "game/core/Constants.h"

namespace pelko {

bool IsGeorgianLocale(std::string_view locale) {
    if (locale.size() < 2) return false;
    // Folds ASCII letters only, so the answer does not depend on the C locale as std::tolower
    // would.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(locale[0]) != 'k' || lower(locale[1]) != 'a') return false;
    // The language code ends at a territory, an encoding or a modifier.
    return locale.size() == 2 || locale[2] == '_' || locale[2] == '-' || locale[2] == '.' ||
           locale[2] == '@';
}

std::string SuggestedLanguage(const std::vector<std::string>& locales) {
    if (!locales.empty() && IsGeorgianLocale(locales.front()))
        return std::string(Constants::GeorgianLanguageName);
    return std::string(kLatinLanguageName);
}

}  // namespace pelko
