#include "game/scene/QuizTextBoxes.h"

namespace pelko {

eng::TextStyle QuizTextBox::Style() const {
    eng::TextStyle s;
    s.size = fontSize;
    s.minSize = minSize;
    s.bestFit = true;
    s.wrap = wrap;
    s.hAlign = eng::TextHAlign::Center;
    s.vAlign = eng::TextVAlign::Middle;
    return s;
}

// The card is 500 x 300 with a 26 pixel margin.
QuizTextBox StatementTextBox() {
    return {"the statement box", {448.0f, 248.0f}, 30, 18};
}

// Between the card's title and its truth row.
QuizTextBox TruthStatementTextBox() {
    return {"the truth card's statement box", {452.0f, 128.0f}, 24, 15};
}

// The 500 x 230 card less its title and margins.
QuizTextBox BossQuestionTextBox() {
    return {"the boss question box", {456.0f, 166.0f}, 28, 16};
}

// A 492 x 84 slot; its number takes the first 64 pixels.
QuizTextBox BossAnswerTextBox() {
    return {"the boss answer box", {412.0f, 76.0f}, 26, 15};
}

}  // namespace pelko
