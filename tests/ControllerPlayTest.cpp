// A whole game played with a game controller alone, through SDL's virtual joystick opened as a
// game controller: the language, the start, a subject, the answers on the face buttons and the
// D-pad, a wrong one that rumbles, a boss answered on its face button, pause on Start, back on
// B, home from the pause panel. Then the pad pulled out at a question and plugged in again, and
// the hints following the input used last. PELKO_TEST_SHOTS=DIR writes what the player saw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/platform/DataDir.h"
#include "engine/platform/Runtime.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiKeyClaim.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/scene/ModeScenes.h"
#include "game/ui/RelaxModeManager.h"
#include "game/ui/UIController.h"
#include "game/world/GameManagerInfinitum.h"
#include "game/world/ProgressRunner.h"
#include "tests/support/QuizHarness.h"

namespace {

using pelko::test::Active;

// What the pad was told to rumble, in order, as low and high motor strengths. SDL reaches it
// through a raw pointer, so it must outlive the pad, which the fixtures ensure by declaring it
// first.
struct Rumbles {
    std::vector<std::pair<Uint16, Uint16>> calls;
};

// Called by SDL through the descriptor. Each call is logged, zero strengths included, and the
// returned 0 tells SDL it succeeded.
int RecordRumble(void* userdata, Uint16 low, Uint16 high) {
    static_cast<Rumbles*>(userdata)->calls.emplace_back(low, high);
    return 0;
}

// A virtual pad with every game-controller button and axis.
class VirtualPad {
public:
    // Attaches the device and opens it. A failure to do either leaves joystick_ null instead of
    // raising an error, so the owner has to check attached() before using the pad.
    explicit VirtualPad(Rumbles* rumbles) {
        SDL_VirtualJoystickDesc desc{};
        // SDL refuses a descriptor whose version does not match its own.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        // With as many buttons as the controller enum has, an SDL_GameControllerButton value
        // serves directly as the button's index on the joystick; the axes work the same way.
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Pelko test pad";
        desc.userdata = rumbles;
        desc.Rumble = RecordRumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return;
        // The index is only a position among the devices present and can shift when one comes or
        // goes, so the instance id is what gets stored.
        id_ = SDL_JoystickGetDeviceInstanceID(index);
        joystick_ = SDL_JoystickOpen(index);
    }
    ~VirtualPad() { Detach(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool attached() const { return joystick_ != nullptr; }
    // Sets the state only. SDL passes it on at its next joystick update, so frames must run
    // between down and up or the press goes unseen. The pad must be attached.
    void Set(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    void Axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }
    // A second call does nothing, so a test may pull the pad out and leave the destructor to run
    // later.
    void Detach() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        // Detaching takes a device index, so the pad's present index is searched for by its id.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    }

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
};

// Opens a fresh install with a Georgian system locale and one virtual pad. The tests press buttons
// on the pad, run the engine so the game can react, then look at the panels, the focus and the
// rumble log.
class ControllerPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own hold on the joystick part: the pads outlive the game's windows.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // A Georgian system: the language card suggests Georgian script and focuses it.
        const char* was = std::getenv("LC_ALL");
        // Copied before setenv, which may invalidate the pointer from getenv. The optional tells
        // an unset variable from an empty one, so TearDown can restore either.
        savedLcAll = was ? std::optional<std::string>(was) : std::nullopt;
        setenv("LC_ALL", "ka_GE.UTF-8", 1);
        quiz = pelko::test::OpenFreshInstall();
        gm = quiz.gm;
        ui = quiz.ui;
        input = eng::UiEventSystem::Current();
        ASSERT_TRUE(gm && ui && input);
        PlugIn();
    }
    void TearDown() override {
        // The pad goes first, while the joystick part of SDL is still up, then the game, then the
        // test's own hold on SDL.
        pad.reset();
        quiz = {};
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (savedLcAll)
            setenv("LC_ALL", savedLcAll->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

    // Also used to plug in again after Detach. It waits until the game counts one pad, as
    // attaching alone does not mean that the game has noticed.
    void PlugIn() {
        pad = std::make_unique<VirtualPad>(&rumbles);
        ASSERT_TRUE(pad->attached()) << SDL_GetError();
        ASSERT_TRUE(Until([] { return eng::Input::gamepadCount() == 1; }, 2));
    }
    void Settle(float s = 0.4f) { quiz.engine().RunSeconds(s); }
    bool Until(const std::function<bool()>& f, float s) { return quiz.engine().RunUntil(f, s); }
    // Down for a few frames, then up, as a thumb presses.
    void Press(SDL_GameControllerButton b, float settle = 0.4f) {
        pad->Set(b, true);
        Settle(0.05f);
        pad->Set(b, false);
        Settle(settle);
    }
    // The path is relative to parent. A null parent or a missing child counts as not shown.
    bool Shown(eng::GameObject* parent, const char* path) {
        eng::GameObject* o = parent ? parent->FindChild(path) : nullptr;
        return o && o->activeInHierarchy();
    }
    void Shot(const std::string& name) {
        const char* dir = std::getenv("PELKO_TEST_SHOTS");
        if (!dir || !*dir || !eng::RenderSystem::Current()) return;
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(
            eng::RenderSystem::Current()->Screenshot(std::filesystem::path(dir) / (name + ".png")));
    }
    // Needs a current question. An odd n answers on the face buttons, an even one on the D-pad: n
    // = 2 with a true statement presses D-pad left, n = 3 with a false one presses B.
    void AnswerRight(int n) {
        const bool t = gm->currentQuestion()->Answer;
        // Alternating the face buttons and the D-pad.
        if (n % 2)
            Press(t ? SDL_CONTROLLER_BUTTON_A : SDL_CONTROLLER_BUTTON_B);
        else
            Press(t ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    }

    std::optional<std::string> savedLcAll;
    Rumbles rumbles;
    std::unique_ptr<VirtualPad> pad;
    pelko::test::Quiz quiz;
    pelko::GameManager* gm = nullptr;
    pelko::UIController* ui = nullptr;
    eng::UiEventSystem* input = nullptr;
};

TEST_F(ControllerPlayTest, AWholeGameWithThePadAlone) {
    ASSERT_TRUE(Active(ui->LanguageChangePanel));
    // The suggested choice comes focused, its ring shown: one A takes Georgian.
    EXPECT_TRUE(input->focusVisible());
    Shot("pad-language");
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Until([this] { return !gm->downloading() && !gm->isInLaunchState(); }, 30));
    EXPECT_EQ(eng::Input::lastDevice(), eng::InputDevice::Gamepad);
    Press(SDL_CONTROLLER_BUTTON_START);  // the start button
    ASSERT_TRUE(Active(ui->SelectSubjectPanel));
    // The stick moves the focus as the D-pad does; A picks the subject.
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    Settle(0.1f);
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    Settle(0.1f);
    ASSERT_TRUE(input->focused());
    EXPECT_EQ(input->focused()->gameObject().name().rfind("Subject_", 0), 0u);
    Shot("pad-subjects");
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(gm->gameActive());

    int answered = 0;
    bool wrongDone = false, shotTaken = false;
    // The condition also plays: when it finds a question up it answers it, and Press runs further
    // frames from inside the condition. The first four answers go right by D-pad, wrong, right by
    // D-pad, right by face button.
    ASSERT_TRUE(Until(
        [&] {
            if (Active(ui->QuestionDisplayPanel)) {
                eng::GameObject* panel = ui->QuestionDisplayPanel.Get();
                // The pad's buttons on the answers, no key caps.
                EXPECT_TRUE(Shown(panel, "TrueButton/InputHint/Pad"));
                EXPECT_FALSE(Shown(panel, "TrueButton/InputHint/Key"));
                if (!shotTaken) {
                    Shot("pad-question");
                    shotTaken = true;
                }
                if (!wrongDone && answered == 1) {
                    // A wrong answer shakes the pad (vibration is on by default).
                    const std::size_t before = rumbles.calls.size();
                    const bool t = gm->currentQuestion()->Answer;
                    Press(t ? SDL_CONTROLLER_BUTTON_B : SDL_CONTROLLER_BUTTON_A);
                    EXPECT_GT(rumbles.calls.size(), before);
                    wrongDone = true;
                } else {
                    AnswerRight(answered);
                }
                ++answered;
            }
            return Active(ui->BossQuestionDisplayPanel);
        },
        400));
    // Four answers are the least that cover the cases above: 0 and 2 by D-pad, 1 wrong, 3 on a
    // face button.
    EXPECT_GT(answered, 3);
    EXPECT_GT(gm->score(), 0);
    // An active panel does not mean its answers take input yet, so the press waits for the first
    // button to be interactable.
    ASSERT_TRUE(Until(
        [this] {
            return ui->BossQuestionAnswers[0].AnswerButton &&
                   ui->BossQuestionAnswers[0].AnswerButton->IsInteractable();
        },
        5));
    // The pad's button stands where the number was.
    EXPECT_TRUE(Shown(ui->BossQuestionDisplayPanel.Get(), "Answer0/InputHint/PadButton"));
    EXPECT_FALSE(Shown(ui->BossQuestionDisplayPanel.Get(), "Answer0/InputHint/Number"));
    Shot("pad-boss");
    const SDL_GameControllerButton faces[] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                              SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y};
    const int defeated = pelko::AppData::bossesDefeated();
    const std::size_t before = rumbles.calls.size();
    // Answer 0 is the right one and answerOrder() tells which answer each slot shows. With the
    // order 2, 0, 3, 1 it is slot 1 that shows it, and faces[1] is B.
    for (std::size_t i = 0; i < 4; ++i)
        if (ui->answerOrder()[i] == 0) Press(faces[i]);
    ASSERT_TRUE(Until([&] { return pelko::AppData::bossesDefeated() == defeated + 1; }, 30));
    EXPECT_GT(rumbles.calls.size(), before);  // the blow on the boss

    // Start pauses, B (back) resumes; Start again, and home is the pause panel's second button.
    ASSERT_TRUE(Until([this] { return !gm->goToMainMenuLocked() && !gm->isBossFight(); }, 60));
    quiz.engine().RunUntil([this] { return !Active(ui->QuestionDisplayPanel); }, 5);
    Press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(gm->paused());
    EXPECT_TRUE(Active(ui->PausePanel));
    Shot("pad-pause");
    Press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(gm->paused());
    Press(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(gm->paused());
    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_TRUE(input->focused());
    // Checked before A is pressed, since A would act on whichever button has the focus.
    EXPECT_EQ(input->focused(), ui->PauseHomeButton.Get());
    EXPECT_TRUE(input->focusVisible());
    Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(Active(ui->StartTheGamePanel));
    EXPECT_FALSE(gm->paused());
}

TEST_F(ControllerPlayTest, PulledOutAtAQuestionThePauseWaitsForItToComeBack) {
    Press(SDL_CONTROLLER_BUTTON_A);
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Until([this] { return !gm->downloading() && !gm->isInLaunchState(); }, 30));
    ui->GamePlayStart(0);
    ASSERT_TRUE(Until([this] { return Active(ui->QuestionDisplayPanel); }, 60));
    Press(SDL_CONTROLLER_BUTTON_DPAD_UP);  // nothing to move to: the pad is just in use
    // Without this the later check that the last device is no longer the pad could pass without
    // the unplugging.
    ASSERT_EQ(eng::Input::lastDevice(), eng::InputDevice::Gamepad);

    // Detach keeps the VirtualPad object but takes the device away; PlugIn later replaces it with
    // a new one.
    pad->Detach();
    Settle();
    EXPECT_EQ(eng::Input::gamepadCount(), 0);
    EXPECT_TRUE(gm->paused());
    EXPECT_TRUE(Active(ui->PausePanel));
    // Back to the mouse's look: no pad glyphs on the answers.
    EXPECT_NE(eng::Input::lastDevice(), eng::InputDevice::Gamepad);
    EXPECT_FALSE(Shown(ui->QuestionDisplayPanel.Get(), "TrueButton/InputHint/Pad"));

    PlugIn();
    // Start toggles the pause, so had plugging in already resumed the game, this press would pause
    // it again and the next check would fail.
    Press(SDL_CONTROLLER_BUTTON_START);  // resume
    EXPECT_FALSE(gm->paused());
    ASSERT_TRUE(Active(ui->QuestionDisplayPanel));
    EXPECT_TRUE(Shown(ui->QuestionDisplayPanel.Get(), "TrueButton/InputHint/Pad"));
    const bool t = gm->currentQuestion()->Answer;
    const int right = pelko::AppData::CorrectAnswers();
    Press(t ? SDL_CONTROLLER_BUTTON_A : SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(pelko::AppData::CorrectAnswers(), right + 1);
}

TEST_F(ControllerPlayTest, TheHintsFollowTheInputUsedLast) {
    Press(SDL_CONTROLLER_BUTTON_A);
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Until([this] { return !gm->downloading() && !gm->isInLaunchState(); }, 30));
    ui->GamePlayStart(0);
    ASSERT_TRUE(Until([this] { return Active(ui->QuestionDisplayPanel); }, 60));
    eng::GameObject* panel = ui->QuestionDisplayPanel.Get();
    // What to do, and which hint must then be visible on both answer buttons. Neither flag is set
    // for the mouse.
    struct Case {
        const char* what;
        std::function<void()> use;
        bool key, pad;
    };
    // The cases run in order on one open question, so the pad is tried after a key and again after
    // the mouse. None of these inputs may answer it: they are Tab, D-pad up and a mouse move
    // without a click.
    const std::vector<Case> cases = {
        {"a key",
         [this] {
             input->SimulateKey(SDLK_TAB);
             Settle(0.1f);
         },
         true, false},
        {"the pad", [this] { Press(SDL_CONTROLLER_BUTTON_DPAD_UP, 0.1f); }, false, true},
        {"the mouse",
         [this] {
             input->SimulatePointer(eng::PointerPhase::Move, {270, 600});
             Settle(0.1f);
         },
         false, false},
        {"the pad again", [this] { Press(SDL_CONTROLLER_BUTTON_DPAD_UP, 0.1f); }, false, true},
    };
    for (const Case& c : cases) {
        c.use();
        ASSERT_TRUE(Active(ui->QuestionDisplayPanel)) << c.what;
        EXPECT_EQ(Shown(panel, "TrueButton/InputHint/Key"), c.key) << c.what;
        EXPECT_EQ(Shown(panel, "FalseButton/InputHint/Key"), c.key) << c.what;
        EXPECT_EQ(Shown(panel, "TrueButton/InputHint/Pad"), c.pad) << c.what;
        EXPECT_EQ(Shown(panel, "FalseButton/InputHint/Pad"), c.pad) << c.what;
    }
}

TEST_F(ControllerPlayTest, VibrationOffKeepsThePadStill) {
    pelko::AppData::SetVibration(false);
    Press(SDL_CONTROLLER_BUTTON_A);
    Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(Until([this] { return !gm->downloading() && !gm->isInLaunchState(); }, 30));
    ui->GamePlayStart(0);
    ASSERT_TRUE(Until([this] { return Active(ui->QuestionDisplayPanel); }, 60));
    const bool t = gm->currentQuestion()->Answer;
    const int wrong = pelko::AppData::WrongAnswers();
    Press(t ? SDL_CONTROLLER_BUTTON_B : SDL_CONTROLLER_BUTTON_A);
    // Shows that the press was taken as a wrong answer, the case that rumbles with vibration on;
    // otherwise an empty log would prove nothing.
    EXPECT_EQ(pelko::AppData::WrongAnswers(), wrong + 1);
    EXPECT_TRUE(rumbles.calls.empty());
}

// A pad button the play reads (a jump) never presses the focused button, as for keys.
TEST_F(ControllerPlayTest, AClaimedPadButtonPressesNoFocusedButton) {
    eng::GameObject* root = quiz.engine().GetScene().CreateObject("Claimer");
    auto* claim = root->AddComponent<eng::UiKeyClaim>();
    claim->padButtons = {SDL_CONTROLLER_BUTTON_A};
    ASSERT_TRUE(Active(ui->LanguageChangePanel));
    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // the focus on a language, shown
    ASSERT_TRUE(input->focused());
    Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(Active(ui->LanguageChangePanel));
    // Same press, claim switched off: now the card closes, so it was the claim that held A back
    // before.
    claim->SetEnabled(false);
    Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(Active(ui->LanguageChangePanel));
}

// The relax and levels modes by pad: A starts, A taps the head or jumps, and never presses the
// button that has the focus (home would end the game).
class ControllerModesTest : public ::testing::Test {
protected:
    // Builds a headless runtime directly rather than through the quiz harness. The scene loaded
    // here holds a single placeholder object; the tests then load the mode scenes by name.
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        eng::RuntimeOptions o = eng::HeadlessRuntimeOptions();
        o.localeFiles.push_back(eng::FindContentDir() / "locale.json");
        runtime = std::make_unique<eng::Runtime>(o);
        runtime->localization().SetCurrentLanguage("Georgian");
        engine().SetSceneBuilder([](eng::Scene& s) { s.CreateObject("QuizStandIn"); });
        pelko::RegisterModeScenes(engine());
        engine().LoadScene();
        pad = std::make_unique<VirtualPad>(&rumbles);
        ASSERT_TRUE(pad->attached()) << SDL_GetError();
        ASSERT_TRUE(engine().RunUntil([] { return eng::Input::gamepadCount() == 1; }, 2));
    }
    void TearDown() override {
        pad.reset();
        runtime.reset();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    eng::Engine& engine() { return runtime->engine(); }
    void Press(SDL_GameControllerButton b) {
        pad->Set(b, true);
        engine().RunFrames(2);
        pad->Set(b, false);
        engine().RunFrames(2);
    }
    // Puts a visible focus on the home button, so that a press of A leaking through to the focus
    // would end the game and be noticed. Needs a scene that has a HomeButton.
    void FocusHome() {
        eng::GameObject* home = engine().GetScene().Find("HomeButton");
        ASSERT_TRUE(home);
        eng::UiEventSystem::Current()->SetFocus(home->GetComponent<eng::UiButton>());
        ASSERT_TRUE(eng::UiEventSystem::Current()->focusVisible());
    }

    Rumbles rumbles;
    std::unique_ptr<eng::Runtime> runtime;
    std::unique_ptr<VirtualPad> pad;
};

TEST_F(ControllerModesTest, RelaxTapsWithA) {
    ASSERT_TRUE(engine().LoadScene(pelko::kRelaxSceneName));
    engine().RunFrames(2);
    auto* relax = engine().GetScene().FindObjectOfType<pelko::RelaxModeManager>();
    ASSERT_TRUE(relax);
    Press(SDL_CONTROLLER_BUTTON_A);  // the start card's button
    ASSERT_TRUE(relax->gameRunning());
    FocusHome();
    // Three taps must give 3 points, shown padded to four digits as 0003, and add 3 to the money
    // held before.
    const auto money = pelko::AppData::currentMoney();
    for (int i = 0; i < 3; ++i) Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(relax->gameRunning()) << "A pressed the focused home button";
    EXPECT_EQ(relax->scoreText->text(), "0003");
    EXPECT_EQ(pelko::AppData::currentMoney(), money + 3);
}

TEST_F(ControllerModesTest, LevelsJumpWithA) {
    ASSERT_TRUE(engine().LoadScene(pelko::kProgressSceneName));
    engine().RunFrames(2);
    auto* gm = pelko::GameManagerInfinitum::Instance();
    auto* runner = engine().GetScene().FindObjectOfType<pelko::ProgressRunner>();
    ASSERT_TRUE(gm && runner);
    Press(SDL_CONTROLLER_BUTTON_A);  // the level card's button
    ASSERT_TRUE(gm->gameActive);
    FocusHome();
    // The runner must stand on the ground first; if it were in the air already, the check after
    // the press would hold without a jump.
    ASSERT_TRUE(engine().RunUntil([runner] { return runner->grounded(); }, 2));
    Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(runner->grounded()) << "A is the jump";
    EXPECT_TRUE(gm->gameActive) << "A pressed the focused home button";
}

}  // namespace
