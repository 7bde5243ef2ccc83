#pragma once
// Languages, the current language, and named phrases with a translation and an optional font
// per language.
//
// Locale table (JSON, UTF-8):
//
//   {
//     "languages": ["Georgian", "Latin"],                  // in order; the first is the fallback
//     "phrases": {
//       "Start": {
//         "Georgian": {"text": "დაწყება", "font": "NotoSansGeorgian"},
//         "Latin": "dawyeba"                                 // a plain string: text, no font
//       },
//       "TitleFont": {"Georgian": {"font": "NotoSerifGeorgian"}, "Latin": {"font": "NotoSans"}}
//     }
//   }
//
// "languages" is required: a non-empty array of distinct non-empty names. "phrases" is optional;
// each phrase maps language names (only those listed) to a string or to an object with an
// optional "text" and an optional "font" (strings). Other members are ignored. Any other fault
// is a LocalizationError naming the file and the member, and leaves the loaded table as it was.
//
// Lookups: a phrase that does not exist gives its own name (and one warning per name); a phrase
// without text in the asked language gives the first language's text, or its own name when that
// is missing too. Fonts have no fallback: an empty name means "keep the text's present font".
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"

namespace eng {

class LocalizationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Localization {
public:
    Localization();
    ~Localization();
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    // The latest made and still alive; null when there is none.
    static Localization* Current() { return current_; }

    // Replaces the table. The current language is kept when the new table has it, otherwise it
    // becomes the first language (and OnLanguageChanged fires). `sourceName` names the table in
    // errors.
    void LoadFromJson(const nlohmann::ordered_json& doc, std::string_view sourceName = "locale");
    void LoadFile(const std::filesystem::path& path);

    const std::vector<std::string>& Languages() const { return languages_; }
    bool HasLanguage(std::string_view name) const { return IndexOf(name) >= 0; }
    // Empty while no table is loaded.
    const std::string& CurrentLanguage() const;
    // False, and nothing changes, for a language the table does not have. Setting the language
    // that is already current changes nothing and fires nothing.
    bool SetCurrentLanguage(std::string_view name);
    // Fired once per actual change, after the new language is current.
    Event<>& OnLanguageChanged() { return onLanguageChanged_; }

    bool HasPhrase(std::string_view phrase) const;
    std::string Translation(std::string_view phrase) const;
    std::string Translation(std::string_view phrase, std::string_view language) const;
    std::string Font(std::string_view phrase) const;
    std::string Font(std::string_view phrase, std::string_view language) const;

private:
    struct Entry {
        std::string text;
        std::string font;
        bool hasText = false;
    };
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using PhraseTable =
        std::unordered_map<std::string, std::vector<Entry>, StringHash, std::equal_to<>>;

    int IndexOf(std::string_view language) const;
    const std::vector<Entry>* Find(std::string_view phrase) const;
    void WarnOnce(std::string key, const std::string& message) const;

    std::vector<std::string> languages_;
    PhraseTable phrases_;  // one entry per language, in the order of languages_
    int currentIndex_ = -1;
    Event<> onLanguageChanged_;
    mutable std::set<std::string, std::less<>> warned_;
    Localization* previous_ = nullptr;
    static inline Localization* current_ = nullptr;
};

}  // namespace eng
