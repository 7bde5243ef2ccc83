// Every boss of the game in the whole quiz scene, headless: it arrives and asks its question, a
// right answer beats it and the next level begins behind the victory panel (or the closing
// panel of the bosses with a closing sound of their own), a wrong answer plays its ending to
// the game-over screen. The configuration is tests/fixtures/quiz (six seconds to the boss) with
// the subject's boss list narrowed to the boss under test.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "game/audio/SoundController.h"
#include "game/characters/Alien.h"
#include "game/characters/Boss.h"
#include "game/characters/Brakov.h"
#include "game/characters/Corona.h"
#include "game/characters/DrEvil.h"
#include "game/characters/Gorvat.h"
#include "game/characters/PelkoController.h"
#include "game/core/GameManager.h"
#include "game/ui/UIController.h"
#include "tests/support/QuizHarness.h"

namespace {

using pelko::GameManager;
using pelko::GameSubjectType;
using pelko::UIController;
using pelko::test::Active;

const std::filesystem::path kFixture = std::filesystem::path(PELKO_TEST_FIXTURES) / "quiz";

struct RosterCase {
    const char* boss;
    GameSubjectType subject;
    bool locksOnVictory;  // the saucer's victory leaves the home button free
    bool closingSound;    // its own sound and panel after a defeat, in Georgian
};

std::ostream& operator<<(std::ostream& os, const RosterCase& c) {
    return os << c.boss;
}

const RosterCase kRoster[] = {
    {"Alien", GameSubjectType::MECNIEREBA, false, false},
    {"Corona", GameSubjectType::JANDACVA, true, false},
    {"DrEvil", GameSubjectType::AMERIKEBI, true, false},
    {"Smegol", GameSubjectType::ABSURDI, true, false},
    {"Terminator", GameSubjectType::KIBER_USAFRTXOEBA, true, false},
    {"Brakov", GameSubjectType::ISTORIA, true, true},
    {"Zemlar", GameSubjectType::EVROPEBI, true, false},
    {"Gorvat", GameSubjectType::POLITIKA, true, true},
    {"Quorlin", GameSubjectType::EKONOMIKA, true, false},
};

// Game seconds an ending or a defeat may take at most.
constexpr float kEndingBound = 25.0f;

class BossRoster : public ::testing::TestWithParam<RosterCase> {
protected:
    void Open(const std::string& language = "Georgian") {
        auto data =
            std::make_shared<pelko::GameData>(pelko::GameData::Load(kFixture / "game_data.json"));
        data->categories.At(GetParam().subject).Bosses = {pelko::TemplateRef{GetParam().boss}};
        pelko::test::QuizOptions o;
        o.contentDir = kFixture;
        o.gameData = data;
        o.language = language;
        quiz = pelko::test::OpenQuiz(o);
        gm = quiz.gm;
        ui = quiz.ui;
        ASSERT_TRUE(gm && ui);
        ASSERT_TRUE(quiz.WaitForContent());
        ui->GameSelect();
        ui->GamePlayStart(static_cast<int>(GetParam().subject));
        ASSERT_TRUE(gm->gameActive());
    }
    bool Run(const std::function<bool()>& until, float seconds) {
        return quiz.engine().RunUntil(until, seconds);
    }
    // Right answers at once until the boss's four answers can be pressed.
    void UntilBossQuestion() {
        ASSERT_TRUE(Run(
            [this] {
                if (Active(ui->QuestionDisplayPanel))
                    ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
                return Active(ui->BossQuestionDisplayPanel) &&
                       ui->BossQuestionAnswers[0].AnswerButton->interactable();
            },
            120));
        ASSERT_TRUE(gm->currentBoss);
        EXPECT_EQ(gm->currentBoss->gameObject().name(), GetParam().boss);
        EXPECT_EQ(gm->currentBoss->animator->LastAnimationName(), "Idle");
    }
    void ClickBossAnswer(bool right) {
        for (std::size_t i = 0; i < 4; ++i) {
            if ((ui->answerOrder()[i] == 0) == right) {
                ui->BossQuestionAnswers[i].AnswerButton->Click();
                return;
            }
        }
        FAIL() << "no such answer slot";
    }

    pelko::test::Quiz quiz;
    GameManager* gm = nullptr;
    UIController* ui = nullptr;
};

TEST_P(BossRoster, ArrivesAsksAndARightAnswerLeadsToTheNextLevel) {
    const RosterCase& c = GetParam();
    Open();
    UntilBossQuestion();
    if (auto* alien = dynamic_cast<pelko::Alien*>(gm->currentBoss.Get())) {
        // The question opened once the saucer had beamed it down; the saucer leaves alone.
        EXPECT_EQ(alien->alienShip->LastAnimationName(), "Enter_Alone");
    }
    bool nextLevel = false;
    gm->OnNextLevel().AddListener([&] { nextLevel = true; });
    ClickBossAnswer(true);
    EXPECT_TRUE(gm->goToMainMenuLocked());
    ASSERT_TRUE(Run([this] { return Active(ui->victoryPanel) || Active(ui->DaunViDictatePanel); },
                    kEndingBound));
    EXPECT_EQ(Active(ui->DaunViDictatePanel), c.closingSound);
    EXPECT_EQ(Active(ui->victoryPanel), !c.closingSound);
    EXPECT_TRUE(gm->goToMainMenuLocked());
    ASSERT_TRUE(Run([&] { return nextLevel; }, kEndingBound));
    EXPECT_FALSE(gm->goToMainMenuLocked());
    EXPECT_TRUE(gm->gameActive());
    EXPECT_FALSE(gm->isBossFight());
}

TEST_P(BossRoster, AWrongAnswerPlaysItsEndingToTheGameOverScreen) {
    const RosterCase& c = GetParam();
    Open();
    UntilBossQuestion();
    ClickBossAnswer(false);
    EXPECT_EQ(gm->goToMainMenuLocked(), c.locksOnVictory);
    ASSERT_TRUE(Run([this] { return Active(ui->gameOverPanel); }, kEndingBound));
    EXPECT_FALSE(gm->gameActive());
    EXPECT_FALSE(gm->goToMainMenuLocked());
}

// Outside Georgian the closing bosses end the level like every other.
TEST_P(BossRoster, InLatinEveryBeatenBossShowsTheVictoryPanel) {
    Open("Latin");
    UntilBossQuestion();
    ClickBossAnswer(true);
    ASSERT_TRUE(Run([this] { return Active(ui->victoryPanel) || Active(ui->DaunViDictatePanel); },
                    kEndingBound));
    EXPECT_TRUE(Active(ui->victoryPanel));
    EXPECT_FALSE(Active(ui->DaunViDictatePanel));
}

INSTANTIATE_TEST_SUITE_P(Every, BossRoster, ::testing::ValuesIn(kRoster),
                         [](const auto& info) { return std::string(info.param.boss); });

// The virus growls from its entry until it jumps.
TEST(BossRosterSounds, CoronaGrowlsUntilItsJump) {
    auto data =
        std::make_shared<pelko::GameData>(pelko::GameData::Load(kFixture / "game_data.json"));
    data->categories.At(GameSubjectType::JANDACVA).Bosses = {pelko::TemplateRef{"Corona"}};
    pelko::test::QuizOptions o;
    o.contentDir = kFixture;
    o.gameData = data;
    auto quiz = pelko::test::OpenQuiz(o);
    ASSERT_TRUE(quiz.WaitForContent());
    quiz.ui->GameSelect();
    quiz.ui->GamePlayStart(static_cast<int>(GameSubjectType::JANDACVA));
    auto* sc = pelko::SoundController::Instance();
    ASSERT_TRUE(sc && sc->LoopAudioSource);
    auto growling = [sc] {
        return sc->LoopAudioSource->isPlaying() && sc->LoopAudioSource->clip() == sc->CoronaGrowl;
    };
    ASSERT_TRUE(quiz.engine().RunUntil(
        [&] {
            if (Active(quiz.ui->QuestionDisplayPanel))
                quiz.ui->AnswerQuestionGM(quiz.gm->currentQuestion()->Answer);
            return Active(quiz.ui->BossQuestionDisplayPanel);
        },
        120));
    EXPECT_TRUE(growling());
    // A time-out lets it win: the jump silences it.
    ASSERT_TRUE(quiz.engine().RunUntil([&] { return quiz.gm->goToMainMenuLocked(); }, 10));
    quiz.engine().RunSeconds(0.1f);
    EXPECT_FALSE(growling());
}

}  // namespace
