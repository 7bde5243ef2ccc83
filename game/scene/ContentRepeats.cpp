/*
 * Turns the texts of quiz documents into normalised words and compares them to find repeated
 * statements and boss questions answered elsewhere. Adding a document parses its JSON array, cuts
 * each usable text into lower-case words and stores them, with character trigrams for statements
 * and telling words for questions. Warnings then compares the stored statements pairwise and looks
 * for each boss answer among its own subject's statements, so it reports only on what has been
 * added before the call. The tallies that Counts prints are filled during the same adding.
 */
#include "game/scene/ContentRepeats.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>

#include "engine/json/Json.h"
#include "engine/text/Utf8.h"

namespace pelko {
namespace {

// Works on code points because later steps count letters, and a Georgian letter takes three bytes
// in UTF-8.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start
        // a character.
        int extra = c < 0x80           ? 0
                    : (c >> 5) == 0x6  ? 1
                    : (c >> 4) == 0xE  ? 2
                    : (c >> 3) == 0x1E ? 3
                                       : -1;
        if (extra < 0 || i + extra >= s.size()) {
            ++i;  // a stray byte: skipped, the fault checks own encoding
            continue;
        }
        // The mask keeps the lead byte's payload, and each following byte adds six bits: E1 83 90
        // gives 1, then 0x43, then 0x10D0, the letter ა.
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Lower case (ASCII and Mtavruli), and every punctuation mark, quote and dash a space, so
// "ვაქცინა." and "„ვაქცინა“" are the same word.
std::vector<std::u32string> Words(std::string_view s) {
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : Decode(s)) {
        if (c >= U'A' && c <= U'Z') c += 32;
        // Mtavruli capitals lie in the same order as the ordinary letters, so one fixed offset
        // maps 0x1C90 to 0x10D0.
        if (c >= 0x1C90 && c <= 0x1CBF) c -= 0x1C90 - 0x10D0;
        bool mark = (c < 0x80 && !((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'))) ||
                    (c >= 0xA0 && c <= 0xBF) || (c >= 0x2000 && c <= 0x206F) ||
                    (c >= 0x2E00 && c <= 0x2E7F);
        if (mark) {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has no guaranteed content, so it must be cleared before the next
            // word starts.
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    // A text that does not end in a mark still holds its last word here.
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

using eng::utf8::Encode;

// Character trigrams of the words joined by single spaces, each packed exactly into 63 bits.
std::vector<std::uint64_t> Trigrams(const std::vector<std::u32string>& words) {
    // The spaces at both ends let a word's first and last letters form trigrams of their own. With
    // no words the string is one space and yields no trigrams.
    std::u32string joined = U" ";
    for (const auto& w : words) joined += w + U" ";
    std::vector<std::uint64_t> grams;
    // A code point fits in 21 bits, so three sit side by side without overlap and equal numbers
    // mean equal trigrams.
    for (std::size_t i = 0; i + 2 < joined.size(); ++i)
        grams.push_back((std::uint64_t(joined[i]) << 42) | (std::uint64_t(joined[i + 1]) << 21) |
                        std::uint64_t(joined[i + 2]));
    // Jaccard walks two lists in step and relies on this order and on there being no duplicates.
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    return grams;
}

// Shared trigrams divided by the size of the union: sets of 10 and 8 sharing 6 give 6 / (10 + 8 -
// 6) = 0.5. Two empty sets count as equal, which also avoids dividing zero by zero.
double Jaccard(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    if (a.empty() && b.empty()) return 1.0;
    std::size_t common = 0;
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i] < b[j]) {
            ++i;
        } else if (b[j] < a[i]) {
            ++j;
        } else {
            ++common, ++i, ++j;
        }
    }
    return double(common) / double(a.size() + b.size() - common);
}

// Georgian inflects by endings, so a word matches its other forms through a stem: "ბანანს"
// finds "ბანანი", "ფლემინგმა" finds "ფლემინგი". Numbers and short words match only whole.
bool IsNumber(std::u32string_view w) {
    return std::all_of(w.begin(), w.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; });
}
std::u32string Stem(const std::u32string& w) {
    if (w.size() <= 3 || IsNumber(w)) return w;
    // Four or five letters lose one and longer words lose two, so a stem never has fewer than
    // three letters.
    return w.substr(0, w.size() <= 5 ? w.size() - 1 : w.size() - 2);
}
// A stem matches as a prefix, so a listed word may carry a longer ending than the one cut off.
// Comparing bytes is enough, since the encoded stem ends on a character boundary.
bool Finds(const std::u32string& stem, bool whole, const std::vector<std::string>& words) {
    std::string s = Encode(stem);
    for (const std::string& w : words)
        if (whole ? w == s : w.compare(0, s.size(), s) == 0) return true;
    return false;
}
// The whole-word condition must mirror the one in Stem: a word that Stem leaves uncut would
// otherwise match as a prefix, and "19" would find "1945".
bool Finds(const std::string& word, const std::vector<std::string>& words) {
    std::u32string w = Decode(word);
    return Finds(Stem(w), w.size() <= 3 || IsNumber(w), words);
}

// The words of a question that say what it asks about; the question words themselves and a
// few that any statement may hold say nothing.
bool Telling(const std::u32string& w) {
    static const std::u32string kPlain[] = {U"რომელ",   U"რამდენ", U"როდის",    U"როგორ",  U"რატომ",
                                            U"ყველაზე", U"ჰქვია",  U"შეიძლება", U"ადამიან"};
    if (w.size() < 4) return false;
    // Entries match as beginnings, so their inflected forms are dropped too.
    for (const auto& p : kPlain)
        if (w.compare(0, p.size(), p) == 0) return false;
    return true;
}

std::vector<std::string> Encoded(const std::vector<std::u32string>& words) {
    std::vector<std::string> out;
    for (const auto& w : words) out.push_back(Encode(w));
    return out;
}

// Gives nothing both for text that fails to parse and for JSON that is not an array; callers then
// skip the document.
std::optional<eng::ordered_json> Parse(const std::string& text) {
    try {
        eng::ordered_json doc = eng::ParseJsonText(text, "");
        if (doc.is_array()) return doc;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::string Place(const std::string& source, int index) {
    return source + " [" + std::to_string(index) + "]";
}

}  // namespace

std::vector<std::string> NormalisedWords(const std::string& text) {
    return Encoded(Words(text));
}

// Does not lower the case or strip punctuation, so pass it words that NormalisedWords has
// produced.
std::string WordStem(const std::string& word) {
    return Encode(Stem(Decode(word)));
}

// The reference points into a vector and holds only until another subject is added; each caller
// fetches it once per document.
RepeatCheck::Subject& RepeatCheck::SubjectNamed(const std::string& name) {
    for (Subject& s : subjects_)
        if (s.name == name) return s;
    subjects_.push_back({name, 0, 0, 0});
    return subjects_.back();
}

void RepeatCheck::AddStatements(const std::string& subject, const std::string& source,
                                const std::string& text) {
    // Fetched before parsing, so a subject whose document is unreadable still gets its line in
    // Counts.
    Subject& counts = SubjectNamed(subject);
    auto doc = Parse(text);
    if (!doc) return;
    for (std::size_t i = 0; i < doc->size(); ++i) {
        const auto& item = (*doc)[i];
        if (!item.is_string()) continue;
        const std::string& s = item.get_ref<const std::string&>();
        if (s.size() < 2) continue;
        counts.statements += 1;
        // The last character is the answer: T is true and anything else counts as false. It is cut
        // off before the words are taken.
        if (s.back() == 'T') counts.trueOnes += 1;
        auto words = Words(std::string_view(s).substr(0, s.size() - 1));
        // The index is the position in the array, skipped items included, so a warning points at
        // the right entry.
        statements_.push_back({subject, source, static_cast<int>(i), Trigrams(words),
                               Encoded(words), s.back() == 'T'});
    }
}

void RepeatCheck::AddBoss(const std::string& subject, const std::string& source,
                          const std::string& text) {
    Subject& counts = SubjectNamed(subject);
    auto doc = Parse(text);
    if (!doc) return;
    for (std::size_t i = 0; i < doc->size(); ++i) {
        const auto& q = (*doc)[i];
        if (!q.is_object()) continue;
        // Counted before the checks below, so a malformed question object is still in the tally
        // though it is never compared.
        counts.boss += 1;
        auto t = q.find("text");
        auto a = q.find("answers");
        if (t == q.end() || !t->is_string() || a == q.end() || !a->is_array() || a->empty() ||
            !(*a)[0].is_string())
            continue;
        // The first entry of the answers is the right one.
        BossQuestion b{subject, source, static_cast<int>(i), (*a)[0].get<std::string>(), {}, {}};
        auto answerWords = Words(b.answer);
        b.answerWords = Encoded(answerWords);
        for (const auto& w : Words(t->get<std::string>())) {
            // Words shared with the answer are left out, so that the answer alone cannot also pass
            // as a match on the topic.
            bool inAnswer =
                std::any_of(answerWords.begin(), answerWords.end(),
                            [&](const std::u32string& aw) { return Stem(aw) == Stem(w); });
            if (Telling(w) && !inAnswer) b.questionWords.push_back(Encode(w));
        }
        // An answer with no words would be found in every statement, because all_of is true for an
        // empty list.
        if (!b.answerWords.empty()) boss_.push_back(std::move(b));
    }
}

// Expects texts without their answer character, which would otherwise be compared as part of the
// wording.
double RepeatCheck::Similarity(const std::string& a, const std::string& b) {
    return Jaccard(Trigrams(Words(a)), Trigrams(Words(b)));
}

std::vector<std::string> RepeatCheck::Warnings() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < statements_.size(); ++i) {
        const Statement& a = statements_[i];
        for (std::size_t j = i + 1; j < statements_.size(); ++j) {
            const Statement& b = statements_[j];
            const bool opposite = a.answer != b.answer;
            const double threshold = opposite ? kNearDuplicateOppositeLabels : kNearDuplicate;
            // Jaccard is at most the ratio of the smaller set to the larger.
            std::size_t lo = std::min(a.trigrams.size(), b.trigrams.size());
            std::size_t hi = std::max(a.trigrams.size(), b.trigrams.size());
            // Skips the full comparison when sizes alone rule a pair out: 40 trigrams against 100
            // can reach 0.4 at most, below the 0.5 needed for equal answers.
            if (double(lo) < threshold * double(hi)) continue;
            double sim = Jaccard(a.trigrams, b.trigrams);
            if (sim < threshold) continue;
            char pct[16];
            std::snprintf(pct, sizeof pct, "%.0f %%", sim * 100.0);
            // Tests the unrounded value, so 0.996 prints as 100 % yet is still called a
            // near-duplicate.
            std::string what = sim >= 1.0
                                   ? ": the same statement"
                                   : ": near-duplicate statements (" + std::string(pct) + " alike)";
            if (opposite) what += ", one true and one false";
            out.push_back("warning: " + Place(a.source, a.index) + " and " +
                          Place(b.source, b.index) + what);
        }
    }
    for (const BossQuestion& q : boss_) {
        for (const Statement& s : statements_) {
            if (s.subject != q.subject) continue;
            // The statement must hold every word of the answer and at least one telling word of
            // the question; a question without telling words therefore never warns.
            bool answer = std::all_of(q.answerWords.begin(), q.answerWords.end(),
                                      [&](const std::string& w) { return Finds(w, s.words); });
            if (!answer) continue;
            bool topic = std::any_of(q.questionWords.begin(), q.questionWords.end(),
                                     [&](const std::string& w) { return Finds(w, s.words); });
            if (!topic) continue;
            out.push_back("warning: " + Place(q.source, q.index) + ": the right answer \"" +
                          q.answer + "\" is given away by " + Place(s.source, s.index));
            // One warning per question is enough, so the first matching statement ends the search.
            break;
        }
    }
    return out;
}

std::vector<std::string> RepeatCheck::Counts() const {
    std::vector<std::string> out;
    for (const Subject& s : subjects_) {
        // Adding half the divisor rounds to the nearest percent: 2 true of 3 gives (200 + 1) / 3 =
        // 67. A subject without statements shows 0 instead of dividing by zero.
        int share = s.statements ? (s.trueOnes * 100 + s.statements / 2) / s.statements : 0;
        out.push_back(s.name + ": " + std::to_string(s.statements) + " statements (" +
                      std::to_string(share) + " % true), " + std::to_string(s.boss) +
                      " boss questions");
    }
    return out;
}

}  // namespace pelko
