// What the player is told and can do around the rules, played through the real scene: the truth
// after a miss or a time-out, why the game ended, the best score, the pause and the quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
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

// The badge under the top bar shows every subject at a readable size in both languages: on one
// line when the name allows it, else on two, broken where the subject's own label breaks it, in a
// badge grown downwards from the same top.
// "შესანიშნავია!" at the badge's full size ran past it and was cut to "შესანიშნა…".
TEST_F(FeelTest, EveryComboMilestoneFitsItsBadgeWhole) {
    Open();
    Start(0);
    pelko::ComboPanel* combo = ui->comboPanel.Get();
    ASSERT_TRUE(combo && combo->comboText);
    eng::Localization* loc = eng::Localization::Current();
    ASSERT_FALSE(gm->gameData->comboData.empty());
    for (const char* language : {"Georgian", "Latin"}) {
        ASSERT_TRUE(loc->SetCurrentLanguage(language));
        for (const auto& [count, entry] : gm->gameData->comboData) {
            SCOPED_TRACE(std::string(language) + " " + entry.ComboText);
            combo->comboText->SetText(loc->HasPhrase(entry.ComboText)
                                          ? loc->Translation(entry.ComboText)
                                          : entry.ComboText);
            if (!entry.font.name.empty()) combo->comboText->SetFont(entry.font.name);
            quiz.engine().RunFrames(1);
            const eng::TextLayout& layout = combo->comboText->Layout();
            EXPECT_FALSE(layout.clipped);
            EXPECT_GE(layout.fontSize, 16);
        }
    }
}

TEST_F(FeelTest, TheLevelBadgeShowsEverySubjectReadably) {
    Open();
    Start(0);
    pelko::LevelBanner* banner = ui->levelBanner.Get();
    ASSERT_TRUE(banner && banner->badge && banner->badgeText);
    eng::RectTransform& panel = banner->badge->rectTransform();
    const float top = panel.AnchoredPosition().y + panel.SizeDelta().y * 0.5f;
    eng::Localization* loc = eng::Localization::Current();
    for (const char* language : {"Georgian", "Latin"}) {
        ASSERT_TRUE(loc->SetCurrentLanguage(language));
        for (pelko::GameSubjectType subject : pelko::kAllGameSubjectTypes) {
            SCOPED_TRACE(std::string(language) + " " + pelko::ToString(subject));
            banner->Show(1, subject, false);
            quiz.engine().RunFrames(1);
            const eng::TextLayout& layout = banner->badgeText->Layout();
            EXPECT_FALSE(layout.clipped);
            EXPECT_GE(layout.fontSize, pelko::LevelBanner::kOneLineMinSize);
            EXPECT_EQ(layout.lines.size(), banner->badgeTwoLines() ? 2u : 1u);
            EXPECT_NEAR(panel.AnchoredPosition().y + panel.SizeDelta().y * 0.5f, top, 1e-3f);
            const bool kiberInGeorgian = subject == pelko::GameSubjectType::KIBER_USAFRTXOEBA &&
                                         std::string(language) == "Georgian";
            if (kiberInGeorgian) {
                EXPECT_TRUE(banner->badgeTwoLines());
                EXPECT_EQ(banner->badgeText->text(), Translation("SubjectLabel_KIBER_USAFRTXOEBA"));
            }
        }
    }
}

}  // namespace

namespace {

// One boss fight of the shipped configuration, played by answering every statement rightly at
// once: the times from the last statement's answer to the world stopping at the arena and to the
// boss question opening, and the least reach of the scenery to the right on the way.
struct BossWait {
    double arena = 0, question = 0;
    float reach = 1e9f;
    float topScale = 1.0f;  // the fastest the world went, times its usual pace
};

BossWait PlayToTheBossQuestion(pelko::test::Quiz& quiz, pelko::GameSubjectType subject) {
    BossWait w;
    quiz.gm->ResetManager();
    quiz.ui->GameSelect();
    quiz.ui->GamePlayStart(static_cast<int>(subject));
    EXPECT_TRUE(quiz.gm->gameActive());
    double lastAnswer = 0, stopAt = 0;
    const bool reached = quiz.engine().RunUntil(
        [&] {
            const double t = eng::Time::GameTimeExact();
            if (Active(quiz.ui->QuestionDisplayPanel) && !quiz.gm->revealingTruth()) {
                quiz.ui->AnswerQuestionGM(quiz.gm->currentQuestion()->Answer);
                lastAnswer = t;
            }
            if (!stopAt && quiz.gm->isBossFight() && !quiz.gm->waitingForBoss()) stopAt = t;
            w.topScale = std::max(w.topScale, quiz.gm->worldSpeedScale());
            const auto& parts = quiz.gm->environment.As<pelko::Scroller>()->parts;
            if (!parts.empty() && parts.back())
                w.reach = std::min(w.reach, parts.back()->RightEdgeX());
            return Active(quiz.ui->BossQuestionDisplayPanel);
        },
        400);
    EXPECT_TRUE(reached) << "the boss question never opened";
    w.arena = stopAt - lastAnswer;
    w.question = eng::Time::GameTimeExact() - lastAnswer;
    return w;
}

// With the shipped configuration the boss question opens soon after the last statement for
// every subject and every boss it may send, wherever the strip stands when the fight begins:
// the delay before the fight is swept over more than one piece of scenery and one question's
// walk. The scenery always reaches past the right of the view. FEEL_TIMING=1 sweeps finer and
// prints the worst case of each boss.
TEST(FeelBossTiming, TheBossQuestionOpensSoonAfterTheLastStatement) {
    const bool report = std::getenv("FEEL_TIMING") != nullptr;
    auto data = std::make_shared<pelko::GameData>(
        pelko::GameData::Load(eng::FindContentDir() / "game_data.json"));
    pelko::test::QuizOptions o;
    o.gameData = data;
    o.frameTime = 1.0f / 30.0f;
    auto quiz = pelko::test::OpenQuiz(o);
    ASSERT_TRUE(quiz.WaitForContent());
    const float viewRight = 2.8125f;
    const int rounds =
        report ? (std::getenv("FEEL_ROUNDS") ? std::atoi(std::getenv("FEEL_ROUNDS")) : 16) : 2;
    const float sweep = 4.8f;  // seconds: more than a piece's and a question's period
    double worst = 0;
    for (auto& [subject, category] : data->categories) {
        const std::vector<pelko::TemplateRef> bosses = category.Bosses;
        for (const pelko::TemplateRef& boss : bosses) {
            SCOPED_TRACE(pelko::ToString(subject) + " " + boss.name);
            category.Bosses = {boss};
            BossWait most;
            for (int r = 0; r < rounds; ++r) {
                eng::Random::Global().Seed(static_cast<std::uint64_t>(r) + 1);
                data->delayBeforeBossFight = 12.0f + sweep * static_cast<float>(r) / rounds;
                const BossWait w = PlayToTheBossQuestion(quiz, subject);
                EXPECT_LE(w.arena, 7.0) << "the arena took long to arrive";
                EXPECT_LE(w.question, 8.0) << "the boss question took long to open";
                EXPECT_GT(w.reach, viewRight) << "a gap in the scenery at the right of the view";
                most.arena = std::max(most.arena, w.arena);
                most.question = std::max(most.question, w.question);
                most.topScale = std::max(most.topScale, w.topScale);
            }
            worst = std::max(worst, most.question);
            if (report)
                std::printf(
                    "%-18s %-11s arena %.1f s, question %.1f s after the last answer; "
                    "world up to %.2fx its pace\n",
                    pelko::ToString(subject).c_str(), boss.name.c_str(), most.arena, most.question,
                    most.topScale);
        }
        category.Bosses = bosses;
    }
    if (report) std::printf("worst: question %.1f s after the last answer\n", worst);
}

// The arena is laid as the fight begins and the world hurries it in: it stops the world within
// bossArenaApproachDuration, with its right edge on the right bound. A boss standing in the arena
// arrives at its end position and, once in view, keeps its place in it, the world keeping its
// hurry to the stop; before a boss that walks in the world slows back to its usual pace first.
// With no approach duration the world keeps its usual pace. The hero walks at 1 again once the
// world stops.
TEST(FeelBossTiming, TheWorldHurriesTheArenaInAndStopsItAtTheBound) {
    struct Case {
        const char* what;
        const char* boss;
        float approach;
        bool hurries;
    } cases[] = {// The arena is 7 units wide: 1.5 s is always less than its way in.
                 {"a boss riding in, hurried", "Gorvat", 1.5f, true},
                 {"a boss walking in, hurried", "Zemlar", 1.5f, true},
                 {"at the usual pace", "Gorvat", 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto data = std::make_shared<pelko::GameData>(
            pelko::GameData::Load(eng::FindContentDir() / "game_data.json"));
        data->delayBeforeBossFight = 12.0f;
        data->bossArenaApproachDuration = c.approach;
        data->categories[pelko::GameSubjectType::POLITIKA].Bosses = {{c.boss}};
        eng::Random::Global().Seed(7);
        pelko::test::QuizOptions o;
        o.gameData = data;
        auto quiz = pelko::test::OpenQuiz(o);
        ASSERT_TRUE(quiz.WaitForContent());
        GameManager* gm = quiz.gm;
        quiz.ui->GameSelect();
        quiz.ui->GamePlayStart(0);
        ASSERT_TRUE(gm->gameActive());
        ASSERT_TRUE(gm->currentBoss);
        const bool ridesIn = gm->currentBoss->insertIntoEnvironment;
        EXPECT_EQ(ridesIn, std::string(c.boss) == "Gorvat");
        const float bound = gm->rightBound->transform().Position().x;
        const float viewRight = 2.8125f;
        double laidAt = -1;
        float distance = 0, topScale = 1, lastScale = 1, drift = 0;
        std::optional<float> offset;  // the boss's x relative to the arena's edge, once in view
        ASSERT_TRUE(quiz.engine().RunUntil(
            [&] {
                if (Active(quiz.ui->QuestionDisplayPanel) && !gm->revealingTruth())
                    quiz.ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
                auto& arena = gm->environment.As<pelko::Scroller>()->mainPart;
                if (laidAt < 0 && gm->isBossFight() && arena && arena->isBoss) {
                    laidAt = eng::Time::GameTimeExact();
                    distance = arena->RightEdgeX() - bound;
                }
                topScale = std::max(topScale, gm->worldSpeedScale());
                if (gm->waitingForBoss()) lastScale = gm->worldSpeedScale();
                if (ridesIn && laidAt >= 0 && gm->waitingForBoss() && arena) {
                    const float x = gm->currentBoss->transform().Position().x;
                    if (x < viewRight + 1.0f) {
                        const float rel = x - arena->RightEdgeX();
                        if (!offset) offset = rel;
                        drift = std::max(drift, std::abs(rel - *offset));
                    }
                }
                return laidAt >= 0 && !gm->waitingForBoss();
            },
            200));
        const double took = eng::Time::GameTimeExact() - laidAt;
        ASSERT_TRUE(gm->environment.As<pelko::Scroller>()->mainPart);
        EXPECT_NEAR(gm->environment.As<pelko::Scroller>()->mainPart->RightEdgeX(), bound, 0.01f);
        EXPECT_FALSE(gm->isMoving());
        if (ridesIn) {
            // Within about a frame's way of the world.
            EXPECT_NEAR(gm->currentBoss->transform().Position().x,
                        gm->bossEndPos->transform().Position().x, 0.1f);
            EXPECT_LT(drift, 0.1f) << "the boss slid on its arena";
            EXPECT_NEAR(lastScale, topScale, 1e-3f) << "the world slowed under a boss riding in";
        } else {
            EXPECT_LT(lastScale, 1.1f) << "the world stopped from its hurry";
        }
        EXPECT_EQ(gm->worldSpeedScale(), 1.0f);
        ASSERT_TRUE(gm->pelko && gm->pelko->animator);
        EXPECT_EQ(gm->pelko->animator->PlaybackSpeed(), 1.0f);
        const double usual = distance / data->envMoveSpeed;
        if (c.hurries) {
            EXPECT_GT(topScale, 1.0f);
            // In time, or as fast as the world may go.
            if (took > c.approach + 0.05) {
                EXPECT_NEAR(topScale, data->bossArenaMaxSpeedScale, 1e-3f);
            }
            EXPECT_LT(took, usual);
        } else {
            EXPECT_EQ(topScale, 1.0f);
            EXPECT_NEAR(took, usual, 0.05);
        }
    }
}

}  // namespace
