/*
 * Plays a boss who frightens the hero, shoots him when he wins, and leaves his book behind when
 * beaten. The victory sequence ends by handing its callback to Shoot instead of calling it.
 * OnVictory then lets the hero's death animation lead to the game over.
 */
#include "game/characters/Quorlin.h"

#include <utility>

#include "game/audio/SoundController.h"
#include "game/characters/PelkoController.h"
#include "game/core/Constants.h"

namespace pelko {

eng::Routine Quorlin::VictorySequence(float victoryAnimDuration,
                                      std::function<void()> onAnimationComplete,
                                      float /*timesScale*/) {
    if (PelkoController* hero = Hero()) hero->Afraid();
    PlayClip(&SoundController::PelkoHuh);
    PlayClip(&SoundController::QuorlinGetKnife);
    co_await eng::WaitForSeconds{victoryAnimDuration};
    // Fetched again after the wait; without a hero the shot gets a null target.
    PelkoController* hero = Hero();
    Shoot(hero ? hero->bulletHitPoint.Get() : nullptr, std::move(onAnimationComplete), 1.0f);
    PlayClip(&SoundController::shootProjectileToPelko);
}

void Quorlin::OnVictory() {
    PelkoController* hero = Hero();
    if (!hero) {
        RequestGameOver();
        return;
    }
    // The game over follows once the hero's hit animation has run its length.
    hero->DieFromHit(GameOverCallback(), 1.0f);
}

void Quorlin::Defeat(std::function<void()> onDeath, float timesScale,
                     eng::AudioClipPtr customSound) {
    Play(Constants::PreDeath, 1);
    eng::Handle<eng::GameObject> leftBook = book;
    // Runs right after the throw, as "Death" starts: the book stays in the arena.
    auto dropBook = [leftBook, onDeath = std::move(onDeath)] {
        if (eng::GameObject* b = leftBook.Get()) {
            if (eng::GameObject* arena = ArenaPart())
                b->transform().SetParent(&arena->transform(), true);
            b->SetActive(true);
        }
        if (onDeath) onDeath();
    };
    Boss::Defeat(std::move(dropBook), timesScale, std::move(customSound));
}

void Quorlin::DescribeNeeds(BossNeeds& needs) const {
    Boss::DescribeNeeds(needs);
    // Adds to the base class's skeleton entry, which must already exist.
    needs.skeletons.front().animations.push_back(Constants::BossShootAnim);
    needs.skeletons.front().animations.push_back(Constants::PreDeath);
    needs.templates.push_back(bulletPrefab.name);
    needs.parts.push_back({"book", static_cast<bool>(book)});
}

}  // namespace pelko
