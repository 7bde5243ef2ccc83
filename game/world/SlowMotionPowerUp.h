#pragma once
// Slows the whole game to `timeScale` for `duration` real seconds.
#include "game/world/TimedPowerUp.h"

namespace pelko {

class SlowMotionPowerUp : public TimedPowerUp {
public:
    float timeScale = 0.5f;

    SlowMotionPowerUp() { useUnsclaedTime = true; }
    void UsePowerUp() override;
    void StopPowerUp() override;
};

}  // namespace pelko
