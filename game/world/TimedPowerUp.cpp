/*
 * UsePowerUp starts a timer routine; its end, or CancelTimer, calls StopPowerUp. effectOn_ records
 * that an undo is still due.
 */
#include "game/world/TimedPowerUp.h"

#include "game/world/GameManagerInfinitum.h"

namespace pelko {

void TimedPowerUp::CancelTimer() {
    if (timerRoutine.IsRunning())
        if (eng::RoutineScheduler* s = eng::RoutineScheduler::Current()) s->Stop(timerRoutine);
    timerRoutine.Reset();
    if (!effectOn_) return;
    effectOn_ = false;
    StopPowerUp();
}

void TimedPowerUp::UsePowerUp() {
    // A second use restarts the timer: the effect ends `duration` after the last use.
    if (timerRoutine.IsRunning()) {
        if (eng::RoutineScheduler* s = eng::RoutineScheduler::Current()) s->Stop(timerRoutine);
        timerRoutine.Reset();
    }
    // Without a manager the pick-up hosts its own timer.
    eng::Component* host = GameManagerInfinitum::Instance();
    if (!host) host = this;
    effectOn_ = true;
    timerRoutine = host->StartRoutine(Timer(), "TimedPowerUp " + Name);
}

eng::Routine TimedPowerUp::Timer() {
    if (useUnsclaedTime)
        co_await eng::WaitForSecondsRealtime{duration};
    else
        co_await eng::WaitForSeconds{duration};
    // Cleared first, so a later CancelTimer does not undo the effect again.
    effectOn_ = false;
    StopPowerUp();
    timerRoutine.Reset();
    // The base class's use runs only when the timer finishes; a cancelled one skips it.
    PowerUp::UsePowerUp();
}

}  // namespace pelko
