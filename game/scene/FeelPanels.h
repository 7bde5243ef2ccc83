#pragma once
// The quiz scene's panels around the rules: answer feedback and the truth after a miss, the
// game-over details (why, best score, the boss's right answer), the level badge and its
// announcement, the pause and the question before quitting.
#include "engine/core/GameObject.h"
#include "game/core/UiKit.h"

namespace pelko {

class UIController;

// Where the game-over card sits on its cover.
kit::Place GameOverCardPlace();
// The reason, score, coins, best score and boss answer rows of the game-over card.
void BuildGameOverDetails(eng::GameObject& card, UIController& ui);
// Everything else; built after the game-over screen so the pause and quit covers lie on top.
void BuildFeelPanels(eng::GameObject& root, UIController& ui);

}  // namespace pelko
