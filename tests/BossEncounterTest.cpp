// The boss at the end of a level, in the whole quiz scene, headless: when the fight begins,
// the arena and the boss question, right and wrong answers, the walk back to the next level,
// the locked home button and the restart after a lost fight. The content comes from
// tests/fixtures/quiz (six seconds to the boss), served over loopback.
#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/NetworkProbe.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Runtime.h"
#include "engine/ui/UiButton.h"
#include "game/characters/Boss.h"
#include "game/characters/PelkoController.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/scene/QuizScene.h"
#include "game/ui/UIController.h"
#include "game/world/NewsController.h"
#include "game/world/Scroller.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/QuizHarness.h"

namespace {

using pelko::AppData;
using pelko::GameManager;
using pelko::GameSubjectType;
using pelko::UIController;

const std::filesystem::path kFixture = std::filesystem::path(PELKO_TEST_FIXTURES) / "quiz";
constexpr float kFrame = 1.0f / 60.0f;

using pelko::test::Active;

class BossEncounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        pelko::test::ServeFolder(server, kFixture);
        ASSERT_TRUE(server.Start());
    }

    // Opens the scene in Georgian and waits for the download.
    void Open() {
        pelko::test::QuizOptions o;
        o.contentBase = server.BaseUrl();
        o.contentDir = kFixture;
        quiz = pelko::test::OpenQuiz(o);
        gm = quiz.gm;
        ui = quiz.ui;
        ASSERT_TRUE(gm && ui);
        ASSERT_TRUE(quiz.WaitForContent());
    }

    void Start(GameSubjectType subject = GameSubjectType::POLITIKA) {
        ui->GameSelect();
        ui->GamePlayStart(static_cast<int>(subject));
        ASSERT_TRUE(gm->gameActive());
        startedAt = eng::Time::GameTime();
    }

    bool Run(const std::function<bool()>& until, float seconds) {
        return quiz.engine().RunUntil(until, seconds);
    }
    // Plays the true/false questions (the first `wrong` of them wrongly, the rest rightly, at
    // once) until the boss question opens.
    bool UntilBossQuestion(int wrong = 0) {
        return Run(
            [this, &wrong] {
                if (Active(ui->QuestionDisplayPanel)) {
                    bool right = gm->currentQuestion()->Answer;
                    ui->AnswerQuestionGM(wrong-- > 0 ? !right : right);
                }
                return Active(ui->BossQuestionDisplayPanel);
            },
            120);
    }
    // Clicks a right or a wrong answer slot of the boss question.
    void ClickBossAnswer(bool right) {
        for (std::size_t i = 0; i < 4; ++i) {
            if ((ui->answerOrder()[i] == 0) == right) {
                ui->BossQuestionAnswers[i].AnswerButton->Click();
                return;
            }
        }
        FAIL() << "no such answer slot";
    }
    pelko::PelkoController& Hero() { return *gm->pelko.As<pelko::PelkoController>(); }
    float HeroX() { return Hero().transform().Position().x; }
    float StartX() { return gm->pelkoStartPos->transform().Position().x; }

    pelko::test::LoopbackServer server;
    pelko::test::Quiz quiz;
    GameManager* gm = nullptr;
    UIController* ui = nullptr;
    float startedAt = 0.0f;
};

TEST_F(BossEncounterTest, AQuestionOpenWhenTheDelayRunsOutHoldsTheBossUntilItIsAnswered) {
    Open();
    Start();
    const float delay = gm->gameData->delayBeforeBossFight;
    // Answer at once until shortly before the delay; the next question is left open past it.
    ASSERT_TRUE(Run(
        [&] {
            float elapsed = eng::Time::GameTime() - startedAt;
            if (Active(ui->QuestionDisplayPanel) && elapsed < delay - 1.0f)
                ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
            return Active(ui->QuestionDisplayPanel) && elapsed > delay + 0.5f;
        },
        30));
    EXPECT_FALSE(gm->isBossFight());
    EXPECT_TRUE(gm->waitingForBoss());
    quiz.engine().RunSeconds(1.0f);
    ASSERT_TRUE(Active(ui->QuestionDisplayPanel));
    EXPECT_FALSE(gm->isBossFight());
    eng::LogCapture log;
    ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
    // The fight begins as soon as the hero walks again (the sign is back off screen).
    ASSERT_TRUE(Run([this] { return gm->isBossFight(); }, 5));
    EXPECT_TRUE(gm->isMoving());
    EXPECT_TRUE(log.Contains("Boss Fight Incoming"));
}

}  // namespace

namespace pelko {
// Subjects by name in test listings.
static void PrintTo(GameSubjectType t, std::ostream* os) {
    *os << ToString(t);
}
}  // namespace pelko

namespace {

class BossArenaTest : public BossEncounterTest,
                      public ::testing::WithParamInterface<GameSubjectType> {};

TEST_P(BossArenaTest, TheArenaScrollsInAndTheBossAsksItsQuestion) {
    Open();
    Start(GetParam());
    const auto& subject = gm->gameData->categories.At(GetParam());
    ASSERT_TRUE(Run(
        [this] {
            if (Active(ui->QuestionDisplayPanel))
                ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
            return gm->isBossFight();
        },
        60));
    // From here the sign stands still, and no true/false question opens.
    const float newsX = gm->news->transform().Position().x;
    quiz.engine().RunSeconds(gm->gameData->extraBossAppearDelay / 2);
    EXPECT_EQ(gm->news->transform().Position().x, newsX);
    EXPECT_TRUE(gm->isMoving());
    ASSERT_TRUE(Run([this] { return Active(ui->BossQuestionDisplayPanel); }, 60));
    EXPECT_FALSE(Active(ui->QuestionDisplayPanel));
    EXPECT_FALSE(gm->isMoving());
    EXPECT_FALSE(gm->waitingForBoss());
    // The world stopped with the boss piece's right edge at the right bound.
    ASSERT_TRUE(gm->environment.As<pelko::Scroller>()->mainPart);
    EXPECT_TRUE(gm->environment.As<pelko::Scroller>()->mainPart->isBoss);
    const float edge =
        gm->environment.As<pelko::Scroller>()->mainPart->rightEdge->transform().Position().x;
    const float bound = gm->rightBound->transform().Position().x;
    EXPECT_LE(edge, bound);
    EXPECT_GT(edge, bound - gm->gameData->envMoveSpeed * 2 * kFrame);
    EXPECT_EQ(gm->environment.As<pelko::Scroller>()->mainPart->gameObject().name().rfind(
                  subject.BossMainPrefabs.front().name, 0),
              0u);
    // The prepared boss question, with the boss countdown.
    ASSERT_TRUE(gm->currentBossQuestion());
    EXPECT_EQ(ui->BossQuestionText->text(), gm->currentBossQuestion()->text);
    EXPECT_TRUE(gm->timerRunning());
    EXPECT_GT(gm->remainingQuestionTimer(),
              static_cast<float>(gm->gameData->bossQuestinTimerDuration) - 3 * kFrame);
    ASSERT_TRUE(gm->currentBoss);
    EXPECT_NEAR(gm->currentBoss->transform().Position().x, gm->bossEndPos->transform().Position().x,
                0.05f);
}

INSTANTIATE_TEST_SUITE_P(Bosses, BossArenaTest,
                         ::testing::Values(GameSubjectType::POLITIKA, GameSubjectType::MECNIEREBA),
                         [](const auto& info) { return pelko::ToString(info.param); });

// A right boss answer wins back one lost health, never above the start amount.
struct HealthCase {
    const char* name;
    int extraHealth;
    int wrongAnswers;  // true/false answers given wrongly before the boss
    int healthBefore;
    int healthAfter;
};

// The case's name in test listings instead of its bytes.
void PrintTo(const HealthCase& c, std::ostream* os) {
    *os << c.name;
}

class BossHealthTest : public BossEncounterTest,
                       public ::testing::WithParamInterface<HealthCase> {};

TEST_P(BossHealthTest, ARightAnswerRestoresOneLostHealthAndBeatsTheBoss) {
    const HealthCase& c = GetParam();
    Open();
    AppData::SetextraHealthCount(c.extraHealth);
    Start();
    ASSERT_TRUE(UntilBossQuestion(c.wrongAnswers));
    ASSERT_EQ(gm->healthCount(), c.healthBefore);
    const int defeated = AppData::bossesDefeated();
    const int right = AppData::CorrectAnswers();
    const int combo = gm->rightAnswersComboCount();
    const int score = gm->score();
    const int coins = gm->currentGameCoinsCount();
    ClickBossAnswer(true);
    EXPECT_EQ(gm->healthCount(), c.healthAfter);
    EXPECT_EQ(ui->HealthAmountText->text(), std::to_string(c.healthAfter));
    EXPECT_FALSE(Active(ui->BossQuestionDisplayPanel));
    EXPECT_FALSE(gm->timerRunning());
    EXPECT_EQ(AppData::bossesDefeated(), defeated + 1);
    EXPECT_EQ(AppData::CorrectAnswers(), right + 1);
    EXPECT_EQ(gm->rightAnswersComboCount(), combo + 1);
    EXPECT_GT(gm->score(), score);
    EXPECT_EQ(gm->currentGameCoinsCount(), coins + gm->gameData->coinPerRightAnswer);
    EXPECT_TRUE(gm->goToMainMenuLocked());
    EXPECT_TRUE(gm->gameActive());
}

INSTANTIATE_TEST_SUITE_P(Health, BossHealthTest,
                         ::testing::Values(HealthCase{"Full", 0, 0, 3, 3},
                                           HealthCase{"OneLost", 0, 1, 2, 3},
                                           HealthCase{"TwoLost", 0, 2, 1, 2},
                                           HealthCase{"ExtraHealthAboveTheStart", 2, 1, 4, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BossEncounterTest, ARightAnswerWhileSeatedStandsTheHeroUpBeforeTheDefeat) {
    Open();
    Start();
    ASSERT_TRUE(UntilBossQuestion());
    ASSERT_TRUE(Run([this] { return Hero().isSitting(); }, 10));
    const int defeated = AppData::bossesDefeated();
    ClickBossAnswer(true);
    EXPECT_EQ(Hero().animator->LastAnimationName(), "Sit_up");
    EXPECT_EQ(AppData::bossesDefeated(), defeated);
    EXPECT_FALSE(gm->goToMainMenuLocked());
    ASSERT_TRUE(Run([&] { return AppData::bossesDefeated() > defeated; }, 5));
    EXPECT_EQ(AppData::bossesDefeated(), defeated + 1);
    EXPECT_FALSE(Hero().isSitting());
    EXPECT_TRUE(gm->goToMainMenuLocked());
    quiz.engine().RunSeconds(2.0f);
    EXPECT_EQ(AppData::bossesDefeated(), defeated + 1);
}

TEST_F(BossEncounterTest, ABeatenBossSendsTheHeroBackToTheStartAndTheNextLevelBegins) {
    Open();
    Start();
    ASSERT_TRUE(UntilBossQuestion());
    const int score = gm->score();
    const int health = gm->healthCount();
    ClickBossAnswer(true);
    // Home pauses; the way home from the pause does nothing during the defeat.
    ASSERT_TRUE(gm->goToMainMenuLocked());
    ui->HomeButton();
    EXPECT_TRUE(gm->paused());
    EXPECT_FALSE(ui->PauseHomeButton->interactable());
    ui->PauseHome();
    EXPECT_FALSE(Active(ui->StartTheGamePanel));
    EXPECT_TRUE(gm->gameActive());
    EXPECT_TRUE(gm->isBossFight());
    ui->ResumeButton();
    EXPECT_FALSE(gm->paused());

    bool nextLevel = false;
    float nextLevelAt = 0.0f;
    gm->OnNextLevel().AddListener([&] {
        nextLevel = true;
        nextLevelAt = eng::Time::GameTime();
    });
    ASSERT_TRUE(Run([this] { return Active(ui->victoryPanel); }, 30));
    EXPECT_FALSE(Active(ui->DaunViDictatePanel));
    EXPECT_FALSE(gm->currentBoss);
    // Walk back: the hero ran into the boss, and moves left at road speed each frame.
    ASSERT_GT(HeroX(), StartX() + 0.5f);
    float lastX = HeroX();
    std::vector<float> steps;
    float arrivedAt = -1.0f;
    ASSERT_TRUE(Run(
        [&] {
            float x = HeroX();
            if (arrivedAt < 0.0f && x != lastX) steps.push_back(lastX - x);
            if (arrivedAt < 0.0f && x == StartX()) arrivedAt = eng::Time::GameTime();
            lastX = x;
            return nextLevel;
        },
        30));
    ASSERT_GE(steps.size(), 5u);
    // One road step a frame; the first frame may also run the end-of-frame step, and the last
    // snaps onto the start.
    for (std::size_t i = 1; i + 1 < steps.size(); ++i)
        EXPECT_NEAR(steps[i], gm->gameData->roadMoveSpeed * kFrame, 1e-3f) << i;
    ASSERT_GE(arrivedAt, 0.0f);
    EXPECT_NEAR(nextLevelAt - arrivedAt, gm->gameData->delayAfterCameraMovement, 2 * kFrame);
    EXPECT_EQ(HeroX(), StartX());

    // The next level.
    EXPECT_FALSE(Active(ui->victoryPanel));
    EXPECT_FALSE(gm->isBossFight());
    EXPECT_FALSE(gm->goToMainMenuLocked());
    EXPECT_TRUE(gm->gameActive());
    EXPECT_TRUE(gm->isMoving());
    EXPECT_TRUE(gm->waitingForBoss());
    EXPECT_EQ(gm->healthCount(), health);
    EXPECT_GT(gm->score(), score);
    EXPECT_EQ(gm->levelQuestionsToUse(),
              gm->gameData->categories.At(gm->currSubject()).categoryQuestins);
    ASSERT_TRUE(gm->currentBoss);
    EXPECT_NEAR(gm->currentBoss->transform().Position().x, gm->bossParent->transform().Position().x,
                1e-4f);
    // A true/false question comes next, and the way home works again.
    ASSERT_TRUE(Run([this] { return Active(ui->QuestionDisplayPanel); }, 30));
    ui->HomeButton();
    ASSERT_TRUE(gm->paused());
    EXPECT_TRUE(ui->PauseHomeButton->interactable());
    ui->PauseHome();
    EXPECT_TRUE(Active(ui->StartTheGamePanel));
    EXPECT_FALSE(gm->paused());
}

TEST_F(BossEncounterTest, AWrongAnswerWithFullHealthLosesAndRestartIsNoBossFight) {
    Open();
    Start(GameSubjectType::ISTORIA);
    ASSERT_TRUE(UntilBossQuestion());
    ASSERT_EQ(gm->healthCount(), 3);
    const int wrong = AppData::WrongAnswers();
    const int combo = gm->rightAnswersComboCount();
    const int score = gm->score();
    ClickBossAnswer(false);
    EXPECT_LT(gm->healthCount(), 0);
    EXPECT_EQ(AppData::WrongAnswers(), wrong + 1);
    // No score penalty, and the combo stands.
    EXPECT_EQ(gm->score(), score);
    EXPECT_EQ(gm->rightAnswersComboCount(), combo);
    EXPECT_FALSE(gm->isMoving());
    // The boss's victory locks the way home until the game is over.
    EXPECT_TRUE(gm->goToMainMenuLocked());
    ui->HomeButton();
    ui->PauseHome();
    EXPECT_FALSE(Active(ui->StartTheGamePanel));
    ui->ResumeButton();
    ASSERT_TRUE(Run([this] { return Active(ui->gameOverPanel); }, 60));
    EXPECT_FALSE(gm->gameActive());
    EXPECT_FALSE(gm->goToMainMenuLocked());

    eng::GameObject* restart = ui->gameOverPanel->FindChild("Card/RestartButton");
    ASSERT_TRUE(restart);
    restart->GetComponent<eng::UiButton>()->Click();
    EXPECT_TRUE(gm->gameActive());
    EXPECT_FALSE(gm->isBossFight());
    EXPECT_EQ(gm->currSubject(), GameSubjectType::ISTORIA);
    EXPECT_EQ(gm->healthCount(), 3);
    EXPECT_EQ(gm->score(), 0);
    EXPECT_FALSE(Active(ui->gameOverPanel));
    EXPECT_TRUE(Active(ui->GamePanel));
    EXPECT_TRUE(gm->waitingForBoss());
    ASSERT_TRUE(Run(
        [this] { return Active(ui->QuestionDisplayPanel) || Active(ui->BossQuestionDisplayPanel); },
        30));
    EXPECT_TRUE(Active(ui->QuestionDisplayPanel));
    EXPECT_FALSE(gm->isBossFight());
}

TEST_F(BossEncounterTest, LettingTheBossQuestionTimeOutLetsTheBossWin) {
    Open();
    Start();
    ASSERT_TRUE(UntilBossQuestion());
    ASSERT_GT(gm->rightAnswersComboCount(), 0);
    bool timedOut = false;
    gm->OnTimeOut().AddListener([&] { timedOut = true; });
    ASSERT_TRUE(Run([&] { return timedOut; }, 10));
    EXPECT_LT(gm->healthCount(), 0);
    EXPECT_EQ(gm->rightAnswersComboCount(), 0);
    EXPECT_FALSE(Active(ui->BossQuestionDisplayPanel));
    EXPECT_TRUE(gm->goToMainMenuLocked());
    // The boss plays its victory, and its own sequence ends the game.
    EXPECT_FALSE(Active(ui->gameOverPanel));
    ASSERT_TRUE(Run([this] { return Active(ui->gameOverPanel); }, 60));
    EXPECT_FALSE(gm->gameActive());
    EXPECT_FALSE(gm->goToMainMenuLocked());
}

}  // namespace
