#pragma once
// The hero. He stands still while the world scrolls past him; the controller picks his
// animations, keeps his sitting state, owns the blobs that stick to him and offers the deaths
// the game manager and the bosses ask for.
#include <functional>
#include <vector>

#include "engine/anim/Armature.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "game/core/SceneRoles.h"

namespace pelko {

class PelkoController : public GameHero {
public:
    // ---- wired on the character template ----
    eng::Handle<eng::GameObject> bulletHitPoint;   // where a boss's projectile flies to
    eng::Handle<eng::GameObject> bulletParent;     // a projectile that sticks is attached here
    eng::Handle<eng::GameObject> coronaLandPoint;  // where the virus boss lands on him
    eng::Handle<eng::GameObject> twlarwiParent;    // parent of new blobs
    std::vector<eng::Handle<eng::GameObject>> twlarwiStartPositions;
    eng::Handle<eng::Armature> boomAnimator;  // the explosion effect, inactive until a bomb

    // True from the first step of sitting down until he is fully up again.
    bool isSitting() const override { return isSitting_; }
    // The sit-down or sit-up routine in progress, if any.
    const eng::RoutineHandle& sitRoutine() const { return sitRoutine_; }
    // Blobs stuck to him, oldest first (a death destroys them but keeps the entries).
    const std::vector<eng::Handle<eng::GameObject>>& tylarwis() const { return tylarwis_; }

    void StartMoving() override;
    void Stop() override;
    void SitDown() override;
    void SitUp(std::function<void()> OnComplete) override;
    void PelkoRunAway(float timeScale);
    void VictoryRun();
    void EndVictoryRun(bool PlaySound);
    void Die(std::function<void()> OnComplete) override;
    void DieHeadExploded(std::function<void()> OnComplete);
    void DieFromHit(std::function<void()> OnComplete, float timeScale);
    void Afraid();
    void DieViaBomb(std::function<void()> OnComplete, std::function<void()> OnMiddleBoom);
    // Waits `delay` seconds of game time, then runs the callback if any.
    eng::Routine DelayedDeath(float delay, std::function<void()> OnComplete);
    void SpawnTylarwi(int count);
    void RemoveTylarwi(int count);
    void ResetPelko();

    // Fired when the news sign reaches him, just before the question is asked for. The game
    // manager is called directly; this is for tools, the bot and tests.
    eng::Event<>& OnMessageReached() { return onMessageReached_; }

    void OnTriggerEnter2D(eng::GameObject& other) override;

private:
    eng::Routine sitDownRoutine();
    eng::Routine sitUpRoutine(std::function<void()> OnComplete);
    eng::Routine BombExplosion(std::function<void()> OnComplete,
                               std::function<void()> OnMiddleBoom);
    eng::Routine PlaySoundDelayed(eng::AudioClipPtr clip, float delay);
    void PlayOn(eng::Armature* armature, std::string_view name, int repeat);
    float DurationOf(const eng::Armature* armature, std::string_view name) const;
    void DestroyTylarwis();
    void StopSitRoutine();

    eng::RoutineHandle sitRoutine_;
    bool isSitting_ = false;
    std::vector<eng::Handle<eng::GameObject>> tylarwis_;
    eng::Event<> onMessageReached_;
};

}  // namespace pelko
