#pragma once
// Georgian script to Latin letters, for the game's "Latin" language.
//
// One table, the informal scheme Georgians type in chats, so that the subject names read as
// the game spells them (კიბერ უსაფრთხოება -> kiber usafrtxoeba, მეცნიერება -> mecniereba):
//
//   ა a   ბ b   გ g   დ d   ე e   ვ v   ზ z   თ t   ი i   კ k   ლ l
//   მ m   ნ n   ო o   პ p   ჟ zh  რ r   ს s   ტ t   უ u   ფ f   ქ q
//   ღ gh  ყ y   შ sh  ჩ ch  ც c   ძ dz  წ w   ჭ ch  ხ x   ჯ j   ჰ h
//
// The old letters (ჱ ჲ ჳ ჴ ჵ ჶ ...) have no agreed everyday spelling and pass through unchanged.
// Mtavruli capitals (U+1C90..U+1CBF) give the same letters upper-cased: a digraph is "Sh" before
// a small letter and "SH" otherwise (all-caps words). Everything else (digits, Latin letters,
// punctuation, spaces, emoji, placeholders like {0}) passes through unchanged.
//
// The first Georgian letter of a text and of each sentence is capitalised. A sentence starts
// after '.', '!', '?' or '…' followed by white space; opening quotes, brackets and dashes in
// between are skipped. A sentence that starts with anything else (a digit, a Latin word) is
// left as it is. Abbreviations with a space after the dot ("ძვ. წ.") would capitalise the next
// word, so content writes them in full.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pelko::tools {

class TransliterationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws TransliterationError ("invalid UTF-8 at byte N") for input that is not UTF-8.
std::string TransliterateGeorgian(std::string_view utf8);

// A true/false document: an array of strings, each a statement followed by one answer character.
// The answer character (the last code point) is kept as it is. Faults throw
// TransliterationError naming `source` and the element ("POLITIKA.json: [12]: ...").
nlohmann::ordered_json TransliterateStatements(const nlohmann::ordered_json& doc,
                                               std::string_view source = "statements");

// A boss document: an array of objects; "text" and every string of "answers" are
// transliterated, their order and any other member are kept.
nlohmann::ordered_json TransliterateBossQuestions(const nlohmann::ordered_json& doc,
                                                  std::string_view source = "boss questions");

// A locale table: the "Latin" entry of every phrase whose "Georgian" entry has a text gets the
// transliteration of that text. A Latin object keeps its "font" and other members; a Latin
// entry marked {"manual": true} is left exactly as written. Phrases without a Georgian text
// (font-only phrases) are left alone.
inline constexpr const char* kSourceLanguage = "Georgian";
inline constexpr const char* kTargetLanguage = "Latin";
nlohmann::ordered_json TransliterateLocale(const nlohmann::ordered_json& table,
                                           std::string_view source = "locale");

// The text a generated document is written as: two-space indent, UTF-8 kept, final newline.
std::string DumpDocument(const nlohmann::ordered_json& doc);

// Reads and parses a JSON file; faults throw TransliterationError naming the file.
nlohmann::ordered_json ReadJsonFile(const std::filesystem::path& path);

// One file that generation writes, with the document it should hold.
struct GeneratedFile {
    std::filesystem::path path;
    nlohmann::ordered_json document;
};

// Everything generated from a content folder: questions/Latin/<name>.json from every
// questions/Georgian/<name>.json (a name ending in "_boss" is a boss document), and locale.json
// with its Latin column refreshed (when the file exists). Reads only; throws
// TransliterationError listing every faulty source file, one per line.
// With `sourceFaults`, a source that cannot be converted is listed there (path, message) and
// left out of the plan instead of failing the whole plan.
struct SourceFault {
    std::filesystem::path path;
    std::string message;
};
std::vector<GeneratedFile> PlanContent(const std::filesystem::path& contentDir,
                                       std::vector<SourceFault>* sourceFaults = nullptr);

// Files that differ from what PlanContent would write, missing ones included, plus Latin
// question files that have no Georgian source. Documents are compared as JSON values.
std::vector<std::filesystem::path> CheckContent(const std::filesystem::path& contentDir,
                                                std::vector<SourceFault>* sourceFaults = nullptr);

// Writes every planned file whose content changed; each through a temporary file and a rename,
// so a failure never leaves a half-written document. Returns the files written.
std::vector<std::filesystem::path> RegenerateContent(const std::filesystem::path& contentDir);

// Writes `text` to `path` through a temporary sibling file and a rename.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

}  // namespace pelko::tools
