/*
 * Stages the boss's bombing ending, a flight in two legs over the hero followed by a blast.
 * VictorySequence brings the plane to the bomb's x, drops the bomb on the hero and ends by running
 * its callback, while the plane flies on alone. OnVictory then gives the hero his death. Handles
 * are read again after waits, because the plane or bomb may be gone by then.
 */
#include "game/characters/Brakov.h"

#include <utility>

#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "game/audio/SoundController.h"
#include "game/characters/PelkoController.h"
#include "game/core/Constants.h"

namespace pelko {

eng::Routine Brakov::GoToIdle(float timesScale) {
    co_await Boss::GoToIdle(timesScale);
}

eng::Routine Brakov::VictorySequence(float victoryAnimDuration,
                                     std::function<void()> onAnimationComplete,
                                     float /*timesScale*/) {
    eng::Armature* p = plane.Get();
    // The exit is the plane's start mirrored about world x 0, so 2.9 gives -2.9. It must be read
    // before the first leg changes x.
    const float endX = p ? -p->transform().Position().x : 0.0f;
    // Splits the wait so that the swoosh sounds half a second before its end: 2.0 becomes 1.5 and
    // 0.5.
    co_await eng::WaitForSeconds{victoryAnimDuration - 0.5f};
    PlayClip(&SoundController::BrakovHandSwoosh);
    co_await eng::WaitForSeconds{0.5f};

    PlayLooped(&SoundController::BrakovPlane);
    PlayOn(plane.Get(), "plane", Constants::BrakovPlaneFly, 0);
    if (eng::Armature* pl = plane.Get()) {
        float x = pl->transform().Position().x;
        float bombX = bomb ? bomb->transform().Position().x : x;
        co_await eng::Tweens::MoveX(&pl->gameObject(), bombX,
                                    TravelTime(bombX - x, planeSpeed, "planeSpeed"))
            .SetEase(eng::Ease::Linear)
            .WaitForCompletion();
    }

    PlayOn(plane.Get(), "plane", Constants::BrakovPlaneFlyNoBomb, 0);
    // Not awaited, so the engine loop lasts until the plane arrives, even while the bomb falls.
    if (eng::Armature* pl = plane.Get()) {
        float x = pl->transform().Position().x;
        // The plane flies on; only the bomb is waited for.
        eng::Tweens::MoveX(&pl->gameObject(), endX, TravelTime(endX - x, planeSpeed, "planeSpeed"))
            .SetEase(eng::Ease::Linear)
            .OnComplete([] { StopLooped(); });
    }
    PelkoController* hero = Hero();
    if (eng::GameObject* b = bomb.Get()) {
        b->SetActive(true);
        if (hero) hero->Afraid();
        PlayClip(&SoundController::PelkoBombAfraidScream);
        // The target is fixed at the drop; the bomb does not follow a hero who moves later.
        glm::vec3 target = hero ? hero->transform().Position() : b->transform().Position();
        co_await eng::Tweens::Move(b, target, bombHitDuration)
            .SetEase(eng::Ease::Linear)
            .WaitForCompletion();
    } else {
        if (hero) hero->Afraid();
        PlayClip(&SoundController::PelkoBombAfraidScream);
    }

    if (eng::GameObject* b = bomb.Get()) b->scene().Destroy(b);
    PlayClip(&SoundController::BrakovPlaneBombExplosion);
    if (onAnimationComplete) onAnimationComplete();
}

void Brakov::OnVictory() {
    PelkoController* hero = Hero();
    if (!hero) {
        RequestGameOver();
        return;
    }
    eng::Handle<PelkoController> blown(hero);
    float fall = pelkoFallTimeScale;
    // Captures a handle and a copied speed, not the boss, so it can run after either is gone.
    hero->DieViaBomb(GameOverCallback(), [blown, fall] {
        if (PelkoController* p = blown.Get()) p->DieFromHit([] {}, fall);
    });
}

void Brakov::Defeat(std::function<void()> onDeath, float timesScale,
                    eng::AudioClipPtr /*customSound*/) {
    bool georgian = IsGeorgian();
    Play(Constants::PreDeath, 1);
    SoundController* sc = SoundController::Instance();
    Boss::Defeat(std::move(onDeath), timesScale,
                 georgian && sc ? sc->DaunViDictate : eng::AudioClipPtr{});
}

void Brakov::DescribeNeeds(BossNeeds& needs) const {
    Boss::DescribeNeeds(needs);
    // Relies on the base having added the animator's skeleton first.
    needs.skeletons.front().animations.push_back(Constants::PreDeath);
    needs.skeletons.push_back(
        {"plane", plane.Get(), {Constants::BrakovPlaneFly, Constants::BrakovPlaneFlyNoBomb}});
    needs.parts.push_back({"bomb", static_cast<bool>(bomb)});
    needs.speeds.push_back({"planeSpeed", planeSpeed});
}

}  // namespace pelko
