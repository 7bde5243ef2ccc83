// What a newcomer meets on the screens around the quiz, played through taps and keys in the real
// scene: panels whose controls and texts must stay apart, and controls that must answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiElement.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/meta/DailyRewards.h"
#include "game/ui/UIController.h"
#include "tests/support/QuizHarness.h"

namespace {

using pelko::test::Active;

class NewcomerPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        quiz = pelko::test::OpenQuiz();
        ASSERT_TRUE(quiz.WaitForContent());
    }
    void Tap(eng::GameObject* button) { pelko::test::TapCentre(quiz, button, 0.4f); }
    // Every shown control and text placed directly on `card` keeps clear of the others.
    static void ExpectNothingOverlaps(eng::GameObject& card) {
        std::vector<eng::UiElement*> shown;
        for (eng::Transform* t : card.transform().Children()) {
            eng::GameObject& child = t->gameObject();
            if (child.activeInHierarchy())
                if (auto* el = child.GetComponent<eng::UiElement>()) shown.push_back(el);
        }
        ASSERT_GT(shown.size(), 2u);
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->rect().Overlaps(shown[j]->rect()))
                    << shown[i]->gameObject().name() << " overlaps "
                    << shown[j]->gameObject().name();
    }

    pelko::test::Quiz quiz;
};

TEST_F(NewcomerPlayTest, TheDailyRewardCountdownKeepsClearOfTheClaimButton) {
    auto* dr = quiz.engine().GetScene().FindObjectOfType<pelko::DailyRewards>(true);
    ASSERT_TRUE(dr && dr->panel);
    Tap(quiz.ui->StartTheGamePanel->FindChild("DailyRewardsButton"));
    ASSERT_TRUE(dr->panel->activeInHierarchy());
    eng::GameObject* card = dr->panel->FindChild("Card");
    ASSERT_TRUE(card);
    ExpectNothingOverlaps(*card);
    const int before = pelko::AppData::currentMoney();
    Tap(card->FindChild("ClaimButton"));
    EXPECT_GT(pelko::AppData::currentMoney(), before);
    ASSERT_TRUE(dr->nextText && dr->nextText->gameObject().activeInHierarchy());
    ExpectNothingOverlaps(*card);
}

}  // namespace
