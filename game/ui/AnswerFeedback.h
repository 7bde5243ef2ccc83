#pragma once
// What the player sees the moment an answer lands: a green or red flash, the points and the coin
// floating up from the top bar, a shake for a miss, and after a miss or a time-out a card with
// the statement and its truth, written with the true/false buttons' own words.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiText.h"
#include "game/core/Questions.h"

namespace pelko {

class AnswerFeedback : public eng::Component {
public:
    // A full-screen tint that flashes and fades (never takes the pointer).
    eng::Handle<eng::UiPanel> flash;
    // "+120" rising from the score, "+5" with a coin rising from the coin count.
    eng::Handle<eng::UiText> pointsText;
    eng::Handle<eng::GameObject> coinFloat;
    eng::Handle<eng::UiText> coinText;
    // Shaken on a miss (the top bar's health).
    eng::Handle<eng::GameObject> shakeTarget;
    // The truth card.
    eng::Handle<eng::GameObject> truthPanel;
    eng::Handle<eng::GameObject> truthCard;
    eng::Handle<eng::UiText> truthTitle;      // "Wrong!" / "Time is up!"
    eng::Handle<eng::UiText> truthStatement;  // the statement again
    eng::Handle<eng::UiPanel> truthStamp;     // green for true, red for false
    eng::Handle<eng::UiText> truthWord;       // the button's word: "True" / "False"

    eng::Color rightColor{0.18f, 0.67f, 0.36f, 1.0f};
    eng::Color wrongColor{0.88f, 0.28f, 0.3f, 1.0f};
    float floatSeconds = 0.9f;
    float floatRise = 70.0f;

    void Right(int points, int coins);
    void Wrong();
    void ShowTruth(const Question& question, bool timeOut);
    void HideTruth();
    // Everything off at once (a reset, a new game).
    void Clear();

private:
    void Flash(eng::Color c);
    void Rise(eng::UiText& text, eng::GameObject& mover, glm::vec2 start);
    void Shake(eng::GameObject& target);

    glm::vec2 pointsStart_{0.0f};
    glm::vec2 coinStart_{0.0f};
    glm::vec2 cardHome_{0.0f};
    bool homesKnown_ = false;
};

}  // namespace pelko
