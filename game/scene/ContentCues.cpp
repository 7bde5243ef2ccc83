/*
 * Measures how far the wording of the questions gives away their answers. ReadCueFamilies turns
 * the configuration into word families per language; AddStatements and AddBoss then reduce each
 * question to the few facts the figures need. The share, guess and length methods count over those
 * stored facts, with an empty subject standing for all subjects. Table prints every figure, while
 * Warnings names only those beyond the limits. Content should be added before the figures are
 * read, though statements added later do make the word-based guesses be worked out again.
 */
#include "game/scene/ContentCues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>

#include "game/scene/ContentRepeats.h"

namespace pelko {
namespace {

// Text that does not parse, or is no array, gives nothing, and the callers then skip the whole
// source without a fault.
std::optional<eng::ordered_json> ParseArray(const std::string& text) {
    try {
        eng::ordered_json doc = eng::ParseJsonText(text, "");
        if (doc.is_array()) return doc;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Counts the bytes that do not continue a UTF-8 character (those not of the form 10xxxxxx), so an
// accented letter stored in two bytes has length 1 and scripts with longer encodings are compared
// fairly.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Rounds to the nearest whole number in integers: 2 of 3 is (200 + 1) / 3 = 67. An empty whole
// gives a dash, not a division by zero.
std::string Percent(int part, int whole) {
    if (whole <= 0) return "-";
    return std::to_string((part * 100 + whole / 2) / whole) + " %";
}

// One word of an entry: normalised, and whether it matches as a beginning.
struct EntryWord {
    // Held without the star that marks a beginning in the configuration.
    std::string word;
    bool prefix = false;
};

// The star is taken off before normalising, so the flag does not depend on how punctuation is
// treated. If normalising splits one piece into several words, each of them gets the flag. An
// entry that yields no word comes back empty, which ReadCueFamilies reports as a fault.
std::vector<EntryWord> SplitEntry(const std::string& entry) {
    std::vector<EntryWord> out;
    std::istringstream in(entry);
    std::string raw;
    while (in >> raw) {
        bool prefix = !raw.empty() && raw.back() == '*';
        if (prefix) raw.pop_back();
        for (const std::string& w : NormalisedWords(raw)) out.push_back({w, prefix});
    }
    return out;
}

// The entry's words must stand next to each other and in order. For the words "it is never so",
// the entry "is nev*" matches at the second word, while "it never" does not match. An empty entry
// is refused first, because it would otherwise match every statement.
bool Holds(const std::vector<std::string>& words, const std::vector<EntryWord>& entry) {
    if (entry.empty() || entry.size() > words.size()) return false;
    for (std::size_t i = 0; i + entry.size() <= words.size(); ++i) {
        bool all = true;
        for (std::size_t k = 0; k < entry.size() && all; ++k) {
            const std::string& w = words[i + k];
            all = entry[k].prefix ? w.compare(0, entry[k].word.size(), entry[k].word) == 0
                                  : w == entry[k].word;
        }
        if (all) return true;
    }
    return false;
}

// How far `hits` of `n` trials lies from a chance of `p`, in standard deviations.
double Deviations(int hits, int n, double p) {
    // For 40 hits in 100 trials at a chance of 0.25, sd is about 4.33 and the result about 3.5. No
    // trials, or a chance of 0 or 1, leave no spread to measure by and give 0, which callers read
    // as nothing unusual.
    if (n <= 0) return 0.0;
    double sd = std::sqrt(n * p * (1.0 - p));
    return sd > 0.0 ? (hits - n * p) / sd : 0.0;
}

}  // namespace

// The configuration nests languages inside families; the result is turned round, from language to
// its families, in the order they are written. A fault is noted and only the broken part is left
// out, so one call reports all of them. A configuration without contentCues is valid and gives an
// empty map.
std::map<std::string, std::vector<CueFamily>> ReadCueFamilies(const eng::ordered_json& config,
                                                              const std::string& source,
                                                              std::vector<std::string>& faults) {
    std::map<std::string, std::vector<CueFamily>> out;
    auto cues = config.find("contentCues");
    if (cues == config.end()) return out;
    const std::string at = source + ": contentCues";
    if (!cues->is_object()) {
        faults.push_back(at + ": must be an object of word families");
        return out;
    }
    for (auto family = cues->begin(); family != cues->end(); ++family) {
        const std::string fat = at + "." + family.key();
        if (!family->is_object()) {
            faults.push_back(fat + ": must be an object of word lists per language");
            continue;
        }
        for (auto language = family->begin(); language != family->end(); ++language) {
            const std::string lat = fat + "." + language.key();
            if (!language->is_array()) {
                faults.push_back(lat + ": must be an array of words");
                continue;
            }
            CueFamily f{family.key(), {}};
            for (std::size_t i = 0; i < language->size(); ++i) {
                const auto& e = (*language)[i];
                if (!e.is_string() || SplitEntry(e.get<std::string>()).empty())
                    faults.push_back(lat + "[" + std::to_string(i) + "]: must be a word");
                else
                    f.entries.push_back(e.get<std::string>());
            }
            // The family is kept even when some or all of its entries were refused, so it still
            // shows up in the figures.
            out[language.key()].push_back(std::move(f));
        }
    }
    return out;
}

// Each statement carries its answer as its last letter: "Ice is cold.T" is stored as true and only
// "Ice is cold." is searched for words. Items that are no string or lack the letter are skipped,
// yet the stored index remains the position in the source array.
void CueCheck::AddStatements(const std::string& subject, const std::string& source,
                             const std::string& text) {
    auto doc = ParseArray(text);
    if (!doc) return;
    // The first source that parses lends the name of its folder to the lines of Table and
    // Warnings.
    if (source_.empty()) source_ = source;
    for (std::size_t i = 0; i < doc->size(); ++i) {
        const auto& item = (*doc)[i];
        if (!item.is_string()) continue;
        const std::string& s = item.get_ref<const std::string&>();
        if (s.size() < 2 || (s.back() != 'T' && s.back() != 'F')) continue;
        Statement st{subject, source, static_cast<int>(i), s.back() == 'T', {}, {}, {}};
        std::vector<std::string> words = NormalisedWords(s.substr(0, s.size() - 1));
        // A set, so a stem repeated within a statement counts once. Predictions relies on this: no
        // stem's count can exceed the number of statements.
        std::set<std::string> stems;
        for (const std::string& w : words) stems.insert(WordStem(w));
        st.stems.assign(stems.begin(), stems.end());
        // Every matching entry is recorded, but the family only once, so a statement with two
        // words of a family adds one to that family's share.
        for (const CueFamily& f : families_) {
            bool any = false;
            for (const std::string& e : f.entries)
                if (Holds(words, SplitEntry(e))) {
                    st.entries.push_back(e);
                    any = true;
                }
            if (any) st.families.push_back(f.name);
        }
        statements_.push_back(std::move(st));
    }
    // The stored predictions no longer fit the list, so the next call to Predictions rebuilds
    // them.
    predicted_ = false;
}

// Keeps only how the answers' lengths compare. The predictions rest on statements alone, so they
// stay valid here.
void CueCheck::AddBoss(const std::string& subject, const std::string&, const std::string& text) {
    auto doc = ParseArray(text);
    if (!doc) return;
    for (const auto& q : *doc) {
        if (!q.is_object()) continue;
        auto a = q.find("answers");
        if (a == q.end() || !a->is_array() || a->size() < 2) continue;
        std::vector<std::size_t> lengths;
        for (const auto& v : *a) {
            if (!v.is_string()) break;
            lengths.push_back(CodePoints(v.get<std::string>()));
        }
        // The loop above stops at the first answer that is no string, which leaves the list short;
        // such a question is dropped whole rather than compared on part of its options.
        if (lengths.size() != a->size()) continue;
        Boss b{subject};
        const std::size_t longest = *std::max_element(lengths.begin(), lengths.end());
        const std::size_t shortest = *std::min_element(lengths.begin(), lengths.end());
        // A tie gives no hint, so only a single longest or shortest option counts. Lengths 12, 7,
        // 12, 9 have no unique longest; the shortest is unique but is not the first, so
        // shortestRight is false.
        b.longest = std::count(lengths.begin(), lengths.end(), longest) == 1;
        b.shortest = std::count(lengths.begin(), lengths.end(), shortest) == 1;
        b.longestRight = b.longest && lengths[0] == longest;  // the right answer comes first
        b.shortestRight = b.shortest && lengths[0] == shortest;
        boss_.push_back(b);
    }
}

// A name that is no configured family selects the statements that belong to none; Table passes an
// empty name for its "neither" figure.
CueCheck::Share CueCheck::FamilyShare(const std::string& subject, const std::string& family) const {
    const bool configured = std::any_of(families_.begin(), families_.end(),
                                        [&](const CueFamily& f) { return f.name == family; });
    Share s;
    for (const Statement& st : statements_) {
        if (!subject.empty() && st.subject != subject) continue;
        bool in = configured ? std::find(st.families.begin(), st.families.end(), family) !=
                                   st.families.end()
                             : st.families.empty();
        if (!in) continue;
        s.count += 1;
        s.trueOnes += st.answer ? 1 : 0;
    }
    return s;
}

// Entries are compared as written in the configuration, star included, so the argument must be
// spelt the same way.
CueCheck::Share CueCheck::EntryShare(const std::string& subject, const std::string& entry) const {
    Share s;
    for (const Statement& st : statements_) {
        if (!subject.empty() && st.subject != subject) continue;
        if (std::find(st.entries.begin(), st.entries.end(), entry) == st.entries.end()) continue;
        s.count += 1;
        s.trueOnes += st.answer ? 1 : 0;
    }
    return s;
}

// Bernoulli naive Bayes with add-one smoothing; the halves are the even and the odd statements
// in the order added, so the figure is the same on every run.
const std::vector<bool>& CueCheck::Predictions() const {
    // The result is kept until statements are added, since each figure per subject asks for it
    // again.
    if (predicted_) return predictions_;
    predictions_.assign(statements_.size(), false);
    for (int fold = 0; fold < 2; ++fold) {
        std::unordered_map<std::string, int> inTrue, inFalse;
        int nTrue = 0, nFalse = 0;
        for (std::size_t i = 0; i < statements_.size(); ++i) {
            // Training skips the half that is about to be judged: fold 0 learns from the odd
            // statements and predicts the even ones, fold 1 the reverse. No statement is therefore
            // judged by counts that include itself.
            if (static_cast<int>(i % 2) == fold) continue;
            const Statement& st = statements_[i];
            (st.answer ? nTrue : nFalse) += 1;
            for (const std::string& stem : st.stems) (st.answer ? inTrue : inFalse)[stem] += 1;
        }
        for (std::size_t i = 0; i < statements_.size(); ++i) {
            if (static_cast<int>(i % 2) != fold) continue;
            // Starts from how common each answer is in the training half; the added ones keep the
            // logarithm finite when one answer is absent there.
            double score = std::log((nTrue + 1.0) / (nFalse + 1.0));
            for (const std::string& stem : statements_[i].stems) {
                auto t = inTrue.find(stem);
                auto f = inFalse.find(stem);
                int ct = t == inTrue.end() ? 0 : t->second;
                int cf = f == inFalse.end() ? 0 : f->second;
                if (ct + cf == 0) continue;  // a word never seen in training says nothing
                // The smoothing keeps both chances strictly between 0 and 1, so no logarithm below
                // fails. With three statements of each kind and a stem in two true and no false
                // ones, pt is 3/5 and pf is 1/5, which adds log 3 - log 0.5, about 1.79, towards
                // true.
                double pt = (ct + 1.0) / (nTrue + 2.0), pf = (cf + 1.0) / (nFalse + 2.0);
                score += std::log(pt / pf) - std::log((1.0 - pt) / (1.0 - pf));
            }
            // An even score counts as false, as happens when there was nothing to learn from.
            predictions_[i] = score > 0.0;
        }
    }
    predicted_ = true;
    return predictions_;
}

// The training covers all subjects; the subject only picks which predictions are counted. The
// majority is what always giving the commoner answer would score: with 3 true of 10 it is 7, the
// mark that the guess has to beat.
CueCheck::Guess CueCheck::HeldOutGuess(const std::string& subject) const {
    const std::vector<bool>& p = Predictions();
    Guess g;
    int trueOnes = 0;
    for (std::size_t i = 0; i < statements_.size(); ++i) {
        const Statement& st = statements_[i];
        if (!subject.empty() && st.subject != subject) continue;
        g.count += 1;
        trueOnes += st.answer ? 1 : 0;
        g.right += p[i] == st.answer ? 1 : 0;
    }
    g.majority = std::max(trueOnes, g.count - trueOnes);
    return g;
}

// Questions where the greatest length is shared are no candidates, so the share is taken only over
// those where length could point to one option.
CueCheck::LengthRank CueCheck::LongestIsRight(const std::string& subject) const {
    LengthRank r;
    for (const Boss& b : boss_)
        if ((subject.empty() || b.subject == subject) && b.longest) {
            r.candidates += 1;
            r.right += b.longestRight ? 1 : 0;
        }
    return r;
}

CueCheck::LengthRank CueCheck::ShortestIsRight(const std::string& subject) const {
    LengthRank r;
    for (const Boss& b : boss_)
        if ((subject.empty() || b.subject == subject) && b.shortest) {
            r.candidates += 1;
            r.right += b.shortestRight ? 1 : 0;
        }
    return r;
}

// In the order first met, statements before boss questions, so a subject with boss questions alone
// still gets its line and the output order is stable.
std::vector<std::string> CueCheck::Subjects() const {
    std::vector<std::string> out;
    auto add = [&](const std::string& s) {
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    };
    for (const Statement& st : statements_) add(st.subject);
    for (const Boss& b : boss_) add(b.subject);
    return out;
}

std::vector<std::string> CueCheck::Table() const {
    std::vector<std::string> out;
    std::vector<std::string> subjects = Subjects();
    subjects.push_back("");  // the whole
    // The name of the folder that holds the first source: "content/latin/history.json" gives
    // "latin". It is empty, and then left out, when the path has no folder.
    const std::string script = std::filesystem::path(source_).parent_path().filename().string();
    for (const std::string& subject : subjects) {
        std::string line = "cues " + (script.empty() ? "" : script + " ") +
                           (subject.empty() ? "all" : subject) + ":";
        for (const CueFamily& f : families_) {
            Share s = FamilyShare(subject, f.name);
            line += " " + f.name + " " + std::to_string(s.count) + " (" +
                    Percent(s.trueOnes, s.count) + " true),";
        }
        // The empty name is no configured family, so this counts the statements without any cue
        // word.
        Share plain = FamilyShare(subject, "");
        line += " neither " + std::to_string(plain.count) + " (" +
                Percent(plain.trueOnes, plain.count) + " true);";
        Guess g = HeldOutGuess(subject);
        line += " words alone guess " + Percent(g.right, g.count) + " (commoner answer " +
                Percent(g.majority, g.count) + ");";
        LengthRank l = LongestIsRight(subject), sh = ShortestIsRight(subject);
        char chance[64];
        // Chance is taken as one in four, so 10 candidates show 2.5.
        std::snprintf(chance, sizeof chance, " (chance %.1f),", l.candidates / 4.0);
        line += " boss right answer uniquely longest " + std::to_string(l.right) + " of " +
                std::to_string(l.candidates) + chance;
        std::snprintf(chance, sizeof chance, " (chance %.1f)", sh.candidates / 4.0);
        line += " uniquely shortest " + std::to_string(sh.right) + " of " +
                std::to_string(sh.candidates) + chance;
        out.push_back(line);
        // The words behind the families' figures.
        std::string words;
        for (const CueFamily& f : families_)
            for (const std::string& e : f.entries) {
                Share s = EntryShare(subject, e);
                // Entries that never occur are left out; a subject with none at all gets no second
                // line.
                if (s.count == 0) continue;
                words += " " + e + " " + std::to_string(s.trueOnes) + "/" + std::to_string(s.count);
            }
        if (!words.empty()) out.push_back("  true/all:" + words);
    }
    return out;
}

// Goes through the same subjects as Table, the whole last, and returns an empty list when every
// figure is within its limits. A family and one of its entries can each give a warning for the
// same statements.
std::vector<std::string> CueCheck::Warnings() const {
    std::vector<std::string> out;
    std::vector<std::string> subjects = Subjects();
    subjects.push_back("");
    const std::string script = std::filesystem::path(source_).parent_path().filename().string();
    auto where = [&](const std::string& subject) {
        return "warning: " + (script.empty() ? "" : script + " ") +
               (subject.empty() ? "all subjects" : subject);
    };
    auto outside = [](Share s) {
        // A share of very few statements swings too much to be judged, so it passes whatever it
        // is.
        if (s.count < kMinCount) return false;
        double share = double(s.trueOnes) / s.count;
        return share < kMinShare || share > kMaxShare;
    };
    auto band = [](Share s) {
        return std::to_string(s.trueOnes) + " of " + std::to_string(s.count) + " true (" +
               Percent(s.trueOnes, s.count) + "), keep between " +
               std::to_string(int(kMinShare * 100)) + " and " +
               std::to_string(int(kMaxShare * 100)) + " %";
    };
    for (const std::string& subject : subjects) {
        for (const CueFamily& f : families_) {
            Share s = FamilyShare(subject, f.name);
            if (outside(s))
                out.push_back(where(subject) + ": statements with a " + f.name +
                              " word: " + band(s));
            for (const std::string& e : f.entries) {
                Share es = EntryShare(subject, e);
                if (outside(es))
                    out.push_back(where(subject) + ": statements with \"" + e + "\": " + band(es));
            }
        }
        Guess g = HeldOutGuess(subject);
        if (g.count > 0) {
            // Beating the commoner answer by more than its spread means the words tell.
            double p = double(g.majority) / g.count;
            // With 100 statements, 60 of the commoner answer and 75 guessed right, the spread is
            // about 4.9 and the lead about 3.1 deviations. When all answers are alike the spread
            // is 0 and nothing is reported.
            if (Deviations(g.right, g.count, p) > kDeviations && g.right > g.majority)
                out.push_back(where(subject) + ": words alone guess " + std::to_string(g.right) +
                              " of " + std::to_string(g.count) + " answers (" +
                              Percent(g.right, g.count) + "), the commoner answer " +
                              Percent(g.majority, g.count));
        }
        // Two rounds, first for the longest option and then for the shortest.
        for (int longest = 1; longest >= 0; --longest) {
            LengthRank r = longest ? LongestIsRight(subject) : ShortestIsRight(subject);
            // Both directions count, as a right answer that is hardly ever the longest is a hint
            // too. Of 40 candidates 10 are expected with a spread of about 2.7, so 20 and 0 both
            // lie about 3.7 deviations away. No candidates give 0 and pass.
            if (std::abs(Deviations(r.right, r.candidates, 0.25)) <= kDeviations) continue;
            char chance[32];
            std::snprintf(chance, sizeof chance, "%.1f", r.candidates / 4.0);
            out.push_back(where(subject) + ": the boss's right answer is the uniquely " +
                          (longest ? "longest" : "shortest") + " option in " +
                          std::to_string(r.right) + " of " + std::to_string(r.candidates) +
                          " questions, chance is " + chance);
        }
    }
    return out;
}

}  // namespace pelko
