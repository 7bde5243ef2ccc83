#pragma once
// Checks what designers feed the game before a player meets it: the configuration, its
// templates and their animations, the question documents and the locale table. Every fault is
// one line naming its file and member path.
#include <filesystem>
#include <string>
#include <vector>

namespace pelko {

struct ContentReport {
    std::vector<std::string> faults;
    // Repeats a player would notice (ContentRepeats.h) and each subject's counts.
    std::vector<std::string> warnings;
    std::vector<std::string> subjectCounts;
    // Whether the wording carries the answer (ContentCues.h), per script and subject.
    std::vector<std::string> cueTable;
    int subjects = 0;
    int documents = 0;
    int statements = 0;
    int bossQuestions = 0;
};

// `contentDir` holds game_data.json, locale.json and the documents the configuration's relative
// addresses name; `assetsDir` the rigs and scenery the templates are made from.
ContentReport ValidateContent(const std::filesystem::path& contentDir,
                              const std::filesystem::path& assetsDir);

// What the shipped documents are held to beyond being readable: enough questions, a balance of
// true and false, texts that fit a phone screen. The validator and the content tests use these.
struct ContentRules {
    int minStatements = 150;
    double minTrueShare = 0.35;
    double maxTrueShare = 0.65;
    int maxStatementChars = 140;  // code points, the answer character not counted
    int minBossQuestions = 40;
    int maxBossTextChars = 140;
    int maxAnswerChars = 40;
};
const ContentRules& ShippedContentRules();

// The faults of one true/false or boss document's text (`source` names it in the lines): what
// the game needs to read it, and with `rules` also what designers' content must satisfy.
std::vector<std::string> CheckStatementsDocument(const std::string& text, const std::string& source,
                                                 int* count = nullptr,
                                                 const ContentRules* rules = nullptr);
std::vector<std::string> CheckBossDocument(const std::string& text, const std::string& source,
                                           int* count = nullptr,
                                           const ContentRules* rules = nullptr);

}  // namespace pelko
