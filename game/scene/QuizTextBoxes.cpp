#include "game/scene/QuizTextBoxes.h"

#include <algorithm>
#include <cmath>

#include "game/scene/ContentTextFit.h"
#include "game/ui/GrowWithTextSize.h"

namespace pelko {

int QuizTextBox::MinSize(float scale) const {
    return static_cast<int>(std::lround(static_cast<float>(minSize) * scale));
}

void GrowWithLargerText(eng::GameObject& o, const QuizTextBox& box) {
    auto* grow = o.AddComponent<GrowWithTextSize>();
    grow->growAtLargest = box.growAtLargest;
    grow->largestScale = LargestTextScale();
}

float QuizTextBox::GrowthAt(float scale) const {
    const float largest = LargestTextScale();
    if (!(largest > 1.0f)) return 0.0f;
    return growAtLargest * std::clamp((scale - 1.0f) / (largest - 1.0f), 0.0f, 1.0f);
}

glm::vec2 QuizTextBox::SizeAt(float scale) const {
    return size + glm::vec2(0.0f, GrowthAt(scale));
}

eng::TextStyle QuizTextBox::Style(float scale) const {
    eng::TextStyle s;
    s.size = static_cast<int>(std::lround(static_cast<float>(fontSize) * scale));
    s.minSize = MinSize(scale);
    s.bestFit = true;
    s.wrap = wrap;
    s.hAlign = eng::TextHAlign::Center;
    s.vAlign = eng::TextVAlign::Middle;
    return s;
}

// The card is 500 x 300 with a 26 pixel margin (500 x 400 at the largest text).
QuizTextBox StatementTextBox() {
    return {"the statement box", {448.0f, 248.0f}, 30, 18, true, 100.0f};
}

// Between the card's title and its truth row.
QuizTextBox TruthStatementTextBox() {
    return {"the truth card's statement box", {452.0f, 128.0f}, 24, 15, true, 100.0f};
}

// The 500 x 230 card less its title and margins (500 x 310 at the largest text, still clear of
// the answers).
QuizTextBox BossQuestionTextBox() {
    return {"the boss question box", {456.0f, 166.0f}, 28, 16, true, 80.0f};
}

// A 492 x 84 slot; its number takes the first 64 pixels.
QuizTextBox BossAnswerTextBox() {
    return {"the boss answer box", {412.0f, 76.0f}, 26, 15};
}

}  // namespace pelko
