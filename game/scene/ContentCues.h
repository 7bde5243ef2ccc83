#pragma once
// Whether the wording gives the answer away. A player who has learnt that "always" means false
// and "often" means true beats chance without knowing a thing, so the validator measures, per
// subject and per cue word, how often statements with an absolute word or a hedge are true; how
// well a classifier trained on words alone guesses answers it has not seen; and whether a boss
// question's right answer stands out by its length. Warnings for designers, never faults.
#include <map>
#include <string>
#include <vector>

#include "engine/json/Json.h"

namespace pelko {

// A family of cue words ("absolute", "hedge") in one script. An entry is a word or a phrase of
// words; a word ending in '*' matches every word it begins ("ყველა*" finds "ყველას").
struct CueFamily {
    std::string name;
    std::vector<std::string> entries;
};

// The word lists of the configuration's `contentCues` member, per language:
//   "contentCues": {"absolute": {"Georgian": ["ყოველთვის", ...], "Latin": ["yoveltvis", ...]},
//                   "hedge": {...}}
// Faults (a member of the wrong kind) are appended to `faults`, naming `source`.
std::map<std::string, std::vector<CueFamily>> ReadCueFamilies(const eng::ordered_json& config,
                                                              const std::string& source,
                                                              std::vector<std::string>& faults);

class CueCheck {
public:
    // A family's true share outside this band warns once it counts kMinCount statements.
    static constexpr double kMinShare = 0.40;
    static constexpr double kMaxShare = 0.60;
    static constexpr int kMinCount = 10;
    // How many standard deviations from chance a guess rate or a length rank may stray.
    static constexpr double kDeviations = 2.0;

    explicit CueCheck(std::vector<CueFamily> families) : families_(std::move(families)) {}

    // Documents of one script; unreadable items are skipped (the fault checks name them).
    void AddStatements(const std::string& subject, const std::string& source,
                       const std::string& text);
    void AddBoss(const std::string& subject, const std::string& source, const std::string& text);

    struct Share {
        int count = 0;
        int trueOnes = 0;
    };
    // Statements of `subject` (every subject when empty) with a word of `family`; a family
    // name that is not configured counts the statements with no cue word at all.
    Share FamilyShare(const std::string& subject, const std::string& family) const;
    Share EntryShare(const std::string& subject, const std::string& entry) const;

    // A naive Bayes classifier over word stems, trained on one half of all statements and
    // tested on the other (then the other way round): how many of `subject`'s answers it
    // guesses, against always guessing the subject's commoner answer.
    struct Guess {
        int count = 0;
        int right = 0;
        int majority = 0;
    };
    Guess HeldOutGuess(const std::string& subject) const;

    // Boss questions whose right answer is the one uniquely longest (or shortest) option,
    // among the questions that have one; chance is a quarter of `candidates`.
    struct LengthRank {
        int candidates = 0;
        int right = 0;
    };
    LengthRank LongestIsRight(const std::string& subject) const;
    LengthRank ShortestIsRight(const std::string& subject) const;

    // One block per subject in the order added, then the whole: every family's count and true
    // share, the cue words that occur, the classifier's guess rate and the boss length ranks.
    std::vector<std::string> Table() const;
    std::vector<std::string> Warnings() const;

private:
    struct Statement {
        std::string subject, source;
        int index = 0;
        bool answer = false;
        std::vector<std::string> stems;     // distinct
        std::vector<std::string> entries;   // the cue entries it holds
        std::vector<std::string> families;  // their families, distinct
    };
    struct Boss {
        std::string subject;
        bool longest = false, shortest = false;  // has a unique longest / shortest option
        bool longestRight = false, shortestRight = false;
    };
    std::vector<std::string> Subjects() const;
    const std::vector<bool>& Predictions() const;

    std::vector<CueFamily> families_;
    std::vector<Statement> statements_;
    std::vector<Boss> boss_;
    std::string source_;  // the first document's folder names the script in the lines
    mutable std::vector<bool> predictions_;
    mutable bool predicted_ = false;
};

}  // namespace pelko
