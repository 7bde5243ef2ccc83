#pragma once
// The boxes the quiz shows its downloaded texts in: the scene lays its texts out in them, and the
// content validator lays every statement, boss question and answer out in the same boxes with
// the same fonts, so what it reports is what a player would see.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/text/TextBlock.h"

namespace pelko {

struct QuizTextBox {
    std::string name;  // how reports name it
    glm::vec2 size;    // logical pixels
    int fontSize = 30;
    int minSize = 16;  // the floor best fit shrinks to before it cuts
    bool wrap = true;
    // How much taller the box (and its card) grows at the largest text size; in between in
    // proportion, so larger letters get the room they need.
    float growAtLargest = 0.0f;

    // At the player's text size `scale` the size and the floor grow together: what fits at
    // the grown floor is still read at least that large.
    eng::TextStyle Style(float scale = 1.0f) const;
    int MinSize(float scale = 1.0f) const;
    glm::vec2 SizeAt(float scale = 1.0f) const;
    float GrowthAt(float scale) const;
};

// Grows `o` (a card or the text itself) with the player's text size as `box` grows.
void GrowWithLargerText(eng::GameObject& o, const QuizTextBox& box);

// The statement on the question card.
QuizTextBox StatementTextBox();
// The statement again on the card that shows its truth after a miss.
QuizTextBox TruthStatementTextBox();
// The boss question on its card.
QuizTextBox BossQuestionTextBox();
// One answer slot of the boss question, right of its number.
QuizTextBox BossAnswerTextBox();

}  // namespace pelko
