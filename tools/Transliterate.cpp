/*
 * Turns Georgian text into Latin letters and keeps a content folder's Latin documents in step with
 * their Georgian sources. TransliterateGeorgian converts a text in one pass, and the three
 * document converters apply it to the strings of their own JSON shape. PlanContent reads the
 * sources and builds every target in memory; CheckContent compares that plan with the disk, and
 * RegenerateContent writes what differs. Faults in a document travel as TransliterationError,
 * which gains the source name and JSON path on the way up.
 */
#include "tools/Transliterate.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace pelko::tools {
namespace {

using nlohmann::ordered_json;

constexpr char32_t kMkhedruliFirst = 0x10D0;  // ა
constexpr char32_t kMkhedruliLast = 0x10F0;   // ჰ
// The capitals run in the same order as the small letters, so cp minus the first letter of either
// range indexes kLetters. Both ranges must keep the same length: 0x20 + 1 = 33 letters.
constexpr char32_t kMtavruliFirst = 0x1C90;   // Ა
constexpr char32_t kMtavruliLast = 0x1CB0;    // Ჰ

// Indexed by code point - U+10D0, ა to ჰ.
constexpr const char* kLetters[] = {
    "a", "b", "g", "d", "e", "v",  "z", "t",  "i",  "k", "l",  "m", "n",  "o", "p", "zh", "r",
    "s", "t", "u", "f", "q", "gh", "y", "sh", "ch", "c", "dz", "w", "ch", "x", "j", "h",
};
// A letter dropped from or added to the table stops the build here instead of shifting every later
// letter or reading past the end.
static_assert(std::size(kLetters) == kMkhedruliLast - kMkhedruliFirst + 1);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool DecodeOne(std::string_view s, size_t& pos, char32_t& cp) {
    // The caller guarantees pos < s.size(). On success pos moves past the code point; on failure
    // it stays put, though cp may already hold a partial value. The unsigned cast matters because
    // a plain char may be negative for bytes from 0x80 up.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    size_t len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        ++pos;
        return true;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text fails here, before the loop could read beyond it.
    if (pos + len > s.size()) return false;
    for (size_t i = 1; i < len; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits. For ა, E1 83 90: 0x1, then 0x43, then 0x10D0.
        cp = (cp << 6) | (b & 0x3F);
    }
    // The lead byte alone cannot rule out everything: E0 80 80 has a valid shape but decodes to 0,
    // below its min of 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    pos += len;
    return true;
}

bool IsSmallGeorgian(char32_t cp) {
    return cp >= kMkhedruliFirst && cp <= kMkhedruliLast;
}
bool IsCapitalGeorgian(char32_t cp) {
    // Code points after the last letter, such as U+1CB1, are not matched and so pass through as
    // they are.
    return cp >= kMtavruliFirst && cp <= kMtavruliLast;
}

bool EndsSentence(char32_t cp) {
    return cp == '.' || cp == '!' || cp == '?' || cp == 0x2026;
}

bool IsSpace(char32_t cp) {
    // No-break spaces count too, so a sentence that follows one still gets its capital.
    return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == 0xA0 || cp == 0x202F;
}

// Quotes and brackets that may stand between a sentence's end and the next sentence's letter.
bool IsOpening(char32_t cp) {
    return cp == '"' || cp == '\'' || cp == '(' || cp == '[' || cp == 0x201E || cp == 0x201C ||
           cp == 0x00AB || cp == 0x2014 || cp == 0x2013 || cp == '-';
}
bool IsClosing(char32_t cp) {
    // U+201C is in both lists because it closes „...“ but opens “...”. The state in
    // TransliterateGeorgian decides which reading applies.
    return cp == '"' || cp == '\'' || cp == ')' || cp == ']' || cp == 0x201C || cp == 0x201D ||
           cp == 0x00BB;
}

char Upper(char c) {
    // ASCII only and independent of the C locale, which is enough because kLetters holds nothing
    // but a to z.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Quote(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// Being noreturn lets Convert end in a call to this without a return value. An empty path means
// the fault concerns the whole document.
[[noreturn]] void Fail(std::string_view source, const std::string& path, const std::string& what) {
    std::string msg(source);
    msg += ": ";
    if (!path.empty()) msg += path + ": ";
    msg += what;
    throw TransliterationError(msg);
}

// Transliterates one string value of a document, turning a UTF-8 fault into a located error.
std::string Convert(const ordered_json& v, std::string_view source, const std::string& path) {
    if (!v.is_string()) Fail(source, path, std::string("expected a string, got ") + v.type_name());
    try {
        return TransliterateGeorgian(v.get_ref<const std::string&>());
    } catch (const TransliterationError& e) {
        // The byte offset in the message counts from the start of this one string, so the path is
        // needed to find it.
        Fail(source, path, e.what());
    }
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TransliterationError(path.string() + ": cannot be read");
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file is no error here: inserting nothing sets the fail bit of ss, not of in, and
    // the text comes back empty. JSON parsing then rejects it.
    if (in.bad()) throw TransliterationError(path.string() + ": cannot be read");
    return ss.str();
}

bool IsBossName(const std::filesystem::path& file) {
    const std::string stem = file.stem().string();
    // Something must precede the suffix: "A_boss.json" is a boss document, while a file named just
    // "_boss.json" is read as statements.
    return stem.size() > 5 && stem.compare(stem.size() - 5, 5, "_boss") == 0;
}

// The documents a file should hold, or nothing when it is missing or unreadable.
bool SameDocument(const std::filesystem::path& path, const ordered_json& expected) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    try {
        // Member order counts as well, since ordered_json keeps its members as a sequence. A file
        // that is missing, unreadable or not JSON compares as different, so it is reported by
        // CheckContent and rewritten by RegenerateContent.
        return ReadJsonFile(path) == expected;
    } catch (const TransliterationError&) {
        return false;
    }
}

}  // namespace

std::string TransliterateGeorgian(std::string_view utf8) {
    std::string out;
    // The output is never longer than the input: a Georgian letter takes three bytes and becomes
    // at most two, and the rest is copied.
    out.reserve(utf8.size());
    // Starting as true capitalises the first letter of the text. The two flags are separate
    // because a mark alone is not enough: "ა. ბ" gives "A. B", but "ა.ბ" gives "A.b".
    bool sentenceStart = true;  // the next letter starts a sentence
    bool afterEnd = false;      // a sentence mark was seen; white space would start a sentence
    size_t pos = 0;
    while (pos < utf8.size()) {
        // Kept because DecodeOne moves pos, and the original bytes from here to the new pos are
        // copied below when the code point is not a letter.
        const size_t at = pos;
        char32_t cp;
        if (!DecodeOne(utf8, pos, cp))
            throw TransliterationError("invalid UTF-8 at byte " + std::to_string(at));
        const bool small = IsSmallGeorgian(cp);
        if (small || IsCapitalGeorgian(cp)) {
            std::string letter = kLetters[cp - (small ? kMkhedruliFirst : kMtavruliFirst)];
            if (!small) {
                // "Sh" before a small letter, "SH" in an all-caps word.
                size_t next = pos;
                char32_t following = 0;
                // The look-ahead works on its own copy of the position, so the next letter is
                // still handled by the next round. If the following bytes are invalid the digraph
                // becomes "SH" here, and the next round throws.
                const bool titleCase = letter.size() > 1 && next < utf8.size() &&
                                       DecodeOne(utf8, next, following) &&
                                       IsSmallGeorgian(following);
                for (size_t i = 0; i < letter.size(); ++i)
                    if (i == 0 || !titleCase) letter[i] = Upper(letter[i]);
            } else if (sentenceStart) {
                letter[0] = Upper(letter[0]);
            }
            out += letter;
            // A letter ends both states, whether or not it was capitalised.
            sentenceStart = afterEnd = false;
            continue;
        }
        out.append(utf8.substr(at, pos - at));
        if (EndsSentence(cp)) {
            afterEnd = true;
            // A mark needs white space after it, so even a text that opens with one loses its
            // initial capital: "...ა" gives "...a".
            sentenceStart = false;
        } else if (IsSpace(cp)) {
            // White space without a mark changes nothing, so leading spaces keep the start state
            // and spaces between words do not create one.
            if (afterEnd) sentenceStart = true;
        } else if (sentenceStart && IsOpening(cp)) {
            // still waiting for the sentence's first letter
        } else if (afterEnd && IsClosing(cp)) {
            // „...“ closes after the mark; the sentence still ends here
        } else {
            // Anything else uses up the sentence start, so "5 ა" gives "5 a". It also cancels a
            // pending mark, which keeps the dot in "3.5 ა" from capitalising the letter.
            sentenceStart = afterEnd = false;
        }
    }
    return out;
}

ordered_json TransliterateStatements(const ordered_json& doc, std::string_view source) {
    if (!doc.is_array())
        Fail(source, "", std::string("expected an array of statements, got ") + doc.type_name());
    ordered_json out = ordered_json::array();
    for (size_t i = 0; i < doc.size(); ++i) {
        const std::string path = "[" + std::to_string(i) + "]";
        const ordered_json& v = doc[i];
        if (!v.is_string())
            Fail(source, path, std::string("expected a string, got ") + v.type_name());
        const std::string& s = v.get_ref<const std::string&>();
        // Must come before the search for the last code point, where size() - 1 would wrap round
        // on an empty string.
        if (s.empty()) Fail(source, path, "empty statement (no answer character)");
        // The answer character is the last code point; step back over continuation bytes.
        size_t last = s.size() - 1;
        while (last > 0 && (static_cast<unsigned char>(s[last]) & 0xC0) == 0x80) --last;
        // For "ა.T" the split is "ა." and "T", and the result is "A.T". The answer is put back
        // unconverted, so the pair stays one string.
        const std::string_view answer = std::string_view(s).substr(last);
        // A statement without its answer would be written as a false one: refuse it instead.
        if (answer != "T" && answer != "F")
            Fail(source, path, "must end in its answer character, T (true) or F (false)");
        try {
            TransliterateGeorgian(answer);  // only checks that it is whole UTF-8
            out.push_back(TransliterateGeorgian(std::string_view(s).substr(0, last)) +
                          std::string(answer));
        } catch (const TransliterationError& e) {
            Fail(source, path, e.what());
        }
    }
    return out;
}

ordered_json TransliterateBossQuestions(const ordered_json& doc, std::string_view source) {
    if (!doc.is_array())
        Fail(source, "", std::string("expected an array of questions, got ") + doc.type_name());
    ordered_json out = ordered_json::array();
    for (size_t i = 0; i < doc.size(); ++i) {
        const std::string path = "[" + std::to_string(i) + "]";
        const ordered_json& q = doc[i];
        if (!q.is_object())
            Fail(source, path, std::string("expected an object, got ") + q.type_name());
        // Starting from a copy keeps the members this function does not know. Assigning to an
        // existing key also keeps its place in the order.
        ordered_json copy = q;
        auto text = q.find("text");
        if (text == q.end()) Fail(source, path + ".text", "missing");
        copy["text"] = Convert(*text, source, path + ".text");
        auto answers = q.find("answers");
        if (answers == q.end()) Fail(source, path + ".answers", "missing");
        if (!answers->is_array())
            Fail(source, path + ".answers",
                 std::string("expected an array, got ") + answers->type_name());
        // Answers are converted one by one at their old index, each as a text of its own, so each
        // begins with a capital if its first letter is Georgian.
        ordered_json list = ordered_json::array();
        for (size_t a = 0; a < answers->size(); ++a)
            list.push_back(
                Convert((*answers)[a], source, path + ".answers[" + std::to_string(a) + "]"));
        copy["answers"] = std::move(list);
        out.push_back(std::move(copy));
    }
    return out;
}

ordered_json TransliterateLocale(const ordered_json& table, std::string_view source) {
    if (!table.is_object())
        Fail(source, "", std::string("expected an object, got ") + table.type_name());
    auto langs = table.find("languages");
    if (langs == table.end() || !langs->is_array())
        Fail(source, "languages", "missing or not an array");
    // Both names must be in the table's list, so a Latin column is never filled for a table that
    // does not declare it.
    for (const char* name : {kSourceLanguage, kTargetLanguage})
        if (std::find(langs->begin(), langs->end(), ordered_json(name)) == langs->end())
            Fail(source, "languages", Quote(name) + " is not listed");
    // All changes go into this copy. A table without phrases is returned unchanged.
    ordered_json out = table;
    auto phrases = out.find("phrases");
    if (phrases == out.end()) return out;
    if (!phrases->is_object())
        Fail(source, "phrases", std::string("expected an object, got ") + phrases->type_name());
    for (auto& [name, phrase] : phrases->items()) {
        const std::string path = "phrases." + name;
        if (!phrase.is_object())
            Fail(source, path, std::string("expected an object, got ") + phrase.type_name());
        auto geo = phrase.find(kSourceLanguage);
        // Without Georgian there is nothing to derive from, so an existing Latin entry stays.
        if (geo == phrase.end() || geo->is_null()) continue;
        const ordered_json* geoText = nullptr;
        if (geo->is_string()) {
            geoText = &*geo;
        } else if (geo->is_object()) {
            auto t = geo->find("text");
            if (t != geo->end() && !t->is_null()) geoText = &*t;
        } else {
            Fail(source, path + "." + kSourceLanguage,
                 std::string("expected a string or an object, got ") + geo->type_name());
        }
        if (!geoText) continue;  // font-only phrase
        const std::string geoPath =
            path + "." + kSourceLanguage + (geo->is_object() ? ".text" : "");
        // Must be finished before the Latin entry is added: ordered_json stores members in a
        // vector, so an insertion can move them and leave geo and geoText dangling. It also runs
        // for manual phrases, so a faulty Georgian text is reported there too.
        std::string latin = Convert(*geoText, source, geoPath);

        auto lat = phrase.find(kTargetLanguage);
        // A plain string is always overwritten. Hand-written Latin survives only in an object with
        // "manual" set to true; false, or no such member, means the text is refreshed.
        if (lat == phrase.end() || lat->is_null() || lat->is_string()) {
            phrase[kTargetLanguage] = std::move(latin);
        } else if (lat->is_object()) {
            auto manual = lat->find("manual");
            if (manual != lat->end() && !manual->is_boolean())
                Fail(source, path + "." + kTargetLanguage + ".manual",
                     std::string("expected a boolean, got ") + manual->type_name());
            if (manual != lat->end() && manual->get<bool>()) continue;
            (*lat)["text"] = std::move(latin);
        } else {
            Fail(source, path + "." + kTargetLanguage,
                 std::string("expected a string or an object, got ") + lat->type_name());
        }
    }
    return out;
}

std::string DumpDocument(const ordered_json& doc) {
    // The strict handler throws nlohmann's own exception on invalid UTF-8 rather than writing
    // replacement characters. RegenerateContent compares this text byte for byte, so a change of
    // layout here rewrites every generated file.
    return doc.dump(2, ' ', false, ordered_json::error_handler_t::strict) + "\n";
}

ordered_json ReadJsonFile(const std::filesystem::path& path) {
    const std::string text = ReadText(path);
    try {
        return ordered_json::parse(text);
    } catch (const ordered_json::parse_error& e) {
        throw TransliterationError(path.string() + ": not valid JSON: " + e.what());
    }
}

std::vector<GeneratedFile> PlanContent(const std::filesystem::path& contentDir,
                                       std::vector<SourceFault>* sourceFaults) {
    namespace fs = std::filesystem;
    const fs::path georgianDir = contentDir / "questions" / kSourceLanguage;
    const fs::path latinDir = contentDir / "questions" / kTargetLanguage;
    std::error_code ec;
    if (!fs::is_directory(georgianDir, ec))
        throw TransliterationError(georgianDir.string() + ": no such folder");

    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(georgianDir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            sources.push_back(entry.path());
    // If the folder cannot be opened the iterator starts at its end and the loop does nothing, so
    // only ec tells that apart from an empty folder.
    if (ec) throw TransliterationError(georgianDir.string() + ": " + ec.message());
    // Directory order is unspecified; sorting makes the plan, the error list and the reported
    // files come out the same each time.
    std::sort(sources.begin(), sources.end());

    std::vector<GeneratedFile> plan;
    std::string errors;
    // Runs one conversion and records its fault so the remaining sources are still tried. An entry
    // is added to the plan only after its document is complete, so a failed source leaves nothing
    // behind.
    auto attempt = [&](const fs::path& source, auto&& make) {
        try {
            make();
        } catch (const TransliterationError& e) {
            if (sourceFaults)
                sourceFaults->push_back({source, e.what()});
            else
                errors += std::string(errors.empty() ? "" : "\n") + e.what();
        }
    };
    for (const fs::path& src : sources) {
        attempt(src, [&] {
            const ordered_json doc = ReadJsonFile(src);
            const std::string name = src.string();
            plan.push_back({latinDir / src.filename(), IsBossName(src)
                                                           ? TransliterateBossQuestions(doc, name)
                                                           : TransliterateStatements(doc, name)});
        });
    }
    const fs::path locale = contentDir / "locale.json";
    // The locale is both source and target: its Latin entries are refreshed in place, so the
    // planned path is the file just read.
    if (fs::exists(locale, ec)) {
        attempt(locale, [&] {
            plan.push_back({locale, TransliterateLocale(ReadJsonFile(locale), locale.string())});
        });
    }
    // Only filled when the caller passed no sourceFaults; otherwise the partial plan is returned.
    if (!errors.empty()) throw TransliterationError(errors);
    return plan;
}

std::vector<std::filesystem::path> CheckContent(const std::filesystem::path& contentDir,
                                                std::vector<SourceFault>* sourceFaults) {
    namespace fs = std::filesystem;
    std::vector<fs::path> differing;
    // Throws on a faulty source unless sourceFaults is given.
    const std::vector<GeneratedFile> plan = PlanContent(contentDir, sourceFaults);
    for (const GeneratedFile& file : plan)
        if (!SameDocument(file.path, file.document)) differing.push_back(file.path);

    const fs::path latinDir = contentDir / "questions" / kTargetLanguage;
    std::error_code ec;
    if (fs::is_directory(latinDir, ec)) {
        std::vector<fs::path> orphans;
        for (const auto& entry : fs::directory_iterator(latinDir, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            // Compared by file name alone, because the source and its Latin file share a name but
            // not a folder.
            const bool planned = std::any_of(plan.begin(), plan.end(), [&](const auto& f) {
                return f.path.filename() == entry.path().filename();
            });
            const bool faulty =
                sourceFaults &&
                std::any_of(sourceFaults->begin(), sourceFaults->end(), [&](const auto& f) {
                    return f.path.filename() == entry.path().filename();
                });
            // A source that exists but failed to convert is missing from the plan, yet its Latin
            // file is no orphan. Without this it would be listed as having no source.
            if (faulty) continue;
            if (!planned) orphans.push_back(entry.path());
        }
        std::sort(orphans.begin(), orphans.end());
        // Orphans follow the planned files as a separate sorted group.
        differing.insert(differing.end(), orphans.begin(), orphans.end());
    }
    return differing;
}

std::vector<std::filesystem::path> RegenerateContent(const std::filesystem::path& contentDir) {
    namespace fs = std::filesystem;
    const std::vector<GeneratedFile> plan = PlanContent(contentDir);  // all or nothing
    std::vector<fs::path> written;
    for (const GeneratedFile& file : plan) {
        if (SameDocument(file.path, file.document)) {
            // Same content; rewrite only when the layout differs from the generated one.
            std::string current;
            try {
                current = ReadText(file.path);
            } catch (const TransliterationError&) {
            }
            // An unreadable file leaves current empty, which never equals a dump because that ends
            // in a newline, so it is rewritten.
            if (current == DumpDocument(file.document)) continue;
        }
        // A folder that already exists is not an error here.
        std::error_code ec;
        fs::create_directories(file.path.parent_path(), ec);
        if (ec) throw TransliterationError(file.path.parent_path().string() + ": " + ec.message());
        // If a later file fails, those written before it stay in their new form. Orphans are not
        // touched.
        WriteFileAtomically(file.path, DumpDocument(file.document));
        written.push_back(file.path);
    }
    return written;
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
    namespace fs = std::filesystem;
    // The temporary file sits beside the target so that the rename stays within one file system,
    // and the process id keeps two running processes from sharing it.
    fs::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw TransliterationError(temp.string() + ": cannot be written");
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Pushes buffered data out now, so a full disk shows up in the check below and not after
        // the rename.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            fs::remove(temp, ignored);
            throw TransliterationError(temp.string() + ": write failed");
        }
    }
    std::error_code ec;
    // The inner block has closed the stream by now. Until this call succeeds the old file is
    // untouched, and on failure only the temporary one is removed.
    fs::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw TransliterationError(path.string() + ": cannot be replaced: " + ec.message());
    }
}

}  // namespace pelko::tools
