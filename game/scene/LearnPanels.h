#pragma once
// The screens of the game's memory: the progress ring on each subject card with the picker's
// legend, and the game-over card's "what I got wrong" list.
#include "engine/core/GameObject.h"
#include "game/core/GameSubjectType.h"

namespace pelko {

class UIController;

void AddSubjectProgressRing(eng::GameObject& card, GameSubjectType subject);
void AddProgressLegend(eng::GameObject& picker);
// The button under the game-over card and the review cover it opens (ui.ReviewPanel).
void BuildReview(eng::GameObject& root, eng::GameObject& gameOverCover, UIController& ui);

}  // namespace pelko
