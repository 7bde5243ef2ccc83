// The relax mode: its own scene played headless through the input layer, and the rules of the
// timer, the score, the pay and the blobs.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Runtime.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiImage.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/scene/ModeScenes.h"
#include "game/ui/RelaxModeHead.h"
#include "game/ui/RelaxModeManager.h"
#include "game/ui/UI_Tylarwi.h"
#include "tests/support/QuizHarness.h"

namespace {

using pelko::AppData;
using pelko::RelaxModeHead;
using pelko::RelaxModeManager;
using pelko::UI_Tylarwi;

TEST(RelaxModeFormat, TimerAndScoreTexts) {
    struct Case {
        float remaining;
        const char* shown;
    };
    // Part seconds are dropped, so 59.9 shows 00:59 and not 01:00. Anything below zero shows as
    // zero, and minutes have no upper limit: 6000 s / 60 gives 100:00, with no hours field.
    for (const Case& c :
         {Case{90.5f, "01:30"}, Case{59.9f, "00:59"}, Case{60.0f, "01:00"}, Case{0.0f, "00:00"},
          Case{-0.01f, "00:00"}, Case{3599.0f, "59:59"}, Case{6000.0f, "100:00"}})
        EXPECT_EQ(RelaxModeManager::FormatTime(c.remaining), c.shown) << c.remaining;
    // Four digits are the least shown, filled up with zeros; a longer number such as 12345 is not
    // cut.
    EXPECT_EQ(RelaxModeManager::FormatScore(0), "0000");
    EXPECT_EQ(RelaxModeManager::FormatScore(7), "0007");
    EXPECT_EQ(RelaxModeManager::FormatScore(12345), "12345");
}

// Builds the relax scene directly as the default scene, with no quiz around it. relax and head are
// plain pointers into that scene, so a test that loads another scene must look them up again.
class RelaxSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::RuntimeOptions o = eng::HeadlessRuntimeOptions();
        // The options go into the Runtime's constructor, so the locale file has to be on the list
        // before that.
        o.localeFiles.push_back(eng::FindContentDir() / "locale.json");
        runtime = std::make_unique<eng::Runtime>(o);
        // Chosen before the scene is built; the game-over text is later compared with its Latin
        // wording.
        runtime->localization().SetCurrentLanguage("Latin");
        runtime->engine().SetSceneBuilder([](eng::Scene& s) { pelko::BuildRelaxScene(s); });
        runtime->engine().LoadScene();
        engine().Step();
        relax = engine().GetScene().FindObjectOfType<RelaxModeManager>();
        ASSERT_TRUE(relax && relax->head);
        head = relax->head.Get();
    }
    eng::Engine& engine() { return runtime->engine(); }
    // Null both for a missing object and for one without a button, so a test can assert on the
    // result before clicking.
    eng::UiButton* Button(const char* name) {
        eng::GameObject* o = engine().GetScene().Find(name);
        return o ? o->GetComponent<eng::UiButton>() : nullptr;
    }
    // A tap on the head as a finger gives it, and a few frames.
    void Tap(glm::vec2 offset = {0, -60}) {
        glm::vec2 at = head->gameObject().GetComponent<eng::UiImage>()->rect().Center();
        // Sent through the event system and not to the head itself, so a panel lying over the head
        // can take the tap, as it would for a player.
        eng::UiEventSystem::Current()->SimulateTap(at + offset);
        engine().RunFrames(2);
    }
    // Blobs in child order of the container.
    std::vector<UI_Tylarwi*> Blobs() {
        // A child without a UI_Tylarwi would put a null in the list. The test with a stray child
        // therefore reads only the front, after the stray has moved to the back.
        std::vector<UI_Tylarwi*> out;
        for (eng::Transform* t : head->trylarwiParent->transform().Children())
            out.push_back(t->gameObject().GetComponent<UI_Tylarwi>());
        return out;
    }
    std::unique_ptr<eng::Runtime> runtime;
    RelaxModeManager* relax = nullptr;
    RelaxModeHead* head = nullptr;
};

TEST_F(RelaxSceneTest, AGamePlayedByTapsPaysEachTapAtOnceAndReportsTheTotal) {
    // Long enough for the six hits below, which take two frames each, and short enough to end
    // inside the 5 s wait.
    relax->timerDuration = 3.0f;
    ASSERT_TRUE(Button("StartButton"));
    Button("StartButton")->Click();
    ASSERT_TRUE(relax->gameRunning());
    const auto money = AppData::currentMoney();
    for (int i = 1; i <= 5; ++i) {
        Tap();
        EXPECT_EQ(AppData::currentMoney(), money + i) << "paid at once, tap " << i;
    }
    EXPECT_EQ(relax->scoreText->text(), "0005");
    // The keyboard taps as well.
    eng::UiEventSystem::Current()->SimulateKey(SDLK_SPACE);
    engine().RunFrames(2);
    EXPECT_EQ(relax->scoreText->text(), "0006");
    EXPECT_EQ(AppData::currentMoney(), money + 6);
    // The label shows the whole balance, not just what this game earned.
    EXPECT_EQ(engine().GetScene().Find("CoinsText")->GetComponent<eng::UiText>()->text(),
              std::to_string(money + 6));
    ASSERT_TRUE(engine().RunUntil([this] { return relax->gameOverPanel->activeSelf(); }, 5.0f));
    // Five taps and one key press make the 6.
    EXPECT_EQ(relax->gameOverVictoryText->text(), "Shen moagrove 6 moneta!");
    EXPECT_EQ(relax->timerText->text(), "00:00");
    EXPECT_EQ(AppData::currentMoney(), money + 6) << "nothing more is paid at the end";

    // Restart: score back to 0, panel gone, a fresh game.
    Button("RestartButton")->Click();
    EXPECT_FALSE(relax->gameOverPanel->activeSelf());
    EXPECT_EQ(relax->scoreText->text(), "0000");
    EXPECT_TRUE(relax->gameRunning());
}

TEST_F(RelaxSceneTest, NoCoinsOutsideAGame) {
    const auto money = AppData::currentMoney();
    Tap();  // at the start panel
    // Called directly, past any panel in the way: the manager itself has to refuse the click when
    // no game runs, whatever covers the head.
    relax->OnHeadClick();
    EXPECT_EQ(AppData::currentMoney(), money);
    EXPECT_EQ(relax->clicksCount, 0);

    // Set before the start, so that the game is over well inside the 2 s wait.
    relax->timerDuration = 0.5f;
    Button("StartButton")->Click();
    ASSERT_TRUE(engine().RunUntil([this] { return relax->gameOverPanel->activeSelf(); }, 2.0f));
    Tap({0, 130});  // the game-over panel covers the head (there, its coin picture)
    EXPECT_FALSE(relax->gameRunning());
    relax->OnHeadClick();
    EXPECT_EQ(AppData::currentMoney(), money);
    EXPECT_EQ(relax->scoreText->text(), "0000");

    // Back to the start panel: still nothing.
    Button("BackButton")->Click();
    EXPECT_FALSE(relax->gameOverPanel->activeSelf());
    Tap();
    EXPECT_EQ(AppData::currentMoney(), money);
}

TEST_F(RelaxSceneTest, AZeroTimerShowsZeroForOneFrameThenEnds) {
    relax->timerDuration = 0.0f;
    // A marker the timer never writes, so 00:00 below can only come from this game's count and not
    // from the scene as built.
    relax->timerText->SetText("--");
    relax->StartGame();
    engine().Step();  // the end of the start frame has passed: the first count shows
    EXPECT_EQ(relax->timerText->text(), "00:00");
    EXPECT_FALSE(relax->gameOverPanel->activeSelf());
    engine().Step();
    EXPECT_TRUE(relax->gameOverPanel->activeSelf());
    EXPECT_FALSE(relax->gameRunning());
}

TEST_F(RelaxSceneTest, BlobsAreThrownInChildOrderAndLandBackWhole) {
    std::vector<UI_Tylarwi*> order = Blobs();
    ASSERT_GE(order.size(), 3u);
    std::vector<UI_Tylarwi*> thrown;
    // Each press throws the first child and moves it to the back, so the list turns by one. With
    // A, B, C the order goes B C A, then C A B, then A B C, and n presses bring it round to the
    // start.
    for (std::size_t i = 0; i < order.size(); ++i) {
        UI_Tylarwi* next = Blobs().front();
        head->OnHeadPressed();
        EXPECT_TRUE(next->isThrown);
        EXPECT_EQ(Blobs().back(), next) << "a thrown blob is drawn on top";
        thrown.push_back(next);
        engine().RunFrames(3);
    }
    EXPECT_EQ(thrown, order) << "n taps throw each of n blobs once, in child order";

    // Two waits in the order of events: the longest flight first, then the longest wobble that may
    // follow a landing, each with a little to spare for frame steps.
    engine().RunSeconds(head->throwDurationRange.y + 0.2f);
    engine().RunSeconds(head->shakeDuration.y + 0.1f);
    for (UI_Tylarwi* b : Blobs()) {
        EXPECT_FALSE(b->isThrown);
        EXPECT_FLOAT_EQ(b->transform().LocalScale().x, 1.0f);
        EXPECT_FALSE(b->shakeRoutine.IsRunning());
        float side = b->rectTransform->SizeDelta().x;
        EXPECT_GE(side, head->tylarwiSizeMinMax.x);
        EXPECT_LE(side, head->tylarwiSizeMinMax.y);
        EXPECT_LE(glm::length(b->rectTransform->AnchoredPosition()), b->radius + 1e-3f);
    }
}

TEST_F(RelaxSceneTest, AWobbleStaysInsideTheHeadAndSkipsFlyingBlobs) {
    UI_Tylarwi* blob = Blobs()[1];
    // Far out and shaken hard: the wobble pulls it back to the rim.
    blob->xShakeAmountRange = {900.0f, 900.0f};
    // Equal ends leave no room for chance: the amount is 900 on both axes, meant to be far more
    // than the head can hold.
    blob->yShakeAmountRange = {900.0f, 900.0f};
    blob->Shake(0.5f);
    for (int i = 0; i < 20; ++i) {
        engine().Step();
        EXPECT_LE(glm::length(blob->rectTransform->AnchoredPosition()), blob->radius + 0.01f);
    }
    // Longer than the whole 0.5 s wobble, even without counting the 20 steps already taken.
    engine().RunSeconds(0.6f);
    EXPECT_FALSE(blob->shakeRoutine.IsRunning()) << "a wobble ends by itself";

    // Set by hand with no flight behind it, which tests the flag alone. It is cleared again at the
    // end, since nothing would land this blob.
    blob->isThrown = true;
    blob->Shake(1.0f);
    EXPECT_FALSE(blob->shakeRoutine.IsRunning());
    blob->isThrown = false;
}

TEST_F(RelaxSceneTest, AChildThatIsNoBlobIsSkippedNotThrown) {
    // A stray child first in line: its turn passes, nothing breaks, the blobs still fly.
    eng::GameObject* stray = engine().GetScene().CreateObject("Stray", head->trylarwiParent.Get());
    stray->transform().SetAsFirstSibling();
    head->OnHeadPressed();
    // The stray takes its turn like a blob and goes to the back, otherwise it would stay first and
    // block each later press.
    EXPECT_EQ(head->trylarwiParent->transform().Children().back(), &stray->transform());
    UI_Tylarwi* next = Blobs().front();
    head->OnHeadPressed();
    EXPECT_TRUE(next->isThrown);

    // A head with no blobs at all does nothing on a tap.
    for (eng::Transform* t : head->trylarwiParent->transform().Children())
        engine().GetScene().Destroy(&t->gameObject());
    // Destroyed objects go at the end of a frame, so the container is empty only after this step.
    engine().Step();
    head->OnHeadPressed();
    // One more frame, so that anything the press might have started gets to run with no blobs.
    engine().Step();
}

TEST_F(RelaxSceneTest, HomeLeavesAGameFirstThenTheMode) {
    int quizBuilds = 0;
    engine().SetSceneBuilder([&quizBuilds](eng::Scene& s) {
        ++quizBuilds;
        s.CreateObject("QuizStandIn");
    });
    engine().AddScene(pelko::kRelaxSceneName, [](eng::Scene& s) { pelko::BuildRelaxScene(s); });
    ASSERT_TRUE(engine().LoadScene(pelko::kRelaxSceneName));
    engine().Step();
    // The pointer from SetUp belongs to the scene loaded there, so the manager is looked up
    // afresh.
    relax = engine().GetScene().FindObjectOfType<RelaxModeManager>();
    ASSERT_TRUE(relax);
    Button("StartButton")->Click();
    ASSERT_TRUE(relax->gameRunning());
    // The same key has two meanings: during a game it goes back to the start panel, and only from
    // there does it leave the mode. quizBuilds staying at 0 proves the first press did not leave.
    eng::UiEventSystem::Current()->SimulateKey(SDLK_ESCAPE);
    engine().Step();
    EXPECT_FALSE(relax->gameRunning());
    EXPECT_TRUE(engine().GetScene().Find("RelaxStartPanel"));
    EXPECT_EQ(quizBuilds, 0);
    eng::UiEventSystem::Current()->SimulateKey(SDLK_ESCAPE);
    engine().RunFrames(2);
    EXPECT_EQ(quizBuilds, 1);
    EXPECT_TRUE(engine().GetScene().Find("QuizStandIn"));
    EXPECT_FALSE(engine().GetScene().FindObjectOfType<RelaxModeManager>());
}

}  // namespace

namespace {

// From the quiz's start screen into the mode and back, as a player goes.
TEST(RelaxFromTheQuiz, TheStartScreenButtonOpensTheModeAndHomeReturns) {
    pelko::test::Quiz quiz = pelko::test::OpenQuiz();
    ASSERT_TRUE(quiz.WaitForContent());
    eng::Engine& engine = quiz.engine();
    auto* button = engine.GetScene().Find("RelaxButton")->GetComponent<eng::UiButton>();
    ASSERT_TRUE(button);
    button->Click();
    engine.Step();
    EXPECT_EQ(engine.CurrentSceneName(), pelko::kRelaxSceneName);
    EXPECT_EQ(pelko::GameManager::Instance(), nullptr) << "nothing of the quiz survives";
    ASSERT_TRUE(engine.GetScene().FindObjectOfType<RelaxModeManager>());
    engine.GetScene().Find("HomeButton")->GetComponent<eng::UiButton>()->Click();
    engine.Step();
    EXPECT_EQ(engine.CurrentSceneName(), "");
    // The instance was null inside the mode, so this is a newly built quiz and not the old one
    // resumed.
    EXPECT_NE(pelko::GameManager::Instance(), nullptr);
    EXPECT_FALSE(engine.GetScene().FindObjectOfType<RelaxModeManager>(true));
}

}  // namespace
namespace {

TEST_F(RelaxSceneTest, TheBlobsStartSpreadOverTheHead) {
    engine().RunFrames(3);
    // Positions are cut to whole units, so 12.7 and 12.2 count as the same. Two blobs on one spot
    // would merge in the set and leave it smaller than the list.
    std::set<std::pair<int, int>> spots;
    for (UI_Tylarwi* b : Blobs()) {
        const glm::vec2 at = b->rectTransform->AnchoredPosition();
        EXPECT_LE(glm::length(at), b->radius + 1e-3f);
        // The radius is half the width of the head's area, and it limits the blob's centre, not
        // its edge.
        EXPECT_FLOAT_EQ(b->radius, head->AreaWidth() * 0.5f);
        const float side = b->rectTransform->SizeDelta().x;
        EXPECT_GE(side, head->tylarwiSizeMinMax.x);
        EXPECT_LE(side, head->tylarwiSizeMinMax.y);
        spots.insert({static_cast<int>(at.x), static_cast<int>(at.y)});
    }
    EXPECT_EQ(spots.size(), Blobs().size()) << "each blob on a spot of its own";
}

}  // namespace
