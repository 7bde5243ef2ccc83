#pragma once
// A pick-up whose effect lasts `duration` seconds (of real time with useUnsclaedTime). The timer
// runs on the mode's manager, so it outlives the pick-up's own behaviour; stopped before it ends
// (the pick-up destroyed, the level reset), the effect is undone all the same.
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/world/PowerUp.h"

namespace pelko {

class TimedPowerUp : public PowerUp {
public:
    float duration = 3.0f;
    eng::RoutineHandle timerRoutine;
    bool useUnsclaedTime = false;

    void UsePowerUp() override;
    virtual void StopPowerUp() {}

    // The effect is on: its timer runs.
    bool Running() const { return timerRoutine.IsRunning(); }
    // Stops the timer without finishing it, undoing the effect.
    void CancelTimer();

    void OnDestroy() override { CancelTimer(); }

private:
    eng::Routine Timer();
    bool effectOn_ = false;  // used and not yet stopped, even if its host took the timer down
};

}  // namespace pelko
