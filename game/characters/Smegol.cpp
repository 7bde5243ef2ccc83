#include "game/characters/Smegol.h"

#include <utility>

#include "engine/core/Tween.h"
#include "engine/render/Camera.h"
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
    // The knock-down throws the hero on his back, head first to the left: from his place near
    // the left edge only his legs would stay on screen. He falls a little forward instead, just
    // far enough for the whole fall to be seen.
    constexpr float kFallReach = 2.7f;  // world units from his feet to the top of his head
    float left = -2.8125f;
    if (eng::Camera* cam = eng::Camera::main())
        left = cam->transform().Position().x - cam->ViewWidth() * 0.5f;
    if (hero->transform().Position().x - kFallReach < left)
        eng::Tweens::MoveX(&hero->gameObject(), left + kFallReach, 0.3f)
            .SetEase(eng::Ease::OutQuad);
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
