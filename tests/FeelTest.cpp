// What the player is told and can do around the rules, played through the real scene: the truth
// after a miss or a time-out, why the game ended, the best score, the pause and the quit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/loc/Localization.h"
#include "engine/platform/DataDir.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiEventSystem.h"
#include "game/characters/Boss.h"
#include "game/characters/PelkoController.h"
#include "game/core/AppData.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/ui/AnswerFeedback.h"
#include "game/ui/ComboPanel.h"
#include "game/ui/LevelBanner.h"
#include "game/ui/UIController.h"
#include "game/world/Scroller.h"
#include "game/world/ScrollingPart.h"
#include "tests/support/QuizHarness.h"
#include "tests/support/TempDir.h"

namespace {

using pelko::GameEndReason;
using pelko::GameManager;
using pelko::UIController;
using pelko::test::Active;

const std::filesystem::path kFixture = std::filesystem::path(PELKO_TEST_FIXTURES) / "quiz";
constexpr float kReveal = 2.0f;

std::string Translation(const char* phrase) {
    return eng::Localization::Current()->Translation(phrase);
}

class FeelTest : public ::testing::Test {
protected:
    void Open(const std::filesystem::path& dataDir = {}, float bossDelay = 0.0f) {
        auto data =
            std::make_shared<pelko::GameData>(pelko::GameData::Load(kFixture / "game_data.json"));
        data->truthRevealDuration = kReveal;
        if (bossDelay > 0.0f) data->delayBeforeBossFight = bossDelay;
        pelko::test::QuizOptions o;
        std::error_code ec;
        o.contentBase = "file://" + std::filesystem::weakly_canonical(kFixture, ec).string() + "/";
        o.contentDir = kFixture;
        o.gameData = data;
        o.dataDir = dataDir;
        quiz = pelko::test::OpenQuiz(o);
        gm = quiz.gm;
        ui = quiz.ui;
        input = eng::UiEventSystem::Current();
        ASSERT_TRUE(gm && ui && input);
        ASSERT_TRUE(quiz.WaitForContent());
    }
    void Start(int subject = 0) {
        ui->GameSelect();
        ui->GamePlayStart(subject);
        ASSERT_TRUE(gm->gameActive());
    }
    bool Run(const std::function<bool()>& until, float seconds) {
        return quiz.engine().RunUntil(until, seconds);
    }
    bool UntilQuestion() {
        return Run([this] { return Active(ui->QuestionDisplayPanel); }, 30);
    }
    bool UntilBossQuestion() {
        return Run(
            [this] {
                if (Active(ui->QuestionDisplayPanel) && !gm->revealingTruth())
                    ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
                return Active(ui->BossQuestionDisplayPanel);
            },
            120);
    }
    void ClickBossAnswer(bool right) {
        for (std::size_t i = 0; i < 4; ++i)
            if ((ui->answerOrder()[i] == 0) == right) {
                ui->BossQuestionAnswers[i].AnswerButton->Click();
                return;
            }
    }
    void Key(SDL_Keycode k) {
        input->SimulateKey(k);
        quiz.engine().RunFrames(2);
    }
    const pelko::AnswerFeedback& Feedback() { return *ui->answerFeedback; }
    std::string Reason() { return ui->GameOverReasonText->text(); }

    pelko::test::Quiz quiz;
    GameManager* gm = nullptr;
    UIController* ui = nullptr;
    eng::UiEventSystem* input = nullptr;
};

TEST_F(FeelTest, AMissShowsTheTruthInTheButtonsWordsThenTheHeroWalksOn) {
    Open();
    Start();
    ASSERT_TRUE(UntilQuestion());
    const bool truth = gm->currentQuestion()->Answer;
    const std::string statement = gm->currentQuestion()->QuestionDescription;
    const int health = gm->healthCount();
    ui->AnswerQuestionGM(!truth);
    // The rules apply at once; the truth holds the hero until it has been read.
    EXPECT_EQ(gm->healthCount(), health - 1);
    EXPECT_FALSE(Active(ui->QuestionDisplayPanel));
    ASSERT_TRUE(Active(Feedback().truthPanel));
    EXPECT_EQ(Feedback().truthStatement->text(), statement);
    EXPECT_EQ(Feedback().truthWord->text(), Translation(truth ? "True" : "False"));
    EXPECT_EQ(Feedback().truthTitle->text(), Translation("WrongAnswer"));
    // A second press during the reveal changes nothing.
    ui->AnswerQuestionGM(truth);
    EXPECT_EQ(gm->healthCount(), health - 1);
    quiz.engine().RunSeconds(kReveal - 0.2f);
    EXPECT_FALSE(gm->isMoving());
    EXPECT_TRUE(Active(Feedback().truthPanel));
    ASSERT_TRUE(Run([this] { return gm->isMoving(); }, 3));
    EXPECT_FALSE(Active(Feedback().truthPanel));
    EXPECT_TRUE(gm->gameActive());
}

TEST_F(FeelTest, ARightAnswerFloatsItsPointsAndCoin) {
    Open();
    Start();
    ASSERT_TRUE(UntilQuestion());
    ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
    ASSERT_TRUE(Feedback().pointsText->gameObject().activeInHierarchy());
    EXPECT_EQ(Feedback().pointsText->text(), "+" + std::to_string(gm->score()));
    EXPECT_EQ(Feedback().coinText->text(), "+" + std::to_string(gm->gameData->coinPerRightAnswer));
    EXPECT_FALSE(Active(Feedback().truthPanel));
    EXPECT_TRUE(gm->isMoving());
    quiz.engine().RunSeconds(1.2f);
    EXPECT_FALSE(Feedback().pointsText->gameObject().activeInHierarchy());
}

TEST_F(FeelTest, ATimeOutShowsTheTruthThenEndsTheGameSayingWhy) {
    Open();
    Start();
    ASSERT_TRUE(UntilQuestion());
    ASSERT_TRUE(Run([this] { return gm->revealingTruth(); }, 40));
    EXPECT_EQ(Feedback().truthTitle->text(), Translation("TimeIsUp"));
    EXPECT_EQ(gm->endReason(), GameEndReason::TimeOut);
    // The game is over by the rules, but its screen waits for the truth to be read.
    quiz.engine().RunSeconds(kReveal - 0.3f);
    EXPECT_FALSE(Active(ui->gameOverPanel));
    EXPECT_TRUE(Active(Feedback().truthPanel));
    ASSERT_TRUE(Run([this] { return Active(ui->gameOverPanel); }, 10));
    EXPECT_FALSE(Active(Feedback().truthPanel));
    EXPECT_EQ(Reason(), Translation("GameOverTimeOut"));
    EXPECT_FALSE(Active(ui->BossAnswerGroup));
    EXPECT_FALSE(gm->pelko->gameObject().activeSelf()) << "the fallen hero peeks out";
}

TEST_F(FeelTest, NoHealthLeftAndALostBossFightSayWhyAndTheBossTellsItsAnswer) {
    Open({}, 60.0f);
    Start();
    ASSERT_TRUE(Run(
        [this] {
            if (Active(ui->QuestionDisplayPanel) && !gm->revealingTruth())
                ui->AnswerQuestionGM(!gm->currentQuestion()->Answer);
            return Active(ui->gameOverPanel);
        },
        120));
    EXPECT_EQ(gm->endReason(), GameEndReason::NoHealth);
    EXPECT_EQ(Reason(), Translation("GameOverNoHealth"));

    ui->HomeButton();
    Start();
    ASSERT_EQ(gm->endReason(), GameEndReason::None);
    ASSERT_TRUE(UntilBossQuestion());
    const std::string right = gm->currentBossQuestion()->answers[0];
    ClickBossAnswer(false);
    EXPECT_FALSE(ui->comboPanel->gameObject().activeInHierarchy())
        << "the combo stays up through the ending";
    ASSERT_TRUE(Run([this] { return Active(ui->gameOverPanel); }, 60));
    EXPECT_EQ(gm->endReason(), GameEndReason::BossWon);
    EXPECT_EQ(Reason(), Translation("GameOverBossWon"));
    ASSERT_TRUE(Active(ui->BossAnswerGroup));
    EXPECT_EQ(ui->BossAnswerText->text(), right);
}

TEST_F(FeelTest, TheBestScoreIsKeptUnderItsOwnKeyAcrossARestart) {
    pelko::test::TempDir dir;
    int best = 0;
    {
        Open(dir.Path());
        EXPECT_EQ(GameManager::BestScore(), 0);
        Start();
        // Two right answers, then let the time run out.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(UntilQuestion());
            ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
        }
        ASSERT_TRUE(Run([this] { return Active(ui->gameOverPanel); }, 60));
        best = gm->score();
        ASSERT_GT(best, 0);
        EXPECT_EQ(GameManager::BestScore(), best);
        EXPECT_TRUE(gm->newBestScore());
        EXPECT_TRUE(Active(ui->NewBestBadge));
        EXPECT_EQ(ui->BestScoreText->text(), std::to_string(best));
        // A worse game leaves it.
        ui->HomeButton();
        Start();
        ASSERT_TRUE(Run([this] { return Active(ui->gameOverPanel); }, 60));
        EXPECT_EQ(GameManager::BestScore(), best);
        EXPECT_FALSE(gm->newBestScore());
        EXPECT_FALSE(Active(ui->NewBestBadge));
    }
    quiz = {};
    Open(dir.Path());
    EXPECT_EQ(GameManager::BestScore(), best);
}

TEST_F(FeelTest, APauseStopsTheCountdownTheWorldAndTheBoss) {
    Open();
    Start();
    ASSERT_TRUE(UntilQuestion());
    quiz.engine().RunSeconds(1.0f);
    ui->PauseButton();
    ASSERT_TRUE(gm->paused());
    EXPECT_TRUE(Active(ui->PausePanel));
    const float left = gm->remainingQuestionTimer();
    const double gameTime = eng::Time::GameTimeExact();
    quiz.engine().RunFrames(600);
    EXPECT_EQ(gm->remainingQuestionTimer(), left);
    EXPECT_EQ(eng::Time::GameTimeExact(), gameTime);
    EXPECT_TRUE(gm->gameActive());
    ui->ResumeButton();
    EXPECT_FALSE(Active(ui->PausePanel));
    quiz.engine().RunSeconds(0.5f);
    EXPECT_NEAR(gm->remainingQuestionTimer(), left - 0.5f, 0.05f);

    // The boss on its way in stands still while paused.
    ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
    ASSERT_TRUE(Run(
        [this] {
            if (Active(ui->QuestionDisplayPanel) && !gm->revealingTruth())
                ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
            return gm->isBossFight() && gm->currentBoss &&
                   gm->currentBoss->transform().Position().x < 3.0f;
        },
        120));
    ASSERT_FALSE(Active(ui->BossQuestionDisplayPanel));
    ui->HomeButton();  // a running game is paused, not left
    ASSERT_TRUE(gm->paused());
    const float bossX = gm->currentBoss->transform().Position().x;
    quiz.engine().RunFrames(300);
    EXPECT_EQ(gm->currentBoss->transform().Position().x, bossX);
    EXPECT_FALSE(Active(ui->BossQuestionDisplayPanel));
    ui->HomeButton();  // and a second press resumes
    EXPECT_FALSE(gm->paused());
    ASSERT_TRUE(Run([this] { return Active(ui->BossQuestionDisplayPanel); }, 30));
}

TEST_F(FeelTest, EscapePausesAndResumesAndFocusLossPauses) {
    Open();
    Start();
    ASSERT_TRUE(UntilQuestion());
    Key(SDLK_ESCAPE);
    EXPECT_TRUE(gm->paused());
    EXPECT_TRUE(gm->gameActive());
    EXPECT_FALSE(Active(ui->StartTheGamePanel));
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(gm->paused());
    EXPECT_TRUE(Active(ui->QuestionDisplayPanel));
    Key(SDLK_p);
    EXPECT_TRUE(gm->paused());
    Key(SDLK_p);
    EXPECT_FALSE(gm->paused());

    input->SimulateFocusLost();
    quiz.engine().RunFrames(2);
    EXPECT_TRUE(gm->paused());
    const float left = gm->remainingQuestionTimer();
    quiz.engine().RunFrames(120);
    EXPECT_EQ(gm->remainingQuestionTimer(), left);
    // Home from the pause panel leaves for the menu, with time running again.
    ui->PauseHome();
    EXPECT_TRUE(Active(ui->StartTheGamePanel));
    EXPECT_FALSE(gm->paused());
    EXPECT_EQ(eng::Time::TimeScale(), 1.0f);
    // Focus loss on the menu pauses nothing.
    input->SimulateFocusLost();
    quiz.engine().RunFrames(2);
    EXPECT_FALSE(gm->paused());
}

TEST_F(FeelTest, EscapeOnTheStartScreenAsksBeforeQuitting) {
    Open();
    ASSERT_TRUE(Active(ui->StartTheGamePanel));
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(Active(ui->QuitPanel));
    Key(SDLK_ESCAPE);  // No
    EXPECT_FALSE(Active(ui->QuitPanel));
    EXPECT_FALSE(quiz.engine().QuitRequested());
    // Escape under another cover closes that cover, and asks nothing.
    ui->GameSelect();
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(Active(ui->SelectSubjectPanel));
    EXPECT_FALSE(Active(ui->QuitPanel));
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(Active(ui->QuitPanel));
    ui->QuitPanel->FindChild("Card/QuitYesButton")->GetComponent<eng::UiButton>()->Click();
    EXPECT_TRUE(quiz.engine().QuitRequested());
}

TEST_F(FeelTest, EachLevelShowsItsNumberAndSubjectAndANewOneIsAnnounced) {
    Open();
    Start(1);
    EXPECT_EQ(gm->levelNumber(), 1);
    ASSERT_TRUE(Active(ui->levelBanner->announcement));
    EXPECT_EQ(ui->levelBanner->badgeText->text(),
              pelko::LevelBanner::SubjectName(gm->currSubject()));
    EXPECT_EQ(ui->levelBanner->announcementLevel->text(), pelko::LevelBanner::LevelText(1));
    quiz.engine().RunSeconds(3.5f);
    EXPECT_FALSE(Active(ui->levelBanner->announcement));

    ASSERT_TRUE(UntilBossQuestion());
    ClickBossAnswer(true);
    ASSERT_TRUE(Run([this] { return gm->levelNumber() == 2; }, 60));
    EXPECT_TRUE(Active(ui->levelBanner->announcement));
    EXPECT_EQ(ui->levelBanner->announcementSubject->text(),
              pelko::LevelBanner::SubjectName(gm->currSubject()));
    EXPECT_EQ(ui->levelBanner->badgeLevel->text(), pelko::LevelBanner::LevelText(2));
}

}  // namespace

namespace {

// With the shipped configuration the boss comes soon after the last statement: the world stops at
// its arena within a few seconds, and the scenery always reaches past the right of the view.
TEST(FeelBossTiming, TheArenaArrivesSoonAfterTheLastStatement) {
    pelko::test::QuizOptions o;
    auto quiz = pelko::test::OpenQuiz(o);
    ASSERT_TRUE(quiz.WaitForContent());
    const float viewRight = 2.8125f;
    using S = pelko::GameSubjectType;
    for (S subject : {S::POLITIKA, S::MECNIEREBA, S::ABSURDI}) {
        SCOPED_TRACE(pelko::ToString(subject));
        quiz.gm->ResetManager();
        quiz.ui->GameSelect();
        quiz.ui->GamePlayStart(static_cast<int>(subject));
        ASSERT_TRUE(quiz.gm->gameActive());
        double lastAnswer = 0, stopAt = 0;
        float reach = 1e9f;
        ASSERT_TRUE(quiz.engine().RunUntil(
            [&] {
                const double t = eng::Time::GameTimeExact();
                if (Active(quiz.ui->QuestionDisplayPanel) && !quiz.gm->revealingTruth()) {
                    quiz.ui->AnswerQuestionGM(quiz.gm->currentQuestion()->Answer);
                    lastAnswer = t;
                }
                if (!stopAt && quiz.gm->isBossFight() && !quiz.gm->waitingForBoss()) stopAt = t;
                const auto& parts = quiz.gm->environment->parts;
                if (!parts.empty() && parts.back())
                    reach = std::min(reach, parts.back()->RightEdgeX());
                return Active(quiz.ui->BossQuestionDisplayPanel);
            },
            400));
        EXPECT_LE(stopAt - lastAnswer, 7.0) << "the arena took long to arrive";
        EXPECT_GT(reach, viewRight) << "a gap in the scenery at the right of the view";
        if (std::getenv("FEEL_TIMING"))
            std::printf("%s: arena %.1f s, question %.1f s after the last answer\n",
                        pelko::ToString(subject).c_str(), stopAt - lastAnswer,
                        eng::Time::GameTimeExact() - lastAnswer);
    }
}

}  // namespace
