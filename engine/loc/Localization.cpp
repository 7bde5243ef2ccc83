/*
 * Checks a locale table, keeps it as one row of entries per phrase, and answers text and font
 * lookups from it. Loading builds the new language list and the rows in locals, swaps them in at
 * the end, then settles which language is current and fires the change event if needed. A
 * language's position in the list is also its slot in each row, so the list and the rows have to
 * be replaced together. Lookups are const, yet they record which warnings were already given.
 */
#include "engine/loc/Localization.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/json/Json.h"

namespace eng {
namespace {

using nlohmann::ordered_json;

std::string Describe(const ordered_json& v) { return DescribeJsonType(v); }

// Being noreturn, it lets callers use a checked value straight after the test.
[[noreturn]] void Fail(std::string_view source, std::string_view member, std::string_view detail) {
    std::string msg(source);
    msg += ": ";
    if (!member.empty()) {
        msg += member;
        msg += ": ";
    }
    msg += detail;
    throw LocalizationError(msg);
}

// Member paths as designers read them: phrases.Start.Latin.font
std::string Path(std::string_view parent, std::string_view member) {
    return parent.empty() ? std::string(member) : std::string(parent) + "." + std::string(member);
}

// An optional string member of a translation object; null counts as absent.
bool ReadString(const ordered_json& obj, const char* member, std::string& out,
                std::string_view source, const std::string& path) {
    // When this returns false, out is left as it was, so an entry's missing or null font stays
    // empty.
    auto it = obj.find(member);
    if (it == obj.end() || it->is_null()) return false;
    if (!it->is_string())
        Fail(source, Path(path, member), "expected a string, got " + Describe(*it));
    out = it->get<std::string>();
    return true;
}

}  // namespace

// Instances form a chain: with A made and then B, B is current and remembers A.
Localization::Localization() : previous_(current_) {
    current_ = this;
}

Localization::~Localization() {
    // Only the current instance hands back to the one before it; destroying another leaves
    // current_ alone.
    if (current_ == this) current_ = previous_;
}

void Localization::LoadFromJson(const ordered_json& doc, std::string_view sourceName) {
    const std::string_view src = sourceName;
    if (!doc.is_object()) Fail(src, "", "expected an object at the top, got " + Describe(doc));

    auto langs = doc.find("languages");
    if (langs == doc.end())
        Fail(src, "languages", "missing (the list of language names is required)");
    // A null list ends here as "expected an array, got null", while a null "phrases" below counts
    // as absent.
    if (!langs->is_array()) Fail(src, "languages", "expected an array, got " + Describe(*langs));
    if (langs->empty()) Fail(src, "languages", "needs at least one language");
    std::vector<std::string> languages;
    for (size_t i = 0; i < langs->size(); ++i) {
        const ordered_json& v = (*langs)[i];
        std::string path = "languages[" + std::to_string(i) + "]";
        if (!v.is_string()) Fail(src, path, "expected a string, got " + Describe(v));
        std::string name = v.get<std::string>();
        if (name.empty()) Fail(src, path, "a language name must not be empty");
        // A name is turned into an index by its first match, so a second copy would own a slot
        // that no lookup reaches.
        for (const auto& n : languages)
            if (n == name) Fail(src, path, "'" + name + "' is listed twice");
        languages.push_back(std::move(name));
    }
    // Searches the new list; IndexOf() would still see the old languages_ at this point.
    auto languageIndex = [&languages](std::string_view name) {
        for (size_t i = 0; i < languages.size(); ++i)
            if (languages[i] == name) return static_cast<int>(i);
        return -1;
    };

    PhraseTable phrases;
    auto ph = doc.find("phrases");
    if (ph != doc.end() && !ph->is_null()) {
        if (!ph->is_object()) Fail(src, "phrases", "expected an object, got " + Describe(*ph));
        for (const auto& [phrase, translations] : ph->items()) {
            const std::string path = Path("phrases", phrase);
            if (!translations.is_object())
                Fail(src, path,
                     "expected an object of translations by language, got " +
                         Describe(translations));
            // Sized up front so that a language has its slot even without a translation;
            // Translation() and Font() index the row without checking its length.
            std::vector<Entry> entries(languages.size());
            for (const auto& [language, value] : translations.items()) {
                const std::string lpath = Path(path, language);
                int index = languageIndex(language);
                if (index < 0) Fail(src, lpath, "'" + language + "' is not in languages");
                Entry& e = entries[static_cast<size_t>(index)];
                // An empty string still counts as text, so it is returned as it is and does not
                // trigger the fallback.
                if (value.is_string()) {
                    e.text = value.get<std::string>();
                    e.hasText = true;
                } else if (value.is_object()) {
                    // hasText follows the text member alone, so an entry with just a font is
                    // accepted and still falls back for its text.
                    e.hasText = ReadString(value, "text", e.text, src, lpath);
                    ReadString(value, "font", e.font, src, lpath);
                } else if (!value.is_null()) {
                    // Null does not get here; it leaves the entry without text or font, just like
                    // a language the phrase does not mention.
                    Fail(src, lpath,
                         "expected a string or an object with text and font, got " +
                             Describe(value));
                }
            }
            phrases.insert_or_assign(phrase, std::move(entries));
        }
    }

    // Nothing above changed this object: a bad table leaves the loaded one in place.
    const std::string before = CurrentLanguage();
    // before is a copy because CurrentLanguage() returns a reference into languages_, which is
    // replaced here.
    languages_ = std::move(languages);
    phrases_ = std::move(phrases);
    // The recorded warnings belong to the old table; forgetting them lets the new one report its
    // own gaps.
    warned_.clear();
    // Looked up by name because positions may shift: Latin may be at 1 in the old table and at 0
    // in the new. On the first load before is empty and matches no language, so -1 becomes 0,
    // which exists because the list is not empty.
    int kept = IndexOf(before);
    currentIndex_ = kept >= 0 ? kept : 0;
    // Names are compared, so a table that only reorders languages or changes texts fires nothing.
    // This comes last so that handlers see the finished table.
    if (CurrentLanguage() != before) onLanguageChanged_.Invoke();
}

// Reading and parsing finish before LoadFromJson() starts, so a failure in either leaves the
// loaded table untouched.
void Localization::LoadFile(const std::filesystem::path& path) {
    const std::string source = path.string();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) Fail(source, "", "is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(source, "", std::string("cannot read the file: ") + std::strerror(errno));
    std::ostringstream text;
    // An empty file ends up as an empty string, which the parser then rejects.
    text << in.rdbuf();
    if (in.bad()) Fail(source, "", "cannot read the file");
    ordered_json doc;
    try {
        doc = ordered_json::parse(text.str());
    } catch (const ordered_json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 3, ..." without the tag.
        std::string what = e.what();
        // The prefix test keeps a "] " inside some other message from being taken for the end of
        // the tag.
        if (auto close = what.find("] "); what.starts_with("[json.") && close != std::string::npos)
            what.erase(0, close + 2);
        Fail(source, "", "not valid JSON: " + what);
    }
    LoadFromJson(doc, source);
}

const std::string& Localization::CurrentLanguage() const {
    // Static, so that the reference returned before a load stays valid. Otherwise the reference
    // points into languages_ and lasts only until the next successful load.
    static const std::string kNone;
    return currentIndex_ >= 0 && currentIndex_ < static_cast<int>(languages_.size())
               ? languages_[static_cast<size_t>(currentIndex_)]
               : kNone;
}

bool Localization::SetCurrentLanguage(std::string_view name) {
    int index = IndexOf(name);
    if (index < 0) {
        Log::Warning("Unknown language '" + std::string(name) + "' refused");
        return false;
    }
    // True means that the language is current, not that it has changed.
    if (index == currentIndex_) return true;
    currentIndex_ = index;
    onLanguageChanged_.Invoke();
    return true;
}

// The match is exact, including case. While no table is loaded the result is -1 for any name.
int Localization::IndexOf(std::string_view language) const {
    for (size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i] == language) return static_cast<int>(i);
    return -1;
}

const std::vector<Localization::Entry>* Localization::Find(std::string_view phrase) const {
    // The table's transparent hash allows a search by string_view without building a std::string.
    // The pointer returned is good until the next successful load.
    auto it = phrases_.find(phrase);
    return it == phrases_.end() ? nullptr : &it->second;
}

bool Localization::HasPhrase(std::string_view phrase) const {
    return Find(phrase) != nullptr;
}

void Localization::WarnOnce(std::string key, const std::string& message) const {
    // insert reports true only for a new key, so a lookup repeated every frame logs once.
    if (warned_.insert(std::move(key)).second) Log::Warning(message);
}

// Before a load both the language and the phrase table are empty, so the phrase's own name comes
// back.
std::string Localization::Translation(std::string_view phrase) const {
    return Translation(phrase, CurrentLanguage());
}

std::string Localization::Translation(std::string_view phrase, std::string_view language) const {
    const std::vector<Entry>* entries = Find(phrase);
    const std::string name(phrase);
    if (!entries) {
        // The first word of the key keeps the kinds of warning apart. Font() uses the same key, so
        // an unknown phrase is reported once between the two.
        WarnOnce("phrase\n" + name, "Unknown localized phrase '" + name + "'");
        return name;
    }
    int index = IndexOf(language);
    if (index >= 0 && (*entries)[static_cast<size_t>(index)].hasText)
        return (*entries)[static_cast<size_t>(index)].text;
    // With the languages Georgian and Latin and only a Georgian text, asking for Latin finds no
    // text in slot 1 and returns slot 0. A language the table lacks has index -1 and takes the
    // same way.
    if (!entries->empty() && entries->front().hasText) {
        WarnOnce("text\n" + name + "\n" + std::string(language),
                 "Phrase '" + name + "' has no " + std::string(language) + " text; using " +
                     languages_.front());
        return entries->front().text;
    }
    // This key holds no language, so such a phrase warns once, whichever language was asked for.
    WarnOnce("text\n" + name, "Phrase '" + name + "' has no text");
    return name;
}

std::string Localization::Font(std::string_view phrase) const {
    return Font(phrase, CurrentLanguage());
}

std::string Localization::Font(std::string_view phrase, std::string_view language) const {
    const std::vector<Entry>* entries = Find(phrase);
    if (!entries) {
        const std::string name(phrase);
        WarnOnce("phrase\n" + name, "Unknown localized phrase '" + name + "'");
        return {};
    }
    int index = IndexOf(language);
    // An unknown language gives an empty name without a warning, as does a slot with no font.
    return index >= 0 ? (*entries)[static_cast<size_t>(index)].font : std::string{};
}

}  // namespace eng
