// The game's memory played through the real quiz scene: statements are not repeated before a
// subject's list is exhausted, also across launches; the game-over card lists the game's misses
// with their truth; the subject picker shows what was seen and known.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/loc/Localization.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/StatementMemory.h"
#include "game/ui/LearnProgress.h"
#include "game/ui/UIController.h"
#include "tests/support/QuizHarness.h"
#include "tests/support/TempDir.h"

namespace {

using pelko::GameManager;
using pelko::GameSubjectType;
using pelko::UIController;
using pelko::test::Active;

const std::filesystem::path kFixture = std::filesystem::path(PELKO_TEST_FIXTURES) / "quiz";

class LearnSceneTest : public ::testing::Test {
protected:
    // A launch of the game over the player data in `dir`.
    void Launch() {
        quiz = {};
        auto data =
            std::make_shared<pelko::GameData>(pelko::GameData::Load(kFixture / "game_data.json"));
        data->delayBeforeBossFight = 10000.0f;  // statements only
        pelko::test::QuizOptions o;
        std::error_code ec;
        o.contentBase = "file://" + std::filesystem::weakly_canonical(kFixture, ec).string() + "/";
        o.contentDir = kFixture;
        o.gameData = data;
        o.dataDir = dir.Path();
        quiz = pelko::test::OpenQuiz(o);
        gm = quiz.gm;
        ui = quiz.ui;
        ASSERT_TRUE(gm && ui);
        ASSERT_TRUE(quiz.WaitForContent());
    }
    bool UntilQuestion() {
        return quiz.engine().RunUntil(
            [this] { return Active(ui->QuestionDisplayPanel) && !gm->revealingTruth(); }, 60);
    }
    // Answers the statement on screen rightly or not; returns its text.
    std::string Answer(bool right) {
        EXPECT_TRUE(UntilQuestion());
        std::string text = gm->currentQuestion()->QuestionDescription;
        ui->AnswerQuestionGM(right == gm->currentQuestion()->Answer);
        return text;
    }
    pelko::SubjectProgressRing* Ring(GameSubjectType subject) {
        for (auto* r : quiz.engine().GetScene().FindObjectsOfType<pelko::SubjectProgressRing>(true))
            if (r->subject == subject) return r;
        return nullptr;
    }

    pelko::test::TempDir dir;
    pelko::test::Quiz quiz;
    GameManager* gm = nullptr;
    UIController* ui = nullptr;
};

// Four statements, two answered per launch: the first four asked are all different, and only
// the fifth repeats one.
TEST_F(LearnSceneTest, NoStatementTwiceBeforeTheSubjectIsExhaustedAcrossLaunches) {
    std::vector<std::string> asked;
    for (int launch = 0; launch < 3; ++launch) {
        Launch();
        ui->GameSelect();
        ui->GamePlayStart(0);
        ASSERT_TRUE(gm->gameActive());
        for (int i = 0; i < 2; ++i) asked.push_back(Answer(true));
    }
    std::set<std::string> first(asked.begin(), asked.begin() + 4);
    EXPECT_EQ(first.size(), 4u) << "a statement came twice before all four were met";
    EXPECT_TRUE(first.count(asked[4]));
}

// Right, then three wrong: the game is lost, its card offers the three misses, each with its
// truth, and the picker shows four seen, none known yet.
TEST_F(LearnSceneTest, TheGameOverCardListsTheMissesAndThePickerCountsWhatWasSeen) {
    Launch();
    ui->GameSelect();
    ui->GamePlayStart(0);
    Answer(true);
    std::vector<std::string> missed;
    for (int i = 0; i < 3; ++i) missed.push_back(Answer(false));
    ASSERT_TRUE(quiz.engine().RunUntil([this] { return Active(ui->gameOverPanel); }, 30));
    ASSERT_EQ(gm->missedThisGame().size(), 3u);

    eng::GameObject* open = ui->gameOverPanel->FindChild("ReviewButton");
    ASSERT_TRUE(open && open->activeSelf());
    open->GetComponent<eng::UiButton>()->Click();
    quiz.engine().RunFrames(2);
    ASSERT_TRUE(Active(ui->ReviewPanel));
    auto* list = ui->ReviewPanel->GetComponentInChildren<pelko::MissedStatementsList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->shown(), missed);
    for (std::size_t i = 0; i < list->rows.size(); ++i) {
        const auto& row = list->rows[i];
        ASSERT_TRUE(row.root);
        EXPECT_EQ(row.root->activeSelf(), i < 3) << i;
        if (i >= 3) continue;
        const bool truth = gm->missedThisGame()[i]->Answer;
        EXPECT_EQ(row.statement->text(), missed[i]);
        EXPECT_EQ(row.truth->text(),
                  eng::Localization::Current()->Translation(truth ? "True" : "False"));
    }

    // Home, then the picker.
    ui->ReviewPanel->SetActive(false);
    gm->ResetManager();
    ui->gameOverPanel->SetActive(false);
    ui->GameSelect();
    quiz.engine().RunFrames(2);
    auto* politics = Ring(GameSubjectType::POLITIKA);
    auto* history = Ring(GameSubjectType::ISTORIA);
    ASSERT_TRUE(politics && history);
    EXPECT_EQ(politics->seen(), 4);
    EXPECT_EQ(politics->known(), 0);
    EXPECT_EQ(politics->total(), 4);
    EXPECT_EQ(history->seen(), 0);
    EXPECT_EQ(history->total(), 4);
    EXPECT_FLOAT_EQ(politics->seenFill->fillAmount, 1.0f);
    EXPECT_EQ(politics->countText->text(), "4");

    // The next game starts with no misses: nothing to review.
    ui->GamePlayStart(0);
    EXPECT_TRUE(gm->missedThisGame().empty());
}

// A statement left to time out is a miss: listed, and stored to come back.
TEST_F(LearnSceneTest, ATimedOutStatementIsAMissThatComesBack) {
    Launch();
    ui->GameSelect();
    ui->GamePlayStart(0);
    ASSERT_TRUE(UntilQuestion());
    const std::string text = gm->currentQuestion()->QuestionDescription;
    ASSERT_TRUE(quiz.engine().RunUntil([this] { return Active(ui->gameOverPanel); }, 60));
    ASSERT_EQ(gm->missedThisGame().size(), 1u);
    EXPECT_EQ(gm->missedThisGame()[0]->QuestionDescription, text);

    // Relaunched: two games of the subject later it is the first statement asked.
    Launch();
    for (int game = 0; game < 2; ++game) {
        ui->GameSelect();
        ui->GamePlayStart(0);
        ASSERT_TRUE(UntilQuestion());
        if (game == 1) {
            EXPECT_EQ(gm->currentQuestion()->QuestionDescription, text);
        }
        gm->ResetManager();
    }
}

}  // namespace
