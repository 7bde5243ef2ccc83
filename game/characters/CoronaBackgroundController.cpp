#include "game/characters/CoronaBackgroundController.h"

#include "game/core/GameManager.h"
#include "game/world/Scroller.h"

namespace pelko {

void CoronaBackgroundController::Start() {
    // Filled even when it never moves.
    if (Scroller* s = scroller.Get()) s->Initialise(true);
}

void CoronaBackgroundController::Update() {
    // The strip recycles against the game's bounds: without a game there is nothing to scroll.
    if (!canMove || !GameManager::Instance()) return;
    if (Scroller* s = scroller.Get()) s->Move(coronaSpeed);
}

}  // namespace pelko
