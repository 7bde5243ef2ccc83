/*
 * Carries a boss from its entrance to the end of its fight by chaining tweens and routines, each
 * step starting the next from its completion. A walk-in ends in GoToIdle, then StartIdle, which
 * asks for the question. Defeat may first wait for a seated hero to stand, then sends him running
 * into the boss, and Die finally asks for the next level. Callbacks that can outlast their objects
 * hold handles and check them on arrival. The game manager, hero and sound player are looked up at
 * each use, and the lookups tolerate their absence.
 */
#include "game/characters/Boss.h"

#include <cmath>
#include <string>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "engine/loc/Localization.h"
#include "game/audio/SoundController.h"
#include "game/characters/PelkoController.h"
#include "game/core/Constants.h"
#include "game/core/GameManager.h"
#include "game/world/AutoRotator.h"
#include "game/world/Scroller.h"

namespace pelko {

namespace {

constexpr int kLoop = 0;
constexpr int kOnce = 1;

// A zero direction throws nowhere instead of producing NaNs.
glm::vec2 Normalised(const glm::vec2& v) {
    // The length is tested before dividing: (3, 4) has length 5 and gives (0.6, 0.8), while (0, 0)
    // comes back unchanged.
    float len = glm::length(v);
    return len > 0.0f ? v / len : glm::vec2(0.0f);
}

}  // namespace

// ---- helpers ----

PelkoController* Boss::Hero() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->pelko.As<PelkoController>() : nullptr;
}

// Takes a pointer to a clip field, so a caller can name a sound without holding a controller; the
// field is read only once an instance is known to exist.
void Boss::PlayClip(eng::AudioClipPtr SoundController::*clip) {
    if (SoundController* sc = SoundController::Instance()) sc->PlaySound(sc->*clip);
}

// A missing armature is logged and the sequence carries on, with DurationOf giving 0 for its
// waits.
void Boss::Play(std::string_view name, int repeat) {
    if (animator)
        animator->Play(name, repeat);
    else
        eng::Log::Error("Boss " + gameObject().name() + ": no armature for \"" + std::string(name) +
                        "\"");
}

void Boss::SetSpeed(float timesScale) {
    if (animator) animator->SetPlaybackSpeed(timesScale);
}

float Boss::DurationOf(std::string_view name) const {
    return animator ? animator->Duration(name) : 0.0f;
}

eng::GameObject* Boss::ArenaPart() {
    GameManager* gm = GameManager::Instance();
    Scroller* strip = gm ? gm->environment.As<Scroller>() : nullptr;
    if (!strip) return nullptr;
    ScrollingPart* part = strip->mainPart.Get();
    return part ? &part->gameObject() : nullptr;
}

void Boss::LockMainMenu() {
    if (GameManager* gm = GameManager::Instance()) gm->SetgoToMainMenuLocked(true);
}

// Listeners hear of the request before the manager acts on it; the other two requests keep the
// same order.
void Boss::RequestQuestion() {
    onQuestionRequested_.Invoke();
    if (GameManager* gm = GameManager::Instance()) gm->DisplayQuestion();
}

void Boss::RequestNextLevel(eng::AudioClipPtr customSound) {
    // The event gets the clip first because the manager call below moves it away; swapped,
    // listeners could receive an empty clip.
    onNextLevelRequested_.Invoke(customSound);
    if (GameManager* gm = GameManager::Instance()) gm->GoToNextLevel(std::move(customSound));
}

void Boss::RequestGameOver() {
    onGameOverRequested_.Invoke();
    if (GameManager* gm = GameManager::Instance()) gm->GameOver(nullptr);
}

// Holds a handle instead of `this`, so it may run after the boss is destroyed. In that case the
// manager is told directly and the game over event does not fire.
std::function<void()> Boss::GameOverCallback() {
    eng::Handle<Boss> self(this);
    return [self] {
        if (Boss* b = self.Get())
            b->RequestGameOver();
        else if (GameManager* gm = GameManager::Instance())
            gm->GameOver(nullptr);
    };
}

float Boss::TravelTime(float distance, float speed, std::string_view what) const {
    // Written as a negated comparison so that NaN, for which every comparison is false, is
    // rejected along with zero and negative speeds. Infinity needs the second test.
    if (!(speed > 0.0f) || !std::isfinite(speed)) {
        eng::Log::Error("Boss " + gameObject().name() + ": " + std::string(what) +
                        " must be above 0, not " + std::to_string(speed) +
                        "; the move ends at once");
        return 0.0f;
    }
    // Distance may carry a sign: -6 at speed 3 takes 2 seconds. A quotient too large for a float
    // becomes 0, so that no tween gets an endless duration.
    float t = std::abs(distance) / speed;
    return std::isfinite(t) ? t : 0.0f;
}

// Flips the sign of x only, so size is kept and a second call turns the object back.
void Boss::Mirror(eng::GameObject& obj) {
    glm::vec3 s = obj.transform().LocalScale();
    s.x = -s.x;
    obj.transform().SetLocalScale(s);
}

void Boss::PlayLooped(eng::AudioClipPtr SoundController::*clip) {
    if (SoundController* sc = SoundController::Instance()) sc->PlayLoopedSound(sc->*clip);
}

void Boss::StopLooped() {
    if (SoundController* sc = SoundController::Instance()) sc->StopLoopedSound();
}

bool Boss::IsGeorgian() {
    eng::Localization* loc = eng::Localization::Current();
    // No current language counts as not Georgian.
    return loc && loc->CurrentLanguage() == Constants::GeorgianLanguageName;
}

void Boss::PlayOn(eng::Armature* armature, std::string_view what, std::string_view name,
                  int repeat) {
    if (armature)
        armature->Play(name, repeat);
    else
        eng::Log::Error("Boss " + gameObject().name() + ": no " + std::string(what) +
                        " skeleton for \"" + std::string(name) + "\"");
}

float Boss::DurationOn(const eng::Armature* armature, std::string_view name) {
    return armature ? armature->Duration(name) : 0.0f;
}

// Appends to the lists instead of replacing them, so an override can call this and then add its
// own needs.
void Boss::DescribeNeeds(BossNeeds& needs) const {
    needs.skeletons.push_back(
        {"animator",
         animator.Get(),
         {Constants::BossEnterAnim, Constants::BossGoToIdleAnim, Constants::BossIdleAnim,
          Constants::BossVictoryAnim, Constants::BossDeathAnim}});
}

// ---- the shared life ----

void Boss::Start() {
    // Must be stored before ResetBoss, which moves the body to StartPosition; the other way round
    // the boss would jump to the world origin.
    glm::vec3 p = transform().Position();
    StartPosition = glm::vec2(p.x, p.y);
    ResetBoss();
}

void Boss::ResetBoss() {
    if (rb) rb->SetPosition(StartPosition);
}

void Boss::MoveTo(const glm::vec3& endPos, float duration, std::function<void()> OnComplete) {
    eng::Tweens::Move(&gameObject(), endPos, duration)
        .SetEase(eng::Ease::Linear)
        .OnComplete([done = std::move(OnComplete)] {
            if (done) done();
        });
}

void Boss::EnterScene(const glm::vec3& pos, eng::GameObject* parent, float timesScale) {
    transform().SetParent(parent ? &parent->transform() : nullptr, true);
    Play(Constants::BossEnterAnim, kLoop);
    SetSpeed(timesScale);
    // A boss riding in with the arena is only placed here. No move is started, so settling into
    // idle, and with it the question, waits for a call to StartGoingaToIdle.
    if (insertIntoEnvironment) {
        transform().SetPosition(pos);
        return;
    }
    MoveTo(pos, enterDuration, [this, timesScale] { StartGoingaToIdle(timesScale); });
}

eng::RoutineHandle Boss::StartGoingaToIdle(float timesScale) {
    return StartRoutine(GoToIdle(timesScale), "GoToIdle");
}

eng::Routine Boss::GoToIdle(float timesScale) {
    Play(Constants::BossGoToIdleAnim, kOnce);
    SetSpeed(timesScale);
    co_await eng::WaitForSeconds{DurationOf(Constants::BossGoToIdleAnim)};
    // Idle always runs at the authored speed.
    StartIdle(1.0f);
}

// Every call also requests a question, so this is not a way to merely restore the idle pose.
void Boss::StartIdle(float timesScale) {
    Play(Constants::BossIdleAnim, kLoop);
    SetSpeed(timesScale);
    RequestQuestion();
}

void Boss::Victory(std::function<void()> onAnimationComplete, float timesScale) {
    LockMainMenu();
    Play(Constants::BossVictoryAnim, kOnce);
    SetSpeed(timesScale);
    // The sequence is told the animation's length and runs at 1.0; timesScale affects only the
    // victory animation started above.
    StartRoutine(VictorySequence(DurationOf(Constants::BossVictoryAnim),
                                 std::move(onAnimationComplete), 1.0f),
                 "VictorySequence");
}

void Boss::Shoot(eng::GameObject* target, std::function<void()> onHit, float timesScale) {
    Play(Constants::BossShootAnim, kOnce);
    SetSpeed(timesScale);
    // Wraps the callback so that every path below can call it without testing for an empty one.
    auto hit = [onHit] {
        if (onHit) onHit();
    };
    if (!target) {
        // Without a target the sequence would never end; the hit counts at once.
        eng::Log::Error("Boss " + gameObject().name() + ": shot without a target");
        hit();
        return;
    }
    glm::vec3 from = bulletPoint ? bulletPoint->transform().Position() : transform().Position();
    eng::GameObject* bullet =
        scene().Instantiate(bulletPrefab.name, from, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), nullptr);
    if (!bullet) {
        hit();  // the unknown template is already logged
        return;
    }
    // Read once at the moment of firing: the bullet flies to this spot and does not follow a
    // target that moves.
    glm::vec3 to = target->transform().Position();
    // Turns the bullet's local right along the line to the target, so its art has to point right.
    bullet->transform().SetRight(to - transform().Position());

    // The landing callback captures a handle and copies of the flags, never the boss, so the hit
    // still counts if the boss is gone by then.
    eng::Handle<eng::GameObject> shot(bullet);
    bool addBody = addRigidbodyAfterHit;
    bool stick = makeObjectPelkoChild;
    eng::Tweens::Move(bullet, to, bulletHitDuration)
        .SetEase(eng::Ease::Linear)
        .OnComplete([shot, addBody, stick, hit] {
            eng::GameObject* b = shot.Get();
            if (!b) return;
            if (addBody) {
                b->AddComponent<eng::Rigidbody2D>();
                if (eng::GameObject* arena = ArenaPart())
                    b->transform().SetParent(&arena->transform(), true);
            }
            // Stops the spin on landing, which matters for a bullet that stays in the scene.
            if (AutoRotator* spin = b->GetComponent<AutoRotator>()) b->scene().Destroy(spin);
            // Runs after the arena step, so with both flags set the bullet ends up under the
            // hero's bulletParent when there is one.
            if (stick) {
                PelkoController* hero = Hero();
                if (hero && hero->bulletParent)
                    b->transform().SetParent(&hero->bulletParent->transform(), true);
            }
            if (!addBody && !stick) b->scene().Destroy(b);
            hit();
        });
}

// Returns true when the defeat has been postponed, and the caller must then stop. The callback
// calls Defeat again with the same arguments, which relies on the hero no longer counting as
// seated by then; otherwise he would be asked to stand once more.
bool Boss::StandHeroUpFirst(const std::function<void()>& onDeath, float timesScale,
                            const eng::AudioClipPtr& customSound) {
    PelkoController* hero = Hero();
    if (!hero || !hero->isSitting()) return false;
    eng::Handle<Boss> self(this);
    hero->SitUp([self, onDeath, timesScale, customSound] {
        if (Boss* b = self.Get()) b->Defeat(onDeath, timesScale, customSound);
    });
    return true;
}

void Boss::Defeat(std::function<void()> onDeath, float timesScale, eng::AudioClipPtr customSound) {
    LockMainMenu();
    if (StandHeroUpFirst(onDeath, timesScale, customSound)) return;
    PelkoController* hero = Hero();

    GameManager* gm = GameManager::Instance();
    // Without game data both direction and strength are zero, so the boss dies where it stands.
    glm::vec2 throwDir = gm && gm->gameData ? gm->gameData->bossThrowDirection : glm::vec2(0.0f);
    float strength = gm && gm->gameData ? gm->gameData->bossThrowstrenght : 0.0f;
    glm::vec3 dir(Normalised(throwDir), 0.0f);

    if (customDeath || !hero) {
        StartRoutine(Die(dir, strength, std::move(customSound), std::move(onDeath), timesScale),
                     "Die");
        return;
    }

    // The hero runs into the boss; the boss dies when he gets there.
    hero->VictoryRun();
    float hitX = pelkoHitPos ? pelkoHitPos->transform().Position().x : transform().Position().x;
    float runDuration = gm && gm->gameData ? gm->gameData->pelkoHitDuration : 0.0f;
    // Boss and hero are held separately because either may vanish during the run: a lost boss
    // still lets the hero end his run, and a lost hero does not stop the death.
    eng::Handle<Boss> self(this);
    eng::Handle<PelkoController> runner(hero);
    eng::Tweens::MoveX(&hero->gameObject(), hitX, runDuration)
        .SetEase(eng::Ease::Linear)
        .OnComplete([self, runner, dir, strength, customSound, onDeath, timesScale] {
            if (Boss* b = self.Get())
                b->StartRoutine(b->Die(dir, strength, customSound, onDeath, timesScale), "Die");
            if (PelkoController* h = runner.Get()) h->EndVictoryRun(true);
        });
}

eng::Routine Boss::Die(glm::vec3 dir, float strenght, eng::AudioClipPtr customSound,
                       std::function<void()> onDeath, float timesScale) {
    Play(Constants::BossDeathAnim, kOnce);
    // The beaten boss is the climax of the fight: its fall is drawn out over the whole wait, so
    // that it fades just as the victory panel arrives instead of leaving seconds of empty road.
    const float fall = DurationOf(Constants::BossDeathAnim);
    // With the default 3 seconds this leaves 2.75 for the fall.
    const float shown = deathDuration - kDeathSettle;
    // A death with a speed of its own (the robot's double speed) keeps it.
    const bool ownSpeed = timesScale != 1.0f;
    // A fall of 1.1 seconds shown over 2.75 plays at speed 0.4. A fall already longer than the
    // time shown is not sped up, and the two comparisons also keep zero or negative values out of
    // the division.
    SetSpeed(!ownSpeed && fall > 0.0f && shown > fall ? fall / shown : timesScale);
    // The blow knocks it back; the drag keeps the throw short enough to stay in sight.
    if (rb) {
        // An impulse changes speed by strength over mass; the floor keeps a massless body from
        // dividing by zero.
        const float speed = strenght / std::max(rb->mass(), 1e-3f);
        // Under linear drag a body coasts for speed / drag in all. Strength 7 on mass 2 gives
        // speed 3.5 and drag 10, hence 0.35 units whatever the strength.
        rb->SetDrag(speed / kKnockBackDistance);
        rb->AddForce(strenght * Normalised(glm::vec2(dir)), eng::ForceMode::Impulse);
    }
    // Runs as the death begins, not after it; only the next level waits for deathDuration.
    if (onDeath) onDeath();
    CheerHero();
    co_await eng::WaitForSeconds{deathDuration};
    RequestNextLevel(std::move(customSound));
}

void Boss::CheerHero() {
    PelkoController* hero = Hero();
    if (!hero) return;
    // Two hops on the spot once his run has turned back into a walk.
    eng::GameObject* h = &hero->gameObject();
    // The landing spot is read now, before the delay, so he must already have stopped where he is
    // to hop.
    eng::Tweens::Jump(h, h->transform().Position(), kCheerHeight, 2, kCheerDuration)
        .SetDelay(kCheerDelay);
}

}  // namespace pelko
