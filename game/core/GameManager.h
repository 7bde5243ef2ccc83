#pragma once
// The hub of the quiz scene: the life of a game from the menu to game over, the question
// download, the question flow with its countdown and scoring, and the boss encounter.
//
// One per scene, reached through GameManager::Instance(). Its references are wired by the scene
// builder (game/scene) as a designer wires a scene; the manager creates and destroys only the
// hero and the level's boss.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "game/core/GameData.h"
#include "game/core/GameSubjectType.h"
#include "game/core/Questions.h"
#include "game/core/SceneRoles.h"
#include "game/core/StatementMemory.h"

namespace pelko {

class LoginManager;

// Why the last game ended (shown on the game-over screen).
enum class GameEndReason { None, TimeOut, NoHealth, BossWon };

class GameManager : public eng::Component {
public:
    GameManager();
    ~GameManager() override;

    // The registered instance; null when there is none.
    static GameManager* Instance();

    // ---- wired by the scene ----
    eng::Handle<GameUi> ui_Manager;
    std::shared_ptr<GameData> gameData;
    std::string SampleJson;  // a document kept in the scene (not read by the flow)
    eng::Handle<GameHero> pelko;
    eng::Handle<eng::GameObject> pelkoStartPos;
    eng::Handle<eng::GameObject> bossParent;
    eng::Handle<eng::GameObject> bossEndPos;
    eng::Handle<GameStrip> road;
    eng::Handle<GameStrip> clouds;
    eng::Handle<GameStrip> environment;
    eng::Handle<eng::GameObject> BackgroundParent;
    eng::Handle<GameNews> news;
    eng::Handle<GameBoss> currentBoss;
    // Managers of later features: used only when the scene has them.
    eng::Handle<GameFeature> shopManager;
    eng::Handle<GameConnection> connectionChecker;
    eng::Handle<LoginManager>
        loginManager;  // kept for the online screens; the manager never calls it
    eng::Handle<GameFeature> dailyRewards;
    eng::Handle<eng::GameObject> leftBound;
    eng::Handle<eng::GameObject> rightBound;
    bool UseSampleJson = false;
    // Web server whose Date header gives the network time; empty: the device clock only.
    std::string networkTimeSource;
    eng::Event<> OnManagerResetEvent;
    eng::Event<> OnQuitEvent;
    // Font phrases: other code asks the localization for the current font under these names.
    std::string GeoSwappedLatinTTF = "GeoSwappedLatinTTF";
    std::string CustomGeorgianTTF = "CustomGeorgianTTF";
    std::string Geo1TTF = "Geo1TTF";
    std::string geoBauhausTTF = "geoBauhausTTF";
    std::string AlkLifeTTF = "AlkLifeTTF";
    std::string GeoSwappedLatinRich = "GeoSwappedLatinRich";
    std::string GeoPlusLatinRich = "GeoPlusLatinRich";
    std::string CustomGeorgianRich = "CustomGeorgianRich";
    std::string Geo1NormalRich = "Geo1NormalRich";
    std::string AlkLifeRich = "AlkLifeRich";

    // ---- state ----
    bool gameActive() const { return gameActive_; }
    bool isMoving() const { return isMoving_; }
    bool isBossFight() const { return isBossFight_; }
    bool isInLaunchState() const { return isInLaunchState_; }
    bool goToMainMenuLocked() const { return goToMainMenuLocked_; }
    void SetgoToMainMenuLocked(bool value) { goToMainMenuLocked_ = value; }
    const std::shared_ptr<Question>& currentQuestion() const { return currentQuestion_; }
    const std::shared_ptr<FourAnswersQuestion>& currentBossQuestion() const {
        return currentBossQuestion_;
    }
    int healthCount() const { return healthCount_; }
    GameSubjectType currSubject() const { return currSubject_; }
    int currentGameCoinsCount() const { return currentGameCoinsCount_; }
    float remainingQuestionTimer() const { return remainingQuestionTimer_; }
    int score() const { return score_; }
    int rightAnswersComboCount() const { return rightAnswersComboCount_; }
    const std::shared_ptr<LevelQuestions>& levelQuestionsToUse() const {
        return levelQuestionsToUse_;
    }
    const std::shared_ptr<BossQuestions>& bossQuestionsToUse() const { return bossQuestionsToUse_; }
    bool timerRunning() const { return static_cast<bool>(timerCoroutine_); }
    GameEndReason endReason() const { return endReason_; }
    // The level of the running game, from 1; each beaten boss adds one.
    int levelNumber() const { return levelNumber_; }
    // While the truth of a missed statement is on screen the game holds: the hero does not
    // walk on and the game-over screen waits.
    bool revealingTruth() const { return static_cast<bool>(truthRoutine_); }
    // The best final score ever, kept under a key of its own; newBestScore() tells whether the
    // last game set it.
    static int BestScore();
    bool newBestScore() const { return newBestScore_; }
    // A pause stops game time (the countdown, the world, the boss) until Resume.
    bool paused() const { return paused_; }
    void Pause();
    void Resume();
    bool waitingForBoss() const { return static_cast<bool>(waitForBossCoroutine_); }
    // How many times its usual pace the world moves now: above 1 while it hurries the boss
    // arena in (bossArenaApproachDuration), 1 otherwise.
    float worldSpeedScale() const;

    // ---- the game ----
    void Initialise();
    void StartGame(GameSubjectType gameType);
    void RestartLastGame();
    void ResetManager();
    void RespawnCharacter();
    void ChangeSubject(GameSubjectType newSubject);
    void ReandomiseCurrentSubject();
    void RespawnLevel(bool initialise);
    void SpawnNewBackground();
    void ClearBackgroud(bool disable);
    void SetHealth(int healthAmount);
    void SetMoving(bool state);
    void EndGame();
    void GameOver(eng::AudioClipPtr customSound = nullptr);
    void Quit();
    void ReloadScene();

    // ---- content download ----
    void FetchRemoteData();
    eng::Routine FetchData();
    eng::Routine FetchAllJsons(std::function<void(bool)> status);
    // A document with a fault gives nullptr: it is refused whole, never used in part.
    std::shared_ptr<LevelQuestions> ParseCategoryJson(const std::string& json);
    std::shared_ptr<BossQuestions> ParseBossJson(const std::string& json);
    // The bundled copy's address of a relative document address; empty when it has none.
    std::string BundledTwin(const std::string& address) const;
    // The content folder shipped with the game: a faulty download falls back to its documents.
    std::filesystem::path bundledContent;
    bool downloading() const { return static_cast<bool>(fetchRoutine_); }

    // ---- question flow ----
    void DisplayQuestion();
    void QuestionAnswered(bool yesNo);
    void StartQuerstionTimer();
    void StopQuestionTimer(bool wasTimeOut);
    int CalculateNewScore(bool isRight, bool isBoss);
    void HealthLost();
    void SendQuestion();

    // ---- boss encounter ----
    eng::Routine WaitForBoss();
    void SendBossQuestion();
    void BossQuestionAnswered(bool isCorrect);
    void GoToNextLevel(eng::AudioClipPtr customSound = nullptr);
    eng::Routine NextLevelSequence(eng::AudioClipPtr customSound);

    // The network time: the last time fetched from networkTimeSource moved on by the time since,
    // or the device clock while none has arrived. Never waits: the fetch runs in the background
    // (started by Initialise) and a missing or slow answer leaves the device clock.
    std::chrono::system_clock::time_point now() const;
    bool nowIsNetworkTime() const { return networkTime_.has_value(); }
    void RefreshNetworkTime();

    // The hero moved back and the world scrolls (the per-frame step and the walk back).
    void MoveWorld();

    // What the player has met of the current subject's statements, and the statements missed
    // (answered wrongly or timed out) in this game, in the order missed, for the game-over card.
    const StatementMemory* statementMemory() const { return memory_.get(); }
    const std::vector<std::shared_ptr<Question>>& missedThisGame() const { return missedThisGame_; }

    // Asked as a lost game's score is reported: the record of the session up to this game's
    // end (JSON), which the report carries so that a score service can play it again. Set by
    // the recorder beside the scene; unset, reports go without one.
    std::function<std::string()> recordOfEndingGame;

    // Fired when a game is lost and the game-over screen shows (for the bot and tests).
    eng::Event<>& OnGameOver() { return onGameOver_; }
    // Fired when a new level starts after a beaten boss.
    eng::Event<>& OnNextLevel() { return onNextLevel_; }
    // Fired when a countdown runs out.
    eng::Event<>& OnTimeOut() { return onTimeOut_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    eng::Routine QuestiinTimerRoutine();
    void RevealTruth(bool timeOut);
    eng::Routine TruthRevealRoutine(float seconds);
    void AnnounceLevel();
    void SetScore(int value);
    void RewardRightAnswer(bool isBoss);
    void SetRightAnswersComboCount(int value);
    void SetCurrentQuestion(std::shared_ptr<Question> q);
    void SetCurrentBossQuestion(std::shared_ptr<FourAnswersQuestion> q);
    void SetCurrentGameCoinsCount(int value) { currentGameCoinsCount_ = value; }
    // Into the open transaction of the answer: the subject's memory of the current statement.
    void RememberAnswer(bool right);
    const GameData::CategoryData* CurrentCategory() const;
    // Starts the hurry that brings the arena `distance` units to its stop in time, easing back
    // to the usual pace before the stop when `easeOut`; returns the seconds the arrival takes.
    float BeginArenaApproach(float distance, bool easeOut);
    void EndArenaApproach();

    bool gameActive_ = false;
    // The language the records' documents were downloaded in (their good copy for it).
    std::string downloadedLanguage_;
    bool isMoving_ = false;
    bool isBossFight_ = false;
    bool isInLaunchState_ = true;
    bool goToMainMenuLocked_ = false;
    std::shared_ptr<Question> currentQuestion_;
    std::shared_ptr<FourAnswersQuestion> currentBossQuestion_;
    int healthCount_ = 0;
    GameSubjectType currSubject_ = GameSubjectType::POLITIKA;
    int currentGameCoinsCount_ = 0;
    float remainingQuestionTimer_ = 0.0f;
    std::shared_ptr<LevelQuestions> levelQuestionsToUse_;
    std::shared_ptr<BossQuestions> bossQuestionsToUse_;
    std::unique_ptr<StatementMemory> memory_;
    int currentQuestionIndex_ = -1;
    std::vector<std::shared_ptr<Question>> missedThisGame_;
    eng::RoutineHandle timerCoroutine_;
    eng::RoutineHandle waitForBossCoroutine_;
    eng::RoutineHandle fetchRoutine_;
    eng::RoutineHandle fetchAllRoutine_;
    int score_ = 0;
    int rightAnswersComboCount_ = 0;
    bool registered_ = false;
    std::optional<std::chrono::system_clock::time_point> networkTime_;
    std::chrono::steady_clock::time_point networkTimeTakenAt_;
    eng::RoutineHandle timeRoutine_;
    eng::RoutineHandle truthRoutine_;
    bool moveAfterTruth_ = false;
    bool gameOverAfterTruth_ = false;
    GameEndReason endReason_ = GameEndReason::None;
    int levelNumber_ = 0;
    bool newBestScore_ = false;
    // The lost game's score waits for the game-over screen, after the last answer's penalty.
    bool finalScoreToReport_ = false;
    // With the game's record when the record can show the game's end (not a scene torn down
    // in the middle of it).
    void ReportFinalScore(bool withRecord = true);
    bool paused_ = false;
    float timeScaleBeforePause_ = 1.0f;
    // The arena's hurried way in: the speed scale it ramps up to, the game time it has run and
    // the arrival it was planned for, and the arena's right edge, which the world never carries
    // past rightBound.
    float approachScale_ = 1.0f;
    float approachElapsed_ = 0.0f;
    float approachArrival_ = 0.0f;
    bool approachEaseOut_ = false;
    eng::Handle<eng::GameObject> approachEdge_;
    eng::Event<> onGameOver_;
    eng::Event<> onNextLevel_;
    eng::Event<> onTimeOut_;
};

}  // namespace pelko
