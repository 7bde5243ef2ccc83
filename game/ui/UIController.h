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
#include "game/core/Questions.h"

namespace pelko {

class ComboPanel;
class ShareConfirmation;

// One answer slot of the boss question.
struct AnswerGroup {
    eng::Handle<eng::UiText> Answer;
    eng::Handle<eng::UiButton> AnswerButton;
};

class UIController : public eng::Component, public ICoinsView {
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
    eng::Handle<eng::GameObject> TimerObj;
    eng::Handle<eng::GameObject> LoadingScreen;
    eng::Handle<eng::GameObject> AuthentificationProblemPopUp;
    eng::Handle<eng::GameObject> LoginPanel;
    eng::Handle<eng::GameObject> LanguageChangePanel;
    eng::Handle<eng::GameObject> IntroPanel;
    eng::Handle<eng::Armature> startButtonAnimation;
    eng::Handle<ComboPanel> comboPanel;
    eng::Handle<eng::GameObject> victoryPanel;
    eng::Handle<eng::GameObject> DaunViDictatePanel;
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

    // Called by the game's code.
    void ShowQuestionPanel();
    void HideQuestionPanel();
    void ShowBossQuestionPanel();
    void HideBossQuestionPanel();
    void RefreshQuestionPanel(const Question& questionToDisplay);
    void RefreshBossQuestionPanel(const FourAnswersQuestion& questionToDisplay);
    void GameOver();
    void UpdateHealth();
    void UpdateScore();
    void UpdateTimer(int counter);
    void ToggleTimerVisuals(bool isVisible);
    void RefreshCoinsUI() override;
    void SetLoadingActive(bool state);
    void ResetUI();
    void refreshStartButtonAnimation();
    void OnLanguageChange(const std::string& language);
    void ReverseLanguageToggle();
    void AnswerBossQuestion(bool isCorrect);
    // The panels of a beaten boss leave the screen (when the next level starts).
    void HideVictoryPanels();

    // Offered to the scene's controls.
    void GameSelect();
    void GamePlayStart(int gameType);
    void AnswerQuestionGM(bool yesNo);
    void HomeButton();
    void ToggleAudioListener();
    void ToggleAudioListener(bool onOff);
    void LanguageToggle();
    void DisplayBossWarning();

    // Login (the greeting after it) and sharing.
    void OpenAuthentificationProblemPopUp();
    void CommonLoginBehavior();
    void FBLogIn();
    void GuestLogIn();
    void AppleLogIn();
    void AcceptShare();
    void ShareScores();

    // The order of the four answers of the last boss question (slot i shows answer order[i]).
    const std::array<int, 4>& answerOrder() const { return order_; }

    void Awake() override;
    void Start() override;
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
