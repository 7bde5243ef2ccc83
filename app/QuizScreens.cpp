// The quiz's screens for `--screenshot`: each starts the real scene and plays it to the state
// it shows, the way a player would get there.
#include <iterator>
#include <string>

#include "Screens.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/NetworkProbe.h"
#include "engine/render/Input.h"
#include "engine/ui/UiButton.h"
#include "game/characters/Boss.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/core/StatementMemory.h"
#include "game/meta/ConnectionChecker.h"
#include "game/scene/QuizScene.h"
#include "game/scene/ReplaySession.h"
#include "game/ui/Settings.h"
#include "game/ui/StoreNotice.h"
#include "game/ui/UIController.h"

namespace pelko {

// An empty language is turned into a real one only here. OpenQuiz takes an empty one literally, as
// a first start, so a caller who wants the game itself has to pass its language through this
// function first, as OpenMenu does.
std::string ScreenLanguage(const ScreenContext& ctx) {
    return ctx.language.empty() ? std::string("Georgian") : ctx.language;
}

// True means only that the scene runs and has its GameManager. The questions may still be
// downloading then, which suits the screens of the launch itself; the others go through OpenMenu,
// which waits.
bool OpenQuiz(ScreenContext& ctx, const std::string& language, QuizSceneOptions options) {
    // Refused at once: the scene would otherwise wait at the language choice for a download
    // that never starts.
    if (!language.empty() && !ctx.runtime.localization().HasLanguage(language)) {
        eng::Log::Error("screens: unknown language '" + language + "'");
        return false;
    }
    // Stored before the scene is loaded, so that its objects find the language from their first
    // step. The empty string is stored as well, and so replaces a language chosen earlier.
    AppData::SetCurrentLanguage(language);
    // The options are this function's own copy, so filling in the probe leaves the caller's
    // untouched. It has to happen before the builder below copies them.
    if (!options.probe) options.probe = std::make_shared<eng::ScriptedNetworkProbe>();
    eng::Engine& engine = ctx.runtime.engine();
    // The builder captures the options by value, because the engine holds on to it and may call it
    // after this function has returned.
    engine.SetSceneBuilder([options](eng::Scene& scene) { BuildQuizScene(scene, options); });
    engine.LoadScene();
    engine.Step();
    return FindGameManager() != nullptr;
}

// Every screen that needs a playable game starts here. After a true result the GameManager exists,
// the download is over and the launch state has been left, so GameSelect can follow at once.
bool OpenMenu(ScreenContext& ctx, QuizSceneOptions options) {
    if (!OpenQuiz(ctx, ScreenLanguage(ctx), std::move(options))) return false;
    GameManager* gm = FindGameManager();
    // Both conditions are needed: the end of the download alone does not say that the launch state
    // is over. The manager is known to exist, since OpenQuiz has just returned true. The wait
    // gives up after 30 seconds.
    bool ok = ctx.runtime.engine().RunUntil(
        [gm] { return !gm->downloading() && !gm->isInLaunchState(); }, 30.0f);
    if (!ok) eng::Log::Error("screens: the question download did not finish");
    return ok;
}

namespace {

// The handle is tested first, so an unset one counts as not showing. A panel that is itself
// switched on but sits under a hidden parent does not count either.
bool Active(const eng::Handle<eng::GameObject>& o) {
    return o && o->activeInHierarchy();
}

std::string Lang(const ScreenContext& ctx) {
    return ScreenLanguage(ctx);
}

// Takes the two steps of a player in their order, first the choice of subjects and then the start.
// The subject is a zero-based number; the screens below use 0 for politics, 1 for history, 2 for
// science, 5 for the absurd and 6 for economy.
bool StartGame(ScreenContext& ctx, int subject) {
    if (!OpenMenu(ctx)) return false;
    UIController* ui = FindUIController();
    ui->GameSelect();
    ui->GamePlayStart(subject);
    return FindGameManager()->gameActive();
}

// Lets the game run until a statement is up, and gives false if none comes within 60 seconds. It
// answers nothing, so the statement is still open when it returns.
bool UntilQuestion(ScreenContext& ctx) {
    UIController* ui = FindUIController();
    return ctx.runtime.engine().RunUntil([ui] { return Active(ui->QuestionDisplayPanel); }, 60.0f);
}

// `count` right answers in a row in the science level, then the next statement.
bool RightAnswersInARow(ScreenContext& ctx, int count) {
    if (!StartGame(ctx, 2)) return false;
    GameManager* gm = FindGameManager();
    UIController* ui = FindUIController();
    // With a count of 3 this waits for and answers three statements, and the wait after the loop
    // leaves the fourth one open. A wait that runs out ends the attempt, so a true result means
    // that all the answers were given.
    for (int i = 0; i < count; ++i) {
        if (!UntilQuestion(ctx)) return false;
        ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
    }
    return UntilQuestion(ctx);
}

// The game is played from inside the condition given to RunUntil: each time the engine asks
// whether to stop, an open statement is answered first. The limit of 400 seconds has to cover a
// whole level up to its boss.
bool ToBossQuestion(ScreenContext& ctx, int subject) {
    if (!StartGame(ctx, subject)) return false;
    GameManager* gm = FindGameManager();
    UIController* ui = FindUIController();
    eng::Engine& engine = ctx.runtime.engine();
    // Answers every statement rightly until the boss opens its question.
    return engine.RunUntil(
        [gm, ui] {
            // The condition can be asked again while the same statement is still on show, so this
            // may answer it more than once. The question is tested as well as the panel, because
            // its answer is read through the pointer.
            if (Active(ui->QuestionDisplayPanel) && gm->currentQuestion())
                ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
            return Active(ui->BossQuestionDisplayPanel);
        },
        400.0f);
}

// Plays rightly until the boss walks into its arena, well on screen, before it asks.
bool ToBossArrival(ScreenContext& ctx, int subject) {
    if (!StartGame(ctx, subject)) return false;
    GameManager* gm = FindGameManager();
    UIController* ui = FindUIController();
    // The boss is made off screen (right of the camera's 2.8 units) and walks in from there.
    constexpr float kWellOnScreen = 2.0f;
    // Plays like ToBossQuestion but stops earlier, so the boss is caught walking and has not yet
    // been stopped by its own question.
    return ctx.runtime.engine().RunUntil(
        [gm, ui] {
            if (Active(ui->QuestionDisplayPanel) && gm->currentQuestion())
                ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
            // The order of the tests matters: the boss's position is read only once the boss is
            // known to exist. It comes from the right, so its x falls as it walks; below 2.0 it is
            // at least 0.8 units inside the camera's edge at 2.8.
            return gm->isBossFight() && !gm->waitingForBoss() && gm->currentBoss &&
                   gm->currentBoss->transform().Position().x < kWellOnScreen;
        },
        400.0f);
}

// A lost game of politics: right, right, wrong, right, wrong, wrong; the game-over card shows.
bool LoseAGameWithMisses(ScreenContext& ctx) {
    if (!StartGame(ctx, 0)) return false;
    GameManager* gm = FindGameManager();
    UIController* ui = FindUIController();
    // Index 0, 1 and 3 are answered rightly, 2, 4 and 5 wrongly. This gives the review list
    // several misses with right answers between them.
    const bool pattern[] = {true, true, false, true, false, false};
    // Counted from the store: an answer given during the truth's reveal does not count.
    const int before = AppData::CorrectAnswers() + AppData::WrongAnswers();
    // The result of the run is dropped, and the panel itself is asked afterwards. Capturing by
    // reference is fine here, as the condition is used only while this call lasts.
    ctx.runtime.engine().RunUntil(
        [&] {
            // Statements are left alone during a boss fight, so the pattern is spent on ordinary
            // ones only.
            if (Active(ui->QuestionDisplayPanel) && gm->currentQuestion() && !gm->isBossFight()) {
                // The number of answers counted since the start picks the place in the pattern. If
                // the store held 54 answers before and holds 56 now, n is 2 and the third entry
                // asks for a wrong answer. Repeated calls for one statement do not move n until
                // the store has counted it.
                std::size_t n = static_cast<std::size_t>(AppData::CorrectAnswers() +
                                                         AppData::WrongAnswers() - before);
                // Past the end of the pattern every answer is wrong, so the game still heads for
                // its end if six answers were not enough to lose it.
                bool right = n < std::size(pattern) ? pattern[n] : false;
                // Comparing the two gives the button to press. For a false statement, right ==
                // true yields false, the correct answer, and right == false yields true, the wrong
                // one.
                ui->AnswerQuestionGM(right == gm->currentQuestion()->Answer);
            }
            return Active(ui->gameOverPanel);
        },
        300.0f);
    return Active(ui->gameOverPanel);
}

// Earlier games of other subjects, as the memory would have recorded them: some statements
// met, some answered right twice in a row.
void RememberEarlierGames() {
    // Works on the questions of the running game, so the scene must be open. Without a manager or
    // its data it does nothing, and the subjects then show no added progress.
    GameManager* gm = FindGameManager();
    if (!gm || !gm->gameData) return;
    // knownEvery must be at least 1, because the second pass steps by it and would never end with
    // 0. With 120 met and 2, the indices 0, 2, up to 118 are recorded again, which makes 60 known;
    // 12 met and 3 make 4 known.
    struct Past {
        GameSubjectType subject;
        int met;
        int knownEvery;  // every n-th met statement is also known
    };
    // The four subjects are given different shares on purpose: half, a quarter, all and a third of
    // what was met. Politics is missing because the lost game played before this has already left
    // its own record.
    for (Past p :
         {Past{GameSubjectType::MECNIEREBA, 120, 2}, Past{GameSubjectType::ISTORIA, 40, 4},
          Past{GameSubjectType::ABSURDI, 157, 1}, Past{GameSubjectType::EKONOMIKA, 12, 3}}) {
        const auto* c = gm->gameData->categories.Find(p.subject);
        // A subject that the data lacks, or that has no questions, is passed over and the others
        // are still filled in.
        if (!c || !c->categoryQuestins) continue;
        std::vector<std::string> texts;
        for (const auto& q : c->categoryQuestins->Questions)
            texts.push_back(q->QuestionDescription);
        // A fixed seed makes the same statements come up in every run, so the picture does not
        // change by chance. Each subject starts again from this seed.
        eng::Random random(11);
        StatementMemory memory(p.subject, texts, random);
        // The memory is used in the order of a game: it is begun, then each statement is drawn and
        // its answer recorded.
        memory.BeginGame();
        std::vector<int> met;
        // The second limit matters for a subject with fewer statements than asked for: one with
        // 100 would stop at 100 although 157 are wanted.
        for (int i = 0; i < p.met && i < static_cast<int>(texts.size()); ++i) {
            int next = memory.Next();
            memory.Record(next, true);
            // Kept so that the second pass can record exactly these statements again; drawing anew
            // could give others.
            met.push_back(next);
        }
        // A second pass over some of them makes them known.
        for (std::size_t i = 0; i < met.size(); i += static_cast<std::size_t>(p.knownEvery))
            memory.Record(met[i], true);
    }
}

// The largest text and the strong colours, as a player who needs them would set them.
void LargeTextAndHighContrast() {
    // Both values have to be stored before ApplyStored, which is given no arguments and works from
    // the store.
    AppData::SetTextSize(150);
    AppData::SetHighContrast(true);
    Settings::ApplyStored();
}

}  // namespace

// Each entry is only a recipe; nothing runs until its show function is called, and each one opens
// the scene afresh. The number at the end is part of the picture: zero or a short time catches a
// passing moment, a longer one lets panels and texts come to rest.
void AddQuizScreens(std::vector<ScreenDef>& screens) {
    // The empty language is passed on as it is and not through ScreenLanguage, since that would
    // choose Georgian and skip the very choice to be shown.
    screens.push_back({"language", "the first start: the language choice",
                       [](ScreenContext& ctx) { return OpenQuiz(ctx, ""); }, 0.5f});
    screens.push_back({"loading", "the loading cover while the questions download",
                       [](ScreenContext& ctx) {
                           // OpenQuiz and not OpenMenu, which would return only when the download
                           // is over.
                           if (!OpenQuiz(ctx, Lang(ctx))) return false;
                           // Switched on by hand, so the cover is there however far the download
                           // has come after the first step. No settling time follows, in which the
                           // game could take it away again.
                           FindUIController()->SetLoadingActive(true);
                           return true;
                       },
                       0.0f});
    screens.push_back({"menu", "the start screen with the walking hero and the coins",
                       [](ScreenContext& ctx) { return OpenMenu(ctx); }, 1.0f});
    screens.push_back({"subjects", "the choice of the nine subjects",
                       [](ScreenContext& ctx) {
                           if (!OpenMenu(ctx)) return false;
                           FindUIController()->GameSelect();
                           return true;
                       },
                       0.5f});
    screens.push_back({"subjects-progress",
                       "the choice of subjects after some games: seen and known statements",
                       [](ScreenContext& ctx) {
                           // The lost game leaves real progress for politics, and the earlier
                           // games of the other subjects are added to it.
                           if (!LoseAGameWithMisses(ctx)) return false;
                           RememberEarlierGames();
                           // The finished game is cleared away and its card hidden before the
                           // choice of subjects opens, or the card would still be showing. The
                           // records are written earlier still, so that the choice opens with them
                           // in place.
                           FindGameManager()->ResetManager();
                           UIController* ui = FindUIController();
                           ui->gameOverPanel->SetActive(false);
                           ui->GameSelect();
                           return true;
                       },
                       0.5f});
    screens.push_back({"review", "the game-over card's list of missed statements and their truth",
                       [](ScreenContext& ctx) {
                           if (!LoseAGameWithMisses(ctx)) return false;
                           UIController* ui = FindUIController();
                           auto* open = ui->gameOverPanel->FindChild("ReviewButton");
                           // A button that is missing or switched off means there is nothing to
                           // review, so the screen is given up before the click.
                           if (!open || !open->activeSelf()) return false;
                           // Goes through the button, so the list is opened by the game's own
                           // handler. The check after it makes sure that the panel really came up.
                           open->GetComponent<eng::UiButton>()->Click();
                           return Active(ui->ReviewPanel);
                       },
                       0.5f});
    // Does not wait for a statement: the two seconds of settling are spent walking.
    screens.push_back({"game", "walking through a level (history)",
                       [](ScreenContext& ctx) { return StartGame(ctx, 1); }, 2.0f});
    screens.push_back({"question", "a true/false statement under the countdown",
                       [](ScreenContext& ctx) { return StartGame(ctx, 0) && UntilQuestion(ctx); },
                       1.0f});
    screens.push_back({"question-large",
                       "a true/false statement with text at 150 % and high contrast",
                       [](ScreenContext& ctx) {
                           if (!StartGame(ctx, 0)) return false;
                           // Set once the game is running, so this also shows the settings taking
                           // effect on a scene already built; the boss's large screen sets them
                           // before its scene exists.
                           LargeTextAndHighContrast();
                           return UntilQuestion(ctx);
                       },
                       1.0f});
    screens.push_back({"bossquestion-large",
                       "the boss's question with text at 150 % and high contrast (absurd)",
                       [](ScreenContext& ctx) {
                           LargeTextAndHighContrast();
                           return ToBossQuestion(ctx, 5);
                       },
                       1.0f});
    // The answers' hints for the input used last (after the mouse there are none).
    screens.push_back({"question-pad",
                       "a statement with a game controller's buttons on the answers",
                       [](ScreenContext& ctx) {
                           // Set before the game starts, so the device is already known when the
                           // statement opens and its hints are chosen.
                           eng::Input::SetLastDevice(eng::InputDevice::Gamepad);
                           return StartGame(ctx, 0) && UntilQuestion(ctx);
                       },
                       1.0f});
    screens.push_back({"question-keys", "a statement with the arrow keys on the answers",
                       [](ScreenContext& ctx) {
                           eng::Input::SetLastDevice(eng::InputDevice::Keyboard);
                           return StartGame(ctx, 0) && UntilQuestion(ctx);
                       },
                       1.0f});
    screens.push_back({"bossquestion-pad", "the boss's question with a controller's face buttons",
                       [](ScreenContext& ctx) {
                           eng::Input::SetLastDevice(eng::InputDevice::Gamepad);
                           return ToBossQuestion(ctx, 5);
                       },
                       1.0f});
    screens.push_back({"combo", "a combo after three right answers",
                       [](ScreenContext& ctx) { return RightAnswersInARow(ctx, 3); }, 0.6f});
    screens.push_back({"gains", "the points and coins of a right answer rising, the combo beside",
                       [](ScreenContext& ctx) {
                           if (!RightAnswersInARow(ctx, 3)) return false;
                           GameManager* gm = FindGameManager();
                           // RightAnswersInARow has left the fourth statement open, and this
                           // answers it rightly too. The short settling time of 0.25 seconds
                           // catches the gains while they are still rising.
                           FindUIController()->AnswerQuestionGM(gm->currentQuestion()->Answer);
                           return true;
                       },
                       0.25f});
    screens.push_back({"combo-5", "the combo badge's widest milestone, five right answers",
                       [](ScreenContext& ctx) { return RightAnswersInARow(ctx, 5); }, 0.6f});
    // No settling time, because the boss would walk on from the spot where ToBossArrival stopped
    // it.
    screens.push_back({"boss", "the boss arriving in its arena (absurd)",
                       [](ScreenContext& ctx) { return ToBossArrival(ctx, 5); }, 0.0f});
    screens.push_back({"bossquestion", "the boss's four-answer question (absurd)",
                       [](ScreenContext& ctx) { return ToBossQuestion(ctx, 5); }, 1.0f});
    screens.push_back({"victory", "a beaten boss (economy)",
                       [](ScreenContext& ctx) {
                           if (!ToBossQuestion(ctx, 6)) return false;
                           UIController* ui = FindUIController();
                           // The four answers are shown in a mixed order, and answerOrder tells
                           // which one each button carries. Number 0 is the one that beats the
                           // boss: with the order 2, 0, 3, 1 the second button is clicked.
                           for (std::size_t i = 0; i < 4; ++i)
                               if (ui->answerOrder()[i] == 0)
                                   ui->BossQuestionAnswers[i].AnswerButton->Click();
                           return ctx.runtime.engine().RunUntil(
                               [ui] { return Active(ui->victoryPanel); }, 30.0f);
                       },
                       0.8f});
    screens.push_back({"gameover", "the game-over screen after a lost game",
                       [](ScreenContext& ctx) {
                           if (!StartGame(ctx, 6)) return false;
                           GameManager* gm = FindGameManager();
                           UIController* ui = FindUIController();
                           ctx.runtime.engine().RunUntil(
                               [gm, ui] {
                                   // The opposite of the truth is always a wrong answer, so the
                                   // game is lost as quickly as its rules allow.
                                   if (Active(ui->QuestionDisplayPanel) && gm->currentQuestion())
                                       ui->AnswerQuestionGM(!gm->currentQuestion()->Answer);
                                   return Active(ui->gameOverPanel);
                               },
                               200.0f);
                           return Active(ui->gameOverPanel);
                       },
                       0.8f});
    screens.push_back({"stats-empty", "the statistics before any answer: a grey bar",
                       [](ScreenContext& ctx) {
                           if (!OpenMenu(ctx)) return false;
                           // The panel is switched on directly, and the counts are left as the
                           // store has them. The grey bar therefore needs a store in which no
                           // answer has been counted.
                           FindUIController()->BrainScorePanel->SetActive(true);
                           return true;
                       },
                       0.5f});
    screens.push_back({"stats",
                       "the lifetime share of right and wrong answers; no best game to watch yet",
                       [](ScreenContext& ctx) {
                           if (!OpenMenu(ctx)) return false;
                           // The counts are written before the panel is switched on, so it opens
                           // with them: 41 right out of 54, about 76 %.
                           AppData::SetCorrectAnswers(41);
                           AppData::SetWrongAnswers(13);
                           FindUIController()->BrainScorePanel->SetActive(true);
                           return true;
                       },
                       0.5f});
    screens.push_back({"stats-best", "the statistics with a best game to watch again",
                       [](ScreenContext& ctx) {
                           if (!OpenMenu(ctx)) return false;
                           AppData::SetCorrectAnswers(41);
                           AppData::SetWrongAnswers(13);
                           UIController* ui = FindUIController();
                           // The panel is still hidden at this point, so the search has to include
                           // inactive objects.
                           auto* watch =
                               ui->BrainScorePanel->GetComponentInChildren<WatchBestGame>(true);
                           if (!watch) return false;
                           // Stands in for a recorded game: the button is told that there is one,
                           // and a press does nothing. Both functions are set before the panel is
                           // switched on, so it opens with the button available.
                           watch->available = [] { return true; };
                           watch->watch = [] {};
                           ui->BrainScorePanel->SetActive(true);
                           return true;
                       },
                       0.5f});
    screens.push_back({"about", "about the game",
                       [](ScreenContext& ctx) {
                           if (!OpenMenu(ctx)) return false;
                           FindUIController()->AboutPanel->SetActive(true);
                           return true;
                       },
                       0.5f});
    screens.push_back({"noconnection", "the panel shown when the questions cannot be fetched",
                       [](ScreenContext& ctx) {
                           if (!OpenQuiz(ctx, Lang(ctx))) return false;
                           GameManager* gm = FindGameManager();
                           // Called directly, because the probe that OpenQuiz puts in always
                           // answers and the panel would not come up by itself.
                           if (gm->connectionChecker) gm->connectionChecker->DisplayNoConnection();
                           return true;
                       },
                       0.5f});
    // The store's trouble, as the player is told of it over the menu.
    struct NoticeScreen {
        const char* name;
        const char* description;
        eng::StoreTrouble trouble;
        const char* where;
    };
    for (const NoticeScreen& n : {
             NoticeScreen{"store-set-aside", "a damaged store was kept aside and a fresh one used",
                          eng::StoreTrouble::SetAside,
                          "/home/nino/.local/share/pelko/prefs.db.corrupt-20270104-101500"},
             NoticeScreen{"store-disk-full",
                          "the disk is full: progress is kept until there is room",
                          eng::StoreTrouble::DiskFull, "/home/nino/.local/share/pelko/prefs.db"},
         }) {
        // Copied out of the loop's entry, because that ends with the loop while the function
        // stored in the list lives on and is called much later.
        const eng::StoreTrouble trouble = n.trouble;
        const std::string where = n.where;
        screens.push_back({n.name, n.description,
                           [trouble, where](ScreenContext& ctx) {
                               if (!OpenMenu(ctx)) return false;
                               // Looked up in the scene by its type, since no real trouble with
                               // the store is brought about here; the notice is simply told of
                               // one. A scene without it makes the screen fail.
                               StoreNotice* notice =
                                   ctx.runtime.engine().GetScene().FindObjectOfType<StoreNotice>();
                               if (!notice) return false;
                               notice->Show(trouble, where);
                               return true;
                           },
                           0.5f});
    }
}

}  // namespace pelko
