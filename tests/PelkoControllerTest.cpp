/*
 * Runs the hero in a real engine on fixture rigs and checks his sitting, walking, deaths, blobs
 * and contact with the news sign. SetUp() registers the templates, creates a disabled manager that
 * supplies the game data, and then instantiates the hero. Each test starts an action, advances
 * frames until an animation or callback shows up, and compares the elapsed game time with the
 * constants below, which have to match the rigs.
 */
#include "game/characters/PelkoController.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/characters/CharacterTemplates.h"
#include "game/core/Constants.h"
#include "game/core/GameManager.h"
#include "support/EngineFixture.h"

namespace pelko::test {
namespace {

const std::filesystem::path kCharacterRigs =
    std::filesystem::path(PELKO_TEST_FIXTURES) / "rigs" / "characters";

// Lengths of the fixture hero's animations.
constexpr float kSitDown = 0.4f;
constexpr float kSitUp = 0.5f;
constexpr float kTurnover = 1.0f;
constexpr float kMaxDown = 1.2f;
constexpr float kPreBoom = 0.7f;
constexpr float kAfterBoom = 0.9f;
// Anything measured by running frames is good to a frame or two.
constexpr float kFrames = 2.5f / 60.0f;

// Moves its object left at a constant speed, as the news sign slides toward the hero.
class Slider : public eng::Component {
public:
    // Units per second; a positive value moves the object left, zero holds it still.
    float speed = 0.0f;
    void Update() override {
        transform().Translate(glm::vec3(-speed * eng::Time::DeltaTime(), 0.0f, 0.0f));
    }
};

class PelkoControllerTest : public EngineTest {
protected:
    // Created as a member, hence before SetUp() makes the hero and any collider.
    eng::PhysicsWorld& physics = engine.EmplaceSystem<eng::PhysicsWorld>();
    GameManager* manager = nullptr;
    PelkoController* hero = nullptr;

    void SetUp() override {
        // Has to come first: both the hero and the blobs he spawns are instantiated by template
        // name.
        RegisterCharacterTemplates(engine.Templates(), kCharacterRigs);
        // The manager only lends its configuration: no menu, no level of its own.
        manager = scene.CreateObject("GameManager")->AddComponent<GameManager>();
        manager->SetEnabled(false);
        auto data = std::make_shared<GameData>();
        // The cap the blob test counts against.
        data->maxTklarwiCount = 3;
        data->tklarwiPrefab = TemplateRef{"Tklarwi"};
        manager->gameData = data;
        eng::GameObject* obj =
            scene.Instantiate("Pelko", glm::vec3(-1.4f, -2.0f, 0.0f), glm::quat(1, 0, 0, 0));
        ASSERT_NE(obj, nullptr);
        hero = obj->GetComponent<PelkoController>();
        ASSERT_NE(hero, nullptr);
        manager->pelko = hero;
    }

    // The name of the last animation started. It stays the same after that animation has ended or
    // been frozen, so tests that care whether it still runs ask isPlaying() as well.
    const std::string& Anim() const { return hero->animator->LastAnimationName(); }
    // Game seconds until `done`, failing after `max`.
    float SecondsUntil(const std::function<bool()>& done, float max = 5.0f) {
        float start = eng::Time::GameTime();
        // A timeout is recorded as a failure, but the elapsed time is still returned and the test
        // goes on.
        EXPECT_TRUE(engine.RunUntil(done, max));
        return eng::Time::GameTime() - start;
    }
    // Brings the hero to the seated loop, past the sit-down animation, so that what follows starts
    // from a settled pose.
    void Seat() {
        hero->SitDown();
        engine.RunUntil([&] { return Anim() == Constants::PelkoSitAnim; }, 2.0f);
        ASSERT_EQ(Anim(), Constants::PelkoSitAnim);
    }
};

TEST_F(PelkoControllerTest, TemplateWiresTheHeroAndHisAttachmentPoints) {
    EXPECT_FALSE(hero->isSitting());
    EXPECT_TRUE(hero->tylarwis().empty());
    ASSERT_TRUE(hero->animator);
    EXPECT_TRUE(hero->animator->HasAnimation(Constants::PelkoWalkAnim));
    ASSERT_TRUE(hero->boomAnimator);
    EXPECT_FALSE(hero->boomAnimator->gameObject().activeSelf()) << "the explosion waits";
    EXPECT_TRUE(hero->boomAnimator->HasAnimation(Constants::PelkoExplotionPreBoom));
    // These points must hang under the hero, or they would stay behind when he moves.
    for (const auto* marker : {&hero->bulletHitPoint, &hero->bulletParent, &hero->coronaLandPoint,
                               &hero->twlarwiParent}) {
        ASSERT_TRUE(*marker);
        EXPECT_TRUE((*marker)->transform().IsChildOf(hero->transform()));
    }
    // The hero was placed at y = -2, so the hit point must lie above y = -1.
    EXPECT_GT(hero->bulletHitPoint->transform().Position().y, -2.0f + 1.0f) << "on the head";
    EXPECT_FALSE(hero->twlarwiStartPositions.empty());
    EXPECT_GE(hero->animator->sortingLayer, kCharacterSortingLayer);
}

TEST_F(PelkoControllerTest, WalkLoopsAndStopFreezesTheFirstPose) {
    hero->StartMoving();
    EXPECT_EQ(Anim(), Constants::PelkoWalkAnim);
    engine.RunSeconds(2.0f);
    EXPECT_TRUE(hero->animator->isPlaying()) << "walk loops";
    EXPECT_EQ(Anim(), Constants::PelkoWalkAnim);

    hero->Stop();
    engine.RunSeconds(0.3f);
    EXPECT_EQ(Anim(), Constants::PelkoWalkAnim);
    EXPECT_FALSE(hero->animator->isPlaying());
    EXPECT_FLOAT_EQ(hero->animator->CurrentTime(), 0.0f);
}

// isSitting() covers both transitions: it is true from the first frame of sitting down until the
// hero is fully up, not only during the loop.
TEST_F(PelkoControllerTest, SitDownThenSitUpRunsTheCallbackOnceWhenUp) {
    hero->SitDown();
    EXPECT_TRUE(hero->isSitting()) << "sitting from the first step";
    EXPECT_EQ(Anim(), Constants::PelkoSitDownAnim);
    float seated = SecondsUntil([&] { return Anim() == Constants::PelkoSitAnim; });
    EXPECT_NEAR(seated, kSitDown, kFrames);
    EXPECT_FALSE(hero->sitRoutine());

    int calls = 0;
    bool sittingInCallback = true;
    hero->SitUp([&] {
        ++calls;
        // Records the state at the moment of the call. The flag must already be cleared by then,
        // so the callback can start something that needs a standing hero.
        sittingInCallback = hero->isSitting();
    });
    EXPECT_EQ(Anim(), Constants::PelkoSitUpAnim);
    EXPECT_TRUE(hero->isSitting()) << "still sitting while standing up";
    float up = SecondsUntil([&] { return calls > 0; });
    EXPECT_NEAR(up, kSitUp, kFrames);
    EXPECT_FALSE(sittingInCallback);
    EXPECT_FALSE(hero->isSitting());
    engine.RunSeconds(1.0f);
    EXPECT_EQ(calls, 1);

    // Not sitting: nothing starts and the callback is dropped.
    hero->SitUp([&] { ++calls; });
    engine.RunSeconds(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Anim(), Constants::PelkoSitUpAnim) << "no new animation either";
}

TEST_F(PelkoControllerTest, SitUpCutsSittingDownShortAndOnlyTheNewestCallbackRuns) {
    hero->SitDown();
    engine.RunSeconds(kSitDown / 2);
    int first = 0, second = 0;
    hero->SitUp([&] { ++first; });
    EXPECT_EQ(Anim(), Constants::PelkoSitUpAnim) << "stands up at once";
    engine.RunSeconds(kSitUp / 2);
    // Comes 0.25 s into the first sit-up. The full 0.5 s is counted again from here, and the first
    // callback is dropped for good.
    hero->SitUp([&] { ++second; });  // restarts the sit-up
    float up = SecondsUntil([&] { return second > 0; });
    EXPECT_NEAR(up, kSitUp, kFrames);
    engine.RunSeconds(1.0f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_NE(Anim(), Constants::PelkoSitAnim) << "the cut sit-down never reaches its loop";

    // A second SitDown while "Sit_Down" is the last animation does not restart it.
    hero->animator->Play(Constants::PelkoSitDownAnim, 1);
    engine.RunSeconds(0.2f);
    float into = hero->animator->CurrentTime();
    // The animation is 0.2 s into its 0.4 s and is not rewound, but the wait starts afresh. The
    // seated loop therefore begins about 0.6 s after Play().
    hero->SitDown();
    EXPECT_NEAR(hero->animator->CurrentTime(), into, 1e-4f);
    EXPECT_NEAR(SecondsUntil([&] { return Anim() == Constants::PelkoSitAnim; }), kSitDown, kFrames)
        << "but still waits its whole length";
}

// A seated hero cannot walk or run at once. Both calls start the sit-up, and the requested
// animation follows when it is over, after 0.5 s.
TEST_F(PelkoControllerTest, OperationsThatStandUpFirstWaitForTheSitUp) {
    Seat();
    hero->StartMoving();
    EXPECT_EQ(Anim(), Constants::PelkoSitUpAnim);
    float walk = SecondsUntil([&] { return Anim() == Constants::PelkoWalkAnim; });
    EXPECT_NEAR(walk, kSitUp, kFrames);
    EXPECT_FALSE(hero->isSitting());

    Seat();
    hero->PelkoRunAway(1.5f);
    EXPECT_NEAR(SecondsUntil([&] { return Anim() == Constants::PelkoRunScaredAnim; }), kSitUp,
                kFrames);
    // The speed asked for belongs to the run; the sit-up before it still took its normal time.
    EXPECT_FLOAT_EQ(hero->animator->PlaybackSpeed(), 1.5f);
}

TEST_F(PelkoControllerTest, DieWhileSeatedStandsUpThenFallsThenCallsBack) {
    hero->animator->SetPlaybackSpeed(1.0f);
    Seat();
    int calls = 0;
    float start = eng::Time::GameTime();
    hero->Die([&] { ++calls; });
    EXPECT_EQ(Anim(), Constants::PelkoSitUpAnim);
    float fall = SecondsUntil([&] { return Anim() == Constants::PelkoDeathAnim; });
    EXPECT_NEAR(fall, kSitUp, kFrames);
    ASSERT_TRUE(engine.RunUntil([&] { return calls > 0; }, 5.0f));
    // 0.5 s to stand up and 1.0 s to fall make 1.5 s. Two waits follow each other, so the frame
    // tolerance is doubled.
    EXPECT_NEAR(eng::Time::GameTime() - start, kSitUp + kTurnover, 2 * kFrames);
    engine.RunSeconds(1.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(PelkoControllerTest, DeathsThatActAtOnceLeaveTheHeroSeated) {
    Seat();
    int calls = 0;
    // At speed 2.5 the 1.2 s animation would be over after 0.48 s, yet the callback still comes at
    // 1.2 s.
    hero->DieFromHit([&] { ++calls; }, 2.5f);
    EXPECT_EQ(Anim(), Constants::PelkoHitDeathAnim);
    EXPECT_FLOAT_EQ(hero->animator->PlaybackSpeed(), 2.5f);
    EXPECT_TRUE(hero->isSitting());
    // The wait is the authored length, not the sped-up one.
    EXPECT_NEAR(SecondsUntil([&] { return calls > 0; }), kMaxDown, kFrames);

    hero->Afraid();
    EXPECT_EQ(Anim(), Constants::PelkoBombDeathAnim);
    EXPECT_TRUE(hero->isSitting());
}

TEST_F(PelkoControllerTest, BombDeathCallsTheMiddleBetweenItsHalvesAndCompletesAtTheEnd) {
    std::vector<std::string> order;
    float start = eng::Time::GameTime();
    float middleAt = -1.0f, endAt = -1.0f;
    hero->DieViaBomb(
        [&] {
            order.push_back("complete");
            endAt = eng::Time::GameTime() - start;
        },
        [&] {
            // Notes which half the explosion is in: the middle callback must run while PreBoom is
            // still the last animation, before AfterBoom starts.
            order.push_back("middle:" + hero->boomAnimator->LastAnimationName());
            middleAt = eng::Time::GameTime() - start;
        });
    EXPECT_TRUE(hero->boomAnimator->gameObject().activeSelf());
    EXPECT_EQ(hero->boomAnimator->LastAnimationName(), Constants::PelkoExplotionPreBoom);
    ASSERT_TRUE(engine.RunUntil([&] { return order.size() == 2; }, 5.0f));
    EXPECT_EQ(order, (std::vector<std::string>{"middle:PreBoom", "complete"}));
    EXPECT_NEAR(middleAt, kPreBoom, kFrames);
    // The second half starts when the first ends, so completion is due at 0.7 + 0.9 = 1.6 s.
    EXPECT_NEAR(endAt, kPreBoom + kAfterBoom, 2 * kFrames);
    EXPECT_EQ(hero->boomAnimator->LastAnimationName(), Constants::PelkoExplotionAfterBoom);

    // The reset hides the explosion again and leaves the hero frozen in his walk pose, as Stop()
    // does.
    hero->ResetPelko();
    EXPECT_FALSE(hero->boomAnimator->gameObject().activeSelf());
    EXPECT_EQ(Anim(), Constants::PelkoWalkAnim);
    EXPECT_FALSE(hero->animator->isPlaying());
}

TEST_F(PelkoControllerTest, BlobsNeverExceedTheMaximumAndLeaveOldestFirst) {
    struct Case {
        int present, spawn, expected;
    };
    // With a maximum of 3, one blob plus five gives three, and a full hero gains none. Zero and
    // negative counts spawn nothing. The last case leaves two blobs, which the checks after the
    // loop build on.
    for (const Case& c :
         {Case{1, 5, 3}, Case{3, 1, 3}, Case{0, 0, 0}, Case{0, -2, 0}, Case{0, 2, 2}}) {
        hero->ResetPelko();
        hero->SpawnTylarwi(c.present);
        hero->SpawnTylarwi(c.spawn);
        EXPECT_EQ(static_cast<int>(hero->tylarwis().size()), c.expected)
            << c.present << " + " << c.spawn;
    }
    engine.Step();
    ASSERT_EQ(hero->tylarwis().size(), 2u);
    for (const auto& blob : hero->tylarwis()) {
        ASSERT_TRUE(blob);
        EXPECT_EQ(blob->transform().Parent(), &hero->twlarwiParent->transform());
        bool onAPoint = false;
        for (const auto& p : hero->twlarwiStartPositions)
            onAPoint |=
                glm::distance(p->transform().Position(), blob->transform().Position()) < 1e-4f;
        EXPECT_TRUE(onAPoint);
    }

    // Two plus one just reaches the maximum.
    hero->SpawnTylarwi(1);
    eng::Handle<eng::GameObject> oldest = hero->tylarwis()[0];
    eng::Handle<eng::GameObject> second = hero->tylarwis()[1];
    hero->RemoveTylarwi(1);
    // Destruction takes effect by the next frame, after which the handle to the oldest blob is
    // empty.
    engine.Step();
    EXPECT_FALSE(oldest);
    EXPECT_TRUE(second);
    EXPECT_EQ(hero->tylarwis()[0], second);
    // Asking for more than the two that are left empties the list.
    hero->RemoveTylarwi(10);
    EXPECT_TRUE(hero->tylarwis().empty());

    // A death destroys the blobs but keeps their entries; removing those later is harmless.
    hero->SpawnTylarwi(2);
    hero->DieFromHit({}, 1.0f);
    engine.Step();
    ASSERT_EQ(hero->tylarwis().size(), 2u);
    EXPECT_FALSE(hero->tylarwis()[0]);
    hero->RemoveTylarwi(1);
    EXPECT_EQ(hero->tylarwis().size(), 1u);
    hero->ResetPelko();
    EXPECT_TRUE(hero->tylarwis().empty());
}

// The contact must be reported when it begins, not in each frame it lasts, and only for the sign's
// tag.
TEST_F(PelkoControllerTest, NewsSignReachingTheHeroAsksForOneQuestionPerContact) {
    int reached = 0;
    hero->OnMessageReached().AddListener([&] { ++reached; });
    hero->gameObject().SetActive(true);

    // Another tag does nothing.
    eng::GameObject* crate = scene.CreateObject("Crate");
    crate->SetTag("Crate");
    // Placed right on the hero, so it is the tag and not the distance that keeps the count at
    // zero.
    crate->transform().SetPosition({-1.4f, -1.0f, 0.0f});
    crate->AddComponent<eng::BoxCollider2D>(glm::vec2(1.0f, 1.0f));
    engine.RunSeconds(0.3f);
    EXPECT_EQ(reached, 0);
    scene.Destroy(crate);

    // The sign: a collider of its own, no body, moved by its transform.
    eng::GameObject* sign = scene.CreateObject("News");
    sign->SetTag(Constants::MessageTag);
    sign->transform().SetPosition({3.0f, -1.0f, 0.0f});
    sign->AddComponent<eng::BoxCollider2D>(glm::vec2(0.6f, 1.0f));
    auto* slide = sign->AddComponent<Slider>();
    slide->speed = 3.0f;
    ASSERT_TRUE(engine.RunUntil([&] { return reached > 0; }, 3.0f));
    slide->speed = 0.0f;  // it stands on him, as the sign waits while the question is open
    engine.RunSeconds(1.0f);
    EXPECT_EQ(reached, 1);
    EXPECT_LT(sign->transform().Position().x, -1.4f + 1.0f) << "met him, not before";

    // Put back and sent again: a new contact, a new question.
    sign->transform().SetPosition({3.0f, -1.0f, 0.0f});
    // Gives physics time to see the contact end; without a gap the return might count as the same
    // contact.
    engine.RunSeconds(0.2f);
    slide->speed = 3.0f;
    ASSERT_TRUE(engine.RunUntil([&] { return reached > 1; }, 3.0f));
    EXPECT_EQ(reached, 2);
    EXPECT_EQ(hero->transform().Position(), glm::vec3(-1.4f, -2.0f, 0.0f))
        << "the hero's body does not drift";
}

}  // namespace
}  // namespace pelko::test
