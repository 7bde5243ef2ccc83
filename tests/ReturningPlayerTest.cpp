// What a returning player meets, played through the input layer: keys meant for the game never
// press the focused button, the way back from a mode and the next launch skip the login card, the
// mute is kept, each level brings another subject, the board keeps each player's best, and the
// friends panel offers nothing that leads nowhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Runtime.h"
#include "engine/services/Doubles.h"
#include "engine/services/Leaderboards.h"
#include "engine/services/ServiceRegistry.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/core/GameSubjectType.h"
#include "game/meta/FriendsPanel.h"
#include "game/meta/LeaderBoard.h"
#include "game/scene/ModeScenes.h"
#include "game/scene/QuizScene.h"
#include "game/ui/ComboPanel.h"
#include "game/ui/RelaxModeManager.h"
#include "game/ui/UIController.h"
#include "game/world/GameManagerInfinitum.h"
#include "game/world/ProgressLevel.h"
#include "game/world/ProgressRunner.h"
#include "game/world/Ui_Manager.h"
#include "tests/support/QuizHarness.h"
#include "tests/support/TempDir.h"

namespace {

namespace svc = eng::services;
using pelko::AppData;
using pelko::test::Active;

// The build must define PELKO_TEST_FIXTURES. The folder is handed to the quiz in two forms, as
// this plain path and as the file URL made from it below, so both have to name the same content.
const std::filesystem::path kFixture = std::filesystem::path(PELKO_TEST_FIXTURES) / "quiz";

std::string FixtureBase() {
    std::error_code ec;
    return "file://" + std::filesystem::weakly_canonical(kFixture, ec).string() + "/";
}

// Null in, null out, and also null when the object has no UiButton. A lookup can therefore be
// passed straight on, and TapButton reports the missing button as a failure instead of crashing.
eng::UiButton* ButtonAt(eng::GameObject* o) {
    return o ? o->GetComponent<eng::UiButton>() : nullptr;
}

// ASSERT_TRUE needs a void function and leaves this helper, not the test that called it, so the
// test body runs on after a missing button. The tap is sent to a screen point rather than to
// onClick, and the engine then runs for `settle` seconds so that the panel or scene it opens can
// appear.
void TapButton(eng::Engine& engine, eng::UiButton* b, float settle = 0.4f) {
    ASSERT_TRUE(b);
    eng::UiEventSystem::Current()->SimulateTap(b->rect().Center());
    engine.RunSeconds(settle);
}

void Key(eng::Engine& engine, SDL_Keycode k, float settle = 0.3f) {
    eng::UiEventSystem::Current()->SimulateKey(k);
    engine.RunSeconds(settle);
}

// A quiz on the small fixture content (a short way to the boss).
pelko::test::Quiz OpenFixtureQuiz(const std::filesystem::path& dataDir = {},
                                  std::function<void(eng::Engine&)> services = {},
                                  const std::string& language = "Georgian",
                                  bool loginAtStart = true) {
    pelko::test::QuizOptions o;
    o.contentBase = FixtureBase();
    o.contentDir = kFixture;
    o.dataDir = dataDir;
    o.language = language;
    o.loginAtStart = loginAtStart;
    // The hook receives the engine, which is where tests put a ServiceRegistry filled with
    // doubles. It is moved because `services` was taken by value and is not used again here.
    o.beforeScene = std::move(services);
    return pelko::test::OpenQuiz(o);
}

// Plays right answers with the keyboard until the boss asks.
bool UntilBossQuestion(pelko::test::Quiz& quiz) {
    // The condition does the playing as well: when polled with a question up, it sends T for a
    // true statement and F for a false one, then reports whether the boss panel is showing. The
    // question pointer is checked before Answer is read. The result is false if the boss has not
    // asked within the limit of 200.
    return quiz.engine().RunUntil(
        [&] {
            if (Active(quiz.ui->QuestionDisplayPanel) && quiz.gm->currentQuestion())
                eng::UiEventSystem::Current()->SimulateKey(
                    quiz.gm->currentQuestion()->Answer ? SDLK_t : SDLK_f);
            return Active(quiz.ui->BossQuestionDisplayPanel);
        },
        200);
}

// ------------------------------------------------------------------ gameplay keys and focus

// One screen where keys have a meaning for the game, a button focused on it, and what the game
// did with the key.
struct KeyScreen {
    // One of `runtime` and `quiz` is filled, and engine() chooses by whether `runtime` is set. The
    // functions below hold raw pointers into that game's scene, so they may be called only while
    // this struct is alive.
    std::unique_ptr<eng::Runtime> runtime;  // the side modes
    pelko::test::Quiz quiz;                 // the quiz
    eng::UiButton* focus = nullptr;
    std::function<int()> played;  // counts what the game did with its keys
    std::function<bool()> stillPlaying;
    // Left empty for the quiz and the boss. Calling an empty std::function throws, so a test that
    // uses it has to keep to "relax" and "levels".
    std::function<bool()> resultShown;  // the side modes' result panel

    eng::Engine& engine() { return runtime ? runtime->engine() : quiz.engine(); }
};

std::unique_ptr<eng::Runtime> ModeRuntime(const char* scene) {
    // The order matters: the builder supplies a nearly empty base scene, the modes are registered
    // by name, the base is loaded, and only then is the mode loaded over it, so the mode has a
    // scene to go home to. The load is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    eng::RuntimeOptions o = eng::HeadlessRuntimeOptions();
    o.localeFiles.push_back(eng::FindContentDir() / "locale.json");
    auto runtime = std::make_unique<eng::Runtime>(o);
    runtime->localization().SetCurrentLanguage("Georgian");
    runtime->engine().SetSceneBuilder([](eng::Scene& s) { s.CreateObject("QuizStandIn"); });
    pelko::RegisterModeScenes(runtime->engine());
    runtime->engine().LoadScene();
    EXPECT_TRUE(runtime->engine().LoadScene(scene));
    runtime->engine().RunFrames(2);
    return runtime;
}

// Fills `s` for "relax", "levels" or "boss"; another name gives the plain quiz. It returns with
// the game already running and the focus button looked up but not yet focused. A failed ASSERT
// leaves `s` half filled, so callers must test HasFatalFailure() before they use it.
void OpenKeyScreen(const std::string& name, KeyScreen& s) {
    if (name == "relax") {
        s.runtime = ModeRuntime(pelko::kRelaxSceneName);
        eng::Engine& e = s.engine();
        auto* relax = e.GetScene().FindObjectOfType<pelko::RelaxModeManager>();
        ASSERT_TRUE(relax);
        TapButton(e, ButtonAt(e.GetScene().Find("StartButton")));
        ASSERT_TRUE(relax->gameRunning());
        // The Home button is a telling choice for the focus: if a key pressed it, the scene name
        // would change and stillPlaying would turn false, besides the click being counted.
        s.focus = ButtonAt(e.GetScene().Find("TopBar")->FindChild("HomeButton"));
        s.played = [relax] { return relax->clicksCount; };
        s.stillPlaying = [relax, &e] {
            return relax->gameRunning() && e.CurrentSceneName() == pelko::kRelaxSceneName;
        };
        s.resultShown = [relax] { return Active(relax->gameOverPanel); };
    } else if (name == "levels") {
        s.runtime = ModeRuntime(pelko::kProgressSceneName);
        eng::Engine& e = s.engine();
        auto* level = e.GetScene().FindObjectOfType<pelko::ProgressLevel>();
        ASSERT_TRUE(level && level->runner);
        pelko::ProgressRunner* runner = level->runner.Get();
        TapButton(e,
                  ButtonAt(e.GetScene().Find("StartGamePanel")->FindChild("LevelCard/StartButton")),
                  0.5f);
        ASSERT_TRUE(runner->running());
        s.focus = ButtonAt(e.GetScene().Find("ProgressBar")->FindChild("HomeButton"));
        s.played = [runner] { return runner->jumps(); };
        s.stillPlaying = [runner, &e] {
            auto* gm = pelko::GameManagerInfinitum::Instance();
            return gm && gm->gameActive && !runner->crashed() &&
                   e.CurrentSceneName() == pelko::kProgressSceneName;
        };
        s.resultShown = [] {
            auto* gm = pelko::GameManagerInfinitum::Instance();
            return gm && gm->ui_Manager && Active(gm->ui_Manager->gameOverPanel);
        };
    } else {
        // With loginAtStart off, the test can go straight to choosing a subject. The content has
        // to be there before GamePlayStart.
        s.quiz = OpenFixtureQuiz({}, {}, "Georgian", false);
        ASSERT_TRUE(s.quiz.WaitForContent());
        pelko::GameManager* gm = s.quiz.gm;
        pelko::UIController* ui = s.quiz.ui;
        ui->GameSelect();
        ui->GamePlayStart(static_cast<int>(pelko::GameSubjectType::ISTORIA));
        ASSERT_TRUE(gm->gameActive());
        if (name == "boss") {
            ASSERT_TRUE(UntilBossQuestion(s.quiz));
            // The count is 0 while the boss question is up and 1 once it has closed. A number key
            // that answers the boss thus raises it from 0 to 1, whether the answer was right or
            // wrong.
            s.played = [ui] { return Active(ui->BossQuestionDisplayPanel) ? 0 : 1; };
        } else {
            ASSERT_TRUE(
                s.quiz.engine().RunUntil([ui] { return Active(ui->QuestionDisplayPanel); }, 30));
            // The weight of 1000 in the count below lets one number cover both outcomes. With
            // score 0 and health 10 it is 0; one lost health makes it 1000, so a wrong answer
            // registers as clearly as a right one.
            s.quiz.engine().RunSeconds(0.5f);
            // A right answer scores, a wrong one costs a health.
            s.played = [gm] { return gm->score() + 1000 * (10 - gm->healthCount()); };
        }
        s.focus = ButtonAt(s.quiz.engine().GetScene().Find("PauseButton"));
        // The focused button here is Pause, so a key that pressed it by mistake would show as a
        // paused game.
        s.stillPlaying = [gm] { return !gm->paused(); };
    }
}

TEST(GameplayKeys, NeverPressTheFocusedButtonWhereTheyMeanSomethingToTheGame) {
    struct Case {
        const char* screen;
        SDL_Keycode key;
    };
    const Case cases[] = {
        {"relax", SDLK_SPACE}, {"levels", SDLK_SPACE}, {"levels", SDLK_UP}, {"levels", SDLK_w},
        {"quiz", SDLK_LEFT},   {"quiz", SDLK_RIGHT},   {"quiz", SDLK_t},    {"quiz", SDLK_f},
        {"boss", SDLK_1},      {"boss", SDLK_2},       {"boss", SDLK_3},    {"boss", SDLK_4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + SDL_GetKeyName(c.key));
        KeyScreen s;
        OpenKeyScreen(c.screen, s);
        // OpenKeyScreen's assertions end only that function. Without this check the loop would go
        // on to call functions that may be empty.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(s.focus);
        int clicks = 0;
        s.focus->onClick.AddListener([&clicks] { ++clicks; });
        auto* input = eng::UiEventSystem::Current();
        input->SetFocus(s.focus);
        // Without a visible focus the test could pass for the wrong reason, as no key would have a
        // button to press and the clicks would stay at 0.
        ASSERT_TRUE(input->focusVisible());
        const int before = s.played();
        // Three presses: the first ones used to show and then press the focused button.
        for (int i = 0; i < 3 && s.stillPlaying(); ++i) {
            input->SimulateKey(c.key);
            s.engine().RunFrames(3);
        }
        EXPECT_EQ(clicks, 0) << "the focused button was pressed";
        EXPECT_GT(s.played(), before) << "the game did not get its key";
        // A number key picks whatever answer stands in that place, right or wrong, so the state
        // after the boss question is left open.
        if (std::string(c.screen) != "boss") {
            EXPECT_TRUE(s.stillPlaying());
        }
    }
}

// The counterpart of the test above: keeping game keys away from the focused button must not make
// it deaf to Enter. Exactly one click is expected, so a key handled twice fails as well.
TEST(GameplayKeys, EnterStillPressesTheFocusedButton) {
    for (const char* screen : {"relax", "levels", "quiz"}) {
        SCOPED_TRACE(screen);
        KeyScreen s;
        OpenKeyScreen(screen, s);
        if (HasFatalFailure()) return;
        int clicks = 0;
        s.focus->onClick.AddListener([&clicks] { ++clicks; });
        eng::UiEventSystem::Current()->SetFocus(s.focus);
        eng::UiEventSystem::Current()->SimulateKey(SDLK_RETURN);
        s.engine().RunFrames(3);
        EXPECT_EQ(clicks, 1);
    }
}

// Keys hammered right into the end of a relax game or a run do not press the result's buttons.
TEST(GameplayKeys, HammeredIntoTheEndTheyLeaveTheResultOnScreen) {
    for (const char* screen : {"relax", "levels"}) {
        SCOPED_TRACE(screen);
        KeyScreen s;
        OpenKeyScreen(screen, s);
        if (HasFatalFailure()) return;
        auto* input = eng::UiEventSystem::Current();
        eng::Engine& e = s.engine();
        // Space all along (the levels' runner never jumps in time at this pace, so he crashes).
        const bool levels = std::string(screen) == "levels";
        // The condition again drives the game. Relax gets a Space at each poll until its game is
        // over, while the runner gets none and is left to crash.
        ASSERT_TRUE(e.RunUntil(
            [&] {
                if (!levels) input->SimulateKey(SDLK_SPACE);
                return !s.stillPlaying();
            },
            40));
        // Six more presses over about 0.6 seconds cover the time in which the result panel comes
        // up and might take the focus. A press that reached its buttons would restart the game or
        // leave the scene, and the two checks below catch both.
        for (int i = 0; i < 6; ++i) {
            input->SimulateKey(SDLK_SPACE);
            e.RunSeconds(0.1f);
        }
        EXPECT_TRUE(s.resultShown()) << "the result is still there";
        EXPECT_FALSE(s.stillPlaying()) << "nothing restarted";
    }
}

// ------------------------------------------------------------------ the way home, the mute

TEST(ReturningPlayer, ChoosesOnceIsNotAskedAgainAndKeepsTheMute) {
    // Declared outside the block so that the folder outlives the first game. The block then closes
    // that game before the second one opens the same data.
    pelko::test::TempDir dir;
    {
        pelko::test::Quiz quiz = OpenFixtureQuiz(dir.Path());
        eng::Engine& e = quiz.engine();
        ASSERT_TRUE(e.RunUntil([&] { return Active(quiz.ui->LoginPanel); }, 10));
        TapButton(e, ButtonAt(quiz.ui->LoginPanel->FindChild("Card/GuestButton")));
        ASSERT_TRUE(Active(quiz.ui->IntroPanel));
        TapButton(e, ButtonAt(quiz.ui->IntroPanel->FindChild("Card/ContinueButton")));
        ASSERT_TRUE(Active(quiz.ui->StartTheGamePanel));
        TapButton(e, ButtonAt(quiz.ui->StartTheGamePanel->FindChild("MuteButton")));
        // The button toggles, so this also relies on a new player starting with the sound on.
        ASSERT_FALSE(quiz.ui->isAudioOn);
        EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 0.0f);

        // Into each mode and home again: the start screen, no card, still muted.
        struct Trip {
            const char* button;
            const char* scene;
        };
        for (const Trip& t : {Trip{"RelaxButton", pelko::kRelaxSceneName},
                              Trip{"ProgressButton", pelko::kProgressSceneName}}) {
            SCOPED_TRACE(t.scene);
            // A trip leaves the quiz scene and comes back to it, so the controller is looked up
            // afresh instead of being taken from quiz.ui.
            pelko::UIController* ui = pelko::FindUIController();
            ASSERT_TRUE(ui);
            TapButton(e, ButtonAt(ui->StartTheGamePanel->FindChild(t.button)));
            ASSERT_EQ(e.CurrentSceneName(), t.scene);
            EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 0.0f) << "the mode is muted too";
            Key(e, SDLK_ESCAPE, 0.5f);
            ASSERT_EQ(e.CurrentSceneName(), "");
            // A panel that must not appear can only be checked after it has had time to. Looking
            // right after the return would miss a login card that opens a little later.
            e.RunSeconds(3.0f);
            ui = pelko::FindUIController();
            ASSERT_TRUE(ui);
            EXPECT_FALSE(Active(ui->LoginPanel));
            EXPECT_FALSE(Active(ui->IntroPanel));
            EXPECT_TRUE(Active(ui->StartTheGamePanel));
            EXPECT_FALSE(ui->isAudioOn);
            EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 0.0f);
        }
    }
    // The next launch: the start screen at once, still muted; the card is one tap away.
    pelko::test::Quiz quiz = OpenFixtureQuiz(dir.Path());
    eng::Engine& e = quiz.engine();
    ASSERT_TRUE(quiz.WaitForContent());
    e.RunSeconds(3.0f);
    EXPECT_FALSE(Active(quiz.ui->LoginPanel));
    EXPECT_FALSE(Active(quiz.ui->IntroPanel));
    EXPECT_TRUE(Active(quiz.ui->StartTheGamePanel));
    EXPECT_FALSE(quiz.ui->isAudioOn);
    EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 0.0f);
    for (const auto& img : quiz.ui->MuteButtonImgs)
        if (img) {
            EXPECT_EQ(img->sprite().name, "sound_off");
        }
    // Choosing once must not lock the player out of the card. Reaching it here also leads through
    // the guest and intro steps back to the start screen, where the mute button is.
    TapButton(e, ButtonAt(quiz.ui->StartTheGamePanel->FindChild("AccountButton")));
    EXPECT_TRUE(Active(quiz.ui->LoginPanel));
    // Unmuting is kept as well.
    TapButton(e, ButtonAt(quiz.ui->LoginPanel->FindChild("Card/GuestButton")));
    TapButton(e, ButtonAt(quiz.ui->IntroPanel->FindChild("Card/ContinueButton")));
    TapButton(e, ButtonAt(quiz.ui->StartTheGamePanel->FindChild("MuteButton")));
    EXPECT_TRUE(quiz.ui->isAudioOn);
    // isAudioOn is the controller's own state, while this reads the setting from AppData, so both
    // have to follow the tap.
    EXPECT_TRUE(AppData::MasterSound());
}

TEST(ReturningPlayer, ANewPlayerIsStillAskedAtEveryLaunchUntilTheyChoose) {
    pelko::test::TempDir dir;
    // The quiz is closed at the end of each pass, so the second launch finds what the first one
    // left in the folder. Nothing is tapped in between: merely being shown the card must not count
    // as a choice.
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        pelko::test::Quiz quiz = OpenFixtureQuiz(dir.Path());
        EXPECT_TRUE(quiz.engine().RunUntil([&] { return Active(quiz.ui->LoginPanel); }, 10));
        EXPECT_EQ(AppData::LoginChoice(), "");
    }
}

// ------------------------------------------------------------------ a new subject each level

TEST(NextLevel, DrawsItsSubjectFromTheOtherEight) {
    pelko::test::Quiz quiz = OpenFixtureQuiz();
    ASSERT_TRUE(quiz.WaitForContent());
    pelko::GameManager* gm = quiz.gm;
    for (pelko::GameSubjectType from : pelko::kAllGameSubjectTypes) {
        SCOPED_TRACE(pelko::ToString(from));
        std::set<pelko::GameSubjectType> seen;
        // The draw is random, so it is repeated until a gap is very unlikely. If the eight others
        // are equally likely, a given one is missed with a chance of (7/8)^120, about one in nine
        // million.
        for (int i = 0; i < 120; ++i) {
            // The start is set again before each draw because the draw itself moves the current
            // subject. Otherwise the next draw would exclude the last result instead of `from`.
            gm->ChangeSubject(from);
            gm->ReandomiseCurrentSubject();
            EXPECT_NE(gm->currSubject(), from);
            seen.insert(gm->currSubject());
        }
        EXPECT_EQ(seen.size(), pelko::kAllGameSubjectTypes.size() - 1) << "each of the others";
    }
}

TEST(NextLevel, ABeatenBossLeadsToAnotherSubjectThroughTheKeysAlone) {
    pelko::test::Quiz quiz = OpenFixtureQuiz({}, {}, "Georgian", false);
    ASSERT_TRUE(quiz.WaitForContent());
    pelko::GameManager* gm = quiz.gm;
    pelko::UIController* ui = quiz.ui;
    ui->GameSelect();
    ui->GamePlayStart(static_cast<int>(pelko::GameSubjectType::ISTORIA));
    // The second round starts from the subject that was drawn, not from the one chosen by hand, so
    // moving on has to work from there too.
    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE(level);
        const pelko::GameSubjectType played = gm->currSubject();
        ASSERT_TRUE(UntilBossQuestion(quiz));
        // Entry i of answerOrder() tells which answer stands in place i, and answer 0 is the one
        // that beats the boss. With an order of 2, 0, 3, 1 the match is at i = 1, which gives
        // SDLK_1 + 1, the key 2.
        for (std::size_t i = 0; i < 4; ++i)
            if (ui->answerOrder()[i] == 0)
                eng::UiEventSystem::Current()->SimulateKey(
                    static_cast<SDL_Keycode>(SDLK_1 + static_cast<int>(i)));
        ASSERT_TRUE(quiz.engine().RunUntil([&] { return gm->currSubject() != played; }, 30));
        EXPECT_TRUE(gm->gameActive());
    }
}

// ------------------------------------------------------------------ the board

struct BoardServices {
    // The struct is copied into a std::function on its way to the engine. As the board is held by
    // shared_ptr, the copies share it, and the test can look at the same board the game reports
    // to.
    std::shared_ptr<svc::LocalLeaderboard> board =
        std::make_shared<svc::LocalLeaderboard>(std::make_shared<svc::ServiceDb>(""), "Pelko");
    void operator()(eng::Engine& engine) const {
        auto& reg = engine.EmplaceSystem<svc::ServiceRegistry>();
        reg.games = board;
        reg.social = std::make_shared<svc::FakeSocialNetwork>();
        reg.apple = std::make_shared<svc::FakeAppleSignIn>();
    }
};

// Plays one game with the keyboard: `right` right answers, then wrong ones to the end.
int PlayAGame(pelko::test::Quiz& quiz, int right) {
    eng::Engine& e = quiz.engine();
    pelko::UIController* ui = quiz.ui;
    ui->GameSelect();
    ui->GamePlayStart(static_cast<int>(pelko::GameSubjectType::ISTORIA));
    e.RunUntil(
        [&] {
            if (Active(ui->QuestionDisplayPanel) && quiz.gm->currentQuestion()) {
                bool t = quiz.gm->currentQuestion()->Answer;
                // The key is the true one when "should be right" equals the statement's truth.
                // With right = 1 and a false statement, true == false gives F, a right answer;
                // then right is 0, and a true statement gives F again, a wrong one.
                eng::UiEventSystem::Current()->SimulateKey((right-- > 0) == t ? SDLK_t : SDLK_f);
                // Lets the answer take effect before the next poll, which could otherwise find the
                // same question still up and use up another of the `right` answers on it.
                e.RunSeconds(0.1f);
            }
            return Active(ui->gameOverPanel);
        },
        200);
    e.RunSeconds(1.0f);
    // Read while the finished game is still on screen, before Home leads back to the start screen
    // from which the next game can begin.
    const int score = quiz.gm->score();
    TapButton(e, ButtonAt(ui->gameOverPanel->FindChild("Card/HomeButton")));
    return score;
}

TEST(ReturningPlayer, TheBoardKeepsTheBestOfEachPlayerInTheInterfacesScript) {
    BoardServices services;
    pelko::test::Quiz quiz = OpenFixtureQuiz({}, services, "Latin");
    eng::Engine& e = quiz.engine();
    ASSERT_TRUE(quiz.WaitForContent());
    ASSERT_TRUE(e.RunUntil([&] { return Active(quiz.ui->LoginPanel); }, 10));
    TapButton(e, ButtonAt(quiz.ui->LoginPanel->FindChild("Card/GuestButton")));
    TapButton(e, ButtonAt(quiz.ui->IntroPanel->FindChild("Card/ContinueButton")));
    ASSERT_TRUE(services.board->IsInitialized());
    const int first = PlayAGame(quiz, 3);
    const int nothing = PlayAGame(quiz, 0);
    const int third = PlayAGame(quiz, 1);
    // These guard the meaning of the check on the row: the best game came first and the later ones
    // differ from it, so a board that kept the latest score would show another number.
    ASSERT_GT(first, third);
    ASSERT_GT(third, 0);
    ASSERT_EQ(nothing, 0);
    // The board keeps one row, named in the interface's script, with the best game, marked.
    TapButton(e, ButtonAt(quiz.ui->StartTheGamePanel->FindChild("LeaderboardButton")), 0.5f);
    ASSERT_TRUE(Active(quiz.ui->LeaderboardPanel));
    auto* panel = e.GetScene().FindObjectOfType<pelko::LeaderboardPanel>();
    ASSERT_TRUE(panel && panel->rows.size() >= 2);
    const pelko::LeaderboardRow& row = panel->rows[0];
    ASSERT_TRUE(Active(&row.background->gameObject()));
    EXPECT_EQ(row.player->text(), "Stumari");
    EXPECT_EQ(row.score->text(), std::to_string(first));
    // The second row is hidden but still has its background, which serves as the unmarked colour
    // to compare with.
    EXPECT_NE(row.background->color, panel->rows[1].background->color) << "marked as mine";
    EXPECT_FALSE(Active(&panel->rows[1].background->gameObject())) << "one row per player";
    // In Georgian the same row reads in Georgian.
    quiz.runtime->localization().SetCurrentLanguage("Georgian");
    // The panel is opened again after the switch, and `row` still refers to the same row object,
    // so the name must have been written anew in the other script.
    panel->Open(pelko::kLeaderboardName);
    e.RunFrames(3);
    EXPECT_EQ(row.player->text(), "სტუმარი");
}

// ------------------------------------------------------------------ friends without a network

TEST(ReturningPlayer, WithoutTheSocialLoginTheFriendsPanelSaysSoAndOffersNothing) {
    auto social = std::make_shared<svc::FakeSocialNetwork>();
    social->available = false;
    // Created before the quiz so that it also catches what is logged during start-up; the last
    // check covers the whole test.
    eng::LogCapture log;
    pelko::test::Quiz quiz = OpenFixtureQuiz({}, [social](eng::Engine& engine) {
        auto& reg = engine.EmplaceSystem<svc::ServiceRegistry>();
        reg.social = social;
        reg.apple = std::make_shared<svc::FakeAppleSignIn>();
        reg.games = std::make_shared<svc::FakeGameServices>();
    });
    eng::Engine& e = quiz.engine();
    ASSERT_TRUE(e.RunUntil([&] { return Active(quiz.ui->LoginPanel); }, 10));
    TapButton(e, ButtonAt(quiz.ui->LoginPanel->FindChild("Card/GuestButton")));
    TapButton(e, ButtonAt(quiz.ui->IntroPanel->FindChild("Card/ContinueButton")));
    TapButton(e, ButtonAt(quiz.ui->StartTheGamePanel->FindChild("FriendsButton")));
    auto* friends = e.GetScene().FindObjectOfType<pelko::FriendsPanel>();
    ASSERT_TRUE(friends && Active(friends->panel));
    EXPECT_EQ(friends->LinkShare(), pelko::FriendsPanel::Why::Unavailable);
    // Nothing on the card is an offer that ends at "not available".
    for (eng::UiButton* b : eng::UiEventSystem::Current()->NavigableButtons())
        EXPECT_EQ(b->gameObject().name(), "CloseButton") << b->gameObject().name();
    ASSERT_TRUE(Active(&friends->listStatus->gameObject()));
    EXPECT_NE(friends->listStatus->text().find("აქ არ არის"), std::string::npos);
    // The visit said nothing of a failure, and neither does a second visit of the start screen.
    Key(e, SDLK_ESCAPE);
    // A trip into a mode and back brings the start screen up a second time, which gives a repeated
    // attempt at the social login the chance to log its failure.
    TapButton(e, ButtonAt(quiz.ui->StartTheGamePanel->FindChild("RelaxButton")));
    Key(e, SDLK_ESCAPE, 1.0f);
    EXPECT_FALSE(log.Contains("Failed To Initialize"));
}

}  // namespace

namespace {

// The bar's colour depends on whether there are answers at all, not on whether some were right: 0
// right and 0 wrong must not be green, while 0 right and 2 wrong is.
TEST(ReturningPlayer, TheStatisticsBeforeAnyAnswerShowNoGreenBar) {
    pelko::test::Quiz quiz = OpenFixtureQuiz({}, {}, "Georgian", false);
    ASSERT_TRUE(quiz.WaitForContent());
    quiz.ui->BrainScorePanel->SetActive(true);
    auto* brain = quiz.ui->BrainScorePanel->GetComponentInChildren<pelko::BrainPanel>();
    ASSERT_TRUE(brain && brain->rightBar);
    struct Case {
        int right, wrong;
        bool green;
    };
    for (const Case& c : {Case{0, 0, false}, Case{3, 1, true}, Case{0, 2, true}}) {
        SCOPED_TRACE(std::to_string(c.right) + "/" + std::to_string(c.wrong));
        AppData::SetCorrectAnswers(c.right);
        AppData::SetWrongAnswers(c.wrong);
        // The counts are stored first, then the panel is switched off and on, since showing it is
        // what makes it take up the new numbers.
        quiz.ui->BrainScorePanel->SetActive(false);
        quiz.ui->BrainScorePanel->SetActive(true);
        EXPECT_EQ(brain->rightBar->color == brain->rightColor, c.green);
    }
}

}  // namespace
