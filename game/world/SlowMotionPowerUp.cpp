/*
 * Changes the global time scale; stopping sets it to 1, not to an earlier value.
 */
#include "game/world/SlowMotionPowerUp.h"

#include "engine/core/Time.h"

namespace pelko {

void SlowMotionPowerUp::UsePowerUp() {
    TimedPowerUp::UsePowerUp();
    eng::Time::SetTimeScale(timeScale);
}

void SlowMotionPowerUp::StopPowerUp() {
    eng::Time::SetTimeScale(1.0f);
}

}  // namespace pelko
