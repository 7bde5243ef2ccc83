#pragma once
// The relax mode: a timed tapping game. Every tap on the head pays one coin at once and counts
// towards the game's score; when the time runs out the game-over panel tells what was earned.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiText.h"

namespace pelko {

class RelaxModeHead;

class RelaxModeManager : public eng::Component {
public:
    eng::Handle<RelaxModeHead> head;
    eng::Handle<eng::GameObject> gameOverPanel;
    float timerDuration = 30.0f;
    eng::Handle<eng::UiText> scoreText;
    eng::Handle<eng::UiText> timerText;
    eng::Handle<eng::UiText> gameOverVictoryText;
    // A locale phrase whose {0} takes the coins of the game.
    std::string gotCoinsPhrase = "RelaxGotCoins";
    int clicksCount = 0;
    eng::RoutineHandle timerRoutine;

    void StartGame();
    void Restart() { StartGame(); }
    void EndGame() { ResetGame(); }
    void ResetGame();
    void OnHeadClick();
    void RefreshScore();
    void GameOver();

    // A game runs: the timer counts down and taps pay.
    bool gameRunning() const { return timerRoutine.IsRunning(); }
    // Real time of the last time-up; negative before any.
    double endedAt() const { return endedAt_; }

    // "mm:ss" of a remaining time, each part truncated and at least two digits.
    static std::string FormatTime(float remaining);
    // At least four digits: 7 -> "0007".
    static std::string FormatScore(int clicks);

private:
    double endedAt_ = -1.0;
    eng::Routine TimerRoutine();
};

}  // namespace pelko
