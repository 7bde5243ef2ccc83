/*
 * Runs the general's long victory scene as one routine: the squad walks up to the hero, takes him
 * along and leaves, then a shot sounds in the silence. Each step waits for the one before it, and
 * hero and squad are fetched again after waits because they may have gone meanwhile. The callback
 * comes last, so OnVictory has only the game over left to ask for.
 */
#include "game/characters/Gorvat.h"

#include <utility>

#include "engine/core/Tween.h"
#include "game/audio/SoundController.h"
#include "game/characters/PelkoController.h"
#include "game/core/Constants.h"

namespace pelko {

eng::Routine Gorvat::VictorySequence(float victoryAnimDuration,
                                     std::function<void()> onAnimationComplete,
                                     float /*timesScale*/) {
    eng::GameObject* squad = soldiersParent.Get();
    // Read before the squad moves: the march ends at the mirror image of its start, so a squad
    // starting at x = 5 leaves towards x = -5.
    const float endX = squad ? -squad->transform().Position().x : 0.0f;
    PlayClip(&SoundController::RasstreliawSound);
    co_await eng::WaitForSeconds{victoryAnimDuration};

    if (SoundController* sc = SoundController::Instance())
        sc->ChangeMainTheme(sc->MarchingSound, false);
    PelkoController* hero = Hero();
    // With either one missing the approach is skipped and the scene goes on.
    if ((squad = soldiersParent.Get()) && hero) {
        float x = squad->transform().Position().x;
        float heroX = hero->transform().Position().x;
        co_await eng::Tweens::MoveX(squad, heroX,
                                    TravelTime(heroX - x, soldiersSpeed, "soldiersSpeed"))
            .SetEase(eng::Ease::Linear)
            .WaitForCompletion();
    }

    Play(Constants::VictoryIdleAnim, 1);
    hero = Hero();
    if (hero) {
        // Attached to the holder in the squad, the hero is carried by the squad's next move and
        // needs no tween of his own.
        if (eng::GameObject* hold = pelkoParent.Get())
            hero->transform().SetParent(&hold->transform(), true);
        Mirror(hero->gameObject());
        hero->PelkoRunAway(pelkoTimeScale);
    }
    PlayLooped(&SoundController::PelkoDragSound);
    if ((squad = soldiersParent.Get())) {
        float x = squad->transform().Position().x;
        co_await eng::Tweens::MoveX(squad, endX,
                                    TravelTime(endX - x, soldiersSpeed, "soldiersSpeed"))
            .SetEase(eng::Ease::Linear)
            .WaitForCompletion();
    }

    // Loop and march both end here, so that delayBeforeShot passes in silence before the shot.
    StopLooped();
    if (SoundController* sc = SoundController::Instance()) sc->StopMainTheme();
    co_await eng::WaitForSeconds{delayBeforeShot};
    PlayClip(&SoundController::ShotSound);
    co_await eng::WaitForSeconds{ShotDelay};
    if (onAnimationComplete) onAnimationComplete();
}

void Gorvat::OnVictory() {
    // The hero has already been marched away.
    RequestGameOver();
}

void Gorvat::Defeat(std::function<void()> onDeath, float timesScale,
                    eng::AudioClipPtr /*customSound*/) {
    bool georgian = IsGeorgian();
    SoundController* sc = SoundController::Instance();
    // The caller's sound is dropped in both cases; outside Georgian, or without a sound
    // controller, an empty clip is passed on.
    Boss::Defeat(std::move(onDeath), timesScale,
                 georgian && sc ? sc->DaunViDictate : eng::AudioClipPtr{});
}

void Gorvat::DescribeNeeds(BossNeeds& needs) const {
    Boss::DescribeNeeds(needs);
    // The base call must come first: front() needs the skeleton entry it adds.
    needs.skeletons.front().animations.push_back(Constants::VictoryIdleAnim);
    needs.parts.push_back({"soldiersParent", static_cast<bool>(soldiersParent)});
    needs.parts.push_back({"pelkoParent", static_cast<bool>(pelkoParent)});
    needs.speeds.push_back({"soldiersSpeed", soldiersSpeed});
}

}  // namespace pelko
