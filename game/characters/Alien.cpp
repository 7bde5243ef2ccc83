/*
 * Scripts the saucer around the shared boss steps: it flies in, plays a beam clip together with
 * the boss's own clip, and flies off again. GoToIdle, VictorySequence and Die follow this pattern
 * as routines that wait for the flight and then for the length of the saucer's clip. OnVictory
 * carries off the hero instead, through a chain of tween callbacks that ends in the game over.
 */
#include "game/characters/Alien.h"

#include <utility>

#include "engine/core/Tween.h"
#include "game/audio/SoundController.h"
#include "game/characters/PelkoController.h"
#include "game/core/Constants.h"

namespace pelko {

namespace {
constexpr int kLoop = 0;
constexpr int kOnce = 1;
}  // namespace

eng::GameObject* Alien::Ship() const {
    eng::Armature* ship = alienShip.Get();
    return ship ? &ship->gameObject() : nullptr;
}

void Alien::PlayShip(std::string_view name, int repeat) {
    PlayOn(alienShip.Get(), "alienShip", name, repeat);
}

float Alien::ShipDuration(std::string_view name) const {
    return DurationOn(alienShip.Get(), name);
}

// Without an alienPoint the boss's own position serves, so the flights still have a goal.
glm::vec3 Alien::PointPosition() const {
    return alienPoint ? alienPoint->transform().Position() : transform().Position();
}

// The one offset serves both axes: with the default 4, a point at (1, 2) gives (5, 6).
glm::vec3 Alien::WaitingPlace() const {
    glm::vec3 p = PointPosition();
    return {p.x + shipEnterOffsetX, p.y + shipEnterOffsetX, p.z};
}

eng::Tween Alien::FlyShip(const glm::vec3& to) {
    eng::GameObject* ship = Ship();
    if (!ship) return eng::Tween{};
    return eng::Tweens::Move(ship, to, shipEnterDuration);
}

// Parks the saucer before the shared entrance starts, since that entrance can lead on to GoToIdle,
// which flies it in from here.
void Alien::EnterScene(const glm::vec3& pos, eng::GameObject* parent, float timesScale) {
    PlayShip(Constants::AlienShipEnter, kLoop);
    if (eng::GameObject* ship = Ship()) ship->transform().SetPosition(WaitingPlace());
    Boss::EnterScene(pos, parent, timesScale);
}

eng::Routine Alien::GoToIdle(float timesScale) {
    // The flight is started before the clip and the sound and awaited after them, so all three run
    // together.
    eng::Tween in = FlyShip(PointPosition());
    PlayShip(Constants::AlienShipEnter, kLoop);
    PlayClip(&SoundController::AlienShip);
    co_await in.WaitForCompletion();

    PlayShip(Constants::AlienShipDown, kOnce);
    Play(Constants::BossGoToIdleAnim, kOnce);
    SetSpeed(timesScale);
    PlayClip(&SoundController::AlienLaserBeam);
    // The wait follows the saucer's clip, not the boss's. timesScale does not enter into it, as
    // SetSpeed acts on the boss's main skeleton alone.
    co_await eng::WaitForSeconds{ShipDuration(Constants::AlienShipDown)};

    // The question opens while the saucer flies off.
    StartIdle(1.0f);
    PlayClip(&SoundController::AlienShip);
    // Not awaited: the routine ends while the saucer is still on its way out.
    FlyShip(WaitingPlace());
    PlayShip(Constants::AlienShipEnterAlone, kLoop);
}

// The sequence gets the saucer's clip length as its wait and a fixed speed of 1, whatever
// timesScale the caller gave.
void Alien::Victory(std::function<void()> onAnimationComplete, float /*timesScale*/) {
    // No lock and no "Victory" yet: the saucer has to come first.
    StartRoutine(
        VictorySequence(ShipDuration(Constants::AlienShipUP), std::move(onAnimationComplete), 1.0f),
        "VictorySequence");
}

eng::Routine Alien::VictorySequence(float victoryAnimDuration,
                                    std::function<void()> onAnimationComplete, float timesScale) {
    if (eng::GameObject* ship = Ship()) ship->transform().SetPosition(WaitingPlace());
    PlayShip(Constants::AlienShipEnterAlone, kLoop);
    eng::Tween in = FlyShip(PointPosition());
    PlayClip(&SoundController::AlienShip);
    co_await in.WaitForCompletion();

    PlayShip(Constants::AlienShipUP, kOnce);
    PlayClip(&SoundController::AlienLaserBeam);
    Play(Constants::BossVictoryAnim, kOnce);
    SetSpeed(timesScale);
    co_await eng::WaitForSeconds{victoryAnimDuration};

    PlayShip(Constants::AlienShipEnter, kLoop);
    PlayClip(&SoundController::AlienShip);
    co_await FlyShip(WaitingPlace()).WaitForCompletion();

    if (onAnimationComplete) onAnimationComplete();
}

void Alien::OnVictory() {
    PelkoController* hero = Hero();
    eng::GameObject* ship = Ship();
    // With no hero to take or no saucer to take him, the game over is requested at once instead of
    // after the flights.
    if (!hero || !ship) {
        RequestGameOver();
        return;
    }
    glm::vec3 h = hero->transform().Position();
    // The saucer comes from the hero's upper left: a hero at (2, 0) and an offset of 4 put it at
    // (-2, 4).
    ship->transform().SetPosition({h.x - shipEnterOffsetX, h.y + shipEnterOffsetX, h.z});
    PlayShip(Constants::AlienShipEnter, kLoop);
    PlayClip(&SoundController::AlienShip);

    // The callbacks run after the flights, so they hold handles and look the objects up again. If
    // the boss, the hero or the saucer is gone by then, they call end at once and skip the rest.
    eng::Handle<Alien> self(this);
    eng::Handle<PelkoController> taken(hero);
    auto end = GameOverCallback();
    FlyShip({h.x, PointPosition().y, h.z}).OnComplete([self, taken, end] {
        Alien* a = self.Get();
        PelkoController* p = taken.Get();
        eng::GameObject* s = a ? a->Ship() : nullptr;
        if (!a || !p || !s) {
            end();
            return;
        }
        a->PlayShip(Constants::AlienShipUpSitting, kOnce);
        PlayClip(&SoundController::AlienLaserBeam);
        p->Afraid();
        PlayClip(&SoundController::PelkoScreamSound);
        p->SetEnabled(false);
        float up = a->ShipDuration(Constants::AlienShipUpSitting);
        // Shrinking and rising both last as long as the beam clip, so the hero reaches the saucer
        // at size 0 as the clip ends.
        eng::Tweens::Scale(&p->gameObject(), 0.0f, up);
        eng::Tweens::Move(&p->gameObject(), s->transform().Position(), up)
            .OnComplete([self, taken, end] {
                Alien* a2 = self.Get();
                PelkoController* p2 = taken.Get();
                eng::GameObject* s2 = a2 ? a2->Ship() : nullptr;
                if (!a2 || !p2 || !s2) {
                    end();
                    return;
                }
                a2->PlayShip(Constants::AlienShipEnter, kLoop);
                // As a child of the saucer the hero travels with it on the last flight.
                p2->transform().SetParent(&s2->transform(), true);
                PlayClip(&SoundController::AlienShip);
                glm::vec3 now = p2->transform().Position();
                // Leaves by the side it came from: from (2, 5) with an offset of 4 it flies to
                // (-2, 9), and the game over follows on arrival.
                a2->FlyShip({now.x - a2->shipEnterOffsetX, now.y + a2->shipEnterOffsetX, now.z})
                    .OnComplete(end);
            });
    });
}

eng::Routine Alien::Die(glm::vec3 /*dir*/, float /*strenght*/, eng::AudioClipPtr customSound,
                        std::function<void()> onDeath, float timesScale) {
    // Not thrown: the saucer fetches it.
    if (eng::GameObject* ship = Ship()) ship->transform().SetPosition(WaitingPlace());
    PlayShip(Constants::AlienShipEnterAlone, kLoop);
    eng::Tween in = FlyShip(PointPosition());
    PlayClip(&SoundController::AlienShip);
    co_await in.WaitForCompletion();

    // Called when the saucer has arrived, so one flight later than in Boss::Die, which calls it
    // right at the start.
    if (onDeath) onDeath();
    PlayShip(Constants::AlienShipUP, kOnce);
    PlayClip(&SoundController::AlienLaserBeam);
    Play(Constants::BossDeathAnim, kOnce);
    SetSpeed(timesScale);
    co_await eng::WaitForSeconds{ShipDuration(Constants::AlienShipUP)};

    PlayShip(Constants::AlienShipEnter, kLoop);
    PlayClip(&SoundController::AlienShip);
    co_await FlyShip(WaitingPlace()).WaitForCompletion();

    // Comes last, so that the saucer has flown off before the next level is requested.
    RequestNextLevel(std::move(customSound));
}

// Extends the base list instead of replacing it. A missing saucer is entered as null and a missing
// point as false, so the receiver can tell.
void Alien::DescribeNeeds(BossNeeds& needs) const {
    Boss::DescribeNeeds(needs);
    needs.skeletons.push_back(
        {"alienShip",
         alienShip.Get(),
         {Constants::AlienShipEnter, Constants::AlienShipEnterAlone, Constants::AlienShipDown,
          Constants::AlienShipUP, Constants::AlienShipUpSitting}});
    needs.parts.push_back({"alienPoint", static_cast<bool>(alienPoint)});
}

}  // namespace pelko
