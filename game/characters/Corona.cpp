/*
 * Runs a boss that leaps onto the hero and eats him, or withers on the spot when beaten. The
 * looped growl begun in EnterScene has to be stopped by both endings, VictorySequence and Die. The
 * leap finishes through a tween callback, and OnVictory then scales the hero and lets him die.
 */
#include "game/characters/Corona.h"

#include <utility>

#include "engine/core/Tween.h"
#include "game/audio/SoundController.h"
#include "game/characters/PelkoController.h"
#include "game/core/Constants.h"

namespace pelko {

void Corona::EnterScene(const glm::vec3& pos, eng::GameObject* parent, float timesScale) {
    // Growls until it jumps or dies.
    PlayLooped(&SoundController::CoronaGrowl);
    Boss::EnterScene(pos, parent, timesScale);
}

eng::Routine Corona::VictorySequence(float victoryAnimDuration,
                                     std::function<void()> onAnimationComplete, float timesScale) {
    StopLooped();
    PlayClip(&SoundController::CoronaJump);
    co_await eng::WaitForSeconds{victoryAnimDuration};

    PelkoController* hero = Hero();
    if (hero) hero->Afraid();
    PlayClip(&SoundController::PelkoScreamSound);
    Play(Constants::BossShootAnim, 1);
    SetSpeed(timesScale);
    eng::Tweens::Scale(&gameObject(), glm::vec3(1.3f), jumpDuration);
    // Without a hero or his marker it jumps on the spot, so the callback still comes.
    glm::vec3 land = hero && hero->coronaLandPoint ? hero->coronaLandPoint->transform().Position()
                                                   : transform().Position();
    // Nothing waits here: the routine returns during the leap and the landing runs the callback.
    // The growth to 1.3 takes the same jumpDuration, so both end together.
    eng::Tweens::Jump(&gameObject(), land, JumpPower, 1, jumpDuration)
        .SetEase(eng::Ease::Linear)
        .OnComplete([done = std::move(onAnimationComplete)] {
            if (done) done();
        });
}

void Corona::OnVictory() {
    Play(Constants::VictoryIdleAnim, 1);
    PlayClip(&SoundController::CoronaEat);
    PelkoController* hero = Hero();
    if (!hero) {
        RequestGameOver();
        return;
    }
    eng::Handle<PelkoController> eaten(hero);
    auto end = GameOverCallback();
    // Either branch ends the game, even if the hero vanishes during the scaling.
    eng::Tweens::Scale(&hero->gameObject(), pelkoEatScale, pelkoEatDuration)
        .OnComplete([eaten, end] {
            if (PelkoController* p = eaten.Get())
                p->Die(end);
            else
                end();
        });
}

eng::Routine Corona::Die(glm::vec3 /*dir*/, float /*strenght*/, eng::AudioClipPtr customSound,
                         std::function<void()> onDeath, float timesScale) {
    // Withers where it stands: no throw.
    StopLooped();
    PlayClip(&SoundController::CoronaDeath);
    Play(Constants::BossDeathAnim, 1);
    SetSpeed(timesScale);
    // Reported as the death starts; the next level is requested only after deathDuration.
    if (onDeath) onDeath();
    co_await eng::WaitForSeconds{deathDuration};
    RequestNextLevel(std::move(customSound));
}

void Corona::DescribeNeeds(BossNeeds& needs) const {
    Boss::DescribeNeeds(needs);
    // The base call must come first, as it supplies the front skeleton.
    needs.skeletons.front().animations.push_back(Constants::BossShootAnim);
    needs.skeletons.front().animations.push_back(Constants::VictoryIdleAnim);
}

}  // namespace pelko
