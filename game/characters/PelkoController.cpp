/*
 * Turns requests from the game and the bosses into the hero's animations, sounds and timed
 * callbacks. Walking, running away and the plain death first make a sitting hero stand up and then
 * call themselves again, with isSitting_ and sitRoutine_ as the shared state. Deaths start an
 * animation and report back through DelayedDeath once its length has passed. Blobs are kept as
 * handles in tylarwis_, oldest first, and ResetPelko empties that list between runs.
 */
#include "game/characters/PelkoController.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/audio/SoundController.h"
#include "game/core/Constants.h"
#include "game/core/GameManager.h"

namespace pelko {

namespace {

constexpr int kLoop = 0;
constexpr int kOnce = 1;
// Seconds from the start of the head animation to its bang.
constexpr float kHeadExplodeSoundDelay = 0.75f;

// Takes a pointer to member, so the clip is read only once the controller is known to exist.
void PlayClip(eng::AudioClipPtr SoundController::*clip) {
    if (SoundController* sc = SoundController::Instance()) sc->PlaySound(sc->*clip);
}

}  // namespace

// Accepts null, so callers can pass a handle's Get() unchecked; a missing armature is logged and
// nothing plays.
void PelkoController::PlayOn(eng::Armature* armature, std::string_view name, int repeat) {
    if (!armature) {
        eng::Log::Error("PelkoController: no armature to play \"" + std::string(name) + "\"");
        return;
    }
    armature->Play(name, repeat);
}

// A missing armature counts as zero seconds: routines waiting on it still go on and run their
// callbacks.
float PelkoController::DurationOf(const eng::Armature* armature, std::string_view name) const {
    return armature ? armature->Duration(name) : 0.0f;
}

// At most one sit routine is tracked. Stopping a sit-up also drops its callback, which then does
// not run.
void PelkoController::StopSitRoutine() {
    if (sitRoutine_) StopRoutine(sitRoutine_);
    sitRoutine_.Reset();
}

// ---- posture ----

void PelkoController::StartMoving() {
    if (isSitting_) {
        // The second call finds isSitting_ false and goes straight to the walk.
        SitUp([this] { StartMoving(); });
        return;
    }
    PlayOn(animator.Get(), Constants::PelkoWalkAnim, kLoop);
}

void PelkoController::Stop() {
    // The walk is started first so that it is the animation being stopped, not whatever played
    // before.
    PlayOn(animator.Get(), Constants::PelkoWalkAnim, kLoop);
    if (animator) animator->StopAll();
}

void PelkoController::SitDown() {
    StopSitRoutine();
    if (!isSitting_) sitRoutine_ = StartRoutine(sitDownRoutine(), "sitDownRoutine");
}

// The callback runs only at the end of a sit-up started here. For a hero already on his feet it is
// dropped, so callers test isSitting_ first. A sit-down still in progress is cut short and he
// rises from there.
void PelkoController::SitUp(std::function<void()> OnComplete) {
    StopSitRoutine();
    if (isSitting_) sitRoutine_ = StartRoutine(sitUpRoutine(std::move(OnComplete)), "sitUpRoutine");
}

eng::Routine PelkoController::sitDownRoutine() {
    // Set before the wait, so a request to move during the animation already goes through SitUp.
    isSitting_ = true;
    // A sit-down that was the last animation played is not started again, but its full length is
    // still waited for.
    if (!animator || animator->LastAnimationName() != Constants::PelkoSitDownAnim)
        PlayOn(animator.Get(), Constants::PelkoSitDownAnim, kOnce);
    co_await eng::WaitForSeconds{DurationOf(animator.Get(), Constants::PelkoSitDownAnim)};
    PlayOn(animator.Get(), Constants::PelkoSitAnim, kLoop);
    sitRoutine_.Reset();
}

eng::Routine PelkoController::sitUpRoutine(std::function<void()> OnComplete) {
    PlayOn(animator.Get(), Constants::PelkoSitUpAnim, kOnce);
    co_await eng::WaitForSeconds{DurationOf(animator.Get(), Constants::PelkoSitUpAnim)};
    // Flag and handle are cleared before the callback, because it usually leads back into a method
    // that tests isSitting_. Were the flag still true, that method would ask for another sit-up
    // instead of moving on.
    isSitting_ = false;
    sitRoutine_.Reset();
    if (OnComplete) OnComplete();
}

void PelkoController::PelkoRunAway(float timeScale) {
    if (isSitting_) {
        SitUp([this, timeScale] { PelkoRunAway(timeScale); });
        return;
    }
    PlayOn(animator.Get(), Constants::PelkoRunScaredAnim, kLoop);
    if (animator) animator->SetPlaybackSpeed(timeScale);
}

void PelkoController::VictoryRun() {
    PlayClip(&SoundController::PelkoVictoryRunSound);
    PlayOn(animator.Get(), Constants::PelkoVictoryRunAnim, kLoop);
}

void PelkoController::EndVictoryRun(bool PlaySound) {
    PlayOn(animator.Get(), Constants::PelkoRunToWalkAnim, kOnce);
    if (PlaySound) PlayClip(&SoundController::PelkoHeadHitSound);
}

void PelkoController::Afraid() {
    PlayOn(animator.Get(), Constants::PelkoBombDeathAnim, kOnce);
}

// ---- deaths ----

void PelkoController::Die(std::function<void()> OnComplete) {
    if (isSitting_) {
        // The callback is handed on through the sit-up, so it fires only after both the standing
        // up and the death animation.
        SitUp([this, OnComplete = std::move(OnComplete)] { Die(OnComplete); });
        return;
    }
    PlayOn(animator.Get(), Constants::PelkoDeathAnim, kOnce);
    DestroyTylarwis();
    StartRoutine(
        DelayedDeath(DurationOf(animator.Get(), Constants::PelkoDeathAnim), std::move(OnComplete)),
        "DelayedDeath");
}

void PelkoController::DieHeadExploded(std::function<void()> OnComplete) {
    PlayOn(animator.Get(), Constants::PelkoHeadExplodeAnim, kOnce);
    DestroyTylarwis();
    // The sound has a routine of its own, so its delay does not push back the callback, which
    // follows the animation's length alone.
    if (SoundController* sc = SoundController::Instance())
        StartRoutine(PlaySoundDelayed(sc->PelkoHeadExplode, kHeadExplodeSoundDelay),
                     "PlaySoundDelayed");
    StartRoutine(DelayedDeath(DurationOf(animator.Get(), Constants::PelkoHeadExplodeAnim),
                              std::move(OnComplete)),
                 "DelayedDeath");
}

void PelkoController::DieFromHit(std::function<void()> OnComplete, float timeScale) {
    PlayOn(animator.Get(), Constants::PelkoHitDeathAnim, kOnce);
    PlayClip(&SoundController::pelkoOuch);
    if (animator) animator->SetPlaybackSpeed(timeScale);
    DestroyTylarwis();
    // The wait is the authored length, whatever the playback speed.
    StartRoutine(DelayedDeath(DurationOf(animator.Get(), Constants::PelkoHitDeathAnim),
                              std::move(OnComplete)),
                 "DelayedDeath");
}

void PelkoController::DieViaBomb(std::function<void()> OnComplete,
                                 std::function<void()> OnMiddleBoom) {
    StartRoutine(BombExplosion(std::move(OnComplete), std::move(OnMiddleBoom)), "BombExplosion");
}

// Drives only the explosion effect; the hero's own pose and blobs are not touched. OnMiddleBoom
// runs between the two halves of the effect and OnComplete after the second. Without the effect's
// armature both waits are zero and both callbacks still run.
eng::Routine PelkoController::BombExplosion(std::function<void()> OnComplete,
                                            std::function<void()> OnMiddleBoom) {
    // Switched on before playing, since the effect is inactive between bombs.
    if (boomAnimator) boomAnimator->gameObject().SetActive(true);
    PlayOn(boomAnimator.Get(), Constants::PelkoExplotionPreBoom, kOnce);
    co_await eng::WaitForSeconds{DurationOf(boomAnimator.Get(), Constants::PelkoExplotionPreBoom)};
    if (OnMiddleBoom) OnMiddleBoom();
    PlayOn(boomAnimator.Get(), Constants::PelkoExplotionAfterBoom, kOnce);
    StartRoutine(DelayedDeath(DurationOf(boomAnimator.Get(), Constants::PelkoExplotionAfterBoom),
                              std::move(OnComplete)),
                 "DelayedDeath");
}

eng::Routine PelkoController::DelayedDeath(float delay, std::function<void()> OnComplete) {
    co_await eng::WaitForSeconds{delay};
    if (OnComplete) OnComplete();
}

eng::Routine PelkoController::PlaySoundDelayed(eng::AudioClipPtr clip, float delay) {
    co_await eng::WaitForSeconds{delay};
    // Looked up again after the wait, as the controller may have gone meanwhile.
    if (SoundController* sc = SoundController::Instance()) sc->PlaySound(clip);
}

// ---- blobs ----

void PelkoController::SpawnTylarwi(int count) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->gameData) {
        eng::Log::Warning("PelkoController: no game data, no blobs");
        return;
    }
    const GameData& data = *gm->gameData;
    // Room is counted in list entries, including those whose blob is already destroyed. With a
    // limit of 10 and 8 entries, a request for 5 gives room 2 and spawns 2; a full list or a count
    // of zero or less spawns none.
    int room = data.maxTklarwiCount - static_cast<int>(tylarwis_.size());
    int n = std::min(count, room);
    if (n <= 0) return;
    if (twlarwiStartPositions.empty()) {
        eng::Log::Warning("PelkoController: no blob start positions on the hero");
        return;
    }
    eng::Random& random = eng::Random::Global();
    for (int i = 0; i < n; ++i) {
        // Points are drawn independently, so two blobs can start at the same one.
        const auto& point = twlarwiStartPositions[static_cast<size_t>(
            random.Range(0, static_cast<int>(twlarwiStartPositions.size())))];
        // A start point that no longer exists is replaced by the hero's own position.
        glm::vec3 pos = point ? point->transform().Position() : transform().Position();
        eng::GameObject* blob = scene().Instantiate(
            data.tklarwiPrefab.name, pos, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), twlarwiParent.Get());
        // An unknown template is already logged; nothing to count then.
        if (!blob) return;
        tylarwis_.emplace_back(blob);
    }
}

void PelkoController::RemoveTylarwi(int count) {
    // A negative count removes nothing, and one above the list's size removes them all.
    int n = std::clamp(count, 0, static_cast<int>(tylarwis_.size()));
    for (int i = 0; i < n; ++i) {
        if (eng::GameObject* blob = tylarwis_.front().Get()) scene().Destroy(blob);
        // The entry goes even when its blob is already gone, so dead handles use up the count too.
        tylarwis_.erase(tylarwis_.begin());
    }
}

// Leaves the list itself alone: the entries go on taking up room in SpawnTylarwi until
// RemoveTylarwi or ResetPelko drops them.
void PelkoController::DestroyTylarwis() {
    for (const auto& blob : tylarwis_)
        if (blob) scene().Destroy(blob.Get());
}

void PelkoController::ResetPelko() {
    Stop();
    if (boomAnimator) {
        boomAnimator->StopAll();
        boomAnimator->Reset();
        boomAnimator->gameObject().SetActive(false);
    }
    DestroyTylarwis();
    // Cleared only after the blobs are destroyed, since the handles are the way to reach them.
    tylarwis_.clear();
}

// ---- the news sign ----

void PelkoController::OnTriggerEnter2D(eng::GameObject& other) {
    // Touching anything but the sign has no effect.
    if (!other.CompareTag(Constants::MessageTag)) return;
    onMessageReached_.Invoke();
    if (GameManager* gm = GameManager::Instance()) gm->DisplayQuestion();
}

}  // namespace pelko
