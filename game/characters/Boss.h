#pragma once
// The shared life of a boss: walking in (or riding in with the arena), settling into its idle
// pose and asking its question, shooting at the hero, winning, and losing with the hero's
// victory run and a death that leads to the next level. Each boss says how it wins
// (VictorySequence) and how the hero dies afterwards (OnVictory).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/Armature.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/core/GameData.h"
#include "game/core/SceneRoles.h"

namespace pelko {

class GameManager;
class PelkoController;
class SoundController;

// What a boss class needs of its template: the animations it plays on each of its skeletons, the
// speeds its sequences divide by and the templates it creates. The content validator reads it.
struct BossNeeds {
    struct Skeleton {
        std::string what;  // "animator", "alienShip", ...
        const eng::Armature* armature = nullptr;
        std::vector<std::string_view> animations;
    };
    struct Speed {
        std::string what;
        float value = 0.0f;
    };
    struct Part {
        std::string what;
        bool wired = false;
    };
    std::vector<Skeleton> skeletons;
    std::vector<Speed> speeds;           // each must be above 0
    std::vector<std::string> templates;  // each must exist
    std::vector<Part> parts;             // scene objects of the template the class moves
};

class Boss : public GameBoss {
public:
    // ---- designer-set on the boss template ----
    float enterDuration = 2.0f;  // seconds of the walk-in
    eng::Handle<eng::Rigidbody2D> rb;
    eng::Handle<eng::GameObject> pelkoHitPos;  // its x is where the hero runs to
    bool customDeath = false;                  // thrown at once, without the hero's run
    float deathDuration = 3.0f;                // from the start of the death to the next level
    // The defeat's staging.
    static constexpr float kKnockBackDistance = 0.35f;  // world units the death blow carries
    static constexpr float kDeathSettle = 0.25f;        // the faded boss's beat before the panel
    static constexpr float kCheerHeight = 0.6f;
    static constexpr float kCheerDuration = 0.9f;
    static constexpr float kCheerDelay = 0.55f;
    TemplateRef bulletPrefab;
    eng::Handle<eng::GameObject> bulletPoint;
    float bulletHitDuration = 0.5f;
    bool makeObjectPelkoChild = false;  // the projectile stays on the hero
    bool addRigidbodyAfterHit = false;  // the projectile falls and scrolls away with the arena
    // World x and y when the boss started in the scene.
    glm::vec2 StartPosition{0.0f};

    // The start-up step: remembers StartPosition, then ResetBoss.
    void Start() override;

    void EnterScene(const glm::vec3& pos, eng::GameObject* parent, float timesScale) override;
    eng::RoutineHandle StartGoingaToIdle(float timesScale) override;
    virtual void StartIdle(float timesScale);
    void Victory(std::function<void()> onAnimationComplete, float timesScale) override;
    virtual void Shoot(eng::GameObject* target, std::function<void()> onHit, float timesScale);
    void Defeat(std::function<void()> onDeath, float timesScale,
                eng::AudioClipPtr customSound) override;
    // The death routine; callers start it on the boss.
    virtual eng::Routine Die(glm::vec3 dir, float strenght, eng::AudioClipPtr customSound,
                             std::function<void()> onDeath, float timesScale);

    void MoveTo(const glm::vec3& endPos, float duration,
                std::function<void()> OnComplete) override;
    void ResetBoss() override;

    // Lists what this class plays, divides by and creates (the base: the shared animations).
    virtual void DescribeNeeds(BossNeeds& needs) const;

    // Fired just before the boss asks the game manager for its question, for the next level
    // and for the end of the game; the manager is called directly. For tools, the bot and tests.
    eng::Event<>& OnQuestionRequested() { return onQuestionRequested_; }
    eng::Event<eng::AudioClipPtr>& OnNextLevelRequested() { return onNextLevelRequested_; }
    eng::Event<>& OnGameOverRequested() { return onGameOverRequested_; }

protected:
    virtual eng::Routine GoToIdle(float timesScale);
    // Must end by running onAnimationComplete.
    virtual eng::Routine VictorySequence(float victoryAnimDuration,
                                         std::function<void()> onAnimationComplete,
                                         float timesScale) = 0;

    // The game manager's current hero, or null.
    static PelkoController* Hero();
    static void PlayClip(eng::AudioClipPtr SoundController::*clip);
    void Play(std::string_view name, int repeat);
    void SetSpeed(float timesScale);
    float DurationOf(std::string_view name) const;
    // The hero's hops over a beaten boss.
    void CheerHero();
    // The environment strip's current main segment, or null.
    static eng::GameObject* ArenaPart();
    void LockMainMenu();
    // A seated hero stands up before a defeat; the defeat then runs again (this class's own).
    // True when it waits for him.
    bool StandHeroUpFirst(const std::function<void()>& onDeath, float timesScale,
                          const eng::AudioClipPtr& customSound);
    void RequestQuestion();
    void RequestNextLevel(eng::AudioClipPtr customSound);
    void RequestGameOver();
    // A callback that ends the game, even if this boss is gone by then.
    std::function<void()> GameOverCallback();
    // Seconds to cover `distance` at `speed`. A speed that is not above 0 would never arrive
    // and leave the ending (and the home button) stuck: the move then ends at once, logged.
    float TravelTime(float distance, float speed, std::string_view what) const;
    // The hero mirrored: he turns round to flee.
    static void Mirror(eng::GameObject& obj);
    static void PlayLooped(eng::AudioClipPtr SoundController::*clip);
    static void StopLooped();
    // The language test of the bosses with a closing sound of their own.
    static bool IsGeorgian();
    // Plays on a skeleton of the template other than `animator`, logging a missing one.
    void PlayOn(eng::Armature* armature, std::string_view what, std::string_view name, int repeat);
    static float DurationOn(const eng::Armature* armature, std::string_view name);

private:
    eng::Event<> onQuestionRequested_;
    eng::Event<eng::AudioClipPtr> onNextLevelRequested_;
    eng::Event<> onGameOverRequested_;
};

}  // namespace pelko
