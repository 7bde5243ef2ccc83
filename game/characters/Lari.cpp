#include "game/characters/Lari.h"

#include "game/core/Constants.h"

namespace pelko {

void Lari::Fall() {
    if (lariAnimation) lariAnimation->Play(Constants::LariFall, 1);
}

void Lari::Update() {
    if (hasFallen || !lariImage || !lariImage->isVisible()) return;
    hasFallen = true;
    // A routine of the coin: destroying it cancels the jump.
    StartRoutine(FallLater(delayBeforeJump), "Fall");
}

eng::Routine Lari::FallLater(float delay) {
    co_await eng::WaitForSeconds{delay};
    Fall();
}

}  // namespace pelko
