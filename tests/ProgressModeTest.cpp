// The level-progress mode: its scene played headless through the input layer, its manager's
// rules, the trigger zones, the pick-ups and the authored levels.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/anim/Armature.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Runtime.h"
#include "engine/text/AssetsDir.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiEventSystem.h"
#include "game/core/AppData.h"
#include "game/core/Constants.h"
#include "game/core/GameManager.h"
#include "game/scene/ContentValidator.h"
#include "game/scene/ModeScenes.h"
#include "game/world/Checkpoint.h"
#include "game/world/CustomEventTrigger.h"
#include "game/world/GameManagerInfinitum.h"
#include "game/world/LevelContent.h"
#include "game/world/ProgressLevel.h"
#include "game/world/ProgressRunner.h"
#include "game/world/SceneryTemplates.h"
#include "game/world/SlowMotionPowerUp.h"
#include "game/world/Ui_Manager.h"
#include "tests/support/QuizHarness.h"
#include "tests/support/TempDir.h"

namespace {

using pelko::AppData;
using pelko::GameManagerInfinitum;
using pelko::ProgressLevel;
using pelko::ProgressRunner;

// Each test gets a fresh headless engine that has already left the main scene for the progress
// scene, so it starts at the start card with the scene's objects at hand. The plain pointers below
// are borrowed from that scene and must not be used once a test loads another one.
class ProgressSceneTest : public ::testing::Test {
protected:
    // The scene builder and the mode scenes are registered before any load. The load without a
    // name builds the main scene from the builder, and the named load then replaces it. A failed
    // ASSERT here makes gtest skip the test body, so tests can use the cached pointers without
    // checking them again.
    void SetUp() override {
        eng::RuntimeOptions o = eng::HeadlessRuntimeOptions();
        // The locale file has to be in the options before the runtime is constructed from them.
        o.localeFiles.push_back(eng::FindContentDir() / "locale.json");
        runtime = std::make_unique<eng::Runtime>(o);
        runtime->localization().SetCurrentLanguage("Georgian");
        // One named object stands for the whole quiz, enough for a test to tell by name that the
        // main scene is back.
        engine().SetSceneBuilder([](eng::Scene& s) { s.CreateObject("QuizStandIn"); });
        pelko::RegisterModeScenes(engine());
        engine().LoadScene();
        ASSERT_TRUE(engine().LoadScene(pelko::kProgressSceneName));
        engine().RunFrames(2);
        gm = GameManagerInfinitum::Instance();
        ASSERT_TRUE(gm);
        level = engine().GetScene().FindObjectOfType<ProgressLevel>();
        ASSERT_TRUE(level && level->runner);
        runner = level->runner.Get();
        ui = gm->ui_Manager.Get();
    }
    eng::Engine& engine() { return runtime->engine(); }
    // Finds a button under a named panel. The name can be a path of children such as
    // "LevelCard/StartButton". A missing panel, child or component gives null, which Press turns
    // into a test failure.
    eng::UiButton* Button(const char* panel, const char* name) {
        eng::GameObject* p = engine().GetScene().Find(panel);
        eng::GameObject* o = p ? p->FindChild(name) : nullptr;
        return o ? o->GetComponent<eng::UiButton>() : nullptr;
    }
    // A finger on the button's middle, as a player presses it.
    void Press(eng::UiButton* b) {
        // An ASSERT in a helper returns from the helper alone. The failure is recorded but the
        // calling test goes on, so callers check the state they expect after a press.
        ASSERT_TRUE(b);
        eng::UiEventSystem::Current()->SimulateTap(b->rect().Center());
        // The tap's effects are read only after two more frames have run.
        engine().RunFrames(2);
    }
    // Runs the level; with `jump` the autoplay jumps by taps on the screen and Space in turn.
    bool Run(bool jump, float seconds = 120.0f) {
        // Counts the autoplay's jumps within one run, so every run begins with a tap.
        int presses = 0;
        return engine().RunUntil(
            [&] {
                // The run is over when the game goes inactive, on a win and on a loss alike.
                // Callers tell the two apart by crashed() or by the panel shown.
                if (!gm->gameActive) return true;
                const float x = runner->transform().Position().x;
                // The predicate also does the playing: it is asked again as the engine runs and
                // sends input as a side effect. Checking grounded() first keeps it from pressing
                // again in mid-air, and JumpNow decides from the level data and the runner's x
                // whether this is the spot to jump.
                if (jump && runner->grounded() && ProgressLevel::JumpNow(level->current(), x)) {
                    auto* events = eng::UiEventSystem::Current();
                    // The count is raised before the test, so the 1st, 3rd and 5th jumps are taps
                    // and the 2nd, 4th and 6th are Space. Both inputs are thereby proved on the
                    // same levels.
                    if (++presses % 2)
                        events->SimulateTap({270.0f, 400.0f});
                    else
                        events->SimulateKey(SDLK_SPACE);
                }
                return false;
            },
            seconds);
    }
    // Owns the engine and with it the scene that the pointers below lead into.
    std::unique_ptr<eng::Runtime> runtime;
    GameManagerInfinitum* gm = nullptr;
    ProgressLevel* level = nullptr;
    ProgressRunner* runner = nullptr;
    pelko::Ui_Manager* ui = nullptr;
};

// Plays the levels in one sitting, each reached through the Next button of the one before. The
// loop's n therefore has to stay equal to the stored level: a win that failed to store n + 1 would
// show up at once and again in the next round's labels.
TEST_F(ProgressSceneTest, EveryAuthoredLevelIsPlayedToTheFinishThroughTheInputAlone) {
    ASSERT_EQ(AppData::currentLevel(), 1);
    const int count = static_cast<int>(level->levels.size());
    ASSERT_GE(count, 5);
    float lastSpeed = 0.0f;
    for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        // Bound before the run starts, so the checks after the win compare against the level just
        // played, although the stored level number has moved on by then.
        const pelko::LevelData& data = level->current();
        EXPECT_GT(data.speed, lastSpeed) << "levels get faster";
        lastSpeed = data.speed;
        EXPECT_EQ(ui->currentLevelText->text(), std::to_string(n));
        EXPECT_EQ(ui->nextLevelText->text(), std::to_string(n + 1));
        // Read before the run, since the coins picked up and the win bonus are checked as a
        // difference from it.
        const auto money = AppData::currentMoney();
        Press(Button("StartGamePanel", "LevelCard/StartButton"));
        ASSERT_TRUE(gm->gameActive);
        ASSERT_TRUE(Run(true));
        // Run returning true says only that the game ended, so a crash is ruled out here before
        // the checks of a win.
        ASSERT_FALSE(runner->crashed()) << "crashed at x " << runner->transform().Position().x;
        EXPECT_TRUE(ui->gameWonPanel->activeSelf());
        EXPECT_GE(runner->transform().Position().x, data.length - 1.0f) << "at the finish line";
        EXPECT_EQ(level->checkpointsPassed(), static_cast<int>(data.checkpoints.size()));
        // The progress bar is given another half second to reach its full length before it is
        // compared.
        engine().RunSeconds(0.5f);
        EXPECT_FLOAT_EQ(ui->sliderFilller->fillAmount, 1.0f);
        EXPECT_EQ(AppData::currentLevel(), n + 1) << "a win stores the next level";
        EXPECT_EQ(AppData::currentMoney(), money + level->coinsPicked() + level->winBonus);
        EXPECT_EQ(ui->GameWonCoinsText->text(),
                  std::to_string(level->coinsPicked() + level->winBonus));
        // A slow motion picked up near the finish must not carry over into the result.
        EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
        Press(Button("GameWonPanel", "Card/NextLevelButton"));
        // The next round begins by pressing the start card's button, so that card has to be back
        // before the loop goes on.
        EXPECT_TRUE(ui->startGamePanel->activeSelf());
    }
    // Past the last level the levels come round again, faster.
    EXPECT_GT(level->current().speed, level->levels.front().speed);
}

// Runs the first level without jumping, so the first hazard ends it. A loss keeps the coins picked
// up but gives no bonus and no next level.
TEST_F(ProgressSceneTest, AnObstacleEndsTheRunAndOnlyTheFirstResultCounts) {
    const auto money = AppData::currentMoney();
    Press(Button("StartGamePanel", "LevelCard/StartButton"));
    ASSERT_TRUE(Run(false, 30.0f));
    EXPECT_TRUE(runner->crashed());
    EXPECT_TRUE(ui->gameOverPanel->activeSelf());
    EXPECT_FALSE(ui->gameWonPanel->activeSelf());
    const float firstObstacle = level->current().obstacles.front().x;
    // The bodies touch at their edges, so the runner is stopped before its own x gets as far as
    // the obstacle's x.
    EXPECT_LT(runner->transform().Position().x, firstObstacle);
    EXPECT_EQ(AppData::currentLevel(), 1) << "a lost level is not passed";
    EXPECT_EQ(AppData::currentMoney(), money + level->coinsPicked());

    // Were this call to count, it would show the won panel over the lost one and store level 2.
    gm->Won();  // too late: the game is over
    EXPECT_FALSE(ui->gameWonPanel->activeSelf());
    EXPECT_EQ(AppData::currentLevel(), 1);

    // Restart: the same level from its start.
    Press(Button("GameOverPanel", "Card/RestartButton"));
    EXPECT_TRUE(ui->startGamePanel->activeSelf());
    EXPECT_FALSE(runner->crashed());
    EXPECT_NEAR(runner->transform().Position().x, 0.0f, 0.01f);
    EXPECT_EQ(level->checkpointsPassed(), 0);
    EXPECT_FLOAT_EQ(ui->sliderFilller->fillAmount, 0.0f);
}

// The start card says to press Space: Space starts the run there, but a Space held down through
// a crash does not skip the result that follows.
TEST_F(ProgressSceneTest, SpaceStartsTheRunFromTheStartCardOnly) {
    auto* events = eng::UiEventSystem::Current();
    ASSERT_TRUE(ui->startGamePanel->activeSelf());
    events->SimulateKey(SDLK_SPACE);
    engine().RunFrames(2);
    ASSERT_TRUE(gm->gameActive);
    EXPECT_FALSE(ui->startGamePanel->activeSelf());
    ASSERT_TRUE(Run(false, 30.0f));
    ASSERT_TRUE(ui->gameOverPanel->activeSelf());
    // The same key and the same two frames that started the run above, so the only difference is
    // the card being shown.
    events->SimulateKey(SDLK_SPACE);
    engine().RunFrames(2);
    EXPECT_TRUE(ui->gameOverPanel->activeSelf());
    EXPECT_FALSE(gm->gameActive);
}

TEST_F(ProgressSceneTest, APitIsAFallAndTheShieldCarriesThroughObstacles) {
    // A level of a pit alone: running into it is a fall out of the view.
    pelko::LevelData pit;
    pit.speed = 4.0f;
    pit.length = 30.0f;
    // A gap is a start and an end along the road, here a pit 1.5 wide beginning at x = 10.
    pit.gaps = {{10.0f, 11.5f}};
    level->levels = {pit};
    // Swapping the list does not change the level already built; the restart puts the new one in
    // place.
    gm->Restart();
    Press(Button("StartGamePanel", "LevelCard/StartButton"));
    ASSERT_TRUE(Run(false, 20.0f));
    EXPECT_TRUE(runner->crashed());
    EXPECT_LT(runner->transform().Position().y, -2.0f);

    // A shield picked up before two crates: both are run through unhurt.
    pelko::LevelData shielded;
    shielded.speed = 4.0f;
    shielded.length = 24.0f;
    // The shield has to last past both obstacles. From the pick-up at 6.5 to the second one at 11
    // is 4.5 units, a little over a second at speed 4, and the first hit must not use it up.
    shielded.obstacles = {{9.0f, "crate"}, {11.0f, "barrier"}};
    shielded.pickups = {{6.5f, 0.0f, "shield"}};
    level->levels = {shielded};
    gm->Restart();
    Press(Button("StartGamePanel", "LevelCard/StartButton"));
    // Waiting for the shield first proves that it was really picked up. Otherwise a run that met
    // no obstacle at all would pass just as well.
    ASSERT_TRUE(engine().RunUntil([this] { return runner->shielded(); }, 5.0f));
    EXPECT_TRUE(runner->shieldBubble->activeSelf());
    ASSERT_TRUE(Run(false, 20.0f));
    EXPECT_FALSE(runner->crashed());
    EXPECT_TRUE(ui->gameWonPanel->activeSelf());
}

TEST_F(ProgressSceneTest, APitIsDrawnAsTheGroundsCutEdgesAndADropNotTheSkyBehind) {
    pelko::LevelData pits;
    pits.speed = 4.0f;
    pits.length = 30.0f;
    // Two widths, 1.2 and 2.4, so that art of one fixed size cannot satisfy the bounds checked
    // below for both.
    pits.gaps = {{10.0f, 11.2f}, {18.0f, 20.4f}};
    level->levels = {pits};
    gm->Restart();
    engine().RunFrames(2);
    eng::GameObject* root = engine().GetScene().Find("Level");
    ASSERT_TRUE(root);
    // The pieces are gathered by name in the order of the level root's children, and piece i is
    // then checked against gap i. The level must go on creating them in the order of its gaps.
    std::vector<eng::GameObject*> holes, lefts, rights, grounds;
    for (eng::Transform* t : root->transform().Children()) {
        const std::string& n = t->gameObject().name();
        if (n == "Pit") holes.push_back(&t->gameObject());
        if (n == "PitLeftEdge") lefts.push_back(&t->gameObject());
        if (n == "PitRightEdge") rights.push_back(&t->gameObject());
        if (n == "Ground") grounds.push_back(&t->gameObject());
    }
    ASSERT_EQ(holes.size(), pits.gaps.size());
    ASSERT_EQ(lefts.size(), pits.gaps.size());
    ASSERT_EQ(rights.size(), pits.gaps.size());
    ASSERT_FALSE(grounds.empty());
    // The first ground piece stands for all of them, both for how deep the earth goes and for its
    // place in the drawing order.
    auto* earth = grounds.front()->GetComponent<eng::Renderer2D>();
    ASSERT_TRUE(earth);
    const eng::Bounds ground = earth->bounds();
    for (std::size_t i = 0; i < pits.gaps.size(); ++i) {
        SCOPED_TRACE(i);
        const glm::vec2 gap = pits.gaps[i];
        auto* hole = holes[i]->GetComponent<eng::Armature>();
        auto* left = lefts[i]->GetComponent<eng::Armature>();
        auto* right = rights[i]->GetComponent<eng::Armature>();
        ASSERT_TRUE(hole && left && right);
        // The hole fills the gap from the road down past the ground: no sky shows through.
        const eng::Bounds b = hole->bounds();
        EXPECT_LE(b.min().x, gap.x + 0.01f);
        EXPECT_GE(b.max().x, gap.y - 0.01f);
        // The hole may overlap its edges by less than 0.4 in all: for the gap from 10 to 11.2 it
        // has to stay narrower than 1.6.
        EXPECT_LT(b.size.x, (gap.y - gap.x) + 0.4f) << "the hole stays in its gap";
        EXPECT_LE(b.min().y, ground.min().y + 0.01f);
        EXPECT_GE(b.max().y, level->groundY - 0.01f);
        // It darkens with depth rather than being one flat colour.
        std::set<std::tuple<float, float, float, float>> fills;
        for (const eng::SlotData& slot : hole->rig()->slots)
            for (const eng::Shape& shape : slot.shapes)
                if (shape.fill)
                    fills.insert({shape.fill->r, shape.fill->g, shape.fill->b, shape.fill->a});
        EXPECT_GE(fills.size(), 4u);
        // Each side's edge sits on its ground's end and reaches over into the drop, drawn over
        // the ground.
        EXPECT_LT(left->bounds().min().x, gap.x);
        EXPECT_GT(left->bounds().max().x, gap.x);
        EXPECT_LT(right->bounds().min().x, gap.y);
        EXPECT_GT(right->bounds().max().x, gap.y);
        EXPECT_GE(left->bounds().max().y, level->groundY);
        // Pairs compare the layer first and the order only when the layers are equal, the way
        // sorting is decided when drawing.
        for (eng::Armature* e : {left, right})
            EXPECT_GT(std::pair(e->sortingLayer, e->sortingOrder),
                      std::pair(earth->sortingLayer, earth->sortingOrder));
    }
}

// Takes the same pick-up three times and ends its effect in three ways: by running out, by going
// home in mid-run and by leaving the scene.
TEST_F(ProgressSceneTest, SlowMotionLastsItsRealSecondsAndNeverOutlivesTheLevel) {
    pelko::LevelData slow;
    slow.speed = 4.0f;
    slow.length = 60.0f;
    slow.pickups = {{3.0f, 0.0f, "slowmo"}};
    level->levels = {slow};
    gm->Restart();
    Press(Button("StartGamePanel", "LevelCard/StartButton"));
    ASSERT_TRUE(engine().RunUntil([] { return eng::Time::TimeScale() < 1.0f; }, 3.0f));
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 0.5f);
    auto* pickup = engine().GetScene().FindObjectOfType<pelko::SlowMotionPowerUp>(true);
    ASSERT_TRUE(pickup);
    // A handle turns false once its object is destroyed, so it can still be asked after the
    // pick-up is gone, when a plain pointer could not.
    eng::Handle<eng::GameObject> obj = &pickup->gameObject();
    const double start = eng::Time::RealTimeExact();
    engine().RunUntil([] { return eng::Time::TimeScale() == 1.0f; }, 10.0f);
    // At half speed three real seconds are only 1.5 seconds of game time. An effect timed by the
    // game clock would last six real seconds and fail here. The 0.05 allows for the clock being
    // read a frame late.
    EXPECT_NEAR(eng::Time::RealTimeExact() - start, 3.0, 0.05) << "real seconds, not game ones";
    // The object is looked for one step after the speed returns, to let its destruction take
    // place.
    engine().Step();
    EXPECT_FALSE(obj) << "the pick-up goes once its effect ends";

    // Taken again and the level reset half-way: the game is at full speed at once.
    gm->Restart();
    Press(Button("StartGamePanel", "LevelCard/StartButton"));
    ASSERT_TRUE(engine().RunUntil([] { return eng::Time::TimeScale() < 1.0f; }, 3.0f));
    engine().RunFrames(30);
    Press(Button("InGamePanel", "ProgressBar/HomeButton"));
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(ui->startGamePanel->activeSelf());
    // Nor past the scene: taken and the mode left for the quiz.
    Press(Button("StartGamePanel", "LevelCard/StartButton"));
    ASSERT_TRUE(engine().RunUntil([] { return eng::Time::TimeScale() < 1.0f; }, 3.0f));
    // From here on gm, level, runner and ui belong to a scene that has been left, so the checks go
    // through the engine and the static accessors.
    engine().LoadMainScene();
    engine().Step();
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(engine().GetScene().Find("QuizStandIn"));
    EXPECT_EQ(GameManagerInfinitum::Instance(), nullptr);
}

// Trigger zones and pick-ups on their own, in a bare physics scene.
class ProgressPiecesTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = std::make_unique<eng::Runtime>(eng::HeadlessRuntimeOptions());
        runtime->engine().SetSceneBuilder([](eng::Scene&) {});
        runtime->engine().LoadScene();
    }
    eng::Scene& scene() { return runtime->engine().GetScene(); }
    // A body that walks into a zone at x = 0 from the left.
    eng::GameObject* Walker(const std::string& tag) {
        eng::GameObject* w = scene().CreateObject("Walker");
        w->SetTag(tag);
        w->transform().SetPosition({-2.0f, 0.0f, 0.0f});
        auto* rb = w->AddComponent<eng::Rigidbody2D>(eng::BodyType::Kinematic);
        w->AddComponent<eng::BoxCollider2D>(glm::vec2(0.5f, 0.5f));
        rb->SetVelocity({4.0f, 0.0f});
        return w;
    }
    std::unique_ptr<eng::Runtime> runtime;
};

TEST_F(ProgressPiecesTest, ACheckpointFiresOnceAndOnlyForThePlayer) {
    eng::GameObject* cp = scene().CreateObject("Checkpoint");
    cp->AddComponent<eng::BoxCollider2D>(glm::vec2(0.4f, 4.0f));
    auto* checkpoint = cp->AddComponent<pelko::Checkpoint>();
    // The collider was added as a plain one; the checkpoint finds it on its own object and makes
    // it a trigger.
    EXPECT_TRUE(checkpoint->_boxCollider2D->isTrigger());
    int fired = 0;
    checkpoint->onEnterEvent.AddListener([&fired] { ++fired; });
    eng::GameObject* stranger = Walker("Untagged");
    runtime->engine().RunSeconds(1.2f);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(cp->activeSelf());
    // Removed before the player is sent in, so that a single entry remains to be counted.
    scene().Destroy(stranger);
    Walker(std::string(pelko::Constants::PlayerTag));
    runtime->engine().RunSeconds(1.2f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(cp->activeSelf());

    // A trigger that stays awake fires at every entry.
    eng::GameObject* t = scene().CreateObject("Trigger");
    // The player walks on from 2.8 and covers 6 more units in 1.5 seconds, ending near 8.8, so it
    // crosses this zone at x = 6 without a second walker.
    t->transform().SetPosition({6.0f, 0.0f, 0.0f});
    t->AddComponent<eng::BoxCollider2D>(glm::vec2(0.4f, 4.0f))->SetIsTrigger(true);
    auto* trigger = t->AddComponent<pelko::CustomEventTrigger>();
    trigger->disableOnEnter = false;
    int entered = 0;
    trigger->onTriggerEnterEvent.AddListener([&entered] { ++entered; });
    runtime->engine().RunSeconds(1.5f);
    // One crossing counts once, although the zone stays active and the walker overlaps it for
    // several frames.
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(t->activeSelf());
}

TEST_F(ProgressPiecesTest, ATimedPickUpRestartsOnASecondUseAndUndoesItselfWhenDestroyed) {
    eng::GameObject* m = scene().CreateObject("Manager");
    m->AddComponent<GameManagerInfinitum>();
    eng::GameObject* parent = scene().CreateObject("Holder");
    eng::GameObject* obj = scene().CreateObject("Slow", parent);
    auto* slow = obj->AddComponent<pelko::SlowMotionPowerUp>();
    EXPECT_TRUE(slow->useUnsclaedTime);
    slow->duration = 3.0f;
    slow->timeScale = 0.5f;
    slow->DestroyParent = true;
    // Taken before the effect ends, because the parent is destroyed along with the pick-up and the
    // plain pointer is then of no use.
    eng::Handle<eng::GameObject> holder = parent;
    slow->UsePowerUp();
    runtime->engine().RunSeconds(1.0f);  // 2 real seconds at half speed
    slow->UsePowerUp();                  // the effect now ends 3 s from here
    const double at = eng::Time::RealTimeExact();
    runtime->engine().RunUntil([] { return eng::Time::TimeScale() == 1.0f; }, 5.0f);
    // Two of the first three seconds were used before the second call. An effect that was not
    // restarted would end after 1 second and one that added up after 4, so 3 proves the restart.
    EXPECT_NEAR(eng::Time::RealTimeExact() - at, 3.0, 0.05);
    runtime->engine().Step();
    EXPECT_FALSE(holder) << "DestroyParent removes the holder";

    eng::GameObject* other = scene().CreateObject("Slow2");
    auto* again = other->AddComponent<pelko::SlowMotionPowerUp>();
    // No field is set on this one, so the check below also pins the default speed of one half.
    again->UsePowerUp();
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 0.5f);
    scene().Destroy(other);
    runtime->engine().Step();
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f) << "stopped early, the slow motion ends";
}

TEST_F(ProgressPiecesTest, ASecondManagerRemovesItself) {
    // Has to exist before the managers are created to catch what the second one logs.
    eng::LogCapture log;
    auto* first = scene().CreateObject("A")->AddComponent<GameManagerInfinitum>();
    eng::GameObject* b = scene().CreateObject("B");
    b->AddComponent<GameManagerInfinitum>();
    runtime->engine().Step();
    EXPECT_EQ(GameManagerInfinitum::Instance(), first);
    EXPECT_TRUE(log.Contains("GameManagerInfinitumAlready Exists"));
    // The whole object goes, not just its manager component, while the first manager stays the
    // instance.
    EXPECT_EQ(scene().Find("B"), nullptr);
}

TEST(ProgressLevels, TheAuthoredLevelsAreSoundAndFaultsAreNamed) {
    const auto bundled = eng::FindContentDir() / "levels" / "levels.json";
    const auto scenery = pelko::SceneryTemplateNames(eng::FindAssetsDir() / "scenery");
    EXPECT_TRUE(pelko::CheckLevelsFile(bundled, scenery).empty());
    EXPECT_GE(pelko::LoadLevels(bundled).size(), 5u);

    struct Case {
        const char* level;
        const char* fault;
    };
    // Each case is one level object with a single thing wrong, paired with a part of the message
    // it must cause. Only that part is searched for, so the wording around it may change.
    const Case cases[] = {
        {R"({"speed": 40})", "levels[0].speed: must be 1 to 12"},
        {R"({"scenery": "Mars"})", "no scenery template 'Mars_Level_0'"},
        {R"({"gaps": [[20, 30]]})", "levels[0].gaps[0]: too wide to jump"},
        {R"({"gaps": [[20, 19]]})", "start must be before end"},
        {R"({"obstacles": [{"x": 20, "type": "wall"}]})", "unknown obstacle 'wall'"},
        {R"({"obstacles": [{"x": 2, "type": "crate"}]})", "clear of start and finish"},
        {R"({"gaps": [[20, 21]], "obstacles": [{"x": 20.5, "type": "crate"}]})",
         "stands over a gap"},
        {R"({"checkpoints": [30, 20]})", "checkpoints must ascend"},
        {R"({"pickups": [{"x": 20, "y": 9, "type": "coin"}]})", "out of the runner's reach"},
        {R"({"pickups": [{"x": 20, "type": "gem"}]})", "unknown pick-up 'gem'"},
        {R"({"obstacles": [{"x": "far", "type": "crate"}]})", "x: expected a number, got a string"},
        {R"({"lenght": 50})", "levels[0].lenght: unknown member"},
    };
    pelko::test::TempDir dir("pelko-levels");
    for (const Case& c : cases) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the check reads it. Opening it again replaces the previous case's text.
        std::ofstream(dir / "levels.json") << R"({"levels": [)" << c.level << "]}";
        auto faults = pelko::CheckLevelsFile(dir / "levels.json", scenery);
        std::string all;
        for (auto& f : faults) all += f + "\n";
        EXPECT_NE(all.find(c.fault), std::string::npos) << c.level << "\n" << all;
        EXPECT_NE(all.find("levels.json: "), std::string::npos) << all;
        // The game reads without the scenery list; every other fault stops the load.
        if (std::string(c.fault).find("scenery") == std::string::npos) {
            EXPECT_THROW(pelko::LoadLevels(dir / "levels.json"), std::exception) << c.level;
        }
    }
    // Cut off in the middle of the array: broken JSON has to come back as a fault in the list, not
    // as an exception out of the check.
    std::ofstream(dir / "levels.json") << R"({"levels": [)";
    EXPECT_FALSE(pelko::CheckLevelsFile(dir / "levels.json", scenery).empty());

    // The validator reports them under levels/.
    std::filesystem::create_directories(dir.Path() / "content" / "levels");
    std::filesystem::copy_file(eng::FindContentDir() / "game_data.json",
                               dir.Path() / "content" / "game_data.json");
    std::ofstream(dir.Path() / "content" / "levels" / "levels.json")
        << R"({"levels": [{"speed": 0}]})";
    // The content folder holds only the game data and the levels, so the report is searched for
    // the one expected fault and its total is not counted. A speed of 0 falls below the minimum of
    // 1.
    auto report = pelko::ValidateContent(dir.Path() / "content", eng::FindAssetsDir());
    bool named = false;
    for (const auto& f : report.faults)
        named = named || f.find("levels/levels.json: levels[0].speed") != std::string::npos;
    EXPECT_TRUE(named);
}

// Goes the whole way round with the real quiz scene. The two managers are checked at each end
// because one scene replaces the other, so only one of them may exist at a time.
TEST(ProgressFromTheQuiz, TheStartScreenButtonOpensTheModeAndHomeReturns) {
    pelko::test::Quiz quiz = pelko::test::OpenQuiz();
    ASSERT_TRUE(quiz.WaitForContent());
    eng::Engine& engine = quiz.engine();
    engine.GetScene().Find("ProgressButton")->GetComponent<eng::UiButton>()->Click();
    engine.Step();
    EXPECT_EQ(engine.CurrentSceneName(), pelko::kProgressSceneName);
    EXPECT_EQ(pelko::GameManager::Instance(), nullptr);
    ASSERT_NE(GameManagerInfinitum::Instance(), nullptr);
    // Sent while the start card is still up, as no run was started, so here Escape leaves the
    // mode.
    eng::UiEventSystem::Current()->SimulateKey(SDLK_ESCAPE);
    engine.RunFrames(2);
    EXPECT_EQ(engine.CurrentSceneName(), "");
    EXPECT_NE(pelko::GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManagerInfinitum::Instance(), nullptr);
}

}  // namespace
