// The rules of the bosses' own endings, on the shipped boss templates in a bare engine with a
// hero and a game manager that only lends its configuration: the plane's two legs, the saucer's
// timing, the double that runs off once, the robot's fast death, the virus that is not thrown,
// the brute's run, the squad's march, refused zero speeds, and the scenery's jumping coin.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Armature.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "game/characters/Alien.h"
#include "game/characters/Brakov.h"
#include "game/characters/CharacterTemplates.h"
#include "game/characters/Corona.h"
#include "game/characters/DrEvil.h"
#include "game/characters/Gorvat.h"
#include "game/characters/Lari.h"
#include "game/characters/PelkoController.h"
#include "game/characters/SmallCorona.h"
#include "game/characters/Terminator.h"
#include "game/characters/Zemlar.h"
#include "game/core/Constants.h"
#include "game/core/GameManager.h"
#include "game/world/Scroller.h"
#include "game/world/ScrollingPart.h"
#include "support/EngineFixture.h"

namespace pelko::test {
namespace {

// The endings run here on the rigs that ship with the game, so expected times are read from the
// boss or its armature at run time instead of being written down as constants.
const std::filesystem::path kRigs = std::filesystem::path(PELKO_SOURCE_DIR) / "assets" / "rigs";
const glm::vec3 kBossEnd{1.2f, -2.0f, 0.0f};
const glm::quat kNoTurn{1.0f, 0.0f, 0.0f, 0.0f};
// A tolerance of about 0.042 s, two and a half frames at 60 per second. Tests with several stages
// multiply it, because each stage can start a frame late.
constexpr float kFrames = 2.5f / 60.0f;

// Builds a small world for one test and counts what the boss asks for. SetUp makes the manager,
// hero and arena, Spawn adds a boss and listens to its requests, and RunUntil then advances the
// game until a condition holds.
class BossEndingsTest : public EngineTest {
protected:
    // The systems are added while the fixture's members are being initialised, so they exist
    // before SetUp creates the first object that may need them.
    eng::PhysicsWorld& physics = engine.EmplaceSystem<eng::PhysicsWorld>();
    eng::TweenManager& tweens = engine.EmplaceSystem<eng::TweenManager>();
    GameManager* manager = nullptr;
    PelkoController* hero = nullptr;
    ScrollingPart* arena = nullptr;
    int nextLevels = 0;
    int gameOvers = 0;
    // Stays at -1 until the first request. A later request overwrites it, so the counter beside it
    // is what shows a repeat.
    float nextLevelAt = -1.0f;
    float gameOverAt = -1.0f;

    // The order matters: the templates are registered before the hero is instantiated from one,
    // and the manager has its configuration, hero and environment before Spawn brings in a boss.
    void SetUp() override {
        RegisterCharacterTemplates(engine.Templates(), kRigs);
        manager = scene.CreateObject("GameManager")->AddComponent<GameManager>();
        manager->SetEnabled(false);
        auto data = std::make_shared<GameData>();
        data->pelkoHitDuration = 0.3f;
        // The direction is not of unit length. Bosses that are not thrown must end with zero
        // velocity although a direction and a strength are configured here.
        data->bossThrowDirection = {1.0f, 1.0f};
        data->bossThrowstrenght = 6.0f;
        manager->gameData = data;
        hero = scene.Instantiate("Pelko", glm::vec3(-1.4f, -2.0f, 0.0f), kNoTurn)
                   ->GetComponent<PelkoController>();
        manager->pelko = hero;
        // A stand-in arena: the environment strip with a main segment.
        eng::GameObject* strip = scene.CreateObject("Environment");
        auto* scroller = strip->AddComponent<Scroller>();
        // With the scroller off the arena stands still, so an object handed over to it keeps its
        // world position. The tests can then compare against an x they read before the ending
        // began.
        scroller->SetEnabled(false);
        arena = scene.CreateObject("BossMain", strip)->AddComponent<ScrollingPart>();
        scroller->mainPart = arena;
        manager->environment = scroller;
    }

    // Creates the boss already at its fighting place, so no entry has to be played. A missing
    // template or component is reported by name and gives null. EXPECT is used because a fatal
    // ASSERT cannot stand in a function that returns a value.
    template <typename B>
    B* Spawn(const char* name) {
        eng::GameObject* obj = scene.Instantiate(name, kBossEnd, kNoTurn);
        B* boss = obj ? obj->GetComponent<B>() : nullptr;
        EXPECT_NE(boss, nullptr) << name;
        if (!boss) return nullptr;
        boss->OnNextLevelRequested().AddListener([this](const eng::AudioClipPtr&) {
            ++nextLevels;
            nextLevelAt = eng::Time::GameTime();
        });
        boss->OnGameOverRequested().AddListener([this] {
            ++gameOvers;
            gameOverAt = eng::Time::GameTime();
        });
        // Gives the boss its start-up step before the test changes fields or reads the clock, so
        // this step is not part of the measured times.
        engine.Step();
        return boss;
    }
    // Steps the engine until the condition holds and gives false if the limit in game seconds
    // passes first. Wrapped in ASSERT_TRUE, an ending that hangs becomes a failure instead of an
    // endless run.
    bool RunUntil(const std::function<bool()>& done, float max = 15.0f) {
        return engine.RunUntil(done, max);
    }
    static float X(const eng::GameObject& o) { return o.transform().Position().x; }
    const std::string& HeroAnim() const { return hero->animator->LastAnimationName(); }
};

// The plane flies to the bomb's x and on to the mirror of where it started.
struct PlaneCase {
    // Names the case in the test listing. The end is the negated start: 3 gives -3, and 0 gives 0,
    // where the plane has to come back to where it began.
    const char* name;
    float startX;
    float endX;
};

class BrakovPlaneTest : public BossEndingsTest, public ::testing::WithParamInterface<PlaneCase> {};

// Victory's callback fires when the bomb hits, not when the plane has finished, so the test waits
// twice: first for the hit, then for the plane to reach the mirrored x.
TEST_P(BrakovPlaneTest, ThePlaneFliesOverTheBombAndOnToTheMirrorOfItsStart) {
    const PlaneCase& c = GetParam();
    auto* boss = Spawn<Brakov>("Brakov");
    eng::GameObject& plane = boss->plane->gameObject();
    glm::vec3 p = plane.transform().Position();
    plane.transform().SetPosition({c.startX, p.y, p.z});
    // Read before Victory, because the bomb is destroyed by the hit and its handle is empty
    // afterwards.
    const float bombX = X(*boss->bomb);
    bool hit = false;
    bool passedBomb = false;
    boss->Victory([&] { hit = true; }, 1.0f);
    EXPECT_FALSE(boss->bomb->activeSelf());
    ASSERT_TRUE(RunUntil([&] {
        // Checked at each step and kept once true, since the plane may be above the bomb for a
        // single frame and already be moving on when the hit is reported.
        passedBomb = passedBomb || std::abs(X(plane) - bombX) < 1e-3f;
        return hit;
    }));
    EXPECT_TRUE(passedBomb) << "the first leg ends above the bomb";
    EXPECT_FALSE(boss->bomb) << "the bomb is gone once it has hit";
    EXPECT_EQ(HeroAnim(), Constants::PelkoBombDeathAnim) << "he cowers under it";
    ASSERT_TRUE(RunUntil([&] { return std::abs(X(plane) - c.endX) < 1e-3f; }, 5.0f));
    EXPECT_EQ(boss->plane->LastAnimationName(), Constants::BrakovPlaneFlyNoBomb);
}

INSTANTIATE_TEST_SUITE_P(Starts, BrakovPlaneTest,
                         ::testing::Values(PlaneCase{"FromThree", 3.0f, -3.0f},
                                           PlaneCase{"FromZero", 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// With speed 0 a flight time of distance divided by speed has no usable value. The move has to
// finish at once and still call back, so that the rest of the ending goes on.
TEST_F(BossEndingsTest, AZeroSpeedEndsTheMoveAtOnceWithAnError) {
    auto* boss = Spawn<Brakov>("Brakov");
    boss->planeSpeed = 0.0f;
    eng::LogCapture log;
    bool hit = false;
    float start = eng::Time::GameTime();
    boss->Victory([&] { hit = true; }, 1.0f);
    ASSERT_TRUE(RunUntil([&] { return hit; }, 10.0f)) << "the ending must not hang";
    // The limit holds only the victory animation, the bomb's fall and half a second of slack. Any
    // real time spent on the flight to the bomb would have to fit into that slack.
    EXPECT_LT(eng::Time::GameTime() - start,
              boss->animator->Duration(Constants::BossVictoryAnim) + boss->bombHitDuration + 0.5f);
    EXPECT_TRUE(log.Contains("planeSpeed must be above 0"));
}

// The callback passes control on to OnVictory, which leads to the game-over request. The time of
// that request therefore covers the whole chain, from the saucer's entry to the hero being carried
// off.
TEST_F(BossEndingsTest, TheSaucerComesFirstAndItsVictoryLeavesTheHomeButtonFree) {
    auto* boss = Spawn<Alien>("Alien");
    eng::Armature& ship = *boss->alienShip;
    const float up = ship.Duration(Constants::AlienShipUP);
    float start = eng::Time::GameTime();
    float victoryAt = -1.0f;
    boss->Victory([&] { boss->OnVictory(); }, 1.0f);
    EXPECT_FALSE(manager->goToMainMenuLocked());
    EXPECT_NE(boss->animator->LastAnimationName(), Constants::BossVictoryAnim);
    ASSERT_TRUE(RunUntil([&] {
        // The negative start value works as a latch, so only the first step that shows the victory
        // animation is recorded.
        if (victoryAt < 0 && boss->animator->LastAnimationName() == Constants::BossVictoryAnim)
            victoryAt = eng::Time::GameTime();
        return gameOvers > 0;
    }));
    EXPECT_NEAR(victoryAt - start, boss->shipEnterDuration, 2 * kFrames);
    // Two flights and the beam before the saucer turns to the hero, then three more steps.
    EXPECT_NEAR(gameOverAt - start,
                3 * boss->shipEnterDuration + up + ship.Duration(Constants::AlienShipUpSitting) +
                    boss->shipEnterDuration,
                6 * kFrames);
    EXPECT_EQ(hero->transform().Parent(), &ship.transform()) << "carried off";
    // He has shrunk to nothing on the way up. The parent, the scale and the disabled component
    // together show that the saucer took him, not merely that the time ran out.
    EXPECT_NEAR(hero->transform().LocalScale().x, 0.0f, 1e-4f);
    EXPECT_FALSE(hero->enabled());
}

TEST_F(BossEndingsTest, ABeatenAlienIsFetchedNotThrown) {
    auto* boss = Spawn<Alien>("Alien");
    // The flag is set before Defeat so that the hero's run is left out. The expected time is then
    // just two flights of the saucer with the beam between them.
    boss->customDeath = true;
    float start = eng::Time::GameTime();
    boss->Defeat(nullptr, 1.0f, nullptr);
    ASSERT_TRUE(RunUntil([&] { return nextLevels > 0; }));
    EXPECT_NEAR(nextLevelAt - start,
                2 * boss->shipEnterDuration + boss->alienShip->Duration(Constants::AlienShipUP),
                4 * kFrames);
    EXPECT_NEAR(glm::length(boss->rb->velocity()), 0.0f, 1e-4f);
}

// The double's run happens once, even when the hero was seated and stands up first.
TEST_F(BossEndingsTest, DrEvilsDoubleRunsOffOnceEvenWhenTheHeroSat) {
    auto* boss = Spawn<DrEvil>("DrEvil");
    // He needs time to get down; 0.6 s is enough here, and the assertion after it makes sure that
    // the test really starts from a seated hero.
    hero->SitDown();
    engine.RunSeconds(0.6f);
    ASSERT_TRUE(hero->isSitting());
    // A handle instead of a pointer, because the double is destroyed during the test and the
    // handle then tests false.
    eng::Handle<eng::GameObject> twin(&boss->smallDrEvil->gameObject());
    boss->Defeat(nullptr, 1.0f, nullptr);
    EXPECT_TRUE(manager->goToMainMenuLocked());
    EXPECT_EQ(twin->transform().Parent(), &boss->transform()) << "not before the hero is up";
    ASSERT_TRUE(RunUntil([&] { return !hero->isSitting(); }));
    // Standing up and the start of the run may fall in neighbouring steps, so one more is allowed
    // before the double is looked at.
    engine.Step();
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->transform().Parent(), &arena->transform());
    // The sign also reveals a second start: mirroring twice would make the x scale positive again.
    EXPECT_LT(twin->transform().LocalScale().x, 0.0f) << "mirrored once, facing away";
    ASSERT_TRUE(RunUntil([&] { return !twin; }));
    ASSERT_TRUE(RunUntil([&] { return nextLevels > 0; }));
    // Another second of play gives a repeated request the chance to show up in the counter.
    engine.RunSeconds(1.0f);
    EXPECT_EQ(nextLevels, 1);
}

// The doubled playback must not shorten the wait. If deathDuration were 2 s, an animation of that
// length would be over after 1 s, yet the next level would still be asked for at 2 s.
TEST_F(BossEndingsTest, TheRobotDiesAtDoubleSpeedButWaitsTheFullDeath) {
    auto* boss = Spawn<Terminator>("Terminator");
    boss->customDeath = true;
    float start = eng::Time::GameTime();
    boss->Defeat(nullptr, 1.0f, nullptr);
    EXPECT_EQ(boss->animator->LastAnimationName(), Constants::BossDeathAnim);
    EXPECT_FLOAT_EQ(boss->animator->PlaybackSpeed(), 2.0f);
    ASSERT_TRUE(RunUntil([&] { return nextLevels > 0; }));
    EXPECT_NEAR(nextLevelAt - start, boss->deathDuration, kFrames);
}

TEST_F(BossEndingsTest, TheVirusIsNotThrownAndSwallowsTheHeroWhenItWins) {
    auto* boss = Spawn<Corona>("Corona");
    boss->Victory([&] { boss->OnVictory(); }, 1.0f);
    ASSERT_TRUE(RunUntil([&] { return gameOvers > 0; }));
    ExpectVec(hero->transform().LocalScale(), boss->pelkoEatScale, 1e-3f);
    EXPECT_NEAR(boss->transform().LocalScale().x, 1.3f, 1e-3f);
    // On the top of his head as it was before he shrank.
    ExpectVec(boss->transform().Position(), {-1.4f, -2.0f + 2.0f, 0.0f}, 0.05f);

    // A second boss of the same kind in the same scene tests the defeat, as the first has already
    // spent itself on the victory.
    auto* beaten = Spawn<Corona>("Corona");
    beaten->customDeath = true;
    beaten->Defeat(nullptr, 1.0f, nullptr);
    engine.RunSeconds(0.5f);
    EXPECT_NEAR(glm::length(beaten->rb->velocity()), 0.0f, 1e-4f);
}

TEST_F(BossEndingsTest, TheBruteRunsAwayAndTheHerosRunEndsWithoutAHeadHit) {
    auto* boss = Spawn<Zemlar>("Zemlar");
    eng::GameObject* hit = boss->pelkoHitPos.Get();
    // Taken before Defeat. The mark then moves from the boss to the still arena, so it does not
    // run off with him and the hero arrives at this same x.
    const float hitX = X(*hit);
    boss->Defeat(nullptr, 1.0f, nullptr);
    EXPECT_EQ(hit->transform().Parent(), &arena->transform());
    EXPECT_LT(boss->transform().LocalScale().x, 0.0f);
    EXPECT_EQ(boss->animator->LastAnimationName(), Constants::BossShootAnim);
    // The hero's change from running to walking marks his arrival, and at that moment the boss
    // must already have gone over to his death animation.
    ASSERT_TRUE(RunUntil([&] { return HeroAnim() == Constants::PelkoRunToWalkAnim; }));
    EXPECT_NEAR(X(hero->gameObject()), hitX, 1e-3f);
    EXPECT_EQ(boss->animator->LastAnimationName(), Constants::BossDeathAnim);
    EXPECT_GT(X(boss->gameObject()), kBossEnd.x) << "already on his way";
}

TEST_F(BossEndingsTest, TheSquadMarchesTheHeroAwayThenAShot) {
    auto* boss = Spawn<Gorvat>("Gorvat");
    eng::GameObject& squad = *boss->soldiersParent;
    // The squad is to stop at the mirror of its start, which must be read now because Victory
    // moves it.
    const float endX = -X(squad);
    bool done = false;
    float start = eng::Time::GameTime();
    boss->Victory([&] { done = true; }, 1.0f);
    // The hero was created without a parent, so gaining one shows that the squad has reached him
    // and taken him along.
    ASSERT_TRUE(RunUntil([&] { return hero->transform().Parent() != nullptr; }));
    EXPECT_EQ(hero->transform().Parent(), &boss->pelkoParent->transform());
    EXPECT_LT(hero->transform().LocalScale().x, 0.0f);
    ASSERT_TRUE(RunUntil([&] { return done; }, 30.0f));
    EXPECT_NEAR(X(squad), endX, 1e-3f);
    // To the hero, then on with him.
    const float march = (std::abs(-1.4f + endX) + std::abs(endX + 1.4f)) / boss->soldiersSpeed;
    EXPECT_NEAR(eng::Time::GameTime() - start,
                boss->animator->Duration(Constants::BossVictoryAnim) + march +
                    boss->delayBeforeShot + boss->ShotDelay,
                0.2f);
}

// ---- the coin of the scenery ----

class LariTest : public BossEndingsTest {
protected:
    eng::GameObject* camera = nullptr;
    // The base SetUp comes first, since it registers the templates the coin is made from. The
    // camera is needed because the coin waits until it is seen; in these tests x = 0 is in view
    // and x = 40 is not.
    void SetUp() override {
        BossEndingsTest::SetUp();
        camera = scene.CreateObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform().SetPosition({0, 0, -10});
        camera->AddComponent<eng::Camera>()->orthographicSize = 5.0f;
    }
    Lari* Coin(const glm::vec3& at) {
        Lari* coin = scene.Instantiate("Lari", at, kNoTurn)->GetComponent<Lari>();
        // Shortened before the coin's first step, so the delay is already in place when the coin
        // is first seen.
        coin->delayBeforeJump = 0.5f;
        return coin;
    }
    static bool Jumped(const Lari& c) {
        return c.lariAnimation->LastAnimationName() == Constants::LariFall;
    }
};

TEST_F(LariTest, JumpsOnceTheDelayAfterItIsFirstSeen) {
    Lari* coin = Coin({0.0f, -2.0f, 0.0f});
    float start = eng::Time::GameTime();
    ASSERT_TRUE(RunUntil([&] { return Jumped(*coin); }, 2.0f));
    EXPECT_NEAR(eng::Time::GameTime() - start, 0.5f, 2 * kFrames);
    // Out of view and back: it does not jump again.
    coin->transform().SetPosition({40.0f, -2.0f, 0.0f});
    engine.RunSeconds(0.5f);
    // Played by hand to replace the fall as the last animation. Without this the old jump would
    // still be on record, and a second one could not be told from it.
    coin->lariAnimation->Play(Constants::LariIdle, 0);
    coin->transform().SetPosition({0.0f, -2.0f, 0.0f});
    // Three times the delay, so a second countdown started by coming back into view would have run
    // out by the end.
    engine.RunSeconds(1.5f);
    EXPECT_EQ(coin->lariAnimation->LastAnimationName(), Constants::LariIdle);
}

TEST_F(LariTest, NeverSeenNeverJumpsAndDestroyedBeforeTheDelayDoesNot) {
    Lari* unseen = Coin({40.0f, -2.0f, 0.0f});
    engine.RunSeconds(2.0f);
    // This flag is set when the coin is seen, not when it jumps: the coin below has it after one
    // step, long before its 0.5 s are over.
    EXPECT_FALSE(unseen->hasFallen);
    EXPECT_FALSE(Jumped(*unseen));

    Lari* gone = Coin({0.0f, -2.0f, 0.0f});
    engine.Step();
    ASSERT_TRUE(gone->hasFallen);
    eng::Handle<eng::Armature> arm = gone->lariAnimation;
    scene.Destroy(&gone->gameObject());
    // Runs past the 0.5 s delay, so a jump still pending would come due after its coin and
    // armature are gone.
    engine.RunSeconds(1.0f);
    EXPECT_FALSE(arm) << "the jump died with the coin";
}

// Being seen once is enough. The countdown started in that single step goes on although the coin
// is out of view for the rest of it.
TEST_F(LariTest, ASeenCoinThatLeavesTheViewStillJumps) {
    Lari* coin = Coin({0.0f, -2.0f, 0.0f});
    engine.Step();
    coin->transform().SetPosition({40.0f, -2.0f, 0.0f});
    ASSERT_TRUE(RunUntil([&] { return Jumped(*coin); }, 2.0f));
}

TEST_F(BossEndingsTest, AParticleWithoutSpeedStaysWhereItIsWithAnError) {
    eng::LogCapture log;
    eng::GameObject* p = scene.Instantiate("SmallCorona", glm::vec3(0.0f), kNoTurn);
    auto* floater = p->GetComponent<SmallCorona>();
    // Changed before the first step, so the particle starts with the zero speed and has to refuse
    // it then.
    floater->speed = 0.0f;
    engine.RunSeconds(0.5f);
    ExpectVec(floater->objectToMove->transform().LocalPosition(), glm::vec3(0.0f));
    EXPECT_TRUE(log.Contains("speed must be above 0"));

    // The counterpart with the template's own speed: it must leave the centre but stay within its
    // radius, which shows that the particle above stood still because of its speed.
    eng::GameObject* q = scene.Instantiate("SmallCorona", glm::vec3(0.0f), kNoTurn);
    auto* moving = q->GetComponent<SmallCorona>();
    engine.RunSeconds(3.0f);
    const glm::vec3 at = moving->objectToMove->transform().LocalPosition();
    EXPECT_GT(glm::length(at), 0.0f);
    EXPECT_LE(glm::length(at), moving->moveRadius + 1e-4f);
}

}  // namespace
}  // namespace pelko::test
