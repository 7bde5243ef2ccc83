// The true/false question cycle in the whole quiz scene, headless: the countdown, the hero
// sitting and standing, the ticking, scoring, combos, health and the order of the questions.
// The content comes from tests/fixtures/quiz, served over loopback.
#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/net/NetworkProbe.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Runtime.h"
#include "game/audio/SoundController.h"
#include "game/characters/PelkoController.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/scene/QuizScene.h"
#include "game/ui/ComboPanel.h"
#include "game/ui/UIController.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/QuizHarness.h"

namespace {

using pelko::AppData;
using pelko::GameManager;
using pelko::UIController;

const std::filesystem::path kFixture = std::filesystem::path(PELKO_TEST_FIXTURES) / "quiz";
constexpr float kFrame = 1.0f / 60.0f;

using pelko::test::Active;
bool Active(const eng::GameObject& o) {
    return o.activeInHierarchy();
}

class QuestionFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        pelko::test::ServeFolder(server, kFixture);
        ASSERT_TRUE(server.Start());
    }

    // The fixture configuration without the boss: the true/false cycle goes on undisturbed.
    static std::shared_ptr<pelko::GameData> NoBossData() {
        auto data =
            std::make_shared<pelko::GameData>(pelko::GameData::Load(kFixture / "game_data.json"));
        data->delayBeforeBossFight = 100000.0f;
        return data;
    }

    // Opens the scene in Georgian and waits for the download.
    void Open(std::shared_ptr<pelko::GameData> data, float frameTime = kFrame) {
        pelko::test::QuizOptions o;
        o.contentBase = server.BaseUrl();
        o.contentDir = kFixture;
        o.gameData = std::move(data);
        o.frameTime = frameTime;
        quiz = pelko::test::OpenQuiz(o);
        gm = quiz.gm;
        ui = quiz.ui;
        ASSERT_TRUE(gm && ui);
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
    void AnswerRight() { ui->AnswerQuestionGM(gm->currentQuestion()->Answer); }
    void AnswerWrong() { ui->AnswerQuestionGM(!gm->currentQuestion()->Answer); }
    // Opens the next question and answers it at once.
    void NextRight() {
        ASSERT_TRUE(UntilQuestion());
        AnswerRight();
    }
    void NextWrong() {
        ASSERT_TRUE(UntilQuestion());
        AnswerWrong();
    }
    pelko::PelkoController& Hero() { return *gm->pelko.As<pelko::PelkoController>(); }
    const std::string& HeroAnimation() { return Hero().animator->LastAnimationName(); }

    pelko::test::LoopbackServer server;
    pelko::test::Quiz quiz;
    GameManager* gm = nullptr;
    UIController* ui = nullptr;
};

TEST_F(QuestionFlowTest, TheCountdownShowsTheFullDurationFirstThenWholeSecondsRoundedUp) {
    Open(NoBossData());
    Start();
    ASSERT_TRUE(UntilQuestion());
    // The frame that opened the question already shows the full duration.
    EXPECT_TRUE(Active(ui->TimerObj));
    EXPECT_EQ(ui->TimerText->text(), "5");
    std::vector<std::string> shown{ui->TimerText->text()};
    bool timedOut = false;
    gm->OnTimeOut().AddListener([&timedOut] { timedOut = true; });
    const float opened = eng::Time::GameTime();
    ASSERT_TRUE(Run(
        [&] {
            if (!timedOut && ui->TimerText->text() != shown.back())
                shown.push_back(ui->TimerText->text());
            return timedOut;
        },
        10));
    const float took = eng::Time::GameTime() - opened;
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 5),
              (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    // The time is up one frame after the remaining time fell below zero.
    EXPECT_GE(took, 5.0f - kFrame);
    EXPECT_LE(took, 5.0f + 3 * kFrame);
}

TEST_F(QuestionFlowTest, LettingTheTimeRunOutEndsTheGameEvenWithFullHealth) {
    Open(NoBossData());
    AppData::SetextraHealthCount(2);
    Start();
    NextRight();
    ASSERT_EQ(gm->healthCount(), 5);
    ASSERT_EQ(gm->rightAnswersComboCount(), 1);
    ASSERT_TRUE(UntilQuestion());
    ASSERT_TRUE(Run([this] { return Active(ui->gameOverPanel); }, 20));
    EXPECT_FALSE(gm->gameActive());
    EXPECT_LT(gm->healthCount(), 0);
    EXPECT_EQ(gm->rightAnswersComboCount(), 0);
    EXPECT_FALSE(Active(ui->comboPanel->gameObject()));
    EXPECT_FALSE(Active(ui->QuestionDisplayPanel));
    EXPECT_EQ(ui->HealthAmountText->text(), "0");
    // The stored extra health is not spent by a time-out.
    EXPECT_EQ(AppData::extraHealthCount(), 2);
    quiz.engine().RunSeconds(3);
    EXPECT_FALSE(gm->isMoving());
}

// The hero sits down once, when the remaining time reaches sitStartTime; an answer after that
// stands him up first and he walks only once the stand-up has played.
struct SitCase {
    const char* name;
    float answerAt;  // remaining seconds when the player answers
    bool seated;
};

// The case's name in test listings instead of its bytes.
void PrintTo(const SitCase& c, std::ostream* os) {
    *os << c.name;
}

class QuestionFlowSitTest : public QuestionFlowTest,
                            public ::testing::WithParamInterface<SitCase> {};

TEST_P(QuestionFlowSitTest, TheHeroSitsDownAtSitStartTimeAndStandsUpBeforeWalking) {
    const SitCase& c = GetParam();
    Open(NoBossData());
    Start();
    ASSERT_TRUE(UntilQuestion());
    EXPECT_FALSE(Hero().isSitting());
    int sitDowns = 0;
    float satAt = -1.0f;
    bool wasSitting = false;
    ASSERT_TRUE(Run(
        [&] {
            if (Hero().isSitting() && !wasSitting) {
                ++sitDowns;
                satAt = gm->remainingQuestionTimer();
            }
            wasSitting = Hero().isSitting();
            return gm->remainingQuestionTimer() <= c.answerAt;
        },
        10));
    if (c.seated) {
        EXPECT_EQ(sitDowns, 1);
        EXPECT_LE(satAt, gm->gameData->sitStartTime);
        EXPECT_GT(satAt, gm->gameData->sitStartTime - kFrame - 1e-4f);
    } else {
        EXPECT_EQ(sitDowns, 0);
    }
    AnswerRight();
    if (!c.seated) {
        EXPECT_TRUE(gm->isMoving());
        EXPECT_EQ(HeroAnimation(), "walk");
        return;
    }
    EXPECT_FALSE(gm->isMoving());
    EXPECT_EQ(HeroAnimation(), "Sit_up");
    const float answered = eng::Time::GameTime();
    ASSERT_TRUE(Run([this] { return gm->isMoving(); }, 5));
    EXPECT_FALSE(Hero().isSitting());
    EXPECT_EQ(HeroAnimation(), "walk");
    EXPECT_GE(eng::Time::GameTime() - answered + kFrame,
              Hero().animator->Duration("Sit_up") - 1e-3f);
    // The walk goes on to the next question, where he stands again.
    ASSERT_TRUE(UntilQuestion());
    EXPECT_FALSE(Hero().isSitting());
}

INSTANTIATE_TEST_SUITE_P(Answers, QuestionFlowSitTest,
                         ::testing::Values(SitCase{"BeforeSitStartTime", 3.0f, false},
                                           SitCase{"AfterSitStartTime", 1.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuestionFlowTest, TicksStartAtTickStartTimeAndRepeatEveryDelayBeforeTicks) {
    Open(NoBossData());
    Start();
    auto* sound = pelko::SoundController::Instance();
    ASSERT_TRUE(sound && sound->TimerTicking);
    const std::string tick = sound->TimerTicking->name();
    ASSERT_TRUE(UntilQuestion());
    std::set<std::uint64_t> seen;
    std::vector<float> tickedAt;
    bool timedOut = false;
    gm->OnTimeOut().AddListener([&timedOut] { timedOut = true; });
    auto collect = [&] {
        for (const eng::VoiceInfo& v : quiz.runtime->audio().Voices())
            if (v.oneShot && v.clip == tick && seen.insert(v.id).second)
                tickedAt.push_back(gm->remainingQuestionTimer());
    };
    ASSERT_TRUE(Run(
        [&] {
            if (!timedOut) collect();
            return timedOut;
        },
        10));
    // Ticks at about 3, 2, 1 (and perhaps 0) seconds left.
    ASSERT_GE(tickedAt.size(), 3u);
    ASSERT_LE(tickedAt.size(), 4u);
    EXPECT_LE(tickedAt[0], 3.0f);
    EXPECT_GT(tickedAt[0], 3.0f - kFrame - 1e-4f);
    for (std::size_t i = 1; i < tickedAt.size(); ++i) {
        float gap = tickedAt[i - 1] - tickedAt[i];
        EXPECT_GE(gap, 1.0f - 1e-4f) << i;
        EXPECT_LT(gap, 1.0f + kFrame + 1e-4f) << i;
    }
}

TEST_F(QuestionFlowTest, ARightAnswerScoresTheComboTimesTheRemainingTime) {
    // Frames of 1/64 s keep the subtraction exact, so the countdown passes 12.5 s left in
    // [12.5, 12.5 + 1/64): 3 x 10 x that truncates to 375 whatever the first step took.
    auto data = NoBossData();
    data->questinTimerDuration = 15;
    data->sitStartTime = 1.0f;
    data->normalScoreData.minScoreForRightAnswer = 10;
    Open(data, 1.0f / 64.0f);
    Start();
    NextRight();
    NextRight();
    ASSERT_EQ(gm->rightAnswersComboCount(), 2);
    ASSERT_TRUE(UntilQuestion());
    constexpr float kStep = 1.0f / 64.0f;
    ASSERT_TRUE(Run([this] { return gm->remainingQuestionTimer() < 12.5f + kStep; }, 10));
    ASSERT_GE(gm->remainingQuestionTimer(), 12.5f);
    const int before = gm->score();
    AnswerRight();
    EXPECT_EQ(gm->score() - before, 375);
    EXPECT_EQ(gm->rightAnswersComboCount(), 3);
    EXPECT_EQ(ui->ScoreTexts.front()->text(), std::to_string(gm->score()));
}

TEST_F(QuestionFlowTest, AWrongAnswerTakesThePenaltyButNeverGoesBelowZero) {
    Open(NoBossData());
    Start();
    NextWrong();
    EXPECT_EQ(gm->score(), 0);
    EXPECT_EQ(ui->ScoreTexts.front()->text(), "0");
    NextRight();
    const int earned = gm->score();
    ASSERT_GT(earned, gm->gameData->normalScoreData.scorePenaltyPerWrongAnswer);
    NextWrong();
    EXPECT_EQ(gm->score(), earned - gm->gameData->normalScoreData.scorePenaltyPerWrongAnswer);
    EXPECT_EQ(AppData::WrongAnswers(), 2);
    EXPECT_EQ(AppData::CorrectAnswers(), 1);
}

// Configured values at the ends of the int range: the sums stop at the range's end instead of
// wrapping (under UBSan a wrap would abort the test).
TEST_F(QuestionFlowTest, ExtremeConfiguredValuesSaturateInsteadOfWrapping) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    auto data = NoBossData();
    data->coinPerRightAnswer = kMax;
    data->normalScoreData.minScoreForRightAnswer = kMax;
    data->normalScoreData.scorePenaltyPerWrongAnswer = kMin;
    data->startHealthAmount = kMax;
    Open(data);
    AppData::SetcurrentMoney(std::numeric_limits<std::int64_t>::max() - 5);
    AppData::SetCorrectAnswers(kMax - 1);
    Start();
    EXPECT_EQ(gm->healthCount(), kMax);
    NextRight();
    NextRight();
    EXPECT_EQ(gm->score(), kMax);
    EXPECT_EQ(gm->currentGameCoinsCount(), kMax);
    EXPECT_EQ(AppData::currentMoney(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(AppData::CorrectAnswers(), kMax);
    NextWrong();  // a penalty of INT_MIN cannot be negated: it counts as the largest one
    EXPECT_GE(gm->score(), 0);
    EXPECT_EQ(gm->healthCount(), kMax - 1);
}

// What the combo panel shows after each right answer in a row.
struct ComboStep {
    int count;
    bool shown;
    const char* text;     // the milestone text, when shown
    const char* counter;  // the counter text, when shown
};

struct ComboCase {
    const char* name;
    bool displayPreviousCombos;
    std::vector<ComboStep> steps;
};

// The case's name in test listings instead of its bytes.
void PrintTo(const ComboCase& c, std::ostream* os) {
    *os << c.name;
}

class QuestionFlowComboTest : public QuestionFlowTest,
                              public ::testing::WithParamInterface<ComboCase> {};

TEST_P(QuestionFlowComboTest, TheComboPanelShowsMilestonesAndTheCount) {
    const ComboCase& c = GetParam();
    auto data = NoBossData();
    data->displayPreviousCombos = c.displayPreviousCombos;
    Open(data);
    Start();
    pelko::ComboPanel& panel = *ui->comboPanel;
    for (const ComboStep& step : c.steps) {
        NextRight();
        ASSERT_EQ(gm->rightAnswersComboCount(), step.count);
        EXPECT_EQ(Active(panel.gameObject()), step.shown) << step.count;
        if (!step.shown) continue;
        EXPECT_EQ(panel.comboText->text(), step.text) << step.count;
        EXPECT_EQ(panel.comboCounterText->text(), step.counter) << step.count;
    }
    // The first milestone of the fixture: its colour on both texts, and its stored count.
    const auto& three = gm->gameData->comboData.At(3);
    EXPECT_EQ(panel.comboText->color.g, three.color.g);
    EXPECT_EQ(panel.comboCounterText->color.g, three.color.g);
    EXPECT_EQ(AppData::GetComboCount(three.ComboText), 1);
    NextWrong();
    EXPECT_EQ(gm->rightAnswersComboCount(), 0);
    EXPECT_FALSE(Active(panel.gameObject()));
}

INSTANTIATE_TEST_SUITE_P(Milestones, QuestionFlowComboTest,
                         ::testing::Values(ComboCase{"KeepingThePreviousMilestone",
                                                     true,
                                                     {{1, false, "", ""},
                                                      {2, false, "", ""},
                                                      {3, true, "კარგია!", "X3"},
                                                      {4, true, "კარგია!", "X4"}}},
                                           ComboCase{"OnlyAtMilestones",
                                                     false,
                                                     {{1, false, "", ""},
                                                      {2, false, "", ""},
                                                      {3, true, "კარგია!", "X3"},
                                                      {4, true, "კარგია!", "X3"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuestionFlowTest, AfterTheLastQuestionTheListIsReshuffledAndServedAgain) {
    Open(NoBossData());
    Start(3);
    const auto& list = gm->levelQuestionsToUse()->Questions;
    ASSERT_EQ(list.size(), 4u);
    std::set<const pelko::Question*> all;
    for (const auto& q : list) all.insert(q.get());
    for (int round = 0; round < 2; ++round) {
        std::set<const pelko::Question*> asked;
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(UntilQuestion());
            // The panel shows the prepared question.
            EXPECT_EQ(ui->QuestionText->text(), gm->currentQuestion()->QuestionDescription);
            asked.insert(gm->currentQuestion().get());
            AnswerRight();
        }
        // Each round asks every question once.
        EXPECT_EQ(asked, all) << "round " << round;
    }
    EXPECT_EQ(list.size(), 4u);
}

// A wrong answer spends the stored extra health first, and the hero walks on.
struct HealthCase {
    const char* name;
    int extraHealth;
    int healthAfter;
    int extraAfter;
};

// The case's name in test listings instead of its bytes.
void PrintTo(const HealthCase& c, std::ostream* os) {
    *os << c.name;
}

class QuestionFlowHealthTest : public QuestionFlowTest,
                               public ::testing::WithParamInterface<HealthCase> {};

TEST_P(QuestionFlowHealthTest, AWrongAnswerCostsOneHealthExtraHealthFirst) {
    const HealthCase& c = GetParam();
    Open(NoBossData());
    AppData::SetextraHealthCount(c.extraHealth);
    Start();
    ASSERT_EQ(gm->healthCount(), 3 + c.extraHealth);
    NextWrong();
    EXPECT_EQ(gm->healthCount(), c.healthAfter);
    EXPECT_EQ(AppData::extraHealthCount(), c.extraAfter);
    EXPECT_EQ(ui->HealthAmountText->text(), std::to_string(c.healthAfter));
    EXPECT_TRUE(gm->gameActive());
    EXPECT_TRUE(gm->isMoving());
}

INSTANTIATE_TEST_SUITE_P(Health, QuestionFlowHealthTest,
                         ::testing::Values(HealthCase{"WithExtraHealth", 2, 4, 1},
                                           HealthCase{"WithoutExtraHealth", 0, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuestionFlowTest, LosingTheLastHealthSeatedStandsUpThenDiesThenGameOver) {
    Open(NoBossData());
    Start();
    NextWrong();
    NextWrong();
    ASSERT_EQ(gm->healthCount(), 1);
    ASSERT_TRUE(UntilQuestion());
    ASSERT_TRUE(Run([this] { return Hero().isSitting() && HeroAnimation() == "sit"; }, 10));
    AnswerWrong();
    EXPECT_EQ(gm->healthCount(), 0);
    EXPECT_FALSE(gm->gameActive() && gm->isMoving());
    std::vector<std::string> animations{HeroAnimation()};
    ASSERT_TRUE(Run(
        [&] {
            if (HeroAnimation() != animations.back()) animations.push_back(HeroAnimation());
            return Active(ui->gameOverPanel);
        },
        20));
    EXPECT_EQ(animations, (std::vector<std::string>{"Sit_up", "turnover"}));
    EXPECT_FALSE(gm->gameActive());
}

}  // namespace
