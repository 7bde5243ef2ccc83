// A newcomer plays a whole game through the input layer alone: once with the mouse (taps at the
// buttons' places on screen) and once with the keyboard, from a fresh install to game over.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/UiButton.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiEventSystem.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/ui/UIController.h"
#include "tests/support/QuizHarness.h"

namespace {

using pelko::test::Active;

class PlayByInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        quiz = pelko::test::OpenFreshInstall();
        gm = quiz.gm;
        ui = quiz.ui;
        input = eng::UiEventSystem::Current();
        ASSERT_TRUE(gm && ui && input);
    }
    void Settle(float s = 0.4f) { quiz.engine().RunSeconds(s); }
    void Tap(eng::GameObject* button) { pelko::test::TapCentre(quiz, button, 0.4f); }
    void Key(SDL_Keycode k) {
        input->SimulateKey(k);
        Settle();
    }
    bool Until(const std::function<bool()>& f, float s) { return quiz.engine().RunUntil(f, s); }

    pelko::test::Quiz quiz;
    pelko::GameManager* gm = nullptr;
    pelko::UIController* ui = nullptr;
    eng::UiEventSystem* input = nullptr;
};

TEST_F(PlayByInputTest, WithTheMouseAlone) {
    ASSERT_TRUE(Active(ui->LanguageChangePanel));
    Tap(ui->LanguageChangePanel->FindChild("GeorgianButton"));
    ASSERT_TRUE(Until([this] { return !gm->downloading() && !gm->isInLaunchState(); }, 30));
    Tap(ui->StartTheGamePanel->FindChild("StartButton"));
    ASSERT_TRUE(Active(ui->SelectSubjectPanel));
    Tap(ui->SelectSubjectPanel->FindChild("Grid/Subject_ISTORIA"));
    ASSERT_TRUE(gm->gameActive());
    int answered = 0;
    // Right answers until the boss, then a wrong boss answer: the boss wins.
    ASSERT_TRUE(Until(
        [&] {
            if (Active(ui->QuestionDisplayPanel)) {
                bool t = gm->currentQuestion()->Answer;
                Tap(ui->QuestionDisplayPanel->FindChild(t ? "TrueButton" : "FalseButton"));
                ++answered;
            }
            return Active(ui->BossQuestionDisplayPanel);
        },
        400));
    EXPECT_GT(answered, 3);
    EXPECT_GT(gm->score(), 0);
    for (std::size_t i = 0; i < 4; ++i) {
        if (ui->answerOrder()[i] != 0) {
            Tap(&ui->BossQuestionAnswers[i].AnswerButton->gameObject());
            break;
        }
    }
    ASSERT_TRUE(Until([this] { return Active(ui->gameOverPanel); }, 60));
    Tap(ui->gameOverPanel->FindChild("Card/HomeButton"));
    EXPECT_TRUE(Active(ui->StartTheGamePanel));
    EXPECT_FALSE(Active(ui->gameOverPanel));
}

TEST_F(PlayByInputTest, WithTheKeyboardAlone) {
    Key(SDLK_1);  // Georgian
    ASSERT_TRUE(Until([this] { return !gm->downloading() && !gm->isInLaunchState(); }, 30));
    Key(SDLK_RETURN);  // start
    ASSERT_TRUE(Active(ui->SelectSubjectPanel))
        << "start " << Active(ui->StartTheGamePanel) << " lang " << Active(ui->LanguageChangePanel)
        << " loading " << Active(ui->LoadingScreen);
    // Tab to the first subject and press it.
    Key(SDLK_TAB);
    auto* focused = input->focused();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->gameObject().name().rfind("Subject_", 0), 0u)
        << focused->gameObject().name();
    Key(SDLK_RETURN);
    ASSERT_TRUE(gm->gameActive());
    int answered = 0;
    ASSERT_TRUE(Until(
        [&] {
            if (Active(ui->QuestionDisplayPanel)) {
                // Alternating the two bindings of each answer.
                bool t = gm->currentQuestion()->Answer;
                SDL_Keycode k = answered % 2 ? (t ? SDLK_t : SDLK_f) : (t ? SDLK_LEFT : SDLK_RIGHT);
                Key(k);
                ++answered;
            }
            return Active(ui->BossQuestionDisplayPanel);
        },
        400));
    int defeated = pelko::AppData::bossesDefeated();
    for (std::size_t i = 0; i < 4; ++i)
        if (ui->answerOrder()[i] == 0) Key(static_cast<SDL_Keycode>(SDLK_1 + static_cast<int>(i)));
    ASSERT_TRUE(Until([&] { return pelko::AppData::bossesDefeated() == defeated + 1; }, 30));
    // Home with Escape once the next level runs.
    ASSERT_TRUE(Until([this] { return !gm->goToMainMenuLocked() && !gm->isBossFight(); }, 60));
    quiz.engine().RunUntil([this] { return !Active(ui->QuestionDisplayPanel); }, 5);
    // Escape pauses, a second Escape resumes; home is a choice of the pause panel.
    Key(SDLK_ESCAPE);
    EXPECT_TRUE(gm->paused());
    EXPECT_TRUE(Active(ui->PausePanel));
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(gm->paused());
    EXPECT_FALSE(Active(ui->PausePanel));
    Key(SDLK_p);
    ASSERT_TRUE(gm->paused());
    Key(SDLK_DOWN);
    Key(SDLK_DOWN);
    ASSERT_TRUE(input->focused());
    EXPECT_EQ(input->focused(), ui->PauseHomeButton.Get());
    Key(SDLK_RETURN);
    EXPECT_TRUE(Active(ui->StartTheGamePanel));
    EXPECT_FALSE(Active(ui->GamePanel));
    EXPECT_FALSE(gm->paused());
}

TEST_F(PlayByInputTest, AFirstEnterWithNothingFocusedFocusesTheFirstButtonInReach) {
    Key(SDLK_1);  // Georgian
    ASSERT_TRUE(Until([this] { return !gm->downloading() && !gm->isInLaunchState(); }, 30));
    Key(SDLK_RETURN);  // start
    ASSERT_TRUE(Active(ui->SelectSubjectPanel));
    input->SetFocus(nullptr);
    // The first Enter only shows where the focus is; it starts nothing.
    Key(SDLK_RETURN);
    auto* focused = input->focused();
    ASSERT_TRUE(focused);
    EXPECT_TRUE(input->focusVisible());
    EXPECT_EQ(focused->gameObject().name(), "Subject_POLITIKA");
    EXPECT_FALSE(gm->gameActive());
    Key(SDLK_RETURN);
    EXPECT_TRUE(gm->gameActive());
}

}  // namespace
