/*
 * Plays both endings of this boss's fight as linear runs along x. On a win the hero and the boss
 * both run to victoryChaseLastPos, and the end of the boss's run fires the game-over callback. On
 * a defeat the boss runs to the negated position while the hero heads for the hit point, where Die
 * starts with the throw taken from the game data. Run times come from TravelTime with a signed
 * distance, so a changed speed also moves the moment the ending is over.
 */
#include "game/characters/Zemlar.h"

#include <utility>

#include <glm/geometric.hpp>

#include "engine/core/Tween.h"
#include "game/audio/SoundController.h"
#include "game/characters/PelkoController.h"
#include "game/core/Constants.h"
#include "game/core/GameManager.h"

namespace pelko {

eng::Routine Zemlar::VictorySequence(float victoryAnimDuration,
                                     std::function<void()> onAnimationComplete,
                                     float /*timesScale*/) {
    co_await eng::WaitForSeconds{victoryAnimDuration};
    // Run only when there is one.
    if (onAnimationComplete) onAnimationComplete();
}

void Zemlar::OnVictory() {
    if (PelkoController* hero = Hero()) {
        Mirror(hero->gameObject());
        hero->PelkoRunAway(pelkoRunTimeScale);
        float x = hero->transform().Position().x;
        eng::Tweens::MoveX(&hero->gameObject(), victoryChaseLastPos,
                           TravelTime(victoryChaseLastPos - x, pelkoSpeed, "pelkoSpeed"))
            .SetEase(eng::Ease::Linear);
    }
    PlayClip(&SoundController::BearRoarSound);
    PlayClip(&SoundController::PelkoScreamSound);
    PlayLooped(&SoundController::PelkoRunningFootsteps);
    Play(Constants::BossShootAnim, -1);
    float x = transform().Position().x;
    auto end = GameOverCallback();
    eng::Tweens::MoveX(&gameObject(), victoryChaseLastPos,
                       TravelTime(victoryChaseLastPos - x, zemlarSpeed, "zemlarSpeed"))
        .SetEase(eng::Ease::Linear)
        .OnComplete([end] {
            StopLooped();
            end();
        });
}

void Zemlar::Defeat(std::function<void()> onDeath, float timesScale,
                    eng::AudioClipPtr customSound) {
    LockMainMenu();
    if (StandHeroUpFirst(onDeath, timesScale, customSound)) return;
    PelkoController* hero = Hero();
    // The hit point stays with the arena while he runs.
    if (eng::GameObject* hit = pelkoHitPos.Get())
        if (eng::GameObject* arena = ArenaPart())
            hit->transform().SetParent(&arena->transform(), true);

    Mirror(gameObject());
    Play(Constants::BossShootAnim, -1);
    float x = transform().Position().x;
    eng::Tweens::MoveX(&gameObject(), -victoryChaseLastPos,
                       TravelTime(-victoryChaseLastPos - x, zemlarSpeed, "zemlarSpeed"))
        .SetEase(eng::Ease::Linear);

    GameManager* gm = GameManager::Instance();
    glm::vec2 throwDir = gm && gm->gameData ? gm->gameData->bossThrowDirection : glm::vec2(0.0f);
    // A zero vector must not be divided by its length, which would give NaN, so it stays zero. A
    // throw of (3, 4) has length 5 and becomes (0.6, 0.8, 0).
    float len = glm::length(throwDir);
    glm::vec3 dir(len > 0.0f ? throwDir / len : glm::vec2(0.0f), 0.0f);
    float strength = gm && gm->gameData ? gm->gameData->bossThrowstrenght : 0.0f;

    // With a custom death, or with no hero to run, Die starts at once, though the flight tween
    // above is already under way.
    if (customDeath || !hero) {
        StartRoutine(Die(dir, strength, std::move(customSound), std::move(onDeath), timesScale),
                     "Die");
        return;
    }
    hero->VictoryRun();
    float hitX = pelkoHitPos ? pelkoHitPos->transform().Position().x : x;
    float runDuration = gm && gm->gameData ? gm->gameData->pelkoHitDuration : 0.0f;
    // The tween ends later, when either object may be gone, so both are held by handles and
    // checked one by one.
    eng::Handle<Zemlar> self(this);
    eng::Handle<PelkoController> runner(hero);
    eng::Tweens::MoveX(&hero->gameObject(), hitX, runDuration)
        .SetEase(eng::Ease::Linear)
        .OnComplete([self, runner, dir, strength, customSound, onDeath, timesScale] {
            if (Zemlar* b = self.Get())
                b->StartRoutine(b->Die(dir, strength, customSound, onDeath, timesScale), "Die");
            // No head to hit: he ran away.
            if (PelkoController* h = runner.Get()) h->EndVictoryRun(false);
        });
}

void Zemlar::DescribeNeeds(BossNeeds& needs) const {
    Boss::DescribeNeeds(needs);
    // front() needs the base call above to have left at least one skeleton in the list.
    needs.skeletons.front().animations.push_back(Constants::BossShootAnim);
    needs.speeds.push_back({"zemlarSpeed", zemlarSpeed});
    needs.speeds.push_back({"pelkoSpeed", pelkoSpeed});
}

}  // namespace pelko
