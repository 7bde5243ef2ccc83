/*
 * Turns the end of the fight into runs along x, each a linear tween timed from distance and speed.
 * After a win the hero and the small double both head for victoryChaseLastPos, and the double's
 * arrival, not the hero's, reports the game over. After a defeat the double alone runs to the
 * opposite x and is destroyed there, while Boss::Defeat handles the boss.
 */
#include "game/characters/DrEvil.h"

#include <utility>

#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "game/audio/SoundController.h"
#include "game/characters/PelkoController.h"
#include "game/core/Constants.h"

namespace pelko {

eng::Routine DrEvil::VictorySequence(float victoryAnimDuration,
                                     std::function<void()> onAnimationComplete,
                                     float /*timesScale*/) {
    // The two waits add up to the whole duration, which must be at least 1 s: for 3 s the sound
    // starts at 2 s and the completion runs at 3 s.
    co_await eng::WaitForSeconds{victoryAnimDuration - 1.0f};
    PlayClip(&SoundController::DrEvilGo);
    co_await eng::WaitForSeconds{1.0f};
    if (onAnimationComplete) onAnimationComplete();
    PlayClip(&SoundController::PelkoScreamSound);
}

void DrEvil::OnVictory() {
    PelkoController* hero = Hero();
    if (hero) {
        Mirror(hero->gameObject());
        hero->PelkoRunAway(pelkoRunTimeScale);
        float x = hero->transform().Position().x;
        eng::Tweens::MoveX(&hero->gameObject(), victoryChaseLastPos,
                           TravelTime(victoryChaseLastPos - x, pelkoSpeed, "pelkoSpeed"))
            .SetEase(eng::Ease::Linear);
    }
    eng::Armature* twin = smallDrEvil.Get();
    if (!twin) {
        // Without a double no tween would report the end, so the game over is requested at once.
        RequestGameOver();
        return;
    }
    twin->Play(Constants::DrEvilSmallRun, -1);
    float x = twin->transform().Position().x;
    eng::Tweens::MoveX(&twin->gameObject(), victoryChaseLastPos,
                       TravelTime(victoryChaseLastPos - x, smallEvilSpeed, "smallEvilSpeed"))
        .SetEase(eng::Ease::Linear)
        .OnComplete(GameOverCallback());
}

void DrEvil::Defeat(std::function<void()> onDeath, float timesScale,
                    eng::AudioClipPtr customSound) {
    LockMainMenu();
    // The hero stands up first, so that the double's run happens once.
    if (StandHeroUpFirst(onDeath, timesScale, customSound)) return;
    if (eng::Armature* twin = smallDrEvil.Get()) {
        eng::GameObject& obj = twin->gameObject();
        if (eng::GameObject* arena = ArenaPart())
            obj.transform().SetParent(&arena->transform(), true);
        Mirror(obj);
        twin->Play(Constants::DrEvilSmallRun, -1);
        // With the default -4.6 the run ends at 4.6: from x = 1 that is 3.6 units, 1.2 s at speed
        // 3.
        float x = obj.transform().Position().x;
        // The double may be gone before the run ends, so the callback keeps a handle and checks
        // it.
        eng::Handle<eng::GameObject> gone(&obj);
        eng::Tweens::MoveX(&obj, -victoryChaseLastPos,
                           TravelTime(-victoryChaseLastPos - x, smallEvilSpeed, "smallEvilSpeed"))
            .SetEase(eng::Ease::Linear)
            .OnComplete([gone] {
                if (eng::GameObject* g = gone.Get()) g->scene().Destroy(g);
            });
    }
    // The arguments are moved only here because StandHeroUpFirst needs them intact.
    Boss::Defeat(std::move(onDeath), timesScale, std::move(customSound));
}

void DrEvil::DescribeNeeds(BossNeeds& needs) const {
    Boss::DescribeNeeds(needs);
    needs.skeletons.push_back({"smallDrEvil", smallDrEvil.Get(), {Constants::DrEvilSmallRun}});
    needs.speeds.push_back({"smallEvilSpeed", smallEvilSpeed});
    needs.speeds.push_back({"pelkoSpeed", pelkoSpeed});
}

}  // namespace pelko
