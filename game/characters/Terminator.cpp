/*
 * Gives the boss its rocket sound, its shot and its faster death around the base class's
 * behaviour. The looped sound started in EnterScene runs until GoToIdle stops it, so the two
 * belong together.
 */
#include "game/characters/Terminator.h"

#include <utility>

#include "game/audio/SoundController.h"
#include "game/characters/PelkoController.h"
#include "game/core/Constants.h"

namespace pelko {

void Terminator::EnterScene(const glm::vec3& pos, eng::GameObject* parent, float timesScale) {
    PlayLooped(&SoundController::TerminatorRocket);
    Boss::EnterScene(pos, parent, timesScale);
}

eng::Routine Terminator::GoToIdle(float timesScale) {
    // The rocket stops as soon as the landing is asked for; the landing itself is the usual one.
    StopLooped();
    PlayClip(&SoundController::TerminatorGoToIdle);
    // This is a plain function, not a coroutine, so the sounds above change at the call itself,
    // before the base routine is returned.
    return Boss::GoToIdle(timesScale);
}

eng::Routine Terminator::VictorySequence(float victoryAnimDuration,
                                         std::function<void()> onAnimationComplete,
                                         float /*timesScale*/) {
    if (PelkoController* hero = Hero()) hero->Afraid();
    PlayClip(&SoundController::PelkoScreamSound);
    co_await eng::WaitForSeconds{victoryAnimDuration};
    PlayClip(&SoundController::TerminatorShoot);
    // Looked up again because the hero may have gone during the wait.
    PelkoController* hero = Hero();
    // The hit runs the completion only when there is one.
    Shoot(
        hero ? hero->bulletHitPoint.Get() : nullptr,
        [done = std::move(onAnimationComplete)] {
            // The callback owns the completion, since this routine ends right after Shoot.
            if (done) done();
        },
        1.0f);
}

void Terminator::OnVictory() {
    PlayClip(&SoundController::PelkoHeadHitSound);
    PelkoController* hero = Hero();
    if (!hero) {
        RequestGameOver();
        return;
    }
    hero->DieHeadExploded(GameOverCallback());
}

eng::Routine Terminator::Die(glm::vec3 dir, float strenght, eng::AudioClipPtr customSound,
                             std::function<void()> onDeath, float /*timesScale*/) {
    // The caller's time scale is ignored in favour of deathTimeScale.
    return Boss::Die(dir, strenght, std::move(customSound), std::move(onDeath), deathTimeScale);
}

void Terminator::DescribeNeeds(BossNeeds& needs) const {
    Boss::DescribeNeeds(needs);
    // front() needs the entry added by the base call, so that call must stay first.
    needs.skeletons.front().animations.push_back(Constants::BossShootAnim);
    needs.templates.push_back(bulletPrefab.name);
}

}  // namespace pelko
