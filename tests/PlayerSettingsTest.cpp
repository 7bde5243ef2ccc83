// The settings for every player, played through the real scene: the music and effects levels,
// the text size, less motion, high contrast, and the system's language on the first start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/SystemPrefs.h"
#include "engine/prefs/Prefs.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextBlock.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiText.h"
#include "game/audio/SoundController.h"
#include "game/core/AppData.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/SystemLanguage.h"
#include "game/scene/ContentTextFit.h"
#include "game/scene/QuizTextBoxes.h"
#include "game/ui/AnswerFeedback.h"
#include "game/ui/HighContrastLook.h"
#include "game/ui/Settings.h"
#include "game/ui/UIController.h"
#include "tests/support/QuizHarness.h"
#include "tests/support/TempDir.h"

namespace {

using pelko::AppData;
using pelko::test::Active;

// One folder serves three purposes in Open(): it holds the game data file, it is the content
// directory, and as a file URL it is the address the content is fetched from.
const std::filesystem::path kFixture = std::filesystem::path(PELKO_TEST_FIXTURES) / "quiz";

// Every test leaves the shared text size and the system's wish as it found them.
class PlayerSettingsTest : public ::testing::Test {
protected:
    // The default font library and the system's motion wish belong to the whole process, so a test
    // that changed them would change the next one. gtest calls TearDown even when an ASSERT ended
    // the test body early, which a reset at the end of the body would miss.
    void TearDown() override {
        eng::FontLibrary::Default()->SetTextScale(1.0f);
        eng::platform::SetSystemReducedMotion(false);
    }

    // Starts a new game on the fixture content and points gm and ui at it. It may be called
    // several times in one test. An ASSERT in here ends this helper, not the test that called it.
    void Open() {
        auto data =
            std::make_shared<pelko::GameData>(pelko::GameData::Load(kFixture / "game_data.json"));
        // The data is loaded from the file again on each call, so this override stays with the
        // game opened here.
        data->truthRevealDuration = 2.0f;
        pelko::test::QuizOptions o;
        std::error_code ec;
        o.contentBase = "file://" + std::filesystem::weakly_canonical(kFixture, ec).string() + "/";
        o.contentDir = kFixture;
        o.gameData = data;
        // Without this the assignment below would build the new game while the old one still
        // exists, because the right side is evaluated before the old value is released.
        quiz.runtime.reset();  // one game at a time
        quiz = pelko::test::OpenQuiz(o);
        gm = quiz.gm;
        ui = quiz.ui;
        ASSERT_TRUE(gm && ui);
        ASSERT_TRUE(quiz.WaitForContent());
    }
    // The settings panel hangs beside the start panel under the same canvas, so the search goes up
    // to the parent and down again by path. OpenSettings() checks the result before a test uses
    // it.
    eng::GameObject* SettingsCard() {
        eng::Transform* canvas = ui->StartTheGamePanel->transform().Parent();
        return canvas->gameObject().FindChild("SettingsPanel/Card");
    }
    // The two ASSERTs turn a missing parent or button into a failure that names it, and return
    // before the null pointer would be used.
    void Tap(eng::GameObject* parent, const char* name) {
        ASSERT_TRUE(parent);
        eng::GameObject* o = parent->FindChild(name);
        ASSERT_TRUE(o) << name;
        pelko::test::TapCentre(quiz, o, 0.1f);
    }
    // Being active in the hierarchy needs the card and its ancestors to be switched on, so this
    // fails if the card exists but its panel stayed hidden.
    void OpenSettings() {
        Tap(ui->StartTheGamePanel.Get(), "SettingsButton");
        ASSERT_TRUE(SettingsCard() && SettingsCard()->activeInHierarchy());
    }
    // A missing parent, child or text component gives "(none)" rather than a crash, so the
    // comparison in the test fails with something readable.
    std::string TextOf(eng::GameObject* parent, const char* name) {
        eng::GameObject* o = parent ? parent->FindChild(name) : nullptr;
        auto* t = o ? o->GetComponent<eng::UiText>() : nullptr;
        return t ? t->text() : std::string("(none)");
    }

    // The game lives in quiz; gm and ui are borrowed from it, null until the first Open() and
    // refreshed by each later one. Tests that only touch AppData never need them.
    pelko::test::Quiz quiz;
    pelko::GameManager* gm = nullptr;
    pelko::UIController* ui = nullptr;
};

// Needs no game: AppData reads and writes through eng::Prefs, so opening a store in a temporary
// folder is enough.
TEST_F(PlayerSettingsTest, EverySettingKeepsItsValueAcrossARestartAndReadsOnlyWhatItAllows) {
    pelko::test::TempDir dir;
    eng::Prefs::Open(dir / "prefs.db");
    // The value handed to the setter and the value the getter must give back afterwards.
    struct Level {
        int set, read;
    };
    // Levels step by 10 within 0..100; text sizes are the nearest of 100, 125, 150.
    for (Level l : {Level{70, 70}, Level{37, 40}, Level{0, 0}, Level{137, 100}, Level{-5, 0}}) {
        // 37 comes back as 40, the nearest step, while 137 and -5 are pulled to the ends of the
        // range, 100 and 0.
        AppData::SetMusicVolume(l.set);
        EXPECT_EQ(AppData::MusicVolume(), l.read) << l.set;
        AppData::SetEffectsVolume(l.set);
        EXPECT_EQ(AppData::EffectsVolume(), l.read) << l.set;
    }
    // 130 is 5 away from 125 and 20 from 150, so it reads as 125. 90 lies below the smallest size
    // and 999 above the largest, so they read as 100 and 150.
    for (Level l : {Level{125, 125}, Level{130, 125}, Level{90, 100}, Level{999, 150}}) {
        AppData::SetTextSize(l.set);
        EXPECT_EQ(AppData::TextSize(), l.read) << l.set;
    }
    // A store written by hand (or by an older game) with values out of range reads sensibly.
    eng::Prefs::SetInt("MusicVolume", 1000);
    // The value went into the store past the setter, so the getter has to apply the limits itself.
    EXPECT_EQ(AppData::MusicVolume(), 100);
    // 140 is 15 away from 125 but only 10 from 150, so the getter must answer 150.
    eng::Prefs::SetInt("TextSize", 140);
    EXPECT_EQ(AppData::TextSize(), 150);

    // Music and effects get different values, so that two settings sharing or swapping a key would
    // show after the reopen.
    AppData::SetMusicVolume(30);
    AppData::SetEffectsVolume(60);
    AppData::SetTextSize(125);
    AppData::SetReducedMotion(true);
    AppData::SetHighContrast(true);
    // Closing and reopening the same file plays the restart: what is read below can only have come
    // from disk.
    eng::Prefs::Close();
    eng::Prefs::Open(dir / "prefs.db");
    EXPECT_EQ(AppData::MusicVolume(), 30);
    EXPECT_EQ(AppData::EffectsVolume(), 60);
    EXPECT_EQ(AppData::TextSize(), 125);
    // Whether the player chose at all is asked separately from the resulting value, since a system
    // wish alone can also make ReducedMotion() true.
    EXPECT_TRUE(AppData::ReducedMotionChosen());
    EXPECT_TRUE(AppData::ReducedMotion());
    EXPECT_TRUE(AppData::HighContrast());
    // The store is closed while its temporary folder still exists, and the next test does not
    // inherit it.
    eng::Prefs::Close();
}

TEST_F(PlayerSettingsTest, LessMotionFollowsTheSystemUntilThePlayerChooses) {
    pelko::test::TempDir dir;
    eng::Prefs::Open(dir / "prefs.db");
    // Both are false on a new store only while the system's wish is off, which is the state
    // TearDown leaves behind.
    EXPECT_FALSE(AppData::ReducedMotionChosen());
    EXPECT_FALSE(AppData::ReducedMotion());
    eng::platform::SetSystemReducedMotion(true);  // the page's prefers-reduced-motion
    EXPECT_TRUE(AppData::ReducedMotion());
    // The player's "off" wins over the system's wish, also after a restart.
    AppData::SetReducedMotion(false);
    // The system still asks for less motion here, so false shows that a stored "off" is told apart
    // from no choice at all.
    EXPECT_FALSE(AppData::ReducedMotion());
    eng::Prefs::Close();
    eng::Prefs::Open(dir / "prefs.db");
    // The system's wish is still true in this process, so after the reopen false can only come
    // from the stored choice.
    EXPECT_FALSE(AppData::ReducedMotion());
    eng::Prefs::Close();
}

// Follows each change to three places: the stored setting, the value printed on the card, and the
// level of the audio sources, all without restarting the game.
TEST_F(PlayerSettingsTest, TheLevelsChangeByTapAndKeyAndReachTheSoundsAtOnce) {
    Open();
    OpenSettings();
    eng::GameObject* card = SettingsCard();
    auto* sound = pelko::SoundController::Instance();
    ASSERT_TRUE(sound && sound->MainThemeAudioSourse && sound->OneShotAudioSourse);
    // A source's level is a factor: 100 % is 1.0 and 80 % is 0.8.
    EXPECT_EQ(sound->MainThemeAudioSourse->level(), 1.0f);
    // Two steps of 10 down from 100 give 80.
    Tap(card, "MusicVolumeDown");
    Tap(card, "MusicVolumeDown");
    EXPECT_EQ(AppData::MusicVolume(), 80);
    EXPECT_EQ(TextOf(card, "MusicVolumeValue"), "80 %");
    EXPECT_FLOAT_EQ(sound->MainThemeAudioSourse->level(), 0.8f);
    EXPECT_FLOAT_EQ(sound->SecondMainThemeAudioSourse->level(), 0.8f);
    EXPECT_EQ(sound->OneShotAudioSourse->level(), 1.0f) << "the effects keep their own level";
    // By keys: focus the effects' minus and press Enter, five times; it stops at 0.
    auto* minus = card->FindChild("EffectsVolumeDown")->GetComponent<eng::UiButton>();
    eng::UiEventSystem* input = eng::UiEventSystem::Current();
    // Ten presses bring the level from 100 to 0; the two more press against the lower limit, where
    // it has to stay.
    for (int i = 0; i < 12; ++i) {
        // Focus is set again before each press, so the loop does not depend on the button keeping
        // it.
        input->SetFocus(minus);
        input->SimulateKey(SDLK_RETURN);
        quiz.engine().RunFrames(2);
    }
    EXPECT_EQ(AppData::EffectsVolume(), 0);
    EXPECT_EQ(sound->OneShotAudioSourse->level(), 0.0f);
    EXPECT_EQ(sound->LoopAudioSource->level(), 0.0f);
    // One step up from 0 gives 10, so the button still works after the level has rested at its
    // limit.
    Tap(card, "EffectsVolumeUp");
    EXPECT_EQ(TextOf(card, "EffectsVolumeValue"), "10 %");
    // A tap on the bar sets the level where it lands: three quarters along is 70 or 80 %.
    eng::GameObject* bar = card->FindChild("MusicVolumeBar");
    ASSERT_TRUE(bar);
    // The bar's rectangle is in the same coordinates that SimulateTap takes, so points along it
    // can be computed directly.
    const eng::Rect r = bar->GetComponent<eng::UiImage>()->rect();
    input->SimulateTap({r.x + r.w * 0.75f, r.y + r.h * 0.5f});
    quiz.engine().RunFrames(3);
    // 75 lies halfway between two steps of 10, so either neighbour is accepted.
    EXPECT_GE(AppData::MusicVolume(), 70);
    EXPECT_LE(AppData::MusicVolume(), 80);
    // One unit inside the left edge still hits the bar, and such a small share rounds down to 0.
    input->SimulateTap({r.x + 1.0f, r.y + r.h * 0.5f});  // the very start: silent
    quiz.engine().RunFrames(3);
    EXPECT_EQ(AppData::MusicVolume(), 0);
    EXPECT_EQ(sound->MainThemeAudioSourse->level(), 0.0f);
    // The master switch and the sound-effects switch stay as they were.
    EXPECT_TRUE(AppData::MasterSound());
    // The music level is 0 at this point, yet both switches still read as on: a level of 0 is not
    // the same as switching the sound off.
    EXPECT_GT(AppData::Sound(), 0.0f);
}

// Writes the settings with a store of its own, then launches a game on the same folder. The file
// name has to be the one the game opens in its data directory, or the levels would not be found.
TEST_F(PlayerSettingsTest, TheStoredLevelsApplyAtLaunch) {
    pelko::test::TempDir dir;
    eng::Prefs::Open(dir / "prefs.db");
    AppData::SetMusicVolume(40);
    AppData::SetEffectsVolume(20);
    AppData::SetTextSize(150);
    AppData::SetCurrentLanguage("Georgian");
    // Closed before the launch, so the game has to read the values from the file.
    eng::Prefs::Close();
    pelko::test::QuizOptions o;
    o.dataDir = dir.Path();
    auto launched = pelko::test::OpenQuiz(o);
    auto* sound = pelko::SoundController::Instance();
    ASSERT_TRUE(sound);
    // The stored percentages arrive as factors: 40 becomes 0.4, 20 becomes 0.2 and the text size
    // 150 becomes 1.5.
    EXPECT_FLOAT_EQ(sound->MainThemeAudioSourse->level(), 0.4f);
    EXPECT_FLOAT_EQ(sound->OneShotAudioSourse->level(), 0.2f);
    EXPECT_FLOAT_EQ(eng::FontLibrary::Default()->TextScale(), 1.5f);
}

TEST_F(PlayerSettingsTest, ALargerTextSizeGrowsEveryLabelAndTheChosenSizeIsMarked) {
    Open();
    OpenSettings();
    eng::GameObject* card = SettingsCard();
    auto* title = card->FindChild("Title")->GetComponent<eng::UiText>();
    auto* start = ui->StartTheGamePanel->FindChild("Subtitle")->GetComponent<eng::UiText>();
    quiz.engine().RunFrames(1);
    // The sizes at 100 % must be taken before the tap; they are the baseline for the checks below.
    const int titleAt100 = title->Layout().fontSize;
    const int startAt100 = start->Layout().fontSize;
    Tap(card, "TextSize150");
    EXPECT_EQ(AppData::TextSize(), 150);
    EXPECT_FLOAT_EQ(eng::FontLibrary::Default()->TextScale(), 1.5f);
    EXPECT_GT(title->Layout().fontSize, titleAt100);
    // The start screen's subtitle grows as far as its line allows, and still fits it.
    EXPECT_GT(start->Layout().fontSize, startAt100);
    // Full growth is the upper bound: a line of 20 px at 100 % may reach 30 px, and less if its
    // box does not allow that.
    EXPECT_LE(start->Layout().fontSize, std::lround(startAt100 * 1.5));
    EXPECT_FALSE(start->Layout().clipped);
    // Nothing on the settings card is cut at the largest size.
    quiz.engine().RunFrames(1);
    // Goes through the texts found under the card, so a label added later is checked as well; the
    // message names the one that was cut.
    for (eng::UiText* t : card->GetComponentsInChildren<eng::UiText>())
        EXPECT_FALSE(t->Layout().clipped) << t->gameObject().name() << ": " << t->text();
    // The chosen size is marked by its panel's colour. The test compares the buttons with one
    // another instead of with a fixed colour, so the palette may change.
    auto chosen = [&](const char* name) {
        return card->FindChild(name)->GetComponent<eng::UiPanel>()->color;
    };
    EXPECT_NE(chosen("TextSize150"), chosen("TextSize100"));
    Tap(card, "TextSize100");
    // Returning to exactly the first size shows that the scale is applied to the authored size,
    // not to the one already enlarged.
    EXPECT_EQ(title->Layout().fontSize, titleAt100);
    // With 100 chosen, the other two are both unmarked and must look alike.
    EXPECT_EQ(chosen("TextSize150"), chosen("TextSize125"));
}

TEST_F(PlayerSettingsTest, AtTheLargerSizeTextsStillFitTheirBoxes) {
    // A library of its own, so changing its scale leaves the shared default library alone. The
    // blocks below hold the same library and take the scale from it.
    auto fonts = std::make_shared<eng::FontLibrary>();
    ASSERT_TRUE(fonts->Ready());
    struct Case {
        const char* what;
        std::string text;
        glm::vec2 box;
        bool bestFit;
    };
    const Case cases[] = {
        {"a short label with room", "თამაში", {300, 80}, true},
        {"a long label in a button", "ხმოვანი ეფექტები და ვიბრაცია", {220, 60}, true},
        {"a wrapped paragraph",
         "შეამოწმე ინტერნეტი და სცადე ხელახლა ერთხელ კიდევ.",
         {300, 120},
         true},
        // Made for its size, without best fit: it grows only as far as the box allows.
        {"a title in a tight box", "თამაშის შესახებ", {300, 50}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::TextBlock block(fonts);
        block.SetText(c.text);
        // The size at 100 %. At scale 1.5 it may reach 28 x 1.5 = 42, which is the upper bound
        // checked below.
        block.MutableStyle().size = 28;
        block.MutableStyle().bestFit = c.bestFit;
        block.MutableStyle().minSize = 12;
        block.SetBox(c.box.x, c.box.y);
        fonts->SetTextScale(1.0f);
        // Kept as a copy, because the same block is laid out again. Nothing on the block changes
        // in between, so it has to notice the library's new scale by itself.
        const eng::TextLayout normal = block.Layout();
        fonts->SetTextScale(1.5f);
        const eng::TextLayout large = block.Layout();
        // Equal is allowed, since a text that already fills its box has no room to grow.
        EXPECT_GE(large.fontSize, normal.fontSize);
        EXPECT_LE(large.fontSize, 42);
        EXPECT_EQ(large.clipped, normal.clipped) << "what fitted still fits";
        EXPECT_LE(large.height, c.box.y);
    }
}

// A statement that fits both cards at the usual size but only in smaller letters than the
// largest text size would read, even in the grown cards: the validator reports it, naming the
// size.
TEST_F(PlayerSettingsTest, TheValidatorChecksTheContentAtTheLargestTextSize) {
    std::string statement;
    // Seven repeats give a length that passes at scale 1.0 and fails at the largest size, as the
    // two calls below show.
    for (int i = 0; i < 7; ++i) statement += "საქართველოს ეროვნული ბიბლიოთეკა ";
    // Only the first of the two entries is long, so the faults have to name index 0.
    const std::string doc = "[\"" + statement + "T\", \"მოკლე განცხადება.F\"]";
    EXPECT_TRUE(pelko::CheckTextFit(doc, "f.json", false, 1.0f).empty());
    // Without a scale argument the check runs at the largest text size.
    const auto faults = pelko::CheckTextFit(doc, "f.json", false);
    ASSERT_FALSE(faults.empty());
    for (const auto& f : faults) {
        // rfind with start position 0 can match only at the very beginning, so this tests for a
        // prefix.
        EXPECT_EQ(f.rfind("f.json: [0]: does not fit", 0), 0u) << f;
        EXPECT_NE(f.find("150 %"), std::string::npos) << f;
    }
    EXPECT_FLOAT_EQ(pelko::LargestTextScale(), 1.5f);
    // The box's floor grows with the size: 18 px at 100 %, 27 px at 150 %.
    EXPECT_EQ(pelko::StatementTextBox().MinSize(1.5f), 27);
}

// Less motion: a miss neither shakes the top bar nor flashes the screen.
TEST_F(PlayerSettingsTest, WithLessMotionAMissNeitherShakesNorFlashes) {
    struct Case {
        bool reduced;
    };
    // The round with usual motion proves that the measuring below can see a shake and a flash;
    // without it, zeros in the second round would mean little.
    for (Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.reduced ? "less motion" : "usual motion");
        Open();
        // Set while the game is already running, so the feedback has to obey it without a restart.
        AppData::SetReducedMotion(c.reduced);
        ui->GameSelect();
        ui->GamePlayStart(0);
        ASSERT_TRUE(quiz.engine().RunUntil([&] { return Active(ui->QuestionDisplayPanel); }, 30));
        const pelko::AnswerFeedback& feedback = *ui->answerFeedback;
        ASSERT_TRUE(feedback.shakeTarget && feedback.flash);
        auto* bar = feedback.shakeTarget->GetComponent<eng::RectTransform>();
        // The resting position must be read before the miss, because the shake moves this very
        // value.
        const glm::vec2 home = bar->AnchoredPosition();
        // The negated right answer is a sure miss, whatever statement came up.
        ui->AnswerQuestionGM(!gm->currentQuestion()->Answer);
        float moved = 0.0f;
        // Read once before the first frame, so a flash that is shown at the moment of the answer
        // counts too.
        bool flashed = feedback.flash->gameObject().activeInHierarchy();
        for (int i = 0; i < 30; ++i) {
            quiz.engine().RunFrames(1);
            // Keeps the largest distance seen over the 30 frames, so a shake that has already
            // settled again is still noticed.
            moved = std::max(moved, std::abs(bar->AnchoredPosition().x - home.x));
            flashed = flashed || feedback.flash->gameObject().activeInHierarchy();
        }
        if (c.reduced) {
            EXPECT_EQ(moved, 0.0f) << "the top bar shook";
            EXPECT_FALSE(flashed);
        } else {
            EXPECT_GT(moved, 1.0f);
            EXPECT_TRUE(flashed);
        }
    }
}

// Less motion before a boss: the world keeps its pace into the arena, and the warning fades in and
// out instead of growing and blinking.
TEST_F(PlayerSettingsTest, WithLessMotionTheWorldKeepsItsPaceAndTheWarningDoesNotBlink) {
    // Plays the same approach with usual and with less motion; the first round shows that
    // hurrying, blinking and resizing do happen when nothing forbids them.
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "less motion" : "usual motion");
        auto data = std::make_shared<pelko::GameData>(
            pelko::GameData::Load(eng::FindContentDir() / "game_data.json"));
        data->delayBeforeBossFight = 12.0f;
        data->bossArenaApproachDuration = 1.5f;  // the arena's way in is longer
        // With a single boss in the category, chance has no say in which one appears, and the
        // fixed seed below gives both rounds the same start.
        data->categories[pelko::GameSubjectType::POLITIKA].Bosses = {{"Gorvat"}};
        eng::Random::Global().Seed(7);
        pelko::test::QuizOptions o;
        o.gameData = data;
        // This local variable hides the fixture's quiz. It is gone at the end of the round, before
        // the next game opens.
        auto quiz = pelko::test::OpenQuiz(o);
        ASSERT_TRUE(quiz.WaitForContent());
        AppData::SetReducedMotion(reduced);
        quiz.ui->GameSelect();
        quiz.ui->GamePlayStart(0);
        float top = 1.0f;
        // The boss warning: how often its opacity turned (a blink turns many times) and
        // whether it was ever drawn at another size than its own.
        eng::UiText* warning = quiz.ui->bossFightIncomingText.Get();
        // A direction of 0 means no change seen yet, and an alpha of -1 below means the warning
        // has not been seen yet, as opacity itself does not go below 0.
        int turns = 0, direction = 0;
        float lastAlpha = -1.0f;
        bool resized = false;
        ASSERT_TRUE(quiz.engine().RunUntil(
            [&] {
                // The condition also plays the game: it gives the right answer to each statement,
                // and waits while the truth of the last one is being shown.
                if (Active(quiz.ui->QuestionDisplayPanel) && !quiz.gm->revealingTruth())
                    quiz.ui->AnswerQuestionGM(quiz.gm->currentQuestion()->Answer);
                // Starts at 1.0 and only rises, so exactly 1.0 at the end means the world was
                // never faster than its usual pace.
                top = std::max(top, quiz.gm->worldSpeedScale());
                if (warning->gameObject().activeInHierarchy()) {
                    const float a = warning->alpha();
                    const float s = warning->transform().LocalScale().x;
                    resized = resized || std::abs(s - 1.0f) > 1e-3f;
                    // Counts reversals, not changes. Opacities of 0, 0.5, 1, 0.5, 0 give one turn,
                    // at the peak; a second rise would make it two. Differences below the
                    // threshold leave the direction as it was.
                    if (lastAlpha >= 0.0f && std::abs(a - lastAlpha) > 1e-4f) {
                        const int d = a > lastAlpha ? 1 : -1;
                        if (direction != 0 && d != direction) ++turns;
                        direction = d;
                    }
                    lastAlpha = a;
                }
                return Active(quiz.ui->BossQuestionDisplayPanel);
            },
            200));
        // Without this check the round with less motion would pass even if the warning had never
        // appeared, with no turns and no resizing counted.
        EXPECT_GE(lastAlpha, 0.0f) << "the warning never showed";
        if (reduced) {
            EXPECT_EQ(top, 1.0f) << "the world hurried";
            EXPECT_LE(turns, 1) << "the warning blinked";
            EXPECT_FALSE(resized) << "the warning grew or shrank";
        } else {
            EXPECT_GT(top, 1.05f);
            EXPECT_GE(turns, 4);
            EXPECT_TRUE(resized);
        }
    }
}

// Checks the colour tables themselves, without a game; the next test checks that they reach the
// screen.
TEST_F(PlayerSettingsTest, TheStrongLooksMeetTheContrastTheyPromise) {
    struct Look {
        const char* what;
        pelko::ContrastColors c;
    };
    const Look looks[] = {{"true", pelko::contrast::TrueButton()},
                          {"false", pelko::contrast::FalseButton()},
                          {"boss answer", pelko::contrast::BossAnswer()},
                          {"statement card", pelko::contrast::StatementCard()},
                          {"boss card", pelko::contrast::BossCard()}};
    for (const Look& l : looks) {
        SCOPED_TRACE(l.what);
        EXPECT_GE(pelko::ContrastRatio(l.c.text, l.c.fill), 4.5f) << "text on its fill (AA)";
        EXPECT_GE(pelko::ContrastRatio(l.c.outline, l.c.fill), 3.0f) << "the outline on its fill";
        EXPECT_GE(l.c.outlineWidth, 5.0f);
    }
    // Proves the formula the checks above rest on: white against black is (1 + 0.05) / (0 + 0.05)
    // = 21, the highest ratio there is.
    EXPECT_NEAR(pelko::ContrastRatio(eng::colors::White, eng::colors::Black), 21.0f, 0.01f);
}

TEST_F(PlayerSettingsTest, HighContrastShowsOnTheAnswerButtonsAndCardsAndGoesBack) {
    Open();
    eng::GameObject* q = ui->QuestionDisplayPanel.Get();
    auto* yes = q->FindChild("TrueButton")->GetComponent<eng::UiPanel>();
    auto* card = q->FindChild("Card")->GetComponent<eng::UiPanel>();
    // Remembered before high contrast is switched on, to recognise the authored look when it
    // returns.
    const eng::Color authored = yes->color;
    AppData::SetHighContrast(true);
    ui->GameSelect();
    ui->GamePlayStart(0);
    ASSERT_TRUE(quiz.engine().RunUntil([&] { return Active(ui->QuestionDisplayPanel); }, 30));
    EXPECT_EQ(yes->color, pelko::contrast::TrueButton().fill);
    EXPECT_EQ(yes->borderWidth, pelko::contrast::TrueButton().outlineWidth);
    auto* label = yes->gameObject().FindChild("Label")->GetComponent<eng::UiText>();
    // Measured on the colours the label and button really carry, not on the table they were taken
    // from.
    EXPECT_GE(pelko::ContrastRatio(label->color, yes->color), 4.5f);
    auto* statement = ui->QuestionText.Get();
    EXPECT_GE(pelko::ContrastRatio(statement->color, card->color), 7.0f);
    // Off again: the next statement shows the authored look.
    AppData::SetHighContrast(false);
    ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
    // The old card has to disappear first. Otherwise the next wait would be satisfied at once by
    // the statement still on screen, which keeps its strong colours.
    ASSERT_TRUE(quiz.engine().RunUntil([&] { return !Active(ui->QuestionDisplayPanel); }, 5));
    ASSERT_TRUE(quiz.engine().RunUntil([&] { return Active(ui->QuestionDisplayPanel); }, 30));
    EXPECT_EQ(yes->color, authored);
}

TEST(SystemLanguageTest, AGeorgianLocaleSuggestsGeorgianScriptAndAnyOtherTheLatinLetters) {
    struct Case {
        std::vector<std::string> locales;
        const char* suggested;
    };
    // Only the first locale counts, so Georgian in second place still suggests Latin. Letter case,
    // region, encoding and modifier do not matter, but the language code must match as a whole:
    // "kab" and "k" are not "ka".
    const Case cases[] = {
        {{"ka_GE.UTF-8"}, "Georgian"},
        {{"ka"}, "Georgian"},
        {{"ka-GE"}, "Georgian"},
        {{"KA_GE"}, "Georgian"},
        {{"ka_GE@latin"}, "Georgian"},
        {{"kab_DZ.UTF-8"}, "Latin"},  // Kabyle, not Georgian
        {{"en_US.UTF-8", "ka_GE"}, "Latin"},
        {{"de-DE"}, "Latin"},
        {{"k"}, "Latin"},
        {{}, "Latin"},
    };
    for (const Case& c : cases) {
        // front() must not be called on an empty list, so the last case gets a label of its own.
        const std::string first = c.locales.empty() ? "(none)" : c.locales.front();
        EXPECT_EQ(pelko::SuggestedLanguage(c.locales), c.suggested) << first;
    }
}

// The environment as a program reads it: LC_ALL over LC_MESSAGES over LANG; "C" says nothing.
TEST(SystemLanguageTest, TheEnvironmentsLocaleComesFirstInPosixOrder) {
    // The optional keeps a variable that was not set apart from one set to an empty text, which
    // matters when it is put back.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // Copied into a string at once, because the pointer from getenv may become invalid when
        // setenv changes the variable.
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* first;
    };
    // An empty variable is passed over like "C", so the next one in the order decides.
    const Case cases[] = {
        {"ka_GE.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "ka_GE.UTF-8"},
        {"", "ka_GE.UTF-8", "en_GB.UTF-8", "ka_GE.UTF-8"},
        {"", "", "ka_GE.UTF-8", "ka_GE.UTF-8"},
        {"C", "", "ka_GE.UTF-8", "ka_GE.UTF-8"},
        {"", "", "en_US.UTF-8", "en_US.UTF-8"},
    };
    for (const Case& c : cases) {
        setenv("LC_ALL", c.lcAll, 1);
        setenv("LC_MESSAGES", c.lcMessages, 1);
        setenv("LANG", c.lang, 1);
        const auto locales = eng::platform::PreferredLocales();
        ASSERT_FALSE(locales.empty());
        EXPECT_EQ(locales.front(), c.first);
    }
    // A variable that did not exist before is removed again, not left behind as empty.
    for (const Saved& s : saved) {
        if (s.value)
            setenv(s.name, s.value->c_str(), 1);
        else
            unsetenv(s.name);
    }
}

// On a fresh installation with a Georgian system the language choice puts Georgian first,
// focused, and Enter takes it; with another system the Latin letters come first.
TEST(SystemLanguageTest, TheFirstStartSuggestsTheSystemsLanguageAndThePlayerConfirms) {
    const char* old = std::getenv("LC_ALL");
    // Copied before the first setenv below, which may invalidate the pointer.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    struct Case {
        const char* locale;
        const char* first;
        const char* stored;
    };
    for (Case c : {Case{"ka_GE.UTF-8", "GeorgianButton", "Georgian"},
                   Case{"en_US.UTF-8", "LatinButton", "Latin"}}) {
        SCOPED_TRACE(c.locale);
        // LC_ALL outranks the other locale variables, so setting it alone decides the case. It
        // must be set before the game opens, because the suggestion is made at the start.
        setenv("LC_ALL", c.locale, 1);
        auto quiz = pelko::test::OpenFreshInstall();
        ASSERT_TRUE(Active(quiz.ui->LanguageChangePanel));
        EXPECT_EQ(AppData::CurrentLanguage(), "") << "nothing is chosen before the player does";
        eng::UiEventSystem* input = eng::UiEventSystem::Current();
        ASSERT_TRUE(input->focused());
        // The suggestion shows only as focus; the stored language is still empty until Enter
        // presses the focused button.
        EXPECT_EQ(input->focused()->gameObject().name(), c.first);
        input->SimulateKey(SDLK_RETURN);
        quiz.engine().RunFrames(3);
        EXPECT_EQ(AppData::CurrentLanguage(), c.stored);
    }
    if (saved)
        setenv("LC_ALL", saved->c_str(), 1);
    else
        unsetenv("LC_ALL");
}

}  // namespace
