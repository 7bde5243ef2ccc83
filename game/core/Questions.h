#pragma once
// Question records and the per-subject lists they are served from.
#include <memory>
#include <string>
#include <vector>

namespace pelko {

// A true/false statement.
struct Question {
    std::string QuestionDescription;
    bool Answer = false;
};

// A boss question with its answers.
struct FourAnswersQuestion {
    std::string text;
    std::vector<std::string> answers;
};

struct LevelQuestions {
    std::vector<std::shared_ptr<Question>> Questions;
    int answeredQuestions = 0;
};

struct BossQuestions {
    std::vector<std::shared_ptr<FourAnswersQuestion>> Questions;
    int answeredQuestions = 0;
};

}  // namespace pelko
