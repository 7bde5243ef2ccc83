#pragma once
// The language the first-run choice suggests from the system's locales: Georgian script for a
// Georgian locale, the Latin transliteration for any other (the player still confirms it).
#include <string>
#include <string_view>
#include <vector>

namespace pelko {

inline constexpr std::string_view kLatinLanguageName = "Latin";

// Whether a locale name ("ka", "ka_GE.UTF-8", "ka-GE", "KA") is Georgian; "kab" is not.
bool IsGeorgianLocale(std::string_view locale);

// The first locale decides (the system's order is the player's order); none: Latin.
std::string SuggestedLanguage(const std::vector<std::string>& locales);

}  // namespace pelko
