#pragma once
// The parts of the quiz scene as the game manager sees them. The manager is the hub of a game,
// but the screens, the hero, the bosses, the strips and the online features live in the layers
// above it: each derives from its role here, and the scene wires them into the manager's fields.
// What the manager does not call stays with the concrete class (reach it with Handle::As).
#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/anim/Armature.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "game/core/GameData.h"
#include "game/core/GameSubjectType.h"
#include "game/core/Questions.h"

namespace pelko {

// The quiz screens: every panel and text the flow of a game shows or hides.
class GameUi : public eng::Component {
public:
    eng::Handle<eng::GameObject> LoginPanel;
    eng::Handle<eng::GameObject> LanguageChangePanel;
    eng::Handle<eng::GameObject> IntroPanel;
    eng::Handle<eng::GameObject> victoryPanel;
    eng::Handle<eng::GameObject> DaunViDictatePanel;

    virtual void ShowQuestionPanel() = 0;
    virtual void HideQuestionPanel() = 0;
    virtual void ShowBossQuestionPanel() = 0;
    virtual void HideBossQuestionPanel() = 0;
    virtual void RefreshQuestionPanel(const Question& questionToDisplay) = 0;
    virtual void RefreshBossQuestionPanel(const FourAnswersQuestion& questionToDisplay) = 0;
    virtual void GameOver() = 0;
    virtual void UpdateHealth() = 0;
    virtual void UpdateScore() = 0;
    virtual void UpdateTimer(int counter) = 0;
    virtual void ToggleTimerVisuals(bool isVisible) = 0;
    virtual void RefreshCoinsUI() = 0;
    virtual void SetLoadingActive(bool state) = 0;
    virtual void ResetUI() = 0;
    virtual void refreshStartButtonAnimation() = 0;
    virtual void OnLanguageChange(const std::string& language) = 0;
    virtual void ReverseLanguageToggle() = 0;
    virtual void HideVictoryPanels() = 0;
    virtual void ShowRightAnswer(int points, int coins) = 0;
    virtual void ShowWrongAnswer() = 0;
    virtual void ShowTruth(const Question& question, bool timeOut) = 0;
    virtual void HideTruth() = 0;
    virtual void OnGameLost() = 0;
    virtual void ShowPause(bool visible) = 0;
    virtual void ShowLevel(int level, GameSubjectType subject, bool announce) = 0;
    virtual void DisplayBossWarning() = 0;
    // The combo badge: shown while right answers run in a row, hidden when the run breaks.
    virtual void DisplayCombo() = 0;
    virtual void HideCombo() = 0;
    // Login.
    virtual void OpenAuthentificationProblemPopUp() = 0;
    virtual void FBLogIn() = 0;
    virtual void AppleLogIn() = 0;
};

// The hero: walks, sits down when a countdown runs out, gets up, dies.
class GameHero : public eng::Component {
public:
    eng::Handle<eng::Armature> animator;

    virtual bool isSitting() const = 0;
    virtual void StartMoving() = 0;
    virtual void Stop() = 0;
    virtual void SitDown() = 0;
    virtual void SitUp(std::function<void()> OnComplete) = 0;
    virtual void Die(std::function<void()> OnComplete) = 0;
};

// The level's boss: comes in, wins or is defeated.
class GameBoss : public eng::Component {
public:
    eng::Handle<eng::Armature> animator;
    bool insertIntoEnvironment = false;  // arrives with the arena instead of walking in

    virtual void EnterScene(const glm::vec3& pos, eng::GameObject* parent, float timesScale) = 0;
    virtual eng::RoutineHandle StartGoingaToIdle(float timesScale) = 0;
    virtual void Victory(std::function<void()> onAnimationComplete, float timesScale) = 0;
    virtual void Defeat(std::function<void()> onDeath, float timesScale,
                        eng::AudioClipPtr customSound) = 0;
    virtual void MoveTo(const glm::vec3& endPos, float duration,
                        std::function<void()> OnComplete) = 0;
    virtual void ResetBoss() = 0;
    // How the hero dies once the boss has won.
    virtual void OnVictory() = 0;
};

// A scrolling strip (road, clouds, scenery) with at most one main segment.
class GameStrip : public eng::Component {
public:
    virtual void Initialise(bool isVisible) = 0;
    virtual void ChangePrefabs(std::vector<TemplateRef> newPrefabs,
                               std::vector<TemplateRef> newMainPartPrefabs) = 0;
    virtual void Move(float speed) = 0;
    virtual void SpawnMainPartNow(float unseenX) = 0;
    // The current main segment: whether there is one, whether it is a boss arena, its right edge.
    virtual bool hasMainPart() const = 0;
    virtual bool mainPartIsBoss() const = 0;
    virtual eng::Handle<eng::GameObject> mainPartRightEdge() const = 0;
};

// The news sign by the road.
class GameNews : public eng::Component {
public:
    virtual void ResetNews() = 0;
    virtual bool isSpriteVisible() const = 0;
};

// The reachability check before a download.
class GameConnection : public eng::Component {
public:
    virtual void DisplayNoConnection() = 0;
    virtual eng::Routine CheckConnection(std::function<void(bool)> connected, bool showLoading,
                                         std::function<void()> OnCheckEnd = nullptr) = 0;
};

// A feature that readies its screen when the manager initialises (the shop, the daily rewards).
class GameFeature : public eng::Component {
public:
    virtual void OnGameInitialise() = 0;
};

// The music and the effects the flow of a game plays.
class GameSounds : public eng::Component {
public:
    // The registered instance; null when there is none.
    static GameSounds* Current();

    eng::AudioClipPtr mainThemeDefault;
    eng::AudioClipPtr mainThemeBoss;
    eng::AudioClipPtr TimerTicking;
    eng::AudioClipPtr wrongAnswerSound;
    eng::AudioClipPtr rightAnswerSoundSound;
    eng::AudioClipPtr wrongAnswerSoundBoss;
    eng::AudioClipPtr rightAnswerSoundSoundBoss;
    eng::AudioClipPtr gameOverSound;
    eng::AudioClipPtr PelkoVictoryRunEndSound;

    virtual void PlaySound(const eng::AudioClipPtr& sound) = 0;
    virtual void StopLoopedSound() = 0;
    virtual void ChangeMainTheme(const eng::AudioClipPtr& clip, bool fade) = 0;
    virtual void ChangeMainThemeWithSecondTrackFade(const eng::AudioClipPtr& clip) = 0;
    virtual void StopMainTheme() = 0;

protected:
    // The first sounds of a scene register; a later one is not the current.
    void Register();
    void Unregister();
};

}  // namespace pelko
