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
    int subjects = 0;
    int documents = 0;
    int statements = 0;
    int bossQuestions = 0;
};

// `contentDir` holds game_data.json, locale.json and the documents the configuration's relative
// addresses name; `assetsDir` the rigs and scenery the templates are made from.
ContentReport ValidateContent(const std::filesystem::path& contentDir,
                              const std::filesystem::path& assetsDir);

// The faults of one true/false or boss document's text (`source` names it in the lines).
std::vector<std::string> CheckStatementsDocument(const std::string& text, const std::string& source,
                                                 int* count = nullptr);
std::vector<std::string> CheckBossDocument(const std::string& text, const std::string& source,
                                           int* count = nullptr);

}  // namespace pelko
