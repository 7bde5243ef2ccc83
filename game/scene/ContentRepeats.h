#pragma once
// Repeats a player would notice: two statements that say nearly the same thing (in one subject
// or across subjects), and a boss question whose right answer a statement of its subject has
// already given. These are warnings for the designers, never faults: the game plays either way.
#include <cstdint>
#include <string>
#include <vector>

namespace pelko {

// The words of a text as the content checks compare them: lower case (ASCII and Mtavruli),
// punctuation, quotes and dashes dropped.
std::vector<std::string> NormalisedWords(const std::string& text);
// A word's stem: Georgian inflects by endings, so "ბანანს" and "ბანანი" share one. Numbers and
// words of three letters or fewer are their own stem.
std::string WordStem(const std::string& word);

class RepeatCheck {
public:
    // Trigram Jaccard similarity at or above which two statements count as near-duplicates.
    static constexpr double kNearDuplicate = 0.5;
    // The same for two statements with opposite answers: one fact stated both ways is a worse
    // fault (a player who remembers one answers the other by rote), so it is caught sooner.
    static constexpr double kNearDuplicateOppositeLabels = 0.4;

    // The documents' texts; unreadable documents and items are skipped (the fault checks name
    // them). `source` names the document in the warnings.
    void AddStatements(const std::string& subject, const std::string& source,
                       const std::string& text);
    void AddBoss(const std::string& subject, const std::string& source, const std::string& text);

    std::vector<std::string> Warnings() const;
    // One line per subject, in the order added: its statements, their true share, its boss
    // questions.
    std::vector<std::string> Counts() const;

    // The similarity of two statements (without their answer characters), from 0 to 1.
    static double Similarity(const std::string& a, const std::string& b);

private:
    struct Statement {
        std::string subject, source;
        int index = 0;
        std::vector<std::uint64_t> trigrams;  // sorted, distinct
        std::vector<std::string> words;       // normalised
        bool answer = false;
    };
    struct BossQuestion {
        std::string subject, source;
        int index = 0;
        std::string answer;
        std::vector<std::string> answerWords, questionWords;
    };
    struct Subject {
        std::string name;
        int statements = 0, trueOnes = 0, boss = 0;
    };
    Subject& SubjectNamed(const std::string& name);

    std::vector<Statement> statements_;
    std::vector<BossQuestion> boss_;
    std::vector<Subject> subjects_;
};

}  // namespace pelko
