// The quiz screens controller, the statistics panel and the loading text, driven in the real
// quiz scene (headless, bundled content) and, for the language steps, in a scene of its own.
#include "game/ui/UIController.h"

#include <gtest/gtest.h>

#include "tests/support/QuizHarness.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/net/NetworkProbe.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Runtime.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/scene/QuizScene.h"
#include "game/ui/ComboPanel.h"
#include "game/ui/TextChangingAnimation.h"

namespace {

using pelko::AppData;
using pelko::GameManager;
using pelko::UIController;

// An empty handle reads as not active instead of being dereferenced, so tests can ask about a
// panel without checking it first. The question goes to the whole hierarchy: a panel switched on
// under a hidden parent still counts as not showing.
bool Active(const eng::Handle<eng::GameObject>& o) {
    return o && o->activeInHierarchy();
}

float MainVolume() {
    // A start value no volume check here would accept: if the mixer has no such parameter and
    // leaves v alone, the comparisons in the caller fail along with the expectation below.
    float v = 12345.0f;
    EXPECT_TRUE(eng::AudioSystem::Current()->MainMixer().GetFloat("MainVolume", v));
    return v;
}

class UIControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        quiz = pelko::test::OpenQuiz();
        gm = quiz.gm;
        ui = quiz.ui;
        // A fatal failure in SetUp makes gtest skip the test body, which is why the tests use gm
        // and ui without testing them again. TearDown still runs.
        ASSERT_TRUE(gm && ui);
        ASSERT_TRUE(quiz.WaitForContent());
    }
    void TearDown() override {
        // The time scale is global and the loading text test sets it to zero. Restoring it here
        // rather than in that test also covers a body that an ASSERT left early.
        eng::Time::SetTimeScale(1.0f);
        // The runtime goes before the listener is reset, so whatever its shutdown does to the
        // listener's volume cannot carry over into the next test.
        quiz.runtime.reset();
        eng::AudioListener::Reset();
    }
    void Run(float seconds) { quiz.engine().RunSeconds(seconds); }
    // Follows the player's path, subject screen first and then the game. The ASSERT inside returns
    // from this helper only: after a failure the calling test goes on with no game running.
    void StartSubject(int subject) {
        ui->GameSelect();
        ui->GamePlayStart(subject);
        ASSERT_TRUE(gm->gameActive());
    }
    // A click that counts raises exactly one of the two totals, so the sum tells how many clicks
    // were taken without knowing which slot was right.
    int Answers() const { return AppData::CorrectAnswers() + AppData::WrongAnswers(); }

    pelko::test::Quiz quiz;
    GameManager* gm = nullptr;
    UIController* ui = nullptr;
};

// The right answer is the first of the four. The labels all differ, so the text on a slot is
// enough to tell which answer it carries.
pelko::FourAnswersQuestion BossQuestion() {
    return {"Which one?", {"right", "wrong one", "wrong two", "wrong three"}};
}

// ---- the boss question ----

TEST_F(UIControllerTest, TheSlotShowingTheFirstAnswerIsRightWhateverTheShuffle) {
    // With a fixed seed the 200 shuffles repeat from run to run, so the spread checked at the end
    // cannot fail by chance on one run and pass on another.
    eng::Random::Global().Seed(20240611);
    const pelko::FourAnswersQuestion q = BossQuestion();
    int seenRightAt[4] = {0, 0, 0, 0};
    for (int round = 0; round < 200; ++round) {
        ui->RefreshBossQuestionPanel(q);
        ui->ShowBossQuestionPanel();
        ASSERT_EQ(ui->BossQuestionText->text(), q.text);
        // The slots show the four answers, each once, in the order the controller reports.
        std::vector<bool> shown(4, false);
        // One past the last slot, meaning not found yet. The ASSERT_LT after the loop stops the
        // test before this value could index seenRightAt.
        std::size_t rightSlot = 4;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string& label = ui->BossQuestionAnswers[i].Answer->text();
            // The order maps a slot to an index into q.answers. With the order 2, 0, 3, 1 slot 0
            // shows "wrong two" and slot 1 shows "right", so rightSlot becomes 1.
            int a = ui->answerOrder()[i];
            // The bounds are fatal checks because a is used as an index into q.answers and shown
            // straight after.
            ASSERT_GE(a, 0);
            ASSERT_LT(a, 4);
            EXPECT_EQ(label, q.answers[static_cast<std::size_t>(a)]);
            EXPECT_FALSE(shown[static_cast<std::size_t>(a)]) << "answer shown twice";
            // Four slots, each index in range and none seen twice, together prove that the order
            // is a permutation: no answer is missing either.
            shown[static_cast<std::size_t>(a)] = true;
            if (label == q.answers[0]) rightSlot = i;
            EXPECT_TRUE(ui->BossQuestionAnswers[i].AnswerButton->interactable());
        }
        ASSERT_LT(rightSlot, 4u);
        ++seenRightAt[rightSlot];
        // Every slot in turn: the right one counts a right answer, any other a wrong one.
        std::size_t clicked = static_cast<std::size_t>(round % 4);
        // The totals keep growing over the rounds, so each round compares against the values just
        // before its own click. Both totals are checked, which also catches a click counted as
        // right and wrong at once.
        int right = AppData::CorrectAnswers();
        int wrong = AppData::WrongAnswers();
        ui->BossQuestionAnswers[clicked].AnswerButton->Click();
        if (clicked == rightSlot) {
            EXPECT_EQ(AppData::CorrectAnswers(), right + 1) << "round " << round;
            EXPECT_EQ(AppData::WrongAnswers(), wrong) << "round " << round;
        } else {
            EXPECT_EQ(AppData::CorrectAnswers(), right) << "round " << round;
            EXPECT_EQ(AppData::WrongAnswers(), wrong + 1) << "round " << round;
        }
    }
    // The shuffle really moves the right answer around.
    for (int n : seenRightAt) EXPECT_GT(n, 20);
}

// The lock is checked from both sides: the totals stand still and the buttons report themselves as
// not interactable. Showing the panel again must not lift the lock; refreshing it with a question
// does.
TEST_F(UIControllerTest, OnlyTheFirstClickOnABossAnswerCounts) {
    for (std::size_t first = 0; first < 4; ++first) {
        ui->RefreshBossQuestionPanel(BossQuestion());
        ui->ShowBossQuestionPanel();
        int answers = Answers();
        ui->BossQuestionAnswers[first].AnswerButton->Click();
        ASSERT_EQ(Answers(), answers + 1);
        // Even with the panel still up.
        ui->ShowBossQuestionPanel();
        // Counted again after the panel is shown, so the loop below measures the extra clicks
        // alone.
        answers = Answers();
        // The same slot again, then every other slot: nothing more reaches the game manager.
        for (std::size_t again = 0; again < 4; ++again) {
            // Starts at the slot already clicked and goes round: with first at 2 the clicks land
            // on 2, 3, 0 and 1.
            ui->BossQuestionAnswers[(first + again) % 4].AnswerButton->Click();
            EXPECT_EQ(Answers(), answers) << "first " << first << ", then " << again;
        }
        for (const auto& slot : ui->BossQuestionAnswers)
            EXPECT_FALSE(slot.AnswerButton->interactable());
    }
    // The next question makes the slots clickable again.
    ui->RefreshBossQuestionPanel(BossQuestion());
    for (const auto& slot : ui->BossQuestionAnswers) EXPECT_TRUE(slot.AnswerButton->interactable());
}

// ---- the numbers on the screens ----

TEST_F(UIControllerTest, HealthIsShownAsAWholeNumberNeverBelowZero) {
    struct Case {
        int health;
        const char* shown;
    };
    const Case cases[] = {{3, "3"}, {1, "1"}, {0, "0"}, {-1, "0"}, {-40, "0"}, {12, "12"}};
    for (const Case& c : cases) {
        // No frame runs between setting the health and reading the text, so the text has to be
        // updated within the call itself.
        gm->SetHealth(c.health);
        EXPECT_EQ(ui->HealthAmountText->text(), c.shown) << c.health;
    }
}

TEST_F(UIControllerTest, CoinTextsShowTheStoredBalanceAndTheGamesCoins) {
    StartSubject(0);
    ASSERT_TRUE(
        quiz.engine().RunUntil([this] { return Active(ui->QuestionDisplayPanel); }, 30));
    // Giving the question's own answer earns coins. With a count above zero the in-game texts
    // cannot pass by still showing an untouched 0.
    ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
    ASSERT_GT(gm->currentGameCoinsCount(), 0);
    // Beyond 32 bits: the balance is a 64-bit count.
    const std::int64_t balance = 5'000'000'000'123;
    AppData::SetcurrentMoney(balance);
    // Both lists must hold something, or the loops over them below would pass without checking a
    // single text.
    ASSERT_FALSE(ui->menuCoinTexts.empty());
    ASSERT_FALSE(ui->ingameCoinTexts.empty());
    for (const auto& t : ui->menuCoinTexts) EXPECT_EQ(t->text(), "5000000000123");
    for (const auto& t : ui->ingameCoinTexts)
        EXPECT_EQ(t->text(), std::to_string(gm->currentGameCoinsCount()));
    ui->UpdateTimer(17);
    EXPECT_EQ(ui->TimerText->text(), "17");
    for (const auto& t : ui->ScoreTexts) EXPECT_EQ(t->text(), std::to_string(gm->score()));
}

// ---- the screen flow ----

TEST_F(UIControllerTest, GamePlayStartWithMinusOneRestartsTheLastGame) {
    StartSubject(3);
    // Fixes which game is the last one before it is lost. The -1 passed later is no subject index,
    // so the restart has to get this subject from what was remembered.
    ASSERT_EQ(gm->currSubject(), pelko::GameSubjectType::AMERIKEBI);
    // Lost: the game-over screen's restart asks for the last game again.
    gm->SetHealth(-1);
    ASSERT_TRUE(quiz.engine().RunUntil([this] { return Active(ui->gameOverPanel); }, 30));
    // The game must really be over here, otherwise finding it active after the restart would prove
    // nothing.
    ASSERT_FALSE(gm->gameActive());
    ui->GamePlayStart(-1);
    EXPECT_TRUE(gm->gameActive());
    EXPECT_EQ(gm->currSubject(), pelko::GameSubjectType::AMERIKEBI);
    EXPECT_FALSE(Active(ui->StartTheGamePanel));
    EXPECT_FALSE(Active(ui->SelectSubjectPanel));
    EXPECT_TRUE(Active(ui->GamePanel));
}

TEST_F(UIControllerTest, ResetUIShowsTheStartScreenOnly) {
    // Brings up a running game, both question panels, the subject list and the game-over screen
    // together, so that ResetUI has many panels to close at once.
    StartSubject(2);
    ui->ShowQuestionPanel();
    ui->ShowBossQuestionPanel();
    ui->SelectSubjectPanel->SetActive(true);
    ui->GameOver();
    ASSERT_TRUE(Active(ui->gameOverPanel));
    ui->ResetUI();
    EXPECT_TRUE(Active(ui->StartTheGamePanel));
    // The list holds the addresses of the handles, so the loop tests the controller's own fields
    // and a failure names the panel that stayed open.
    for (const auto* panel :
         {&ui->SelectSubjectPanel, &ui->GamePanel, &ui->gameOverPanel, &ui->QuestionDisplayPanel,
          &ui->BossQuestionDisplayPanel, &ui->victoryPanel, &ui->DaunViDictatePanel})
        EXPECT_FALSE(Active(*panel)) << (*panel)->name();
}

TEST_F(UIControllerTest, TheBossWarningEndsHiddenUnscaledAtItsStartingOpacity) {
    StartSubject(1);
    eng::UiText* banner = ui->bossFightIncomingText.Get();
    // The second start value tells apart a warning that restores the opacity it found from one
    // that simply ends at full opacity: 0.8 has to come back as 0.8.
    for (float start : {1.0f, 0.8f}) {
        banner->SetAlpha(start);
        ui->DisplayBossWarning();
        EXPECT_TRUE(banner->gameObject().activeSelf());
        // Active but scaled to nothing: right after the call the banner takes no room on the
        // screen, and the growing starts from here.
        EXPECT_FLOAT_EQ(banner->transform().LocalScale().x, 0.0f);
        Run(0.3f);  // grown to full size, the blinking begins
        EXPECT_NEAR(banner->transform().LocalScale().x, 1.0f, 1e-4f);
        EXPECT_TRUE(banner->gameObject().activeSelf());
        float lowest = start;
        // Samples the opacity on every frame for about a second, as a single reading could fall on
        // a bright moment of the blinking. Started at 0.8, the lowest value has to be under 0.5.
        for (int i = 0; i < 60; ++i) {
            quiz.engine().Step();
            lowest = std::min(lowest, banner->alpha());
        }
        EXPECT_LT(lowest, start - 0.3f) << "the banner blinks";
        Run(3.0f);
        EXPECT_FALSE(banner->gameObject().activeSelf()) << start;
        EXPECT_FLOAT_EQ(banner->transform().LocalScale().x, 0.0f);
        EXPECT_FLOAT_EQ(banner->transform().LocalScale().y, 0.0f);
        EXPECT_FLOAT_EQ(banner->alpha(), start);
    }
}

TEST_F(UIControllerTest, ARepeatedBossWarningStillEndsAtTheStartingOpacity) {
    StartSubject(1);
    eng::UiText* banner = ui->bossFightIncomingText.Get();
    ui->DisplayBossWarning();
    // Stopped in the middle of the blinking, then played again.
    Run(0.3f);
    while (banner->alpha() > 0.6f) quiz.engine().Step();
    // The banner is at 0.6 or less at this moment. A second run that took this for its starting
    // opacity would end there, not at the 1.0 checked below.
    ui->DisplayBossWarning();
    Run(4.0f);
    EXPECT_FALSE(banner->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(banner->alpha(), 1.0f);
}

// ---- the master sound ----

TEST_F(UIControllerTest, SoundOffSilencesAtOnceWhileTheMixerFadesOverHalfASecond) {
    ASSERT_TRUE(ui->isAudioOn);
    // Lets any fade from the start of the scene finish, so that the test begins with the mixer at
    // rest on its "on" value.
    Run(1.0f);
    ASSERT_FLOAT_EQ(MainVolume(), ui->VolumeOnValue);
    ASSERT_FLOAT_EQ(eng::AudioListener::volume(), 1.0f);

    // Two volumes are in play: the listener's jumps to 0 within the call, while the mixer's slides
    // towards VolumeOffValue over the following frames.
    ui->ToggleAudioListener();  // off
    EXPECT_FALSE(ui->isAudioOn);
    EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 0.0f);
    EXPECT_GT(MainVolume(), -1.0f) << "the mixer has only begun to move";
    // About halfway through the fade. The wide bounds, -5 and -75, prove that the mixer is on its
    // way without tying the test to one easing curve.
    Run(0.25f);
    EXPECT_LT(MainVolume(), -5.0f);
    EXPECT_GT(MainVolume(), -75.0f);
    // Makes 0.6 s in all, past the half second of the fade, so the end value has to be reached
    // exactly.
    Run(0.35f);
    EXPECT_FLOAT_EQ(MainVolume(), ui->VolumeOffValue);
    EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 0.0f);

    ui->ToggleAudioListener();  // on again
    EXPECT_TRUE(ui->isAudioOn);
    EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 1.0f);
    EXPECT_LT(MainVolume(), -79.0f) << "the mixer rises, it does not jump";
    Run(0.25f);
    EXPECT_GT(MainVolume(), -75.0f);
    EXPECT_LT(MainVolume(), -5.0f);
    Run(0.35f);
    EXPECT_FLOAT_EQ(MainVolume(), ui->VolumeOnValue);
}

TEST_F(UIControllerTest, TheMuteButtonsShowTheSoundState) {
    ASSERT_FALSE(ui->MuteButtonImgs.empty());
    // If both states used the same sprite, every check below would pass whatever the sound did.
    ASSERT_FALSE(ui->OnMuteSpite == ui->OnUnmuteSpite);
    for (const auto& img : ui->MuteButtonImgs) EXPECT_EQ(img->sprite(), ui->OnUnmuteSpite);
    // The start screen's own mute button.
    auto* click = ui->MuteButtonImgs[0]->gameObject().GetComponentInParent<eng::UiButton>();
    ASSERT_NE(click, nullptr);
    // Clicks the real button, so its wiring to the controller is tested along with the sprites.
    // All the mute images have to change, not just the one clicked.
    click->Click();
    EXPECT_FALSE(ui->isAudioOn);
    for (const auto& img : ui->MuteButtonImgs) EXPECT_EQ(img->sprite(), ui->OnMuteSpite);
    click->Click();
    EXPECT_TRUE(ui->isAudioOn);
    for (const auto& img : ui->MuteButtonImgs) EXPECT_EQ(img->sprite(), ui->OnUnmuteSpite);
    // Asking for the state it already has changes nothing.
    ui->ToggleAudioListener(true);
    EXPECT_TRUE(ui->isAudioOn);
    EXPECT_EQ(ui->MuteButtonImgs[0]->sprite(), ui->OnUnmuteSpite);
}

// ---- the statistics panel ----

TEST_F(UIControllerTest, TheBrainPanelShowsTheShareOfRightAndWrongAnswers) {
    struct Case {
        int right, wrong;
        const char* rightText;
        const char* wrongText;
        float fill;
    };
    // The wrong share is cut to a whole number and the right one is the rest of 100: 13 of 54 is
    // 24.07, so 24% and 76%, though 41 of 54 alone would cut to 75. With no answers at all both
    // show 0%. The fill keeps the uncut wrong share.
    const Case cases[] = {
        {1, 2, "34%", "66%", 2.0f / 3.0f},  // 66.6 truncated: the two still add up to 100
        {0, 0, "0%", "0%", 0.0f},          {5, 0, "100%", "0%", 0.0f},
        {0, 7, "0%", "100%", 1.0f},        {41, 13, "76%", "24%", 13.0f / 54.0f},
    };
    // The true also searches inactive objects, needed because the statistics screen is still
    // closed here.
    auto* brain = ui->BrainScorePanel->GetComponentInChildren<pelko::BrainPanel>(true);
    ASSERT_NE(brain, nullptr);
    for (const Case& c : cases) {
        AppData::SetCorrectAnswers(c.right);
        AppData::SetWrongAnswers(c.wrong);
        // Opening the statistics screen recalculates.
        ui->BrainScorePanel->SetActive(true);
        EXPECT_EQ(brain->rightPercentText->text(), c.rightText) << c.right << "/" << c.wrong;
        EXPECT_EQ(brain->wrongPercentText->text(), c.wrongText) << c.right << "/" << c.wrong;
        EXPECT_NEAR(brain->redSlider->fillAmount, c.fill, 1e-4f);
        // Closed again, so that the next case opens the screen anew and triggers its own
        // calculation.
        ui->BrainScorePanel->SetActive(false);
    }
}

// ---- the loading text ----

TEST_F(UIControllerTest, TheLoadingTextCyclesItsFramesInRealTime) {
    auto* anim = ui->LoadingScreen->GetComponent<pelko::TextChangingAnimation>();
    ASSERT_NE(anim, nullptr);
    ASSERT_TRUE(anim->textToAnimate);
    const std::string phrase = eng::Localization::Current()->Translation(anim->loaderTextPhrase);
    ASSERT_FALSE(phrase.empty());
    // Set before the loading screen is shown, so the first frame already uses these formats. The
    // third holds the placeholder twice, and both places have to be filled.
    anim->TextsToDisplay = {"<{0}>", "{0}...", "[{0}] {0}"};
    anim->Delay = 0.5f;
    const std::vector<std::string> frames = {"<" + phrase + ">", phrase + "...",
                                             "[" + phrase + "] " + phrase};
    // A paused game: game time stands still, the frames still change.
    eng::Time::SetTimeScale(0.0f);
    ui->SetLoadingActive(true);
    // Recorded before any engine step: the first frame of the text has to appear within
    // SetLoadingActive itself.
    std::vector<std::string> seen{anim->textToAnimate->text()};
    for (int frame = 0; frame < 60 * 3 + 10; ++frame) {
        quiz.engine().Step();
        // Keeps changes only, so seen lists the texts in order however many engine frames each one
        // stayed up.
        if (anim->textToAnimate->text() != seen.back()) seen.push_back(anim->textToAnimate->text());
    }
    // 3 s at 0.5 s a frame: the first shown at once, six more, in order and wrapping.
    ASSERT_GE(seen.size(), 7u);
    ASSERT_LE(seen.size(), 8u);
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], frames[i % 3]) << i;
    // Shown again: from the first frame.
    ui->SetLoadingActive(false);
    ui->SetLoadingActive(true);
    EXPECT_EQ(anim->textToAnimate->text(), frames[0]);
    // Hidden: it stops.
    ui->SetLoadingActive(false);
    // One second is two delays long, so a text still running would have moved on to the third
    // frame.
    for (int frame = 0; frame < 60; ++frame) quiz.engine().Step();
    EXPECT_EQ(anim->textToAnimate->text(), frames[0]);
}

// Only the template is searched for placeholders. A text without one comes back unchanged, and
// repeated ones are each filled with the same value.
TEST(PlaceholderFormat, ReplacesEveryPlaceholder) {
    EXPECT_EQ(pelko::FormatPlaceholder("{0}", "x"), "x");
    EXPECT_EQ(pelko::FormatPlaceholder("{0}.{0}", "ab"), "ab.ab");
    EXPECT_EQ(pelko::FormatPlaceholder("none", "ab"), "none");
    // A value that itself holds the placeholder is not expanded again.
    EXPECT_EQ(pelko::FormatPlaceholder("[{0}]", "{0}"), "[{0}]");
}

// ---- the language steps, in a scene of the controller alone ----

class UIControllerLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = std::make_unique<eng::Runtime>(eng::HeadlessRuntimeOptions());
        runtime->localization().LoadFromJson(nlohmann::ordered_json::parse(R"({
            "languages": ["Georgian", "Latin", "Svan"],
            "phrases": {"Hello": {"Georgian": "გამარჯობა", "Latin": "Gamarjoba",
                                  "Svan": "Khocha lada"}}})"));
        // The builder runs inside LoadScene, after the phrases are loaded, so the controller is
        // created with its languages in place. It sets ui and the panel, the one field these tests
        // need to fill in.
        runtime->engine().SetSceneBuilder([this](eng::Scene& s) {
            eng::GameObject* o = s.CreateObject("UIController");
            ui = o->AddComponent<UIController>();
            ui->LanguageChangePanel = s.CreateObject("LanguageChangePanel");
        });
        runtime->engine().LoadScene();
        runtime->engine().Step();
        ASSERT_NE(ui, nullptr);
        // There is no game manager in this scene, so the language steps have to work without one.
        ASSERT_EQ(GameManager::Instance(), nullptr);
    }
    void TearDown() override {
        runtime.reset();
        eng::AudioListener::Reset();
    }
    std::unique_ptr<eng::Runtime> runtime;
    UIController* ui = nullptr;
};

TEST_F(UIControllerLanguageTest, TogglesStepThroughTheLanguagesAndWrap) {
    struct Case {
        const char* stored;
        bool forward;
        const char* chosen;
    };
    // Positions are Georgian 0, Latin 1 and Svan 2. The expected results fit (p + 1) mod 3 forward
    // and (p + 2) mod 3 back; an unknown language at -1 gives 0 forward and 1 back.
    const Case cases[] = {
        {"Georgian", true, "Latin"},
        {"Latin", true, "Svan"},
        {"Svan", true, "Georgian"},     // the last wraps to the first
        {"Klingon", true, "Georgian"},  // not in the list: the first
        {"", true, "Georgian"},
        {"Georgian", false, "Svan"},  // the first wraps back to the last
        {"Latin", false, "Georgian"},
        {"Svan", false, "Latin"},
        {"Klingon", false, "Latin"},  // position -1, one step back from the end
    };
    for (const Case& c : cases) {
        AppData::SetCurrentLanguage(c.stored);
        // Opened for every case, because each toggle is expected to close it.
        ui->LanguageChangePanel->SetActive(true);
        if (c.forward)
            ui->LanguageToggle();
        else
            ui->ReverseLanguageToggle();
        SCOPED_TRACE(std::string(c.stored) + (c.forward ? " forward" : " back"));
        // The choice has to reach both places: the stored setting, and the live localization that
        // the texts are drawn from.
        EXPECT_EQ(AppData::CurrentLanguage(), c.chosen);
        EXPECT_EQ(runtime->localization().CurrentLanguage(), c.chosen);
        EXPECT_FALSE(ui->LanguageChangePanel->activeSelf());
    }
    // Every localized text follows the last choice.
    EXPECT_EQ(runtime->localization().Translation("Hello"), "Gamarjoba");
}

}  // namespace
