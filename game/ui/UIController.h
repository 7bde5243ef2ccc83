#pragma once
// The quiz screens: shows and hides the panels, fills texts, binds the four boss answers,
// plays the boss-warning banner, switches the master sound and the display language. It holds
// no game rules: every choice goes to the game manager, which calls back here to show changes.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Armature.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/Tween.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/core/AppData.h"
#include "game/core/GameSubjectType.h"
#include "game/core/Questions.h"
#include "game/core/SceneRoles.h"

namespace pelko {

class ComboPanel;
class AnswerFeedback;
class LevelBanner;
class ShareConfirmation;

// One answer slot of the boss question.
struct AnswerGroup {
    eng::Handle<eng::UiText> Answer;
    eng::Handle<eng::UiButton> AnswerButton;
};

class UIController : public GameUi, public ICoinsView {
public:
    UIController();
    ~UIController() override;

    eng::UiSprite OnMuteSpite;
    eng::UiSprite OnUnmuteSpite;
    float VolumeOnValue = 0.0f;
    float VolumeOffValue = -80.0f;
    float VolumeChangeDuration = 0.5f;
    eng::Handle<eng::GameObject> StartTheGamePanel;
    eng::Handle<eng::GameObject> SelectSubjectPanel;
    eng::Handle<eng::GameObject> GamePanel;
    eng::Handle<eng::GameObject> QuestionDisplayPanel;
    eng::Handle<eng::GameObject> BossQuestionDisplayPanel;
    eng::Handle<eng::GameObject> gameOverPanel;
    eng::Handle<eng::GameObject> ReviewPanel;  // the game's missed statements
    eng::Handle<eng::GameObject> TimerObj;
    eng::Handle<eng::GameObject> LoadingScreen;
    eng::Handle<eng::GameObject> AuthentificationProblemPopUp;
    eng::Handle<eng::Armature> startButtonAnimation;
    eng::Handle<ComboPanel> comboPanel;
    eng::Handle<eng::GameObject> AboutPanel;
    eng::Handle<eng::GameObject> BrainScorePanel;
    eng::Handle<eng::GameObject> LeaderboardPanel;
    eng::Handle<eng::UiText> IntroPanelText;
    eng::Handle<eng::UiText> QuestionText;
    eng::Handle<eng::UiText> BossQuestionText;
    std::array<AnswerGroup, 4> BossQuestionAnswers;
    eng::Handle<eng::UiText> bossFightIncomingText;
    eng::Handle<eng::UiText> HealthAmountText;
    std::vector<eng::Handle<eng::UiText>> ScoreTexts;
    eng::Handle<eng::UiText> TimerText;
    std::vector<eng::Handle<eng::UiText>> menuCoinTexts;
    std::vector<eng::Handle<eng::UiText>> ingameCoinTexts;
    std::vector<eng::Handle<eng::UiImage>> MuteButtonImgs;
    eng::AudioMixer* MainAudioMixer = nullptr;  // the audio system's master mixer when null
    std::string IntroTextPhrase = "IntroText";
    std::string GuestNameTextPhrase = "GuestName";
    bool isAudioOn = true;
    // The desktop's share confirmation with its card.
    eng::Handle<ShareConfirmation> shareConfirmation;

    // What the player is told around the rules: answer feedback and the truth after a miss,
    // why the game ended, the pause, the question before quitting, the level and its subject.
    eng::Handle<AnswerFeedback> answerFeedback;
    eng::Handle<LevelBanner> levelBanner;
    eng::Handle<eng::GameObject> PausePanel;
    eng::Handle<eng::UiButton> PauseHomeButton;
    eng::Handle<eng::GameObject> QuitPanel;
    eng::Handle<eng::UiText> GameOverReasonText;
    eng::Handle<eng::UiText> BestScoreText;
    eng::Handle<eng::GameObject> NewBestBadge;
    eng::Handle<eng::GameObject> BossAnswerGroup;  // the right answer after a lost boss fight
    eng::Handle<eng::UiText> BossAnswerText;

    // Called by the game's code.
    void ShowQuestionPanel() override;
    void HideQuestionPanel() override;
    void ShowBossQuestionPanel() override;
    void HideBossQuestionPanel() override;
    void RefreshQuestionPanel(const Question& questionToDisplay) override;
    void RefreshBossQuestionPanel(const FourAnswersQuestion& questionToDisplay) override;
    void GameOver() override;
    void UpdateHealth() override;
    void UpdateScore() override;
    void UpdateTimer(int counter) override;
    void ToggleTimerVisuals(bool isVisible) override;
    void RefreshCoinsUI() override;
    void SetLoadingActive(bool state) override;
    void ResetUI() override;
    void refreshStartButtonAnimation() override;
    void OnLanguageChange(const std::string& language) override;
    void ReverseLanguageToggle() override;
    void AnswerBossQuestion(bool isCorrect);
    // The panels of a beaten boss leave the screen (when the next level starts).
    void HideVictoryPanels() override;
    void DisplayCombo() override;
    void HideCombo() override;

    // Feedback (called by the game manager).
    void ShowRightAnswer(int points, int coins) override;
    void ShowWrongAnswer() override;
    void ShowTruth(const Question& question, bool timeOut) override;
    void HideTruth() override;
    // The game is lost: the combo badge leaves before the ending plays.
    void OnGameLost() override;
    void ShowPause(bool visible) override;
    void ShowLevel(int level, GameSubjectType subject, bool announce) override;

    // Offered to the scene's controls.
    void PauseButton();
    void ResumeButton();
    // Home from the pause panel: leaves the running game (unless a boss holds the way back).
    void PauseHome();
    // Escape on the start screen: asks before quitting; Yes ends the application.
    void AskQuit();
    void CloseQuit();
    void ConfirmQuit();
    // A game runs and its display is up (the pause has something to stop).
    bool InGame() const;
    void GameSelect();
    void GamePlayStart(int gameType);
    void AnswerQuestionGM(bool yesNo);
    void HomeButton();
    void ToggleAudioListener();
    void ToggleAudioListener(bool onOff);
    void LanguageToggle();
    void DisplayBossWarning() override;

    // Login (the greeting after it) and sharing.
    void OpenAuthentificationProblemPopUp() override;
    void CommonLoginBehavior();
    void FBLogIn() override;
    void GuestLogIn();
    // The guest's name on the boards: the guest phrase in the first language.
    std::string GuestBoardName() const;
    void AppleLogIn() override;
    void AcceptShare();
    void ShareScores();

    // The order of the four answers of the last boss question (slot i shows answer order[i]).
    const std::array<int, 4>& answerOrder() const { return order_; }

    void Awake() override;
    void Start() override;
    // The window losing focus pauses a running game.
    void Update() override;
    void OnDestroy() override;

private:
    eng::AudioMixer* Mixer() const;
    static void Show(const eng::Handle<eng::GameObject>& panel, bool visible);
    void Greet(const std::string& name);
    eng::Routine BalanceShare();
    eng::Routine ScoreShare();

    std::array<int, 4> order_{0, 1, 2, 3};
    eng::Tween mixerTween_;
};

}  // namespace pelko
