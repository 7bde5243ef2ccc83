/*
 * Follows a boss through its shared stages: entry and question, defeat with the hero's run and the
 * throw, victory by projectile, and the shot on its own. The tests call the boss directly and
 * advance game time until an animation name or a counted request shows that the next stage has
 * begun. Listeners added by the fixture record those requests with their times, which are compared
 * with sums of known durations. The systems, templates, manager and hero have to exist before a
 * boss is spawned, and the boss gets one step to start up before a test drives it.
 */
#include "game/characters/Boss.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/characters/CharacterTemplates.h"
#include "game/characters/PelkoController.h"
#include "game/characters/Quorlin.h"
#include "game/characters/Smegol.h"
#include "game/core/Constants.h"
#include "game/core/GameManager.h"
#include "game/world/AutoRotator.h"
#include "game/world/Scroller.h"
#include "game/world/ScrollingPart.h"
#include "support/EngineFixture.h"

namespace pelko::test {
namespace {

// The expected times below belong to these fixture rigs. If an animation there changes length, its
// constant here has to change with it.
const std::filesystem::path kCharacterRigs =
    std::filesystem::path(PELKO_TEST_FIXTURES) / "rigs" / "characters";

// Lengths of the fixture rigs' animations.
constexpr float kGoToIdle = 0.5f;
// The rock leaves the hand only after this animation, so it is the first part of each time
// measured in the victory test.
constexpr float kVictory = 0.8f;
constexpr float kHeroSitUp = 0.5f;
constexpr float kHeroSitDown = 0.4f;
// Lies between the hit and the game-over request, while the hero goes down.
constexpr float kHeroMaxDown = 1.2f;
constexpr float kRunDuration = 0.3f;  // the configuration's pelkoHitDuration here
// About 0.042 s, two and a half frames at 60 per second. It is doubled where two stages follow
// each other.
constexpr float kFrames = 2.5f / 60.0f;

const glm::vec3 kBossEnd{1.2f, -2.0f, 0.0f};
// Bosses start here, 3.3 units to the right of their fighting place, so an entry that does not
// move them cannot pass.
const glm::vec3 kBossParentPos{4.5f, -2.0f, 0.0f};
const glm::quat kNoTurn{1.0f, 0.0f, 0.0f, 0.0f};

// What the boss asked of the game manager, by its own events.
struct Requests {
    int questions = 0;
    int nextLevels = 0;
    int gameOvers = 0;
    // Holds the time of the latest request, or -1 while there has been none.
    float nextLevelAt = -1.0f;
    float gameOverAt = -1.0f;
};

// Holds one boss fight without a level around it. SetUp prepares the manager and the hero, Spawn
// adds the boss under bossParent and connects its requests to the counters, and the helpers read
// the state through animation names and objects in the scene.
class BossTest : public EngineTest {
protected:
    eng::PhysicsWorld& physics = engine.EmplaceSystem<eng::PhysicsWorld>();
    eng::TweenManager& tweens = engine.EmplaceSystem<eng::TweenManager>();
    GameManager* manager = nullptr;
    PelkoController* hero = nullptr;
    eng::GameObject* bossParent = nullptr;
    Requests asked;

    void SetUp() override {
        RegisterCharacterTemplates(engine.Templates(), kCharacterRigs);
        // The manager lends its configuration, hero and lock; no menu, no level of its own.
        manager = scene.CreateObject("GameManager")->AddComponent<GameManager>();
        manager->SetEnabled(false);
        auto data = std::make_shared<GameData>();
        data->pelkoHitDuration = kRunDuration;
        // Deliberately longer than one unit, at about 2.83. A throw that forgot to normalise it
        // would have a strength of about 17 instead of 6, which the custom death test would catch.
        data->bossThrowDirection = {2.0f, 2.0f};
        data->bossThrowstrenght = 6.0f;
        manager->gameData = data;
        eng::GameObject* h = scene.Instantiate("Pelko", glm::vec3(-1.4f, -2.0f, 0.0f), kNoTurn);
        ASSERT_NE(h, nullptr);
        hero = h->GetComponent<PelkoController>();
        manager->pelko = hero;
        bossParent = scene.CreateObject("BossParent");
        bossParent->transform().SetPosition(kBossParentPos);
    }

    // The listeners are connected before the start-up step, so a request made too early would be
    // counted as well.
    template <typename B>
    B* Spawn(const char* templateName) {
        eng::GameObject* obj = scene.Instantiate(templateName, kBossParentPos, kNoTurn, bossParent);
        EXPECT_NE(obj, nullptr);
        if (!obj) return nullptr;
        B* boss = obj->GetComponent<B>();
        EXPECT_NE(boss, nullptr);
        boss->OnQuestionRequested().AddListener([this] { ++asked.questions; });
        boss->OnNextLevelRequested().AddListener([this](const eng::AudioClipPtr&) {
            ++asked.nextLevels;
            asked.nextLevelAt = eng::Time::GameTime();
        });
        boss->OnGameOverRequested().AddListener([this] {
            ++asked.gameOvers;
            asked.gameOverAt = eng::Time::GameTime();
        });
        engine.Step();  // the start-up step
        return boss;
    }

    static const std::string& Anim(const Boss& b) { return b.animator->LastAnimationName(); }
    const std::string& HeroAnim() const { return hero->animator->LastAnimationName(); }
    bool RunUntil(const std::function<bool()>& done, float max = 10.0f) {
        return engine.RunUntil(done, max);
    }
    // Waits 0.5 s for an animation of 0.4 s and then checks that he sits. Tests that use this read
    // the clock afterwards, so sitting down is not part of their times.
    void SeatHero() {
        hero->SitDown();
        engine.RunSeconds(kHeroSitDown + 0.1f);
        ASSERT_EQ(HeroAnim(), Constants::PelkoSitAnim);
    }
    // Projectiles in flight or left behind.
    std::vector<eng::GameObject*> Projectiles(const char* name) const {
        std::vector<eng::GameObject*> out;
        // Searches by armature and then by object name. Objects already marked as destroyed are
        // left out, since they can still turn up in the scene. The result holds plain pointers, so
        // a caller that goes on stepping should keep a handle if the projectile may vanish.
        for (eng::Armature* a : scene.FindObjectsOfType<eng::Armature>(true))
            if (a->gameObject().name() == name && !a->gameObject().IsDestroyed())
                out.push_back(&a->gameObject());
        return out;
    }
};

TEST_F(BossTest, StartUpRemembersWhereTheBossStoodAndResetPutsItBack) {
    auto* boss = Spawn<Smegol>("Smegol");
    EXPECT_EQ(boss->StartPosition, glm::vec2(kBossParentPos));
    EXPECT_EQ(boss->bulletPrefab.name, "SmegolProjectile");
    ASSERT_TRUE(boss->rb);
    boss->transform().SetPosition({0.0f, 0.0f, 0.0f});
    // Half a second is long enough for gravity to move a body that is free to fall. The exact
    // comparison after it shows that the rigidbody is held still before the throw.
    engine.RunSeconds(0.5f);
    EXPECT_EQ(boss->transform().Position(), glm::vec3(0.0f)) << "no fall before the death";
    boss->ResetBoss();
    EXPECT_EQ(glm::vec2(boss->transform().Position()), glm::vec2(kBossParentPos));
    EXPECT_EQ(boss->animator->sortingLayer, kCharacterSortingLayer);
}

struct EnterCase {
    // Scales the playback of the entry animations only. The walk and the wait after it last
    // equally long at each speed.
    float timesScale;
};

// The case's name in test listings instead of its bytes.
void PrintTo(const EnterCase& c, std::ostream* os) {
    *os << "speed x" << c.timesScale;
}

class BossEnterTest : public BossTest, public ::testing::WithParamInterface<EnterCase> {};

// Follows the entry stage by stage: the walk to the place, the change to idle, then the question.
// Each stage is recognised by the animation it starts, and the clock is checked at each change.
TEST_P(BossEnterTest, WalkingBossEndsInIdleAndAsksItsQuestion) {
    const float speed = GetParam().timesScale;
    auto* boss = Spawn<Smegol>("Smegol");
    float start = eng::Time::GameTime();
    boss->EnterScene(kBossEnd, bossParent, speed);
    EXPECT_EQ(Anim(*boss), Constants::BossEnterAnim);
    EXPECT_FLOAT_EQ(boss->animator->PlaybackSpeed(), speed);
    ASSERT_TRUE(RunUntil([&] { return Anim(*boss) == Constants::BossGoToIdleAnim; }));
    // The same duration is expected at speed 1 and at speed 2, so the move must not be divided by
    // the playback speed.
    EXPECT_NEAR(eng::Time::GameTime() - start, boss->enterDuration, kFrames);
    ExpectVec(boss->transform().Position(), kBossEnd);
    EXPECT_FLOAT_EQ(boss->animator->PlaybackSpeed(), speed);
    EXPECT_EQ(asked.questions, 0);

    // At speed 2 the change to idle has played through after 0.25 s, but the question still comes
    // 0.5 s after the arrival.
    ASSERT_TRUE(RunUntil([&] { return asked.questions > 0; }));
    EXPECT_NEAR(eng::Time::GameTime() - start, boss->enterDuration + kGoToIdle, 2 * kFrames)
        << "the go-to-idle wait is not scaled by the playback speed";
    EXPECT_EQ(Anim(*boss), Constants::BossIdleAnim);
    EXPECT_FLOAT_EQ(boss->animator->PlaybackSpeed(), 1.0f) << "idle at the authored speed";
    EXPECT_TRUE(boss->animator->isPlaying());
    // Two more seconds would show a question asked twice.
    engine.RunSeconds(2.0f);
    EXPECT_EQ(asked.questions, 1);
    EXPECT_EQ(boss->transform().Parent(), &bossParent->transform());
}

INSTANTIATE_TEST_SUITE_P(Speeds, BossEnterTest,
                         ::testing::Values(EnterCase{1.0f}, EnterCase{2.0f}));

// With insertIntoEnvironment set, EnterScene places the boss and hangs it on the given parent, but
// does not walk it in or ask. The caller has to bring it forward with MoveTo and then start the
// change to idle itself.
TEST_F(BossTest, BossInsideTheArenaOnlyTakesItsPlaceUntilToldToGoIdle) {
    auto* boss = Spawn<Quorlin>("Quorlin");
    boss->insertIntoEnvironment = true;
    eng::GameObject* edge = scene.CreateObject("RightEdge");
    edge->transform().SetPosition({6.0f, -2.0f, 0.0f});
    boss->EnterScene({6.5f, -2.0f, 0.0f}, edge, 1.0f);
    ExpectVec(boss->transform().Position(), {6.5f, -2.0f, 0.0f});
    EXPECT_EQ(boss->transform().Parent(), &edge->transform());
    // A normal entry would have asked its question 0.5 s after enterDuration, so the silence over
    // 3 s means that the boss really is waiting.
    engine.RunSeconds(boss->enterDuration + 3.0f);
    EXPECT_EQ(Anim(*boss), Constants::BossEnterAnim);
    EXPECT_EQ(asked.questions, 0);

    bool arrived = false;
    boss->MoveTo(kBossEnd, 1.0f, [&] { arrived = true; });
    ASSERT_TRUE(RunUntil([&] { return arrived; }, 2.0f));
    ExpectVec(boss->transform().Position(), kBossEnd);

    // The handle follows the routine: it is running as soon as it is returned and has ended by the
    // time the question is seen.
    eng::RoutineHandle idle = boss->StartGoingaToIdle(1.0f);
    EXPECT_TRUE(idle.IsRunning());
    ASSERT_TRUE(RunUntil([&] { return asked.questions > 0; }, 2.0f));
    EXPECT_FALSE(idle.IsRunning());
    EXPECT_EQ(Anim(*boss), Constants::BossIdleAnim);
}

// Two chains run at once here. The boss staggers immediately, while the hero first stands up and
// then runs in; his arrival is what starts the death.
TEST_F(BossTest, DefeatWaitsForTheSeatedHeroThenHeRunsInAndTheBossDies) {
    auto* boss = Spawn<Smegol>("Smegol");
    boss->transform().SetPosition(kBossEnd);
    SeatHero();
    float start = eng::Time::GameTime();
    boss->Defeat(nullptr, 1.0f, nullptr);
    EXPECT_TRUE(manager->goToMainMenuLocked());
    EXPECT_EQ(Anim(*boss), Constants::PreDeath) << "the stagger starts at once";
    EXPECT_EQ(HeroAnim(), Constants::PelkoSitUpAnim);

    ASSERT_TRUE(RunUntil([&] { return HeroAnim() == Constants::PelkoVictoryRunAnim; }));
    EXPECT_NEAR(eng::Time::GameTime() - start, kHeroSitUp, kFrames);
    EXPECT_NE(Anim(*boss), Constants::BossDeathAnim);

    // Read while the boss still stands. The throw moves him later, and this is the x at which the
    // hero has to stop.
    float hitX = boss->pelkoHitPos->transform().Position().x;
    ASSERT_TRUE(RunUntil([&] { return Anim(*boss) == Constants::BossDeathAnim; }));
    // Standing up takes 0.5 s and the run 0.3 s, so the death is due at 0.8 s.
    EXPECT_NEAR(eng::Time::GameTime() - start, kHeroSitUp + kRunDuration, 2 * kFrames);
    EXPECT_NEAR(hero->transform().Position().x, hitX, 1e-3f);
    EXPECT_FLOAT_EQ(hero->transform().Position().y, -2.0f);
    EXPECT_EQ(HeroAnim(), Constants::PelkoRunToWalkAnim);
    float deathAt = eng::Time::GameTime();

    ASSERT_TRUE(RunUntil([&] { return asked.nextLevels > 0; }));
    // The wait for the next level counts from the start of the death, not from the call of Defeat.
    EXPECT_NEAR(asked.nextLevelAt - deathAt, boss->deathDuration, kFrames);
    EXPECT_EQ(asked.nextLevels, 1) << "the whole defeat ran once";
    EXPECT_GT(boss->transform().Position().x, kBossEnd.x) << "thrown up and away";
    EXPECT_GT(boss->transform().Position().y, kBossEnd.y);
}

TEST_F(BossTest, CustomDeathThrowsAtOnceWithoutTheHerosRun) {
    auto* boss = Spawn<Smegol>("Smegol");
    boss->customDeath = true;
    boss->transform().SetPosition(kBossEnd);
    engine.Step();
    // He is set walking so that the end of the test can show he was left alone: a defeat with his
    // run would have changed his animation.
    hero->StartMoving();
    float start = eng::Time::GameTime();
    int deaths = 0;
    boss->Defeat([&] { ++deaths; }, 1.0f, nullptr);
    EXPECT_EQ(Anim(*boss), Constants::BossDeathAnim);
    // The callback has already run when Defeat returns, since with customDeath there is no hero to
    // wait for.
    EXPECT_EQ(deaths, 1);
    // The impulse of the configured strength (mass 1), along the normalised direction; the
    // knock-back's drag brings the boss to rest nearby, in sight, rather than out of view.
    const glm::vec3 from = boss->transform().Position();
    engine.Step();
    glm::vec2 v = boss->rb->velocity();
    // Equal parts in the direction must stay equal in the velocity. Its length may be anywhere
    // above 3 and up to 6, because the drag has already taken something off within the first step.
    EXPECT_NEAR(v.x, v.y, 1e-3f) << "along the normalised direction";
    EXPECT_GT(glm::length(v), 3.0f) << "the configured strength";
    EXPECT_LE(glm::length(v), 6.0f + 1e-3f);
    engine.RunSeconds(1.0f);
    const glm::vec3 moved = boss->transform().Position() - from;
    EXPECT_NEAR(moved.x, moved.y, 1e-3f);
    // The distance covered is a rule of its own: the drag has to use up the configured impulse at
    // about kKnockBackDistance, whatever speed the boss had at the start.
    EXPECT_NEAR(glm::length(glm::vec2(moved)), pelko::Boss::kKnockBackDistance, 0.1f);
    EXPECT_LT(glm::length(boss->rb->velocity()), 0.05f) << "at rest";
    EXPECT_EQ(HeroAnim(), Constants::PelkoWalkAnim);
    ASSERT_TRUE(RunUntil([&] { return asked.nextLevels > 0; }));
    EXPECT_NEAR(asked.nextLevelAt - start, boss->deathDuration, kFrames);
}

// The order under test is animation, throw, flight, impact, game over. The callback marks the
// impact and calls OnVictory, from which the game-over request follows once the hero is down.
TEST_F(BossTest, SmegolWinsWithARockToTheHeadAndTheHeroKnockedDown) {
    auto* boss = Spawn<Smegol>("Smegol");
    boss->transform().SetPosition(kBossEnd);
    engine.Step();
    float start = eng::Time::GameTime();
    int completed = 0;
    boss->Victory(
        [&] {
            ++completed;
            boss->OnVictory();
        },
        1.0f);
    EXPECT_TRUE(manager->goToMainMenuLocked());
    EXPECT_EQ(Anim(*boss), Constants::BossVictoryAnim);
    // Nothing may be thrown yet; the rock must not appear until the victory animation has run its
    // 0.8 s.
    EXPECT_TRUE(Projectiles("SmegolProjectile").empty());

    ASSERT_TRUE(RunUntil([&] { return !Projectiles("SmegolProjectile").empty(); }));
    EXPECT_NEAR(eng::Time::GameTime() - start, kVictory, kFrames);
    EXPECT_EQ(Anim(*boss), Constants::BossShootAnim);
    // Held by handle, so the test can tell whether the rock outlives the impact.
    eng::Handle<eng::GameObject> rock = Projectiles("SmegolProjectile")[0];
    // Created at the hand; it may have flown one frame since.
    ExpectVec(rock->transform().Position(), boss->bulletPoint->transform().Position(), 0.1f);
    EXPECT_NE(rock->GetComponent<AutoRotator>(), nullptr);

    ASSERT_TRUE(RunUntil([&] { return completed > 0; }));
    EXPECT_NEAR(eng::Time::GameTime() - start, kVictory + boss->bulletHitDuration, 2 * kFrames);
    ASSERT_TRUE(rock);
    ExpectVec(rock->transform().Position(), hero->bulletHitPoint->transform().Position(), 0.05f);
    EXPECT_EQ(HeroAnim(), Constants::PelkoHitDeathAnim) << "knocked down on impact";
    // The removed spin and the added body are looked at one step after the impact, when the
    // changes to the components have taken effect.
    engine.Step();
    EXPECT_EQ(rock->GetComponent<AutoRotator>(), nullptr) << "the spin stops on impact";
    EXPECT_NE(rock->GetComponent<eng::Rigidbody2D>(), nullptr) << "the rock drops";
    EXPECT_EQ(asked.gameOvers, 0);

    // The clock starts again at the impact, so the 1.2 s the hero needs to go down are measured
    // without the flight.
    float hitAt = eng::Time::GameTime();
    ASSERT_TRUE(RunUntil([&] { return asked.gameOvers > 0; }));
    EXPECT_NEAR(asked.gameOverAt - hitAt, kHeroMaxDown, 2 * kFrames);
    EXPECT_FALSE(manager->goToMainMenuLocked()) << "the game manager's GameOver ran";
    // One more second, to make sure that neither the impact nor the game over is reported again.
    engine.RunSeconds(1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(asked.gameOvers, 1);
}

// Unlike the rock, the knife becomes a child of the hero's bulletParent on impact, and it must
// still be there after the game-over request.
TEST_F(BossTest, QuorlinWinsWithAKnifeThatStaysInTheCoweringHero) {
    auto* boss = Spawn<Quorlin>("Quorlin");
    boss->transform().SetPosition(kBossEnd);
    engine.Step();
    boss->Victory([boss] { boss->OnVictory(); }, 1.0f);
    EXPECT_EQ(HeroAnim(), Constants::PelkoBombDeathAnim) << "he cowers at once";
    ASSERT_TRUE(RunUntil([&] { return HeroAnim() == Constants::PelkoHitDeathAnim; }));
    auto knives = Projectiles("QuorlinProjectile");
    ASSERT_EQ(knives.size(), 1u);
    EXPECT_EQ(knives[0]->transform().Parent(), &hero->bulletParent->transform());
    ASSERT_TRUE(RunUntil([&] { return asked.gameOvers > 0; }));
    engine.Step();
    EXPECT_FALSE(knives[0]->IsDestroyed()) << "still on the hero";
}

TEST_F(BossTest, QuorlinLeavesHisBookInTheArenaAsDeathStarts) {
    // A stand-in arena: the environment strip with a main segment.
    eng::GameObject* strip = scene.CreateObject("Environment");
    auto* scroller = strip->AddComponent<Scroller>();
    // Keeps the strip still, so the book's position at the end can be compared with the one taken
    // when the death started.
    scroller->SetEnabled(false);
    eng::GameObject* piece = scene.CreateObject("BossMain", strip);
    scroller->mainPart = piece->AddComponent<ScrollingPart>();
    manager->environment = scroller;

    auto* boss = Spawn<Quorlin>("Quorlin");
    boss->transform().SetPosition(kBossEnd);
    engine.Step();
    ASSERT_TRUE(boss->book);
    EXPECT_FALSE(boss->book->activeSelf());
    int deaths = 0;
    boss->Defeat([&] { ++deaths; }, 1.0f, nullptr);
    EXPECT_EQ(Anim(*boss), Constants::PreDeath);
    // Checked every frame: the book shows exactly when "Death" starts.
    bool sawDeath = false;
    ASSERT_TRUE(RunUntil([&] {
        bool dying = Anim(*boss) == Constants::BossDeathAnim;
        // Tested inside the condition and so at each step, which catches a book shown too early as
        // well as one that is late.
        EXPECT_EQ(boss->book->activeSelf(), dying);
        sawDeath = dying;
        return dying;
    }));
    EXPECT_TRUE(sawDeath);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(boss->book->transform().Parent(), &piece->transform()) << "it scrolls away";
    glm::vec3 bookAt = boss->book->transform().Position();
    // The boss is thrown during this second. The book stays where it was because it now hangs on
    // the arena piece and not on him.
    engine.RunSeconds(1.0f);
    ExpectVec(boss->book->transform().Position(), bookAt);  // the throw leaves it behind
}

// One combination of the two flags and what becomes of the projectile. It survives if it gets a
// body or sticks to the hero; with neither it is destroyed after the hit.
struct ShotCase {
    const char* name;
    bool addBody;
    bool stick;
    bool survives;
};

// The case's name in test listings instead of its bytes.
void PrintTo(const ShotCase& c, std::ostream* os) {
    *os << c.name;
}

class BossShotTest : public BossTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(BossShotTest, ProjectileAfterTheHit) {
    const ShotCase& c = GetParam();
    auto* boss = Spawn<Smegol>("Smegol");
    boss->transform().SetPosition(kBossEnd);
    // Both flags are set before the shot, overriding what the template chose, so the same boss
    // serves all four cases.
    boss->addRigidbodyAfterHit = c.addBody;
    boss->makeObjectPelkoChild = c.stick;
    engine.Step();
    int hits = 0;
    boss->Shoot(
        hero->bulletHitPoint.Get(), [&] { ++hits; }, 1.0f);
    EXPECT_EQ(Anim(*boss), Constants::BossShootAnim);
    auto shots = Projectiles("SmegolProjectile");
    // No step has run since Shoot, so the projectile must be created within the call itself.
    ASSERT_EQ(shots.size(), 1u);
    eng::Handle<eng::GameObject> shot = shots[0];
    // Turned so that its x axis points from the boss toward the target.
    glm::vec3 aim =
        glm::normalize(hero->bulletHitPoint->transform().Position() - boss->transform().Position());
    ExpectVec(shot->transform().Right(), aim, 1e-3f);
    ASSERT_TRUE(RunUntil([&] { return hits > 0; }, 2.0f));
    // Destruction shows after a step, so the handle is only tested then.
    engine.Step();
    EXPECT_EQ(static_cast<bool>(shot), c.survives) << c.name;
    if (shot) {
        EXPECT_EQ(shot->GetComponent<eng::Rigidbody2D>() != nullptr, c.addBody) << c.name;
        EXPECT_EQ(shot->transform().Parent() == &hero->bulletParent->transform(), c.stick)
            << c.name;
    }
    EXPECT_EQ(hits, 1);
}

INSTANTIATE_TEST_SUITE_P(Flags, BossShotTest,
                         ::testing::Values(ShotCase{"neither", false, false, false},
                                           ShotCase{"body", true, false, true},
                                           ShotCase{"stick", false, true, true},
                                           ShotCase{"both", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The callback carries the rest of the ending, so it has to run even when nothing can be thrown. A
// null target and an unknown template each add one hit, and no step is run in between, so both
// must call back at once.
TEST_F(BossTest, ShotWithoutATargetOrTemplateStillEndsTheSequence) {
    auto* boss = Spawn<Smegol>("Smegol");
    eng::LogCapture log;
    int hits = 0;
    boss->Shoot(
        nullptr, [&] { ++hits; }, 1.0f);
    boss->bulletPrefab = TemplateRef{"NoSuchProjectile"};
    boss->Shoot(
        hero->bulletHitPoint.Get(), [&] { ++hits; }, 1.0f);
    EXPECT_EQ(hits, 2);
}

}  // namespace
}  // namespace pelko::test
