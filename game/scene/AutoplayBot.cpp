/*
 * Plays the game through its panels and buttons, at most one decision per Update, and tallies the
 * results. Update is a small state machine: from the menu it presses start, then picks a random
 * subject, then stays in the playing step until FinishGame books the game and returns it to the
 * menu. While playing, the order of the checks matters: timeouts, game over, the level limit, a
 * running pause, then the statement or boss question that is open. Listeners set up in Start
 * report beaten bosses and timeouts between Updates. Every press except the one that resumes a
 * pause or follows another press waits for Think.
 */
#include "game/scene/AutoplayBot.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/UiButton.h"
#include "game/characters/Boss.h"
#include "game/core/GameManager.h"
#include "game/core/GameSubjectType.h"
#include "game/ui/UIController.h"

namespace pelko {
namespace {

// A missing panel counts as closed, so callers need no null check of their own.
bool Active(const eng::Handle<eng::GameObject>& o) {
    return o && o->activeInHierarchy();
}

// Null when the panel or the path is missing; Press turns that into an error that ends the run.
eng::GameObject* Child(const eng::Handle<eng::GameObject>& panel, const char* path) {
    return panel ? panel->FindChild(path) : nullptr;
}

}  // namespace

void AutoplayBot::Start() {
    random_.Seed(settings.seed ^ 0xb07b07ULL);
    if (GameManager* gm = GameManager::Instance()) {
        gm->OnNextLevel().AddListener(
            [this] {
                // The name is known only once the boss question has been seen open in Update;
                // without it the win counts for the game but for no boss.
                game_.bossesDefeated += 1;
                if (!fightingBoss_.empty()) totals_.bossFights[fightingBoss_].first += 1;
                fightingBoss_.clear();
            },
            LifeToken());
        gm->OnTimeOut().AddListener([this] { timedOut_ = true; }, LifeToken());
    }
}

bool AutoplayBot::Think() {
    if (thinkLeft_ < 0.0f) thinkLeft_ = random_.Range(settings.minThink, settings.maxThink);
    thinkLeft_ -= eng::Time::DeltaTime();
    if (thinkLeft_ > 0.0f) return false;
    thinkLeft_ = -1.0f;
    return true;
}

void AutoplayBot::Press(eng::GameObject* button) {
    auto* b = button ? button->GetComponent<eng::UiButton>() : nullptr;
    if (!b) {
        eng::Log::Error("autoplay: a button the player presses is missing from the scene");
        // Going on would wait for a panel that no press can open, so the whole run ends here.
        done_ = true;
        return;
    }
    b->Click();
}

// Restarts the stall clock that Update checks against stallSeconds.
void AutoplayBot::Progress() {
    lastProgress_ = eng::Time::GameTimeExact();
}

// Completes game_ first, since the totals and the onGame callback both read it. With two bosses
// beaten the game counts as three levels: the two won and the one it ended in. Calling it twice
// for one game would count that game twice.
void AutoplayBot::FinishGame(bool lost) {
    GameManager* gm = GameManager::Instance();
    game_.lost = lost;
    game_.levels = 1 + game_.bossesDefeated;
    game_.score = gm ? gm->score() : 0;
    game_.simSeconds = eng::Time::GameTimeExact() - gameStart_;
    totals_.games += 1;
    fightingBoss_.clear();  // a lost fight stays lost
    totals_.levels += game_.levels;
    totals_.bossesDefeated += game_.bossesDefeated;
    totals_.right += game_.right;
    totals_.wrong += game_.wrong;
    totals_.timeouts += game_.timeouts;
    totals_.scoreSum += game_.score;
    totals_.bestScore = std::max(totals_.bestScore, game_.score);
    totals_.simSeconds += game_.simSeconds;
    // The totals already include this game, so the first call passes index 1.
    if (onGame) onGame(totals_.games, game_);
    step_ = Step::Menu;
    thinkLeft_ = -1.0f;
    if (totals_.games >= settings.games) done_ = true;
}

void AutoplayBot::Update() {
    if (done_) return;
    // Broken content (nothing to ask, a boss that never comes) must not keep the bot busy.
    if (eng::Time::GameTimeExact() - lastProgress_ > settings.stallSeconds) {
        std::printf(
            "autoplay: game %d made no progress for %.0f s (no question, no boss); "
            "stopping\n",
            totals_.games + 1, static_cast<double>(settings.stallSeconds));
        std::fflush(stdout);
        game_.stalled = true;
        stalled_ = true;
        FinishGame(false);
        // FinishGame sets done_ only when the last wanted game is over; a stall ends the run even
        // with games left.
        done_ = true;
        return;
    }
    GameManager* gm = GameManager::Instance();
    UIController* ui = gm && gm->ui_Manager ? gm->ui_Manager.As<UIController>() : nullptr;
    // This wait and the next come after the stall check, so a loading cover that stays up also
    // ends the run in time.
    if (!ui) return;
    // The content comes first, as for a person behind the loading cover.
    if (gm->downloading() || Active(ui->LoadingScreen) || Active(ui->LanguageChangePanel)) return;

    switch (step_) {
        case Step::Menu:
            if (Active(ui->StartTheGamePanel) && !gm->gameActive() && Think()) {
                Press(Child(ui->StartTheGamePanel, "StartButton"));
                step_ = Step::Subjects;
            }
            return;
        case Step::Subjects:
            if (Active(ui->SelectSubjectPanel) && Think()) {
                int n = random_.Range(0, static_cast<int>(kAllGameSubjectTypes.size()));
                std::string name =
                    "Grid/Subject_" + ToString(kAllGameSubjectTypes[static_cast<std::size_t>(n)]);
                // Cleared before the press, so whatever the press sets off counts towards the new
                // game.
                game_ = AutoplayGame{};
                timedOut_ = false;
                gameStart_ = eng::Time::GameTimeExact();
                Press(Child(ui->SelectSubjectPanel, name.c_str()));
                // When the press started no game, the bot goes back and waits for the start panel
                // again.
                step_ = gm->gameActive() ? Step::Playing : Step::Menu;
                if (gm->gameActive()) Progress();
            }
            return;
        case Step::Playing:
            break;
        case Step::Leaving:
            return;
    }

    // Counted before the game-over branch, so a timeout that ends the game is still in its
    // figures.
    if (timedOut_) {
        game_.timeouts += 1;
        timedOut_ = false;
    }
    if (Active(ui->QuestionDisplayPanel) || Active(ui->BossQuestionDisplayPanel) ||
        Active(ui->gameOverPanel) || gm->isBossFight())
        Progress();
    if (Active(ui->gameOverPanel)) {
        if (!Think()) return;
        // The score is read before the home button is pressed, so leaving the game cannot change
        // it.
        FinishGame(true);
        Press(Child(ui->gameOverPanel, "Card/HomeButton"));
        return;
    }
    // The limit acts only between questions and fights. With maxLevels at 5 the game ends after
    // the fifth boss and reports six levels.
    if (game_.bossesDefeated >= settings.maxLevels && gm->gameActive() &&
        !gm->goToMainMenuLocked() && !Active(ui->QuestionDisplayPanel) &&
        !Active(ui->BossQuestionDisplayPanel) && !gm->isBossFight()) {
        FinishGame(false);
        // Home pauses a running game; the pause panel's home leaves it.
        Press(Child(ui->GamePanel, "TopBar/HomeButton"));
        if (gm->paused()) Press(Child(ui->PausePanel, "Card/HomeButton"));
        return;
    }
    // Counts Updates rather than time, because Think would never finish while game time stands
    // still. Set to 90, it presses resume on the 90th Update after the pause.
    if (pausedFrames_ > 0) {
        if (--pausedFrames_ == 0) Press(Child(ui->PausePanel, "Card/ResumeButton"));
        return;
    }
    // One draw per statement: pauseTried_ stays set through the pause and is cleared when the
    // statement is answered. With pauseChance at 0 nothing is drawn, so the other random choices
    // keep their sequence.
    if (Active(ui->QuestionDisplayPanel) && gm->currentQuestion() && settings.pauseChance > 0 &&
        !pauseTried_) {
        pauseTried_ = true;
        if (random_.Value() < settings.pauseChance) {
            Press(Child(ui->GamePanel, "TopBar/HomeButton"));
            if (gm->paused()) pausedFrames_ = 90;
            return;
        }
    }
    if (Active(ui->QuestionDisplayPanel) && gm->currentQuestion()) {
        if (!Think()) return;
        pauseTried_ = false;
        bool right = random_.Value() < settings.accuracy;
        // To be wrong the bot claims the opposite: if the statement is true and right is false,
        // claim is false and it presses FalseButton.
        bool claim = right == gm->currentQuestion()->Answer;
        (right ? game_.right : game_.wrong) += 1;
        Press(Child(ui->QuestionDisplayPanel, claim ? "TrueButton" : "FalseButton"));
        return;
    }
    if (Active(ui->BossQuestionDisplayPanel)) {
        // A fight may bring several questions; the name stays set until the fight is decided, so
        // the fight is counted once.
        if (fightingBoss_.empty() && gm->currentBoss) {
            fightingBoss_ = gm->currentBoss->gameObject().name();
            totals_.bossFights[fightingBoss_].second += 1;
        }
        auto& slots = ui->BossQuestionAnswers;
        // The answers can be on screen before they accept a press; think time starts only when
        // they do.
        if (!slots[0].AnswerButton || !slots[0].AnswerButton->interactable()) return;
        if (!Think()) return;
        bool right = random_.Value() < settings.accuracy;
        (right ? game_.right : game_.wrong) += 1;
        const auto& order = ui->answerOrder();
        int pick = -1;
        // A 0 in the order marks the slot showing the right answer. With the order 2, 0, 1, 3 a
        // right pick is slot 1 and a wrong one is slot 0, the first that is not right.
        for (int i = 0; i < 4 && pick < 0; ++i) {
            bool isRight = order[static_cast<std::size_t>(i)] == 0;
            if (isRight == right) pick = i;
        }
        if (pick >= 0) slots[static_cast<std::size_t>(pick)].AnswerButton->Click();
        return;
    }
    // Nothing is open to answer, so a half-used think time is dropped and the next question gets a
    // full one.
    thinkLeft_ = -1.0f;
}

// A stalled game is reported as such whatever its lost flag says. Text beyond the buffer would be
// cut off.
std::string AutoplayGameLine(int index, const AutoplayGame& g) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "game %d: levels=%d bosses_defeated=%d right=%d wrong=%d timeouts=%d score=%d "
                  "ended=%s sim_seconds=%.1f",
                  index, g.levels, g.bossesDefeated, g.right, g.wrong, g.timeouts, g.score,
                  g.stalled ? "stalled" : (g.lost ? "lost" : "home"), g.simSeconds);
    return buf;
}

std::string AutoplaySummary(const AutoplayTotals& t, double wallSeconds) {
    char buf[320];
    // A run without a finished game has a mean of 0 instead of a division by zero.
    double mean = t.games > 0 ? static_cast<double>(t.scoreSum) / t.games : 0.0;
    std::snprintf(buf, sizeof buf,
                  "autoplay: games=%d levels=%d bosses_defeated=%d right=%d wrong=%d timeouts=%d "
                  "mean_score=%.1f best_score=%d sim_seconds=%.1f wall_seconds=%.2f",
                  t.games, t.levels, t.bossesDefeated, t.right, t.wrong, t.timeouts, mean,
                  t.bestScore, t.simSeconds, wallSeconds);
    return buf;
}

std::string AutoplayBossSummary(const AutoplayTotals& t) {
    std::string line = "autoplay bosses:";
    for (const auto& [name, fights] : t.bossFights)
        line +=
            " " + name + "=" + std::to_string(fights.first) + "/" + std::to_string(fights.second);
    return line;
}

}  // namespace pelko
