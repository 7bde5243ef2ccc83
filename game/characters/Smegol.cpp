#include "game/characters/Smegol.h"

#include <utility>

#include "game/audio/SoundController.h"
#include "game/characters/PelkoController.h"
#include "game/core/Constants.h"

namespace pelko {

eng::Routine Smegol::VictorySequence(float victoryAnimDuration,
                                     std::function<void()> onAnimationComplete,
                                     float /*timesScale*/) {
    co_await eng::WaitForSeconds{victoryAnimDuration};
    PlayClip(&SoundController::shootProjectileToPelko);
    PelkoController* hero = Hero();
    Shoot(
        hero ? hero->bulletHitPoint.Get() : nullptr,
        [done = std::move(onAnimationComplete)] {
            if (done) done();
            PlayClip(&SoundController::PelkoHeadHitSound);
        },
        1.0f);
}

void Smegol::OnVictory() {
    PelkoController* hero = Hero();
    if (!hero) {
        RequestGameOver();
        return;
    }
    hero->DieFromHit(GameOverCallback(), 1.0f);
}

void Smegol::Defeat(std::function<void()> onDeath, float timesScale,
                    eng::AudioClipPtr customSound) {
    // The default's "Death" replaces the stagger when the boss dies.
    Play(Constants::PreDeath, 1);
    Boss::Defeat(std::move(onDeath), timesScale, std::move(customSound));
}

void Smegol::DescribeNeeds(BossNeeds& needs) const {
    Boss::DescribeNeeds(needs);
    needs.skeletons.front().animations.push_back(Constants::BossShootAnim);
    needs.skeletons.front().animations.push_back(Constants::PreDeath);
    needs.templates.push_back(bulletPrefab.name);
}

}  // namespace pelko
