/*
 * Switches the game's panels, fills in their texts and passes button presses on to the
 * GameManager. Control runs both ways: the handlers here start, pause, resume or leave a game, and
 * calls such as GameOver, UpdateScore or ShowTruth put its state on screen. Little is kept here
 * beyond the sound state, the answer order and the start screen's timer; scores, coins and
 * settings are read afresh from GameManager and AppData. Panels and texts are handles tested
 * before use, so a scene may leave many of them unassigned. Work that finishes later, in tweens
 * and click listeners, holds handles and tests them again.
 */
#include "game/ui/UIController.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/loc/Localization.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Input.h"
#include "engine/services/ServiceRegistry.h"
#include "engine/services/Shell.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/RichText.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UiTweens.h"
#include "game/characters/PelkoController.h"
#include "game/characters/PlayableCharacters.h"
#include "game/core/AppData.h"
#include "game/core/Constants.h"
#include "game/core/GameManager.h"
#include "game/core/ListExtensions.h"
#include "game/meta/FacebookManager.h"
#include "game/meta/OnlineText.h"
#include "game/meta/ShareConfirmation.h"
#include "game/ui/AnswerFeedback.h"
#include "game/ui/ComboPanel.h"
#include "game/ui/LevelBanner.h"

namespace pelko {

UIController::UIController() = default;
UIController::~UIController() = default;

void UIController::Awake() {
    // Every change of the stored balance refreshes the coin texts.
    AppData::SetCoinsView(this, LifeToken());
}

// Uses the overload that takes a value, which applies the stored state without flipping it or
// writing it back.
void UIController::Start() {
    // The master switch is kept: a muted game stays muted across scenes and launches.
    ToggleAudioListener(AppData::MasterSound());
}

void UIController::OnDestroy() {
    // Another controller may have registered itself in the meantime; clearing without this test
    // would cut that one off from balance changes.
    if (AppData::CoinsView() == this) AppData::SetCoinsView(nullptr);
}

void UIController::Show(const eng::Handle<eng::GameObject>& panel, bool visible) {
    if (panel) panel->SetActive(visible);
}

void UIController::ShowQuestionPanel() {
    // A question takes the stage from the level announcement.
    if (levelBanner) levelBanner->HideAnnouncement();
    Show(QuestionDisplayPanel, true);
}
void UIController::HideQuestionPanel() {
    Show(QuestionDisplayPanel, false);
}
void UIController::ShowBossQuestionPanel() {
    if (levelBanner) levelBanner->HideAnnouncement();
    Show(BossQuestionDisplayPanel, true);
}
void UIController::HideBossQuestionPanel() {
    Show(BossQuestionDisplayPanel, false);
}

void UIController::RefreshQuestionPanel(const Question& questionToDisplay) {
    if (QuestionText) QuestionText->SetText(questionToDisplay.QuestionDescription);
}

// Fills the four answer slots in shuffled order. `order` holds answer indices by slot, and answer
// 0 is the right one: with {2, 0, 3, 1} the second slot shows answers[0] and is the only one whose
// click counts as right.
void UIController::RefreshBossQuestionPanel(const FourAnswersQuestion& questionToDisplay) {
    if (BossQuestionText) BossQuestionText->SetText(questionToDisplay.text);
    std::vector<int> order{0, 1, 2, 3};
    ListExtensions::Shuffle(order);
    for (std::size_t i = 0; i < 4; ++i) {
        order_[i] = order[i];
        AnswerGroup& slot = BossQuestionAnswers[i];
        std::size_t a = static_cast<std::size_t>(order[i]);
        // A question with fewer than four answers gets an empty text in the slots left over,
        // instead of reading past the end of the list.
        if (slot.Answer)
            slot.Answer->SetText(a < questionToDisplay.answers.size() ? questionToDisplay.answers[a]
                                                                      : std::string());
        if (!slot.AnswerButton) continue;
        slot.AnswerButton->SetInteractable(true);
        // The same buttons serve one boss question after another, so the previous question's
        // listener has to go first; otherwise one click would answer twice, perhaps with opposite
        // results.
        slot.AnswerButton->onClick.RemoveAllListeners();
        bool right = order[i] == 0;
        // The listener holds a handle and not a bare `this`, so a click that arrives after the
        // controller is gone does nothing.
        eng::Handle<UIController> self = this;
        slot.AnswerButton->onClick.AddListener([self, right] {
            if (self) self->AnswerBossQuestion(right);
        });
    }
}

void UIController::AnswerBossQuestion(bool isCorrect) {
    // Only the first click counts.
    for (AnswerGroup& slot : BossQuestionAnswers) {
        if (!slot.AnswerButton) continue;
        slot.AnswerButton->onClick.RemoveAllListeners();
        slot.AnswerButton->SetInteractable(false);
    }
    // The buttons are shut before the game manager hears the answer, so whatever it does in
    // response, such as bringing up a new question, is not undone by the loop above.
    if (GameManager* gm = GameManager::Instance()) gm->BossQuestionAnswered(isCorrect);
}

// Swaps the game screen for the game over panel. The reason, best score and boss answer are filled
// in first and need a GameManager; without one the panel still opens, with those texts as they
// were.
void UIController::GameOver() {
    Show(GamePanel, false);
    GameManager* gm = GameManager::Instance();
    if (gm) {
        // Running out of health is the default reason; the two tests below replace it when time
        // ran out or the boss won.
        const char* reason = "GameOverNoHealth";
        if (gm->endReason() == GameEndReason::TimeOut) reason = "GameOverTimeOut";
        if (gm->endReason() == GameEndReason::BossWon) reason = "GameOverBossWon";
        if (GameOverReasonText) {
            auto* loc = GameOverReasonText->gameObject().GetComponent<eng::LocalizedText>();
            if (!loc) loc = GameOverReasonText->gameObject().AddComponent<eng::LocalizedText>();
            loc->SetPhrase(reason);
            loc->Refresh();
        }
        if (BestScoreText) BestScoreText->SetText(std::to_string(GameManager::BestScore()));
        Show(NewBestBadge, gm->newBestScore());
        // A lost boss fight tells the answer that would have won it.
        bool boss = gm->isBossFight() && gm->currentBossQuestion() &&
                    !gm->currentBossQuestion()->answers.empty();
        // Index 0 is the right answer, as in RefreshBossQuestionPanel. The question's own list is
        // not shuffled, so this holds whatever slot the answer was shown in.
        if (boss && BossAnswerText) BossAnswerText->SetText(gm->currentBossQuestion()->answers[0]);
        Show(BossAnswerGroup, boss);
    }
    HideTruth();
    if (levelBanner) levelBanner->HideAnnouncement();
    if (comboPanel) comboPanel->HideCombo();
    // The fallen hero stays behind the panel rather than peeking out beside it; the next game
    // makes a new one.
    if (gm && gm->pelko) gm->pelko->gameObject().SetActive(false);
    Show(gameOverPanel, true);
}

void UIController::ShowRightAnswer(int points, int coins) {
    if (answerFeedback) answerFeedback->Right(points, coins);
}

void UIController::ShowWrongAnswer() {
    if (answerFeedback) answerFeedback->Wrong();
}

void UIController::ShowTruth(const Question& question, bool timeOut) {
    if (answerFeedback) answerFeedback->ShowTruth(question, timeOut);
}

void UIController::HideTruth() {
    if (answerFeedback) answerFeedback->HideTruth();
}

void UIController::OnGameLost() {
    if (comboPanel) comboPanel->HideCombo();
}

void UIController::ShowPause(bool visible) {
    Show(PausePanel, visible);
    if (!visible) return;
    GameManager* gm = GameManager::Instance();
    // The lock is read when the panel opens, and the button keeps that state until the next
    // opening. PauseHome tests the lock again when pressed, so a lock set in between is still
    // respected.
    if (PauseHomeButton) PauseHomeButton->SetInteractable(!gm || !gm->goToMainMenuLocked());
}

void UIController::ShowLevel(int level, GameSubjectType subject, bool announce) {
    if (levelBanner) levelBanner->Show(level, subject, announce);
}

void UIController::PauseButton() {
    GameManager* gm = GameManager::Instance();
    // Outside a running game the button does nothing, so menus and end screens cannot be paused.
    if (gm && InGame()) gm->Pause();
}

void UIController::ResumeButton() {
    if (GameManager* gm = GameManager::Instance()) gm->Resume();
}

void UIController::PauseHome() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->goToMainMenuLocked()) return;
    gm->ResetManager();
}

void UIController::AskQuit() {
    // Only from the start screen itself, not from under another cover.
    if (!StartTheGamePanel || !StartTheGamePanel->activeInHierarchy()) return;
    // The list holds pointers to the handles, so each entry needs two tests: whether the panel is
    // assigned and whether it is visible. One visible cover is enough to drop the request.
    for (const auto* p : {&SelectSubjectPanel, &LoadingScreen, &LanguageChangePanel, &AboutPanel,
                          &BrainScorePanel, &LoginPanel, &IntroPanel})
        if (*p && (*p)->activeInHierarchy()) return;
    Show(QuitPanel, true);
}

void UIController::CloseQuit() {
    Show(QuitPanel, false);
}

void UIController::ConfirmQuit() {
    Show(QuitPanel, false);
    if (GameManager* gm = GameManager::Instance()) gm->Quit();
}

void UIController::Update() {
    // The page hosting a browser build hears when the start screen comes up.
    auto shown = [](const eng::Handle<eng::GameObject>& panel) {
        return panel && panel->activeInHierarchy();
    };
    // The start screen is up once nothing that opens over it (language, login, intro) is, and
    // has stayed so a moment: between one card and the next it is bare for a frame or two.
    const bool startShown = shown(StartTheGamePanel) && !shown(LanguageChangePanel) &&
                            !shown(LoginPanel) && !shown(IntroPanel);
    const float before = startShownFor_;
    // Adds up real time while the start screen is bare, and falls back to 0 as soon as something
    // covers it, so short gaps between cards do not add together.
    startShownFor_ = startShown ? startShownFor_ + eng::Time::UnscaledDeltaTime() : 0.0f;
    constexpr float kSettled = 0.5f;
    // Fires on the frame that crosses the limit: going from 0.48 to 0.51 reports the start screen,
    // and from 0.51 on `before` is already past it. After the screen has been covered, the next
    // crossing reports it again.
    if (before < kSettled && startShownFor_ >= kSettled) eng::shell::StartScreenShown();
    if (!eng::Input::focusLost()) return;
    GameManager* gm = GameManager::Instance();
    // Losing focus pauses a running game; getting it back does not resume it, which is left to the
    // player. The paused() test keeps a second loss of focus from pausing again.
    if (gm && InGame() && !gm->paused()) gm->Pause();
}

// Asks for both an active game and a visible game panel, so a game that is still active behind
// another screen does not count.
bool UIController::InGame() const {
    GameManager* gm = GameManager::Instance();
    return gm && gm->gameActive() && GamePanel && GamePanel->activeInHierarchy();
}

void UIController::UpdateHealth() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !HealthAmountText) return;
    // Health below zero shows as 0: a count of -1 gives "0".
    HealthAmountText->SetText(std::to_string(std::max(0, gm->healthCount())));
}

void UIController::UpdateScore() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    std::string text = std::to_string(gm->score());
    for (auto& t : ScoreTexts)
        if (t) t->SetText(text);
}

void UIController::UpdateTimer(int counter) {
    if (TimerText) TimerText->SetText(std::to_string(counter));
}

void UIController::ToggleTimerVisuals(bool isVisible) {
    Show(TimerObj, isVisible);
}

// Refreshes two different amounts: the menu texts show the stored balance, the in-game ones the
// coins of the current game, or 0 when there is no GameManager.
void UIController::RefreshCoinsUI() {
    std::string balance = std::to_string(AppData::currentMoney());
    for (auto& t : menuCoinTexts)
        if (t) t->SetText(balance);
    GameManager* gm = GameManager::Instance();
    std::string game = std::to_string(gm ? gm->currentGameCoinsCount() : 0);
    for (auto& t : ingameCoinTexts)
        if (t) t->SetText(game);
}

void UIController::SetLoadingActive(bool state) {
    Show(LoadingScreen, state);
}

// Brings the interface back to the bare start screen, whichever game panel was open. The loading,
// language and login panels are not touched, so a caller that needs them closed has to do that
// itself.
void UIController::ResetUI() {
    refreshStartButtonAnimation();
    HideQuestionPanel();
    HideBossQuestionPanel();
    Show(StartTheGamePanel, true);
    Show(SelectSubjectPanel, false);
    Show(GamePanel, false);
    Show(gameOverPanel, false);
    HideVictoryPanels();
    Show(PausePanel, false);
    Show(QuitPanel, false);
    if (answerFeedback) answerFeedback->Clear();
    if (levelBanner) levelBanner->HideAnnouncement();
}

void UIController::HideVictoryPanels() {
    Show(victoryPanel, false);
    Show(DaunViDictatePanel, false);
}

void UIController::DisplayCombo() {
    if (comboPanel) comboPanel->DisplayCombo();
}

void UIController::HideCombo() {
    if (comboPanel) comboPanel->HideCombo();
}

// Dresses the start screen's figure as the last selected character and plays that item's menu
// animation. Returns early, leaving the figure as it is, when the game data or the character tab
// is absent or empty.
void UIController::refreshStartButtonAnimation() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->gameData || !startButtonAnimation) return;
    const GameData::ShopItemDataTab* tab = gm->gameData->shopItems.Find(shopTabsTypes::Character);
    if (!tab || tab->TabData.empty()) return;
    // The selection is stored per shop tab: the key is the tag followed by the tab's number, so
    // code that writes the selection has to build it in the same way.
    int index = eng::Prefs::GetInt(std::string(Constants::lastSelectedItemIndexPrefsTag) +
                                       std::to_string(static_cast<int>(shopTabsTypes::Character)),
                                   0);
    // The stored index may no longer fit the list, for instance after items were removed. With 5
    // items, an index of 5 or -1 falls back to the first one.
    if (index < 0 || index >= static_cast<int>(tab->TabData.size())) index = 0;
    const GameData::ShopItemData& item = tab->TabData[static_cast<std::size_t>(index)];
    // The figure wears the selected character's look.
    CharacterLook look = FindCharacterLook(item.prefab.name);
    if (look.rig && startButtonAnimation->rig() != look.rig.get())
        startButtonAnimation->SetRig(look.rig);
    // The skin comes after the rig it belongs to, and the animation after both. A character
    // without a known look keeps the figure's present rig and skin.
    if (look.rig) startButtonAnimation->SetSkin(look.skin);
    startButtonAnimation->Play(item.MainMenuUIAnimName, 0);
}

// The new language is stored and made current before Initialise runs, so that whatever is set up
// there already finds it in place.
void UIController::OnLanguageChange(const std::string& language) {
    Show(LanguageChangePanel, false);
    AppData::SetCurrentLanguage(language);
    if (eng::Localization* loc = eng::Localization::Current()) {
        if (!loc->SetCurrentLanguage(language))
            eng::Log::Error("UIController: unknown language \"" + language + "\"");
    }
    if (GameManager* gm = GameManager::Instance()) gm->Initialise();
}

namespace {

// Position of the stored language in the list, or -1 if it is not there. Both toggles do their
// arithmetic on that -1, so it must not be changed to another marker.
int StoredLanguagePosition(const std::vector<std::string>& languages) {
    std::string stored = AppData::CurrentLanguage();
    auto it = std::find(languages.begin(), languages.end(), stored);
    return it == languages.end() ? -1 : static_cast<int>(it - languages.begin());
}

}  // namespace

void UIController::LanguageToggle() {
    eng::Localization* loc = eng::Localization::Current();
    if (!loc || loc->Languages().empty()) return;
    const auto& languages = loc->Languages();
    int n = static_cast<int>(languages.size());
    int pos = StoredLanguagePosition(languages);
    // Wraps round at the end: with three languages, position 2 gives 3 % 3 = 0. The -1 of an
    // unlisted language also gives 0, the first.
    OnLanguageChange(languages[static_cast<std::size_t>((pos + 1) % n)]);
}

// One step back through the languages, wrapping at the start: with three of them, position 0 gives
// (0 + 3 - 1) % 3 = 2, the last. Adding n before the remainder matters, because C++ gives a
// negative remainder for a negative number.
void UIController::ReverseLanguageToggle() {
    eng::Localization* loc = eng::Localization::Current();
    if (!loc || loc->Languages().empty()) return;
    const auto& languages = loc->Languages();
    int n = static_cast<int>(languages.size());
    int pos = StoredLanguagePosition(languages);
    // Only called after a change to a known language. An unknown one (position -1) lands on
    // the one before the last, as the forward step lands on the first.
    OnLanguageChange(languages[static_cast<std::size_t>(((pos + n - 1) % n + n) % n)]);
}

void UIController::GameSelect() {
    Show(SelectSubjectPanel, true);
    Show(GamePanel, false);
}

void UIController::GamePlayStart(int gameType) {
    Show(StartTheGamePanel, false);
    Show(SelectSubjectPanel, false);
    Show(GamePanel, true);
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // A negative number asks for the last game again. If that leaves no game active, the panels
    // switched above are put back by ResetUI.
    if (gameType < 0) {
        gm->RestartLastGame();
        if (!gm->gameActive()) ResetUI();
        return;
    }
    // Tested before the cast below, so that StartGame receives a number that stands for one of the
    // listed subjects.
    if (gameType >= static_cast<int>(kAllGameSubjectTypes.size())) {
        eng::Log::Error("UIController: no subject number " + std::to_string(gameType));
        return;
    }
    gm->StartGame(static_cast<GameSubjectType>(gameType));
    // A subject that could not start (its questions never arrived) leaves the player on the
    // start screen, never on an empty game screen.
    if (!gm->gameActive()) ResetUI();
}

void UIController::AnswerQuestionGM(bool yesNo) {
    if (GameManager* gm = GameManager::Instance()) gm->QuestionAnswered(yesNo);
}

void UIController::HomeButton() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // A running game is never lost to one key or tap: home (and Escape) pauses first, and the
    // pause panel offers the way home.
    if (InGame()) {
        // The same key closes the pause again, so pressing it twice returns to the game.
        if (gm->paused())
            gm->Resume();
        else
            gm->Pause();
        return;
    }
    // Outside a running game this goes straight to the menu, unless the game manager has locked
    // the way there.
    if (gm->goToMainMenuLocked()) return;
    gm->ResetManager();
}

// The player's switch: flips the state and stores it. The overload with a value does not store, so
// applying a state from elsewhere leaves the saved choice alone.
void UIController::ToggleAudioListener() {
    ToggleAudioListener(!isAudioOn);
    AppData::SetMasterSound(isAudioOn);
}

// A mixer assigned to this controller comes before the audio system's main one. Null when there is
// neither, in which case the sound switch works through the listener alone.
eng::AudioMixer* UIController::Mixer() const {
    if (MainAudioMixer) return MainAudioMixer;
    eng::AudioSystem* audio = eng::AudioSystem::Current();
    return audio ? &audio->MainMixer() : nullptr;
}

void UIController::ToggleAudioListener(bool onOff) {
    isAudioOn = onOff;
    float target = onOff ? VolumeOnValue : VolumeOffValue;
    if (eng::AudioMixer* mixer = Mixer()) {
        // Ends a fade still under way, so that two tweens do not write opposite volumes to the
        // same parameter when the button is pressed quickly.
        mixerTween_.Kill();
        // Starts out as the target: if GetFloat leaves it untouched, the tween runs from the
        // target to itself and not from an undefined value.
        float from = target;
        mixer->GetFloat("MainVolume", from);
        eng::Handle<UIController> self = this;
        mixerTween_ = eng::Tweens::Float(from, target, VolumeChangeDuration, [self](float v) {
            if (!self) return;
            // The mixer is looked up again on each step instead of being captured, so the tween
            // does not hold a pointer that may go stale before it ends.
            if (eng::AudioMixer* m = self->Mixer()) m->SetFloat("MainVolume", v);
        });
    }
    // The listener changes at once while the mixer fades, so muting is heard immediately and
    // unmuting comes in along the fade.
    eng::AudioListener::SetVolume(onOff ? 1.0f : 0.0f);
    const auto& sprite = onOff ? OnUnmuteSpite : OnMuteSpite;
    for (auto& img : MuteButtonImgs)
        if (img) img->SetSprite(sprite);
}

// Shows the boss warning: it grows in, blinks and shrinks away, or with less motion just fades in
// and out. Callbacks capture a handle to the text and test it, since the scene may go away between
// two stages.
void UIController::DisplayBossWarning() {
    if (!bossFightIncomingText) return;
    eng::GameObject* banner = &bossFightIncomingText->gameObject();
    eng::Handle<eng::UiText> text = bossFightIncomingText;
    // A warning cut short mid-blink first gets its opacity back (the fade's completion restores
    // it); otherwise the new one would take the dimmed opacity as its start and keep it.
    eng::Tweens::KillAll(text.Get(), true);
    // Has to follow the line above: completing the blink starts the closing shrink on the banner,
    // and this removes it. In the other order that shrink would live on and switch the new warning
    // off.
    eng::Tweens::KillAll(banner);
    banner->SetActive(true);
    if (AppData::ReducedMotion()) {
        // Less motion: no growing and no blinking; it fades in, stays as long, and fades out.
        banner->transform().SetLocalScale(glm::vec3(1.0f));
        // Remembers the opacity set on the text before it is brought to 0, because the fades need
        // it as their goal and the end of the warning as the value to restore.
        const float start = text->alpha();
        text->SetAlpha(0.0f);
        eng::Tweens::Fade(*text, start, 0.25f).OnComplete([text, start] {
            if (!text) return;
            eng::Tweens::Fade(*text, 0.0f, 0.35f).SetDelay(1.2f).OnComplete([text, start] {
                if (!text) return;
                text->gameObject().SetActive(false);
                // Restored after the text is switched off, so the full opacity is not seen again
                // for a moment but is there for the next warning.
                text->SetAlpha(start);
            });
        });
        return;
    }
    // Growth starts from nothing, whatever scale an interrupted warning left behind.
    banner->transform().SetLocalScale(glm::vec3(0.0f));
    eng::Tweens::Scale(banner, 1.0f, 0.25f).OnComplete([text] {
        if (!text) return;
        float start = text->alpha();
        // Blinks between the present opacity and 0.25. Six runs of 0.2 s take 1.2 s, the same as
        // the hold in the reduced version, and with Yoyo an even number of runs ends back at the
        // starting opacity.
        eng::Tweens::To<float>(
            text.Get(), [text] { return text ? text->alpha() : 0.0f; },
            [text](float a) {
                if (text) text->SetAlpha(a);
            },
            0.25f, 0.2f)
            .SetLoops(6, eng::LoopType::Yoyo)
            .OnComplete([text, start] {
                if (!text) return;
                text->SetAlpha(start);
                eng::GameObject* obj = &text->gameObject();
                eng::Tweens::Scale(obj, 0.25f, 0.25f).OnComplete([text] {
                    if (!text) return;
                    text->gameObject().SetActive(false);
                    // Back to zero after switching off, since the shrink stops at a quarter of the
                    // size.
                    text->transform().SetLocalScale(glm::vec3(0.0f));
                });
            });
    });
}

// ---------------------------------------------------------------- login and sharing

void UIController::OpenAuthentificationProblemPopUp() {
    Show(AuthentificationProblemPopUp, true);
}

// The steps shared by the three logins, run before Greet: close the login and loading panels,
// choose the intro font and open the intro. Greet may still replace that font, so it has to come
// afterwards.
void UIController::CommonLoginBehavior() {
    Show(LoginPanel, false);
    GameManager* gm = GameManager::Instance();
    // The loading screen to close belongs to the controller the game manager knows, which need not
    // be this one.
    UIController* ui = gm && gm->ui_Manager ? gm->ui_Manager.As<UIController>() : this;
    Show(ui->LoadingScreen, false);
    Show(AuthentificationProblemPopUp, false);
    if (IntroPanelText) {
        eng::Localization* loc = eng::Localization::Current();
        std::string font = gm && loc ? loc->Font(gm->Geo1NormalRich) : std::string();
        // An empty font name means no choice for this language, and the text then keeps the font
        // it has.
        if (!font.empty()) IntroPanelText->SetFont(font);
    }
    Show(IntroPanel, true);
}

// Fills the greeting with a name fit for display and passes the name on to the game services.
// Without localization the format is a plain "{0}", so the greeting is the name alone.
void UIController::Greet(const std::string& name) {
    eng::Localization* loc = eng::Localization::Current();
    std::string format = loc ? loc->Translation(IntroTextPhrase) : std::string("{0}");
    // Names come from the network: never markup, never longer than a greeting can hold.
    std::string shown = DisplayName(name, IntroPanelText && IntroPanelText->rich());
    if (IntroPanelText) {
        std::string text = FormatPhrase(format, shown);
        // A Georgian name in the Latin greeting: the language's font has no Georgian letters,
        // so the greeting takes the chain that has both.
        auto fonts = eng::FontLibrary::Default();
        if (fonts && fonts->Ready()) {
            const auto& chain = fonts->Chain(IntroPanelText->font());
            // Walks the parsed spans and not the raw string, so that letters inside markup tags
            // are not taken for text that needs a glyph.
            for (const auto& span : eng::ParseText(text, false, IntroPanelText->fontSize())) {
                bool missing = false;
                for (char32_t cp : span.text)
                    missing = missing || (cp > U' ' && fonts->CoveringFont(chain, cp, false) < 0);
                // One letter without a glyph is enough: the whole greeting moves to the default
                // chain, so the search can stop here.
                if (missing) {
                    IntroPanelText->SetFont(eng::FontLibrary::kDefaultChain);
                    break;
                }
            }
        }
        IntroPanelText->SetText(text);
    }
    // An empty name, as AppleLogIn passes, is not sent, so it cannot overwrite one the boards
    // already have.
    if (auto* reg = eng::services::ServiceRegistry::Current(); reg && reg->games && !name.empty())
        reg->games->SetPlayerName(name);
}

void UIController::FBLogIn() {
    CommonLoginBehavior();
    FacebookManager* fb = FacebookManager::Instance();
    std::string first = fb ? fb->myFirstName : std::string();
    // A profile without a first name is greeted with the guest name.
    if (DisplayName(first, false).empty()) {
        eng::Localization* loc = eng::Localization::Current();
        first = loc ? loc->Translation(GuestNameTextPhrase) : std::string();
    }
    Greet(first);
    AppData::SetLogin("facebook", first);
}

void UIController::GuestLogIn() {
    CommonLoginBehavior();
    eng::Localization* loc = eng::Localization::Current();
    Greet(loc ? loc->Translation(GuestNameTextPhrase) : std::string());
    // The boards know a guest by one name whatever the language; each shows it in its own.
    const std::string name = GuestBoardName();
    AppData::SetLogin("guest", name);
    // Greet has just sent the translated guest name; this later call replaces it with the common
    // one. When there is no common name, the translated one stands.
    if (auto* reg = eng::services::ServiceRegistry::Current(); reg && reg->games && !name.empty())
        reg->games->SetPlayerName(name);
}

// The guest name in the first listed language, which is the same whatever the current language is.
// Empty when there is no localization, no language or no such phrase, and callers have to allow
// for that.
std::string UIController::GuestBoardName() const {
    eng::Localization* loc = eng::Localization::Current();
    if (!loc || loc->Languages().empty() || !loc->HasPhrase(GuestNameTextPhrase)) return {};
    return loc->Translation(GuestNameTextPhrase, loc->Languages().front());
}

void UIController::AppleLogIn() {
    CommonLoginBehavior();
    Greet("");
    AppData::SetLogin("apple", "");
}

void UIController::AcceptShare() {
    StartRoutine(BalanceShare(), "BalanceShare");
}

void UIController::ShareScores() {
    StartRoutine(ScoreShare(), "ScoreShare");
}

eng::Routine UIController::BalanceShare() {
    // The rest runs once the current frame is done, so the press that asked for sharing is dealt
    // with first.
    co_await eng::WaitForEndOfFrame{};
    auto* reg = eng::services::ServiceRegistry::Current();
    // Read once, so the confirmation and the shared text name the same amount even if the balance
    // changes in between.
    const std::int64_t balance = AppData::currentMoney();
    if (shareConfirmation) shareConfirmation->Prepare(ShareConfirmation::Kind::Balance, balance);
    if (!reg || !reg->share) {
        eng::Log::Warning("share: no share sheet on this device");
        co_return;
    }
    reg->share->ShareLink(reg->settings.social.instantPlayLink, BalanceShareText(balance));
}

eng::Routine UIController::ScoreShare() {
    co_await eng::WaitForEndOfFrame{};
    auto* reg = eng::services::ServiceRegistry::Current();
    GameManager* gm = GameManager::Instance();
    // Without a game manager there is no score to read, and 0 is used.
    const std::int64_t score = gm ? gm->score() : 0;
    if (shareConfirmation) shareConfirmation->Prepare(ShareConfirmation::Kind::Score, score);
    if (!reg || !reg->share) {
        eng::Log::Warning("share: no share sheet on this device");
        co_return;
    }
    std::string text = ScoreShareText(reg->settings.social.pageAddress, score);
    reg->share->ShareText(text, text);
}

}  // namespace pelko
