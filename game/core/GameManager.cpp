/*
 * Runs a game from the menu to the game-over screen: world movement, questions with their
 * countdown, health, score, the boss encounter and the next level. StartGame sets up a subject and
 * starts WaitForBoss; wrong answers and time-outs lead into SetHealth, which decides between
 * walking on and losing; GoToNextLevel starts the cycle again with another subject. ResetManager
 * puts things back for the menu. Routine handles also act as state, so a handle must be cleared
 * before code that tests it runs. FetchData brings the question documents, and StartGame refuses a
 * subject without them.
 */
#include "game/core/GameManager.h"

#include "game/core/Saturating.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/json/Json.h"
#include "engine/loc/Localization.h"
#include "engine/net/HttpService.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Input.h"
#include "engine/services/ServiceRegistry.h"
#include "engine/text/AssetsDir.h"
#include "game/core/AppData.h"
#include "game/core/Constants.h"
#include "game/core/ListExtensions.h"
#include "game/core/NetworkTime.h"
#include "game/core/SceneRoles.h"

namespace pelko {
namespace {

// Set by the first manager to wake and cleared by OnDestroy or the destructor. Both compare it
// with this, so a duplicate that goes away leaves the registered one in place.
GameManager* g_instance = nullptr;

// The player data key of the best final score.
constexpr std::string_view kBestScoreKey = "BestScore";

GameSounds* Sound() {
    return GameSounds::Current();
}

// The vibration setting shakes the controller in the player's hands (a desktop has no motor of
// its own): a wrong answer, and harder the hits between the hero and a boss.
constexpr float kWrongAnswerRumble = 0.5f;
constexpr int kWrongAnswerRumbleMs = 200;
constexpr float kBossHitRumble = 0.9f;
constexpr int kBossHitRumbleMs = 400;

void Vibrate(float strength, int ms) {
    if (AppData::Vibration()) eng::Input::Rumble(strength, ms);
}

std::string CurrentLanguageName() {
    eng::Localization* loc = eng::Localization::Current();
    return loc ? loc->CurrentLanguage() : std::string();
}

bool IsKnownLanguage(const std::string& language) {
    eng::Localization* loc = eng::Localization::Current();
    return loc && !language.empty() && loc->HasLanguage(language);
}

}  // namespace

GameManager::GameManager() = default;

GameManager::~GameManager() {
    if (g_instance == this) g_instance = nullptr;
}

GameManager* GameManager::Instance() {
    return g_instance;
}

// The first manager registers itself. A later one asks the scene to destroy it, yet still runs on
// to the frame rate line; registered_ is not set for it here, which keeps it from adding a quit
// listener.
void GameManager::Awake() {
    if (!g_instance) {
        g_instance = this;
        registered_ = true;
    } else if (g_instance != this) {
        eng::Log::Info("GameManager Already Exists!");
        scene().Destroy(this);
    }
    eng::Time::SetTargetFrameRate(60);
    // One pointer drives the game: the input layer follows only the first finger.
    if (registered_) {
        if (eng::Engine* engine = eng::Engine::Current()) {
            engine->OnQuit().AddListener(
                [this] {
                    // Registered listeners, such as the one that forgets a language whose
                    // download failed.
                    OnQuitEvent.Invoke();
                },
                LifeToken());
        }
    }
}

void GameManager::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
    ReportFinalScore(false);  // the services outlive the scene
    // A scene reloaded during a pause must not leave the next one frozen.
    if (paused_) eng::Time::SetTimeScale(timeScaleBeforePause_);
}

// The reset comes first and gives the menu a hidden hero and cleared counters. The stored language
// is then applied if the localization knows it and there is a UI; otherwise nothing is chosen
// here.
void GameManager::Start() {
    ResetManager();
    std::string stored = AppData::CurrentLanguage();
    if (IsKnownLanguage(stored) && ui_Manager) ui_Manager->OnLanguageChange(stored);
}

void GameManager::Update() {
    if (gameActive_ && isMoving_) MoveWorld();
}

void GameManager::MoveWorld() {
    if (!gameData) return;
    float scale = 1.0f;
    if (approachEdge_) {
        approachElapsed_ += eng::Time::DeltaTime();
        scale = worldSpeedScale();
        // The last step of the hurry lands the arena's edge on the bound instead of past it.
        const float dx = eng::Time::DeltaTime() * gameData->envMoveSpeed * scale;
        const float left = approachEdge_->transform().Position().x -
                           (rightBound ? rightBound->transform().Position().x : 0.0f);
        // With 0.02 left and a step of 0.05 the factor is 0.0201 / 0.05 = 0.402. The extra 0.0001
        // carries the edge just past the bound, because WaitForBoss goes on waiting while the
        // edge's x is still greater than the bound's.
        if (rightBound && dx > left && left > 0.0f) scale *= std::min(1.0f, (left + 1e-4f) / dx);
        // The hero's steps keep up with the ground.
        if (pelko && pelko->animator) pelko->animator->SetPlaybackSpeed(scale);
    }
    if (environment) environment->Move(gameData->envMoveSpeed * scale);
    if (road) road->Move(gameData->roadMoveSpeed * scale);
    if (clouds) clouds->Move(gameData->cloudsMoveSpeed * scale);
}

namespace {
// Seconds over which the world eases into its hurry, and out of it back to its usual pace before
// the stop, so that it gathers pace and slows instead of jumping between them.
constexpr float kApproachRamp = 0.4f;

// A ramp takes at most half the duration, so easing in and easing out fit without overlapping: 3
// seconds give a ramp of 0.4, 0.6 seconds give 0.3.
float ApproachRamp(float duration) {
    return std::min(kApproachRamp, duration * 0.5f);
}

float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
}  // namespace

// Blends from 1 up to approachScale_ and, when easing out, back to 1 by approachArrival_; the
// smaller of the two curves wins. With a top of 2 and a ramp of 0.4, the scale 0.2 seconds in is
// 1.5. Outside a hurry it is 1.
float GameManager::worldSpeedScale() const {
    if (!approachEdge_ || !gameData) return 1.0f;
    const float ramp = ApproachRamp(gameData->bossArenaApproachDuration);
    if (!(ramp > 0.0f)) return approachScale_;
    float blend = SmoothStep(approachElapsed_ / ramp);
    if (approachEaseOut_)
        blend = std::min(blend, SmoothStep((approachArrival_ - approachElapsed_) / ramp));
    return 1.0f + (approachScale_ - 1.0f) * blend;
}

float GameManager::BeginArenaApproach(float distance, bool easeOut) {
    const float speed = gameData ? gameData->envMoveSpeed : 0.0f;
    // Written as a negation so that NaN is caught too. A world that stands still cannot bring the
    // arena in, and its speed is a divisor below.
    if (!(speed > 0.0f)) return 0.0f;
    const float usual = std::abs(distance) / speed;
    if (!(distance > 0.0f)) return usual;
    const float want = gameData->bossArenaApproachDuration;
    // Less motion: the world keeps its usual pace into the arena.
    if (!(want > 0.0f) || usual <= want || AppData::ReducedMotion()) return usual;
    // Each ramp of r seconds covers (k - 1) * r / 2 seconds' worth of the usual pace less than
    // k would throughout: k * T - (k - 1) * c = usual, with c = r / 2 per ramp.
    const float c = ApproachRamp(want) * (easeOut ? 1.0f : 0.5f);
    // c is at most half of want, so the divisor stays above zero.
    float k = (usual - c) / (want - c);
    // The inner max keeps the upper bound at 1 or more, since std::clamp needs its bounds in
    // order. A configured maximum of 0.5 thus means no hurry.
    k = std::clamp(k, 1.0f, std::max(1.0f, gameData->bossArenaMaxSpeedScale));
    approachScale_ = k;
    approachElapsed_ = 0.0f;
    // Worked out from the clamped k, so the result is the time the world will need at that pace,
    // which can be longer than the time wanted.
    approachArrival_ = (usual + (k - 1.0f) * c) / k;
    approachEaseOut_ = easeOut;
    approachEdge_ = environment && environment->hasMainPart() ? environment->mainPartRightEdge()
                                                              : eng::Handle<eng::GameObject>();
    return approachArrival_;
}

// The edge handle marks a running hurry, so the hero's playback speed is put back before the
// handle is cleared. When no hurry ran, the animator is left alone.
void GameManager::EndArenaApproach() {
    if (approachEdge_ && pelko && pelko->animator) pelko->animator->SetPlaybackSpeed(1.0f);
    approachEdge_.Reset();
    approachScale_ = 1.0f;
    approachElapsed_ = 0.0f;
    approachArrival_ = 0.0f;
}

// ---------------------------------------------------------------- the game

void GameManager::Initialise() {
    // A call on an unregistered duplicate is passed to the registered manager, so the work lands
    // in the object that others reach through Instance().
    GameManager* gm = g_instance ? g_instance : this;
    if (!gm->isActiveAndEnabled()) {
        eng::Log::Warning("GameManager: Initialise on an inactive manager; no download started");
        return;
    }
    gm->RefreshNetworkTime();
    if (gm->shopManager) gm->shopManager->OnGameInitialise();
    if (gm->dailyRewards) gm->dailyRewards->OnGameInitialise();
    if (IAchievementChecker* achievements = AppData::AchievementChecker())
        achievements->RefreshAchievementsUI();
    gm->FetchRemoteData();
}

// Without a fetched time this is the device clock. With one, the time passed since is added from
// the steady clock, so changing the device's clock during a session does not shift the result.
std::chrono::system_clock::time_point GameManager::now() const {
    if (!networkTime_) return std::chrono::system_clock::now();
    auto since = std::chrono::steady_clock::now() - networkTimeTakenAt_;
    return *networkTime_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(since);
}

void GameManager::RefreshNetworkTime() {
    if (networkTimeSource.empty() || timeRoutine_) return;
    eng::Handle<GameManager> self = this;
    std::function<void(std::optional<std::chrono::system_clock::time_point>)> done =
        [self](std::optional<std::chrono::system_clock::time_point> t) {
            if (!self || !t) return;
            self->networkTime_ = t;
            self->networkTimeTakenAt_ = std::chrono::steady_clock::now();
        };
    eng::Routine fetch = FetchNetworkTime(networkTimeSource, std::move(done));
    timeRoutine_ = StartRoutine(std::move(fetch), "NetworkTime");
}

// Checks the subject and its questions before it changes state, so those refusals leave the
// manager as it was. After that the order counts: the subject is set before the level, which reads
// it, and health is set before gameActive_ is raised, which on a fresh start keeps SetHealth out
// of its losing branch.
void GameManager::StartGame(GameSubjectType gameType) {
    if (!gameData || !gameData->categories.Contains(gameType)) {
        eng::Log::Error("GameManager: no subject " + ToString(gameType) + " to start");
        return;
    }
    const GameData::CategoryData& c = gameData->categories.At(gameType);
    // A subject whose documents never arrived has nothing to ask and does not start. The
    // loading cover normally prevents this.
    if (!c.categoryQuestins || c.categoryQuestins->Questions.empty() || !c.bossQuestins ||
        c.bossQuestins->Questions.empty()) {
        eng::Log::Error("GameManager: the questions of " + ToString(gameType) +
                        " have not been downloaded; the game does not start");
        return;
    }
    endReason_ = GameEndReason::None;
    newBestScore_ = false;
    levelNumber_ = 1;
    missedThisGame_.clear();
    ChangeSubject(gameType);
    RespawnLevel(true);
    if (road) {
        road->Initialise(true);
        road->gameObject().SetActive(true);
    }
    if (environment) environment->gameObject().SetActive(true);
    if (news) {
        news->gameObject().SetActive(true);
        news->ResetNews();
    }
    // The starting amount plus the stored extras, saturating instead of wrapping: 3 and 2 give 5.
    // HealthLost later takes from both.
    SetHealth(SaturatingAdd(gameData->startHealthAmount, AppData::extraHealthCount()));
    if (Sound()) Sound()->ChangeMainTheme(Sound()->mainThemeDefault, false);
    SetScore(0);
    if (ui_Manager) ui_Manager->ToggleTimerVisuals(false);
    if (pelko) pelko->gameObject().SetActive(true);
    gameActive_ = true;
    SetMoving(true);
    // A wait left from an earlier game is stopped first, or two of them would each bring in a boss
    // arena.
    if (waitForBossCoroutine_) {
        StopRoutine(waitForBossCoroutine_);
        waitForBossCoroutine_.Reset();
    }
    if (ui_Manager) {
        ui_Manager->UpdateScore();
        ui_Manager->RefreshCoinsUI();
    }
    waitForBossCoroutine_ = StartRoutine(WaitForBoss(), "WaitForBoss");
    AnnounceLevel();
}

void GameManager::AnnounceLevel() {
    if (ui_Manager) ui_Manager->ShowLevel(levelNumber_, currSubject_, true);
}

void GameManager::RestartLastGame() {
    StartGame(currSubject_);
}

// Ends what is running and returns the scene to its menu state. The score is reported first
// because it is set to 0 further down. StopAllRoutines also hits a running question download. The
// handles are cleared after it, so that later tests, such as the one for the truth in SetMoving,
// do not take a stopped routine for a running one.
void GameManager::ResetManager() {
    // Leaving for the menu ends the game: a game left marked active would keep the next one
    // from starting (and undo the guard of a subject without questions).
    // A lost game left before its game-over screen still reaches the leaderboard.
    ReportFinalScore();
    gameActive_ = false;
    StopAllRoutines();
    fetchRoutine_.Reset();
    timerCoroutine_.Reset();
    truthRoutine_.Reset();
    moveAfterTruth_ = false;
    gameOverAfterTruth_ = false;
    if (paused_) {
        paused_ = false;
        eng::Time::SetTimeScale(timeScaleBeforePause_);
    }
    // Set directly instead of through SetMoving, which returns early while health is below 0 and
    // would otherwise animate a hero that is replaced further down.
    isMoving_ = false;
    isBossFight_ = false;
    if (waitForBossCoroutine_) StopRoutine(waitForBossCoroutine_);
    waitForBossCoroutine_.Reset();
    EndArenaApproach();
    if (Sound()) {
        Sound()->StopMainTheme();
        Sound()->StopLoopedSound();
    }
    // Listeners hear of the reset before the scenery is hidden and the hero and boss are
    // destroyed, so they still find the old objects.
    OnManagerResetEvent.Invoke();
    if (road) road->gameObject().SetActive(false);
    if (clouds) clouds->gameObject().SetActive(false);
    if (environment) environment->gameObject().SetActive(false);
    ClearBackgroud(true);
    SetScore(0);
    SetRightAnswersComboCount(0);
    currentGameCoinsCount_ = 0;
    if (news) {
        news->ResetNews();
        news->gameObject().SetActive(false);
    }
    if (currentBoss) currentBoss->ResetBoss();
    StopQuestionTimer(false);
    if (ui_Manager) ui_Manager->ResetUI();
    RespawnCharacter();
    if (currentBoss) {
        scene().Destroy(&currentBoss->gameObject());
        currentBoss.Reset();
    }
    if (ui_Manager) ui_Manager->RefreshCoinsUI();
}

// Destroys the old hero and creates the selected one, hidden until StartGame shows him. When a
// later step fails there is no hero at all, which is why other methods test pelko before use.
void GameManager::RespawnCharacter() {
    if (pelko) {
        scene().Destroy(&pelko->gameObject());
        pelko.Reset();
    }
    if (!gameData) return;
    const GameData::ShopItemDataTab* tab = gameData->shopItems.Find(shopTabsTypes::Character);
    if (!tab || tab->TabData.empty()) {
        eng::Log::Error("GameManager: the configuration has no playable character");
        return;
    }
    int index = eng::Prefs::GetInt(std::string(Constants::lastSelectedItemIndexPrefsTag) +
                                       std::to_string(static_cast<int>(shopTabsTypes::Character)),
                                   0);
    // A stored selection outside the list (an older shop) falls back to the first.
    if (index < 0 || index >= static_cast<int>(tab->TabData.size())) index = 0;
    const TemplateRef& prefab = tab->TabData[static_cast<std::size_t>(index)].prefab;
    const eng::Template* t =
        eng::Engine::Current() ? eng::Engine::Current()->Templates().Find(prefab.name) : nullptr;
    if (!t) {
        eng::Log::Error("GameManager: no character template \"" + prefab.name + "\"");
        return;
    }
    glm::vec3 pos = pelkoStartPos ? pelkoStartPos->transform().Position() : t->position;
    eng::GameObject* hero = scene().Instantiate(*t, pos, t->rotation, nullptr);
    if (!hero) return;
    pelko = hero->GetComponent<GameHero>();
    if (!pelko) eng::Log::Error("GameManager: the character \"" + prefab.name + "\" has no hero");
    hero->SetActive(false);
}

const GameData::CategoryData* GameManager::CurrentCategory() const {
    return gameData ? gameData->categories.Find(currSubject_) : nullptr;
}

// Points the question sources at the new subject and readies the first question of both kinds. The
// documents are held by shared pointer, so a download that replaces them in gameData leaves the
// lists of the current game alive. Shuffling the boss list changes the same object that gameData
// holds.
void GameManager::ChangeSubject(GameSubjectType newSubject) {
    currSubject_ = newSubject;
    const GameData::CategoryData* c = CurrentCategory();
    if (!c) {
        eng::Log::Error("GameManager: no subject " + ToString(newSubject));
        return;
    }
    levelQuestionsToUse_ = c->categoryQuestins;
    // The statements come in the order the player's memory of the subject keeps, not a fresh
    // shuffle: none twice before all are met, the missed ones back in a few games.
    memory_.reset();
    currentQuestionIndex_ = -1;
    if (levelQuestionsToUse_) {
        std::vector<std::string> texts;
        texts.reserve(levelQuestionsToUse_->Questions.size());
        // Text i belongs to question i, because SendQuestion uses the position from the memory to
        // pick from this list. A null entry becomes an empty text to keep the positions aligned.
        for (const auto& q : levelQuestionsToUse_->Questions)
            texts.push_back(q ? q->QuestionDescription : std::string());
        memory_ = std::make_unique<StatementMemory>(newSubject, texts, eng::Random::Global());
        memory_->BeginGame();
    }
    bossQuestionsToUse_ = c->bossQuestins;
    if (bossQuestionsToUse_) ListExtensions::Shuffle(bossQuestionsToUse_->Questions);
    SendQuestion();
    SendBossQuestion();
    if (clouds) {
        clouds->Initialise(c->useClouds);
        clouds->gameObject().SetActive(true);
    }
    SpawnNewBackground();
}

void GameManager::ReandomiseCurrentSubject() {
    // The next level brings a new subject: one of the others, never the one just beaten.
    std::vector<GameSubjectType> others;
    for (GameSubjectType t : kAllGameSubjectTypes)
        if (t != currSubject_) others.push_back(t);
    if (others.empty()) return;
    int i = eng::Random::Global().Range(0, static_cast<int>(others.size()));
    ChangeSubject(others[static_cast<std::size_t>(i)]);
}

// A new game passes true and has the environment initialised again. The next level passes false,
// so the prefab lists are exchanged without that step.
void GameManager::RespawnLevel(bool initialise) {
    if (currentBoss) {
        scene().Destroy(&currentBoss->gameObject());
        currentBoss.Reset();
    }
    const GameData::CategoryData* c = CurrentCategory();
    if (!c) return;
    if (environment) {
        environment->ChangePrefabs(c->LevelPrefabs, c->MainPrefabs);
        if (initialise) environment->Initialise(true);
    }
    if (c->Bosses.empty()) {
        eng::Log::Error("GameManager: the subject " + ToString(currSubject_) + " has no boss");
        return;
    }
    TemplateRef bossRef = c->BossPrefab();
    const eng::Template* t =
        eng::Engine::Current() ? eng::Engine::Current()->Templates().Find(bossRef.name) : nullptr;
    if (!t) {
        eng::Log::Error("GameManager: no boss template \"" + bossRef.name + "\"");
        return;
    }
    float x = bossParent ? bossParent->transform().Position().x : t->position.x;
    eng::GameObject* boss = scene().Instantiate(*t, glm::vec3(x, t->position.y, t->position.z),
                                                t->rotation, bossParent.Get());
    if (!boss) return;
    currentBoss = boss->GetComponent<GameBoss>();
    if (!currentBoss)
        eng::Log::Error("GameManager: the boss template \"" + bossRef.name + "\" has no boss");
}

// ClearBackgroud empties the parent first, so backgrounds do not pile up from level to level. A
// reset also switches the parent off, and this method switches it on again.
void GameManager::SpawnNewBackground() {
    ClearBackgroud(false);
    const GameData::CategoryData* c = CurrentCategory();
    if (!c || !BackgroundParent) return;
    if (!c->Backgrounds.empty()) {
        const TemplateRef& bg = ListExtensions::GetRandomElement(c->Backgrounds);
        scene().Instantiate(bg.name, BackgroundParent.Get());
    }
    BackgroundParent->SetActive(true);
}

void GameManager::ClearBackgroud(bool disable) {
    if (!BackgroundParent) return;
    auto children = BackgroundParent->transform().Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        scene().Destroy(&(*it)->gameObject());
    if (disable) BackgroundParent->SetActive(false);
}

// Decides what follows a change of health. During a running game 0 or less is a loss, and callers
// pass -1 to lose at once whatever health is left. In a boss fight the boss plays his victory;
// otherwise the hero dies, standing up first if he sits, and GameOver follows the animation.
// gameActive_ stays true meanwhile, which GameOver needs to store a best score. With health left
// the hero walks on, except in a boss fight.
void GameManager::SetHealth(int healthAmount) {
    healthCount_ = healthAmount;
    if (ui_Manager) ui_Manager->UpdateHealth();
    if (gameActive_ && healthCount_ <= 0) {
        // A reason set earlier stays: a time-out writes TimeOut before it calls here with -1.
        if (endReason_ == GameEndReason::None)
            endReason_ = isBossFight_ ? GameEndReason::BossWon : GameEndReason::NoHealth;
        if (ui_Manager) ui_Manager->OnGameLost();
        if (ui_Manager) {
            ui_Manager->HideQuestionPanel();
            ui_Manager->HideBossQuestionPanel();
        }
        EndGame();
        if (isBossFight_ && currentBoss) {
            eng::Handle<GameBoss> boss = currentBoss;
            // GameOver is not called in this branch. It is left to the boss, as Zemlar does by
            // running his GameOverCallback at the end of the chase.
            currentBoss->Victory(
                [boss] {
                    if (boss) boss->OnVictory();
                },
                1.0f);
            return;
        }
        if (!pelko) {
            GameOver(nullptr);
            return;
        }
        eng::Handle<GameManager> self = this;
        if (!pelko->isSitting()) {
            pelko->Die([self] {
                if (self) self->GameOver(nullptr);
            });
        } else {
            eng::Handle<GameHero> hero = pelko;
            // A reset during the sit-up can destroy the hero, so the callbacks hold handles and do
            // nothing once their object is gone.
            pelko->SitUp([self, hero] {
                if (!hero) return;
                hero->Die([self] {
                    if (self) self->GameOver(nullptr);
                });
            });
        }
        return;
    }
    if (isBossFight_) return;
    if (!pelko || !pelko->isSitting()) {
        SetMoving(true);
    } else {
        eng::Handle<GameManager> self = this;
        pelko->SitUp([self] {
            if (self) self->SetMoving(true);
        });
    }
}

// Below 0 the game is lost, and requests to walk or stop are ignored; 0 still passes. While the
// truth is on screen a request to walk is stored in moveAfterTruth_ and carried out by
// TruthRevealRoutine. A request to stop acts now and cancels a stored one.
void GameManager::SetMoving(bool state) {
    if (healthCount_ < 0) return;
    // The hero walks on once the player has read the truth.
    if (truthRoutine_) {
        moveAfterTruth_ = state;
        if (state) return;
    }
    isMoving_ = state;
    if (!pelko) return;
    if (state)
        pelko->StartMoving();
    else
        pelko->Stop();
}

// Runs twice for a lost game: from SetHealth while the game is active, and from GameOver after
// gameActive_ has dropped. The second pass ends at the gameActive_ test, so the sound is not
// repeated and the score is not queued again.
void GameManager::EndGame() {
    isMoving_ = false;
    if (ui_Manager) {
        ui_Manager->HideQuestionPanel();
        ui_Manager->HideBossQuestionPanel();
    }
    if (Sound()) Sound()->StopMainTheme();
    if (!gameActive_) return;
    if (!isBossFight_ && Sound()) Sound()->PlaySound(Sound()->gameOverSound);
    // The leaderboard keeps the final score of every lost game, when the player is signed in.
    // The losing answer's penalty comes after this point, so the report waits for the
    // game-over screen and carries the score that screen shows.
    if (auto* reg = eng::services::ServiceRegistry::Current();
        reg && reg->games && reg->games->IsInitialized())
        finalScoreToReport_ = true;
}

// Sends the score queued by EndGame. The flag drops before the other checks, so the calls from
// GameOver, ResetManager and OnDestroy together give at most one report for a lost game. When no
// record is asked for or none can be made, an empty text goes along.
void GameManager::ReportFinalScore(bool withRecord) {
    if (!finalScoreToReport_) return;
    finalScoreToReport_ = false;
    if (score_ <= 0) return;  // a game of no points takes no place on the board
    auto* reg = eng::services::ServiceRegistry::Current();
    if (!reg || !reg->games) return;
    const std::string record = withRecord && recordOfEndingGame ? recordOfEndingGame() : "";
    reg->games->ReportVerifiableScore(static_cast<std::int64_t>(score_), "PelkoLD", record);
}

// The best score is compared and stored while the game still counts as active, so a second call
// leaves newBestScore_ as it was. An equal score is no new best. In a boss fight the sound is
// played here, because EndGame leaves it out there and a boss may bring his own.
void GameManager::GameOver(eng::AudioClipPtr customSound) {
    goToMainMenuLocked_ = false;
    if (gameActive_) {
        newBestScore_ = score_ > BestScore();
        if (newBestScore_) eng::Prefs::SetInt(std::string(kBestScoreKey), score_);
    }
    ReportFinalScore();
    gameActive_ = false;
    // The game-over screen waits until the truth of the last statement has been read.
    if (truthRoutine_)
        gameOverAfterTruth_ = true;
    else if (ui_Manager)
        ui_Manager->GameOver();
    if (isBossFight_ && Sound())
        Sound()->PlaySound(customSound ? customSound : Sound()->gameOverSound);
    EndGame();
    onGameOver_.Invoke();
}

int GameManager::BestScore() {
    return eng::Prefs::GetInt(std::string(kBestScoreKey), 0);
}

// Freezes the game through the global time scale and keeps the earlier value, so Resume restores
// that rather than assuming 1. A second call is ignored; it would store the 0 and Resume would
// then leave the game frozen.
void GameManager::Pause() {
    if (!gameActive_ || paused_) return;
    paused_ = true;
    timeScaleBeforePause_ = eng::Time::TimeScale();
    eng::Time::SetTimeScale(0.0f);
    if (ui_Manager) ui_Manager->ShowPause(true);
}

void GameManager::Resume() {
    if (!paused_) return;
    paused_ = false;
    eng::Time::SetTimeScale(timeScaleBeforePause_);
    if (ui_Manager) ui_Manager->ShowPause(false);
}

// Must run before SetHealth and before SendQuestion: a set truthRoutine_ makes SetMoving and
// GameOver hold back, and currentQuestion_ must still be the statement just missed. With a
// duration of 0 no routine starts and nothing waits.
void GameManager::RevealTruth(bool timeOut) {
    float seconds = gameData ? gameData->truthRevealDuration : 0.0f;
    if (!(seconds > 0.0f) || !currentQuestion_) return;
    if (truthRoutine_) StopRoutine(truthRoutine_);
    moveAfterTruth_ = false;
    gameOverAfterTruth_ = false;
    if (ui_Manager) ui_Manager->ShowTruth(*currentQuestion_, timeOut);
    truthRoutine_ = StartRoutine(TruthRevealRoutine(seconds), "TruthReveal");
}

eng::Routine GameManager::TruthRevealRoutine(float seconds) {
    co_await eng::WaitForSeconds{seconds};
    // The handle goes first. Otherwise SetMoving(true) below would see a truth still showing and
    // store the request again, and the hero would stay where he is.
    truthRoutine_.Reset();
    if (ui_Manager) ui_Manager->HideTruth();
    if (moveAfterTruth_) {
        moveAfterTruth_ = false;
        SetMoving(true);
    }
    if (gameOverAfterTruth_) {
        gameOverAfterTruth_ = false;
        if (ui_Manager) ui_Manager->GameOver();
    }
}

void GameManager::Quit() {
    if (eng::Engine* engine = eng::Engine::Current()) engine->Quit();
}

void GameManager::ReloadScene() {
    if (eng::Engine* engine = eng::Engine::Current()) engine->ReloadScene();
}

// ---------------------------------------------------------------- setters

void GameManager::SetScore(int value) {
    // A penalty cannot push the score below 0: 30 minus 50 gives 0, and the missing 20 are not
    // owed later.
    score_ = value < 0 ? 0 : value;
    if (ui_Manager) ui_Manager->UpdateScore();
}

void GameManager::SetRightAnswersComboCount(int value) {
    rightAnswersComboCount_ = value;
    if (!ui_Manager) return;
    if (value != 0)
        ui_Manager->DisplayCombo();
    else
        ui_Manager->HideCombo();
}

void GameManager::SetCurrentQuestion(std::shared_ptr<Question> q) {
    currentQuestion_ = std::move(q);
    if (ui_Manager && currentQuestion_) ui_Manager->RefreshQuestionPanel(*currentQuestion_);
}

void GameManager::SetCurrentBossQuestion(std::shared_ptr<FourAnswersQuestion> q) {
    currentBossQuestion_ = std::move(q);
    if (ui_Manager && currentBossQuestion_)
        ui_Manager->RefreshBossQuestionPanel(*currentBossQuestion_);
}

// ---------------------------------------------------------------- content download

void GameManager::FetchRemoteData() {
    // A download still running in the old language is dropped, so it cannot land its
    // documents after the new language's.
    if (fetchAllRoutine_) StopRoutine(fetchAllRoutine_);
    if (fetchRoutine_) StopRoutine(fetchRoutine_);
    fetchRoutine_ = StartRoutine(FetchData(), "FetchData");
}

// Checks the connection, then runs FetchAllJsons as a routine of its own, whose handle
// FetchRemoteData can stop. The outcome comes back through a shared flag that starts as false, so
// a download that ends without reporting counts as failed. Without a connection checker the
// download is simply tried.
eng::Routine GameManager::FetchData() {
    if (ui_Manager) ui_Manager->SetLoadingActive(true);
    // Shared flags: a callback must never write into a routine that was stopped meanwhile.
    auto connected = std::make_shared<bool>(true);
    if (connectionChecker) {
        *connected = false;
        // Built as a named routine first: GCC 12 destroys a temporary callback written inside
        // the co_await expression twice.
        std::function<void(bool)> onResult = [connected](bool ok) { *connected = ok; };
        eng::Routine check =
            connectionChecker->CheckConnection(std::move(onResult), false, nullptr);
        co_await std::move(check);
    }
    if (!*connected) {
        if (connectionChecker) connectionChecker->DisplayNoConnection();
        co_return;
    }
    auto success = std::make_shared<bool>(false);
    std::function<void(bool)> onDone = [success](bool ok) { *success = ok; };
    eng::Routine all = FetchAllJsons(std::move(onDone));
    fetchAllRoutine_ = StartRoutine(std::move(all), "FetchAllJsons");
    co_await eng::WaitForRoutine(fetchAllRoutine_);
    if (*success) {
        if (ui_Manager) ui_Manager->SetLoadingActive(false);
        // The launch state ends once a download has succeeded with a known language stored. Until
        // then a failure clears the stored language; afterwards it turns the language switch back
        // instead.
        if (IsKnownLanguage(AppData::CurrentLanguage())) isInLaunchState_ = false;
        co_return;
    }
    // One shared listener, added again on every failure.
    OnQuitEvent.AddListener([] { AppData::SetCurrentLanguage(""); }, LifeToken());
    if (isInLaunchState_) {
        if (connectionChecker) connectionChecker->DisplayNoConnection();
        AppData::SetCurrentLanguage("");
    } else if (ui_Manager) {
        ui_Manager->ReverseLanguageToggle();
    }
}

// Fetches two documents per subject, one request after the other, into local maps. gameData is
// changed after the whole set has arrived, so a failure halfway leaves the old questions complete.
// Network and HTTP errors fail at once, while a document that arrives but does not parse may be
// replaced by a good copy. Each way out reports to status once.
eng::Routine GameManager::FetchAllJsons(std::function<void(bool)> status) {
    if (!gameData) {
        if (status) status(false);
        co_return;
    }
    OrderedMap<GameSubjectType, std::shared_ptr<LevelQuestions>> levels;
    OrderedMap<GameSubjectType, std::shared_ptr<BossQuestions>> bosses;
    for (const auto& [subject, record] : gameData->categories) {
        // The language is read again for each request.
        std::string language = CurrentLanguageName();
        const GameData::JsonData* data = record.jsonData.Find(language);
        if (!data) {
            eng::Log::Error(ToString(subject) + "\nno document address for the language \"" +
                            language + "\"");
            if (status) status(false);
            co_return;
        }
        auto request = co_await eng::HttpService::Get(data->JsonURL);
        if (request->isNetworkError || request->isHttpError) {
            eng::Log::Error(ToString(subject) + "\n" + request->error);
            if (status) status(false);
            co_return;
        }
        std::shared_ptr<LevelQuestions> level = ParseCategoryJson(request->body);
        // The copy in gameData may stand in if it was downloaded in the same language, which
        // downloadedLanguage_ records; otherwise questions of two languages would mix. The bundled
        // file is tried when that copy cannot be used, and is parsed by the same rules.
        if (!level) {
            // Refused whole, as a failed download: the copy this scene already holds for the
            // language, else the bundled one.
            if (downloadedLanguage_ == language && record.categoryQuestins) {
                level = record.categoryQuestins;
            } else if (std::string bundled = BundledTwin(data->JsonURL); !bundled.empty()) {
                auto again = co_await eng::HttpService::Get(bundled);
                if (!again->isNetworkError && !again->isHttpError)
                    level = ParseCategoryJson(again->body);
            }
            if (!level) {
                eng::Log::Error(ToString(subject) + "\nthe document " + data->JsonURL +
                                " has a fault and no good copy is at hand");
                if (status) status(false);
                co_return;
            }
            eng::Log::Warning(ToString(subject) + ": the document " + data->JsonURL +
                              " has a fault; a good copy is used instead");
        }
        levels.Insert(subject, std::move(level));

        // The language can change during the waits above, so the address is looked up anew.
        language = CurrentLanguageName();
        data = record.jsonData.Find(language);
        if (!data) {
            eng::Log::Error("no boss document address for the language \"" + language + "\"");
            if (status) status(false);
            co_return;
        }
        auto bossRequest = co_await eng::HttpService::Get(data->BossJsonURL);
        if (bossRequest->isNetworkError || bossRequest->isHttpError) {
            eng::Log::Error(bossRequest->error);
            if (status) status(false);
            co_return;
        }
        std::shared_ptr<BossQuestions> boss = ParseBossJson(bossRequest->body);
        if (!boss) {
            if (downloadedLanguage_ == language && record.bossQuestins) {
                boss = record.bossQuestins;
            } else if (std::string bundled = BundledTwin(data->BossJsonURL); !bundled.empty()) {
                auto again = co_await eng::HttpService::Get(bundled);
                if (!again->isNetworkError && !again->isHttpError)
                    boss = ParseBossJson(again->body);
            }
            if (!boss) {
                eng::Log::Error(ToString(subject) + "\nthe boss document " + data->BossJsonURL +
                                " has a fault and no good copy is at hand");
                if (status) status(false);
                co_return;
            }
            eng::Log::Warning(ToString(subject) + ": the boss document " + data->BossJsonURL +
                              " has a fault; a good copy is used instead");
        }
        bosses.Insert(subject, std::move(boss));
    }
    for (auto& [subject, record] : gameData->categories) {
        record.categoryQuestins = levels.At(subject);
        record.bossQuestins = bosses.At(subject);
    }
    downloadedLanguage_ = CurrentLanguageName();
    if (status) status(true);
}

std::string GameManager::BundledTwin(const std::string& address) const {
    // Only a relative address has a twin in the bundled folder; a file:// one is already there.
    if (bundledContent.empty() || address.empty() || address.find("://") != std::string::npos ||
        address.front() == '/')
        return {};
    std::error_code ec;
    auto file = std::filesystem::weakly_canonical(bundledContent / address, ec);
    if (ec) return {};
    return "file://" + file.string();
}

namespace {

// The caller refuses the whole document and falls back as for a failed download; a fault in
// the content is not a lost connection, so no panel opens for it.
void ReportParseError(const std::string& message, const char* where) {
    eng::Log::Error("Error Parsing: " + message + "\n  at GameManager::" + where);
}

}  // namespace

// Expects a bare array of strings, each a statement with its answer as the last character: "Ice is
// cold.T" gives "Ice is cold." and true, and a last character other than T gives false. The array
// is wrapped in an object under "questions" before it is parsed. An empty array is accepted here
// and turned away by StartGame.
std::shared_ptr<LevelQuestions> GameManager::ParseCategoryJson(const std::string& json) {
    auto result = std::make_shared<LevelQuestions>();
    try {
        eng::ordered_json doc =
            eng::ParseJsonText("{\"questions\":" + json + "}", "true/false document");
        const eng::ordered_json& list = doc.at("questions");
        if (!list.is_array()) throw std::runtime_error("questions: must be an array of strings");
        std::size_t i = 0;
        for (const eng::ordered_json& item : list) {
            if (!item.is_string())
                throw std::runtime_error("questions[" + std::to_string(i) +
                                         "]: must be a string, not " + eng::DescribeJsonType(item));
            const std::string& q = item.get_ref<const std::string&>();
            if (q.empty())
                throw std::runtime_error("questions[" + std::to_string(i) +
                                         "]: no answer character");
            auto question = std::make_shared<Question>();
            // The answer is the last byte; "T" is ASCII, so a multi-byte last character can
            // never read as true, and the statement keeps whole characters only.
            std::size_t cut = q.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(q[cut]) & 0xC0) == 0x80) --cut;
            // If the last character takes two bytes, such as C3 A9, cut moves back to the C3 and
            // both bytes leave the statement. cut then differs from size - 1, so the answer is
            // false. A text of one character gives an empty statement.
            question->QuestionDescription = q.substr(0, cut);
            question->Answer = q.back() == 'T' && cut == q.size() - 1;
            result->Questions.push_back(std::move(question));
            ++i;
        }
    } catch (const std::exception& e) {
        ReportParseError(e.what(), "ParseCategoryJson");
        return nullptr;  // refused whole: no statement of a faulty document is used
    }
    return result;
}

// Faults are of two kinds. A wrong type throws and refuses the whole document, while a question
// with fewer than four answers is dropped alone. The result can therefore be an empty list, which
// StartGame refuses. A missing or null text is no fault.
std::shared_ptr<BossQuestions> GameManager::ParseBossJson(const std::string& json) {
    auto result = std::make_shared<BossQuestions>();
    try {
        eng::ordered_json doc = eng::ParseJsonText("{\"questions\":" + json + "}", "boss document");
        const eng::ordered_json& list = doc.at("questions");
        if (!list.is_array()) throw std::runtime_error("questions: must be an array of objects");
        std::vector<std::shared_ptr<FourAnswersQuestion>> parsed;
        std::size_t i = 0;
        for (const eng::ordered_json& item : list) {
            std::string at = "questions[" + std::to_string(i++) + "]";
            if (!item.is_object()) throw std::runtime_error(at + ": must be an object");
            auto q = std::make_shared<FourAnswersQuestion>();
            auto text = item.find("text");
            if (text != item.end() && !text->is_null()) {
                if (!text->is_string()) throw std::runtime_error(at + ".text: must be a string");
                q->text = text->get<std::string>();
            }
            auto answers = item.find("answers");
            if (answers != item.end() && !answers->is_null()) {
                if (!answers->is_array())
                    throw std::runtime_error(at + ".answers: must be an array of strings");
                for (const eng::ordered_json& a : *answers) {
                    if (!a.is_string())
                        throw std::runtime_error(at + ".answers: must be an array of strings");
                    q->answers.push_back(a.get<std::string>());
                }
            }
            // The panel shows four answers; a question with fewer would show holes and could
            // not be answered rightly in every slot. It is left out and logged.
            if (q->answers.size() < 4) {
                eng::Log::Error("Error Parsing: " + at + ": a boss question needs four answers, " +
                                "this one has " + std::to_string(q->answers.size()) +
                                "; it is left out");
                continue;
            }
            parsed.push_back(std::move(q));
        }
        result->Questions = std::move(parsed);
    } catch (const std::exception& e) {
        ReportParseError(e.what(), "ParseBossJson");
        return nullptr;
    }
    return result;
}

// ---------------------------------------------------------------- question flow

void GameManager::DisplayQuestion() {
    // isBossFight_ picks the panel here and the duration in the countdown, so it has to be right
    // before a question is shown. WaitForBoss raises it and NextLevelSequence lowers it.
    if (ui_Manager) {
        if (isBossFight_)
            ui_Manager->ShowBossQuestionPanel();
        else
            ui_Manager->ShowQuestionPanel();
    }
    StartQuerstionTimer();
    if (news) news->ResetNews();
    SetMoving(false);
}

void GameManager::StartQuerstionTimer() {
    if (timerCoroutine_) {
        StopRoutine(timerCoroutine_);
        timerCoroutine_.Reset();
    }
    timerCoroutine_ = StartRoutine(QuestiinTimerRoutine(), "QuestiinTimerRoutine");
    if (ui_Manager) ui_Manager->ToggleTimerVisuals(true);
}

// Counts down once per frame until the value falls below 0, then calls StopQuestionTimer(true).
// The value lives in a member because CalculateNewScore multiplies by the seconds left. The
// display rounds up, so 29.3 shows as 30.
eng::Routine GameManager::QuestiinTimerRoutine() {
    if (!gameData) co_return;
    remainingQuestionTimer_ = static_cast<float>(isBossFight_ ? gameData->bossQuestinTimerDuration
                                                              : gameData->questinTimerDuration);
    float lastTick = remainingQuestionTimer_;
    bool isSitting = false;
    for (;;) {
        if (remainingQuestionTimer_ < 0.0f) {
            StopQuestionTimer(true);
            co_return;
        }
        if (ui_Manager)
            ui_Manager->UpdateTimer(static_cast<int>(std::ceil(remainingQuestionTimer_)));
        remainingQuestionTimer_ -= eng::Time::DeltaTime();
        // lastTick starts at the full time, so the first tick need not wait for a previous one;
        // later ones come DelayBeforeTicks apart. With a duration of 30, a start of 10 and a delay
        // of 1, the ticks fall near 10, 9 and 8 seconds left.
        if (remainingQuestionTimer_ <= gameData->TickStartTime &&
            lastTick - remainingQuestionTimer_ >= gameData->DelayBeforeTicks) {
            if (Sound()) Sound()->PlaySound(Sound()->TimerTicking);
            lastTick = remainingQuestionTimer_;
        }
        if (remainingQuestionTimer_ <= gameData->sitStartTime && !isSitting) {
            if (pelko) pelko->SitDown();
            isSitting = true;
        }
        co_await eng::WaitForEndOfFrame{};
    }
}

// An answer in time or a reset passes false, the countdown itself true. A time-out loses the game
// through SetHealth(-1), whatever health is left. The reason and the truth are set before that
// call, since SetHealth keeps the first reason and GameOver waits for a truth on screen.
void GameManager::StopQuestionTimer(bool wasTimeOut) {
    if (timerCoroutine_) {
        // The countdown may stop itself: its own handle is cleared first.
        eng::RoutineHandle h = timerCoroutine_;
        timerCoroutine_.Reset();
        StopRoutine(h);
    }
    if (!wasTimeOut) {
        if (ui_Manager) ui_Manager->ToggleTimerVisuals(false);
        return;
    }
    onTimeOut_.Invoke();
    if (gameActive_ && endReason_ == GameEndReason::None) endReason_ = GameEndReason::TimeOut;
    if (!isBossFight_) {
        eng::PrefsTransaction tx;
        RememberAnswer(false);
        tx.Commit();
        RevealTruth(true);
    }
    SetHealth(-1);
    SetRightAnswersComboCount(0);
}

// A right answer, true/false or boss: the points with the combo, the feedback and its sound,
// and the coins, which are stored in one transaction with the count of right answers.
void GameManager::RewardRightAnswer(bool isBoss) {
    // The gain is shown as the difference of two scores, so a sum cut off at the integer limit
    // shows what was really added. The combo rises after the score is worked out: the first right
    // answer in a row has factor 1.
    int before = score_;
    SetScore(SaturatingAdd(score_, CalculateNewScore(true, isBoss)));
    const int coins = gameData ? gameData->coinPerRightAnswer : 0;
    if (ui_Manager) ui_Manager->ShowRightAnswer(score_ - before, coins);
    SetRightAnswersComboCount(SaturatingAdd(rightAnswersComboCount_, 1));
    if (GameSounds* sound = Sound())
        sound->PlaySound(isBoss ? sound->rightAnswerSoundSoundBoss : sound->rightAnswerSoundSound);
    currentGameCoinsCount_ = SaturatingAdd(currentGameCoinsCount_, coins);
    eng::PrefsTransaction tx;
    AppData::SetcurrentMoney(SaturatingAdd64(AppData::currentMoney(), coins));
    AppData::SetCorrectAnswers(SaturatingAdd(AppData::CorrectAnswers(), 1));
    // A true/false statement's answer is remembered in the same write.
    if (!isBoss) RememberAnswer(true);
    tx.Commit();
}

void GameManager::QuestionAnswered(bool yesNo) {
    // After a wrong answer currentQuestion_ is already the next statement while the truth of the
    // last one is on screen, so an answer given then is ignored.
    if (!currentQuestion_ || truthRoutine_) return;
    if (ui_Manager) ui_Manager->HideQuestionPanel();
    StopQuestionTimer(false);
    if (yesNo == currentQuestion_->Answer) {
        RewardRightAnswer(false);
        if (pelko && pelko->isSitting()) {
            eng::Handle<GameManager> self = this;
            pelko->SitUp([self] {
                if (self) self->SetMoving(true);
            });
        } else {
            SetMoving(true);
        }
    } else {
        // Comes first so that the walk or the game-over screen that HealthLost leads to waits for
        // the truth.
        RevealTruth(false);
        HealthLost();
        SetRightAnswersComboCount(0);
        SetScore(SaturatingAdd(score_, CalculateNewScore(false, false)));
        if (Sound()) Sound()->PlaySound(Sound()->wrongAnswerSound);
        Vibrate(kWrongAnswerRumble, kWrongAnswerRumbleMs);
        eng::PrefsTransaction tx;
        AppData::SetWrongAnswers(SaturatingAdd(AppData::WrongAnswers(), 1));
        RememberAnswer(false);
        tx.Commit();
    }
    // The next statement is readied now, while its panel is hidden; DisplayQuestion later just
    // shows the panel.
    SendQuestion();
}

// A negative position means no statement has been drawn. The search by pointer keeps a statement
// missed twice in one game from being listed twice.
void GameManager::RememberAnswer(bool right) {
    if (!memory_ || currentQuestionIndex_ < 0) return;
    memory_->Record(currentQuestionIndex_, right);
    if (!right && currentQuestion_ &&
        std::find(missedThisGame_.begin(), missedThisGame_.end(), currentQuestion_) ==
            missedThisGame_.end())
        missedThisGame_.push_back(currentQuestion_);
}

// A right answer gives (combo + 1) * minScoreForRightAnswer * seconds left, cut to a whole number:
// combo 2, minimum 10 and 12.5 seconds give 3 * 10 * 12.5 = 375. A wrong one gives the negated
// penalty, whatever the combo or the time.
int GameManager::CalculateNewScore(bool isRight, bool isBoss) {
    if (!gameData) return 0;
    const GameData::scoringData& s = isBoss ? gameData->bossScoreData : gameData->normalScoreData;
    if (!isRight) return SaturatingAdd(0, -static_cast<std::int64_t>(s.scorePenaltyPerWrongAnswer));
    // In 64 bits: a long combo times a large constant must not wrap before the truncation.
    long long base = (static_cast<long long>(rightAnswersComboCount_) + 1) *
                     static_cast<long long>(s.minScoreForRightAnswer);
    double product = static_cast<double>(static_cast<float>(base)) *
                     static_cast<double>(remainingQuestionTimer_);
    // The negated comparison is also true for NaN, which gives 0; a real value too small gives
    // INT32_MIN. Casting an out-of-range double to int would be undefined.
    if (!(product > -2147483648.0)) return product != product ? 0 : INT32_MIN;
    if (product >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(product);
}

// Takes one from the stored extras and one from the health in play. With 3 plus 2 extras the first
// loss leaves 1 extra stored and 4 in play, so the extras are used up first.
void GameManager::HealthLost() {
    AppData::SetextraHealthCount(AppData::extraHealthCount() - 1);
    SetHealth(SaturatingAdd(healthCount_, -1));
    if (ui_Manager) ui_Manager->UpdateHealth();
}

void GameManager::SendQuestion() {
    if (!levelQuestionsToUse_ || levelQuestionsToUse_->Questions.empty()) {
        eng::Log::Error("GameManager: no questions to ask for " + ToString(currSubject_));
        return;
    }
    auto& list = *levelQuestionsToUse_;
    // The memory picks the position. Without a memory, or with a position outside the list, the
    // first question is used.
    int next = memory_ ? memory_->Next() : -1;
    if (next < 0 || next >= static_cast<int>(list.Questions.size())) next = 0;
    currentQuestionIndex_ = next;
    SetCurrentQuestion(list.Questions[static_cast<std::size_t>(next)]);
    list.answeredQuestions += 1;
}

// ---------------------------------------------------------------- boss encounter

eng::Routine GameManager::WaitForBoss() {
    // The encounter comes in stages: the configured delay, a quiet road, the warning, the arena,
    // then the stop. The quiet road also needs isMoving_, so a question that has stopped the hero
    // holds the boss back. isBossFight_ rises before the warning, and from then on health, panels
    // and countdown follow the boss rules.
    if (!gameData) co_return;
    co_await eng::WaitForSeconds{gameData->delayBeforeBossFight};
    // Waits are named first (see FetchData).
    eng::WaitUntil quietRoad{[this] {
        bool newsVisible = news && news->isSpriteVisible();
        return !newsVisible && isMoving_;
    }};
    co_await quietRoad;
    eng::Log::Info("Boss Fight Incoming");
    isBossFight_ = true;
    if (ui_Manager) ui_Manager->DisplayBossWarning();
    co_await eng::WaitForSeconds{gameData->extraBossAppearDelay};
    const GameData::CategoryData* c = CurrentCategory();
    if (!c || !environment) co_return;
    // A boss with arenas of its own (the saucer under open sky) fights in one of them.
    const std::string bossName = currentBoss ? currentBoss->gameObject().name() : std::string();
    environment->ChangePrefabs(c->BossLevelPrefabs, c->BossMainPrefabsFor(bossName));
    // The arena follows the scenery in view rather than the pieces already laid out of sight.
    if (rightBound) environment->SpawnMainPartNow(rightBound->transform().Position().x);
    eng::WaitUntil arenaArrived{[this] { return environment && environment->mainPartIsBoss(); }};
    co_await arenaArrived;
    eng::Handle<eng::GameObject> edge = environment->mainPartRightEdge();
    if (!edge) co_return;
    // d: the seconds until the arena's edge reaches the right bound, at the world's usual pace
    // or hurried. A boss in the scenery rides in at the road's pace of the hurry, so that once
    // the world has gathered pace it keeps its place in the arena.
    const float distance =
        rightBound ? edge->transform().Position().x - rightBound->transform().Position().x : 0.0f;
    // A boss riding in is moved at one speed, so the world keeps its hurry to the stop under it;
    // before any other the world slows back to its usual pace first.
    const bool ridesIn = currentBoss && currentBoss->insertIntoEnvironment;
    const float d = BeginArenaApproach(distance, !ridesIn);
    if (ridesIn && rightBound && bossEndPos) {
        glm::vec3 end = bossEndPos->transform().Position();
        // The start lies to the right by the way covered in d seconds at road speed times the
        // hurry's scale: d = 3.2, speed 2 and scale 2 give 12.8 units. BeginArenaApproach must
        // have run before this, since it sets approachScale_.
        glm::vec3 start(end.x + d * gameData->roadMoveSpeed * approachScale_, end.y, end.z);
        currentBoss->EnterScene(start, edge.Get(), 1.0f);
        currentBoss->MoveTo(end, d, [] {});
    }
    if (Sound()) Sound()->ChangeMainThemeWithSecondTrackFade(Sound()->mainThemeBoss);
    // The wait also ends when the edge or the bound no longer exists, so the routine does not hang
    // on a lost object.
    eng::WaitWhile arenaComing{[this, edge] {
        return edge && rightBound &&
               edge->transform().Position().x > rightBound->transform().Position().x;
    }};
    co_await arenaComing;
    EndArenaApproach();
    // A boss that rode in with the arena goes to idle where he is; another one enters now, at
    // bossEndPos.
    if (currentBoss) {
        if (currentBoss->insertIntoEnvironment)
            currentBoss->StartGoingaToIdle(1.0f);
        else if (bossEndPos)
            currentBoss->EnterScene(bossEndPos->transform().Position(), bossParent.Get(), 1.0f);
    }
    SetMoving(false);
    waitForBossCoroutine_.Reset();
}

// Hands out questions in list order and shuffles again after the last. The counter lives in the
// shared list, not in the manager, so its range is checked before use. The question just handed
// out has its own shared pointer and is not disturbed by the shuffle.
void GameManager::SendBossQuestion() {
    if (!bossQuestionsToUse_ || bossQuestionsToUse_->Questions.empty()) {
        eng::Log::Error("GameManager: no boss questions for " + ToString(currSubject_));
        return;
    }
    auto& list = *bossQuestionsToUse_;
    if (list.answeredQuestions < 0 ||
        list.answeredQuestions >= static_cast<int>(list.Questions.size()))
        list.answeredQuestions = 0;
    SetCurrentBossQuestion(list.Questions[static_cast<std::size_t>(list.answeredQuestions)]);
    list.answeredQuestions += 1;
    if (list.answeredQuestions >= static_cast<int>(list.Questions.size())) {
        list.answeredQuestions = 0;
        ListExtensions::Shuffle(list.Questions);
    }
}

// One boss question settles the fight: a right answer defeats the boss, a wrong one loses the game
// whatever health is left. Either outcome waits until a sitting hero has stood up.
void GameManager::BossQuestionAnswered(bool isCorrect) {
    if (Sound()) Sound()->StopMainTheme();
    if (ui_Manager) ui_Manager->HideBossQuestionPanel();
    StopQuestionTimer(false);
    eng::Handle<GameManager> self = this;
    // The combo badge leaves the stage to the boss's ending; it comes back with the next run.
    if (ui_Manager) ui_Manager->HideCombo();
    if (isCorrect) {
        RewardRightAnswer(true);
        Vibrate(kBossHitRumble * 0.7f, kBossHitRumbleMs / 2);  // the hero's blow lands
        // Written to the field, so none of SetHealth's further steps run. One point comes back, up
        // to the starting amount: with a start of 3, 2 becomes 3 and 5 stays 5.
        if (gameData && healthCount_ < gameData->startHealthAmount) healthCount_ += 1;
        if (ui_Manager) ui_Manager->UpdateHealth();
        auto defeat = [self] {
            if (!self) return;
            if (self->currentBoss) self->currentBoss->Defeat(nullptr, 1.0f, nullptr);
            AppData::SetbossesDefeated(SaturatingAdd(AppData::bossesDefeated(), 1));
        };
        if (!pelko || !pelko->isSitting())
            defeat();
        else
            pelko->SitUp(defeat);
    } else {
        if (ui_Manager) ui_Manager->ShowWrongAnswer();
        if (Sound()) Sound()->PlaySound(Sound()->wrongAnswerSoundBoss);
        Vibrate(kBossHitRumble, kBossHitRumbleMs);  // the boss's
        auto lose = [self] {
            if (!self) return;
            AppData::SetWrongAnswers(SaturatingAdd(AppData::WrongAnswers(), 1));
            self->SetHealth(-1);
        };
        if (!pelko || !pelko->isSitting())
            lose();
        else
            pelko->SitUp(lose);
    }
}

void GameManager::GoToNextLevel(eng::AudioClipPtr customSound) {
    StartRoutine(NextLevelSequence(std::move(customSound)), "NextLevelSequence");
}

// Leads from a beaten boss to the next level: sound and panel, a scroll that takes the hero back
// to his start, then a new subject and boss. The fight's flags are switched over after the waits,
// so they stay in force during the scroll.
eng::Routine GameManager::NextLevelSequence(eng::AudioClipPtr customSound) {
    if (Sound()) Sound()->PlaySound(customSound ? customSound : Sound()->PelkoVictoryRunEndSound);
    if (ui_Manager) {
        if (!customSound) {
            if (ui_Manager->victoryPanel) ui_Manager->victoryPanel->SetActive(true);
        } else if (ui_Manager->DaunViDictatePanel) {
            ui_Manager->DaunViDictatePanel->SetActive(true);
        }
    }
    if (currentBoss) {
        scene().Destroy(&currentBoss->gameObject());
        currentBoss.Reset();
    }
    if (gameData) co_await eng::WaitForSeconds{gameData->delayBeforeCameraMovement};
    // WaitForBoss left isMoving_ false, so Update does not move the world and this loop does. The
    // hero is carried left at the road's speed and so keeps his place on it. If he is already at
    // or left of the start, the loop is skipped.
    while (pelko && pelkoStartPos &&
           pelko->transform().Position().x > pelkoStartPos->transform().Position().x) {
        MoveWorld();
        glm::vec3 p = pelko->transform().Position();
        p.x -= (gameData ? gameData->roadMoveSpeed : 0.0f) * eng::Time::DeltaTime();
        pelko->transform().SetPosition(p);
        co_await eng::WaitForEndOfFrame{};
    }
    if (Sound()) Sound()->ChangeMainTheme(Sound()->mainThemeDefault, false);
    // The last step can carry him a little past the start, so he is set on it exactly.
    if (pelko && pelkoStartPos)
        pelko->transform().SetPosition(pelkoStartPos->transform().Position());
    if (gameData) co_await eng::WaitForSeconds{gameData->delayAfterCameraMovement};

    goToMainMenuLocked_ = false;
    if (pelko) pelko->StartMoving();
    if (waitForBossCoroutine_) {
        StopRoutine(waitForBossCoroutine_);
        waitForBossCoroutine_.Reset();
    }
    // Cleared before SetMoving and the new WaitForBoss, so health and panels follow the ordinary
    // rules again until that routine raises it anew.
    isBossFight_ = false;
    SetMoving(true);
    waitForBossCoroutine_ = StartRoutine(WaitForBoss(), "WaitForBoss");
    SendBossQuestion();
    // The subject changes before RespawnLevel, which takes the boss and the prefabs from it. The
    // WaitForBoss started above reads the subject after its waits, so it meets the new one.
    ReandomiseCurrentSubject();
    RespawnLevel(false);
    levelNumber_ += 1;
    AnnounceLevel();
    // The panels of the beaten boss leave when the next level starts.
    if (ui_Manager) ui_Manager->HideVictoryPanels();
    // Raised last, when the subject, the boss and the level number are those of the new level.
    onNextLevel_.Invoke();
}

}  // namespace pelko
