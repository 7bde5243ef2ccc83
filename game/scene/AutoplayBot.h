#pragma once
// A player made of code: it presses the same buttons a person presses (start, a subject, true or
// false, the boss answers, home), each after a short random think time, and is right with a set
// probability. It plays whole games through the real scene and counts what happened.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"

namespace pelko {

struct AutoplaySettings {
    int games = 1;
    double accuracy = 0.8;
    int maxLevels = 5;  // a game ends by the home button after this many beaten bosses
    std::uint64_t seed = 1;
    float minThink = 0.6f;  // seconds of game time before each press
    float maxThink = 3.2f;
    // Game seconds without a question, a boss or a started game before the bot gives up.
    float stallSeconds = 120.0f;
    // Chance of a pause (home, then resume a second and a half later) before a statement.
    double pauseChance = 0.0;
};

struct AutoplayGame {
    int levels = 1;
    int bossesDefeated = 0;
    int right = 0;
    int wrong = 0;
    int timeouts = 0;
    int score = 0;
    bool lost = false;     // false: left by the home button after maxLevels bosses
    bool stalled = false;  // stopped: nothing happened for the stall time
    double simSeconds = 0.0;
};

struct AutoplayTotals {
    int games = 0;
    int levels = 0;
    int bossesDefeated = 0;
    int right = 0;
    int wrong = 0;
    int timeouts = 0;
    long long scoreSum = 0;
    int bestScore = 0;
    double simSeconds = 0.0;
    // Per boss (by name, in name order): fights won by the player, fights.
    std::map<std::string, std::pair<int, int>> bossFights;
};

class AutoplayBot : public eng::Component {
public:
    AutoplaySettings settings;
    // Called once per finished game, in order.
    std::function<void(int index, const AutoplayGame&)> onGame;

    bool done() const { return done_; }
    // True when a game stopped for want of progress (the content is broken); the run ends then.
    bool stalled() const { return stalled_; }
    const AutoplayTotals& totals() const { return totals_; }

    void Start() override;
    void Update() override;

private:
    enum class Step { Menu, Subjects, Playing, Leaving };
    bool Think();  // true once the current think time is over
    void Press(eng::GameObject* button);
    void FinishGame(bool lost);
    void Progress();

    eng::Random random_;  // its own: the game's random source stays the game's
    Step step_ = Step::Menu;
    float thinkLeft_ = -1.0f;
    bool questionSeen_ = false;
    bool bossSeen_ = false;
    AutoplayGame game_;
    AutoplayTotals totals_;
    double gameStart_ = 0.0;
    bool done_ = false;
    bool timedOut_ = false;
    double lastProgress_ = 0.0;
    bool stalled_ = false;
    std::string fightingBoss_;  // the boss whose question is out, until the fight is decided
    int pausedFrames_ = 0;      // frames left in a pause (game time stands still in one)
    bool pauseTried_ = false;   // the current statement had its chance of a pause
};

// "autoplay: games=N levels=L ..." (sim_seconds and wall_seconds given by the caller).
std::string AutoplaySummary(const AutoplayTotals& t, double wallSeconds);
std::string AutoplayGameLine(int index, const AutoplayGame& g);
// "autoplay bosses: Alien=W/F Brakov=W/F ...": fights won by the player / fights, per boss.
std::string AutoplayBossSummary(const AutoplayTotals& t);

}  // namespace pelko
