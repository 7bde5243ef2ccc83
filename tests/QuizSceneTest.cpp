// The whole quiz scene, headless, with the bundled content, played the way a player plays it.
#include <gtest/gtest.h>

#include <memory>

#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/ui/UIController.h"
#include "tests/support/QuizHarness.h"

namespace {

using pelko::GameManager;
using pelko::UIController;

using pelko::test::Active;

// Each test calls Open first: until then gm and ui are null, and the other helpers use them
// straight away. Both pointers are taken from quiz, so quiz has to live as long as they are used.
class QuizSceneTest : public ::testing::Test {
protected:
    void Open(const std::string& language) {
        pelko::test::QuizOptions o;
        o.language = language;
        quiz = pelko::test::OpenQuiz(o);
        gm = quiz.gm;
        ui = quiz.ui;
        ASSERT_TRUE(gm && ui);
    }
    bool Run(const std::function<bool()>& until, float seconds) {
        return quiz.engine().RunUntil(until, seconds);
    }
    void Downloaded() {
        // downloading() is also false while the language choice is still waiting, as the first
        // test checks, so the launch state must be over too.
        ASSERT_TRUE(Run([this] { return !gm->downloading() && !gm->isInLaunchState(); }, 30));
    }
    void StartSubject(int subject) {
        Downloaded();
        ui->GameSelect();
        ui->GamePlayStart(subject);
        ASSERT_TRUE(gm->gameActive());
    }
    // False means the time ran out with no question. The old panel must be hidden before asking
    // again, or the question just answered satisfies the wait.
    bool UntilQuestion(float seconds = 30) {
        return Run([this] { return Active(ui->QuestionDisplayPanel); }, seconds);
    }

    pelko::test::Quiz quiz;
    GameManager* gm = nullptr;
    UIController* ui = nullptr;
};

TEST_F(QuizSceneTest, AFreshInstallWaitsAtTheLanguageChoiceThenDownloads) {
    Open("");
    // A second of running gives a download the chance to start, so the check below shows that it
    // really waits for the choice.
    quiz.engine().RunSeconds(1.0f);
    EXPECT_TRUE(Active(ui->LanguageChangePanel));
    EXPECT_FALSE(gm->downloading());
    ui->OnLanguageChange("Latin");
    EXPECT_FALSE(Active(ui->LanguageChangePanel));
    Downloaded();
    EXPECT_FALSE(Active(ui->LoadingScreen));
    EXPECT_TRUE(Active(ui->StartTheGamePanel));
    EXPECT_EQ(pelko::AppData::CurrentLanguage(), "Latin");
    for (const auto& [subject, record] : gm->gameData->categories) {
        ASSERT_TRUE(record.categoryQuestins);
        EXPECT_GE(record.categoryQuestins->Questions.size(), 40u) << pelko::ToString(subject);
        EXPECT_GE(record.bossQuestins->Questions.size(), 10u) << pelko::ToString(subject);
    }
}

TEST_F(QuizSceneTest, TheNewsSignOpensQuestionsAndAnswersScore) {
    Open("Georgian");
    StartSubject(0);
    ASSERT_TRUE(UntilQuestion());
    EXPECT_FALSE(gm->isMoving());
    EXPECT_TRUE(Active(ui->TimerObj));
    // Read beforehand, so the check is on the gain and no starting balance is assumed.
    auto money = pelko::AppData::currentMoney();
    ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
    EXPECT_GT(gm->score(), 0);
    EXPECT_EQ(gm->rightAnswersComboCount(), 1);
    EXPECT_EQ(pelko::AppData::currentMoney(), money + gm->gameData->coinPerRightAnswer);
    EXPECT_FALSE(Active(ui->QuestionDisplayPanel));
    ASSERT_TRUE(UntilQuestion());
    int health = gm->healthCount();
    // The negated Answer is wrong whatever question came up, so the test does not depend on which
    // one is shown.
    ui->AnswerQuestionGM(!gm->currentQuestion()->Answer);
    EXPECT_EQ(gm->healthCount(), health - 1);
    EXPECT_EQ(gm->rightAnswersComboCount(), 0);
    EXPECT_TRUE(Run([this] { return gm->isMoving(); }, 5));
}

TEST_F(QuizSceneTest, LettingTheTimeRunOutLosesAndRestartIsNotABossFight) {
    Open("Georgian");
    StartSubject(1);
    ASSERT_TRUE(UntilQuestion());
    // Nobody answers here, so only the passing of time can bring up the panel.
    ASSERT_TRUE(Run([this] { return Active(ui->gameOverPanel); }, 40));
    EXPECT_FALSE(gm->gameActive());
    ui->HomeButton();
    EXPECT_TRUE(Active(ui->StartTheGamePanel));
    EXPECT_FALSE(Active(ui->gameOverPanel));
}

TEST_F(QuizSceneTest, ARightBossAnswerBeatsTheBossAndTheNextLevelBegins) {
    Open("Georgian");
    StartSubject(5);
    // The condition also plays: whenever a check finds a question open it gives the right answer,
    // and it turns true only when the boss panel appears.
    ASSERT_TRUE(Run(
        [this] {
            if (Active(ui->QuestionDisplayPanel))
                ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
            return Active(ui->BossQuestionDisplayPanel);
        },
        400));
    EXPECT_TRUE(gm->isBossFight());
    int defeated = pelko::AppData::bossesDefeated();
    bool nextLevel = false;
    gm->OnNextLevel().AddListener([&nextLevel] { nextLevel = true; });
    // answerOrder() tells which answer each slot shows, and number 0 is the right one: with the
    // order 2, 0, 3, 1 the second slot is clicked.
    for (std::size_t i = 0; i < 4; ++i)
        if (ui->answerOrder()[i] == 0) ui->BossQuestionAnswers[i].AnswerButton->Click();
    // A second click does nothing: every slot is disabled by the first.
    for (auto& slot : ui->BossQuestionAnswers) EXPECT_FALSE(slot.AnswerButton->interactable());
    EXPECT_TRUE(Run([this] { return Active(ui->victoryPanel); }, 30));
    EXPECT_TRUE(Run([&nextLevel] { return nextLevel; }, 60));
    EXPECT_EQ(pelko::AppData::bossesDefeated(), defeated + 1);
    EXPECT_FALSE(gm->isBossFight());
    EXPECT_TRUE(gm->gameActive());
    EXPECT_FALSE(Active(ui->victoryPanel));
}

TEST_F(QuizSceneTest, AWrongBossAnswerLetsTheBossWinAndEndsTheGame) {
    Open("Georgian");
    StartSubject(1);
    ASSERT_TRUE(Run(
        [this] {
            if (Active(ui->QuestionDisplayPanel))
                ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
            return Active(ui->BossQuestionDisplayPanel);
        },
        400));
    for (std::size_t i = 0; i < 4; ++i)
        if (ui->answerOrder()[i] != 0) {
            // One click is enough: the first slot with a number other than 0 is a wrong answer.
            ui->BossQuestionAnswers[i].AnswerButton->Click();
            break;
        }
    // Either the fight's ending still holds the lock or the game is already over; the lock must be
    // free once the panel shows.
    EXPECT_TRUE(gm->goToMainMenuLocked() || !gm->gameActive());
    EXPECT_TRUE(Run([this] { return Active(ui->gameOverPanel); }, 60));
    EXPECT_FALSE(gm->goToMainMenuLocked());
}

}  // namespace
