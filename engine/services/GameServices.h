#pragma once
// The game service with leaderboards: sign-in, show a board, report a score, and (for the
// game's own panel on a desktop) read a board back.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace eng::services {

struct ScoreEntry {
    int rank = 0;
    std::string player;  // plain text as stored; the panel escapes and caps it
    std::int64_t score = 0;
    bool mine = false;
    bool verified = false;  // the service played the game's record again to this score
};

struct ScoreBoard {
    std::string name;
    std::vector<ScoreEntry> entries;  // best first
    std::string error;                // empty when the board could be read
};

// Scores a board accepts: a report outside is refused.
inline constexpr std::int64_t kMaxScore = 1'000'000'000;

class GameServices {
public:
    virtual ~GameServices() = default;

    // Signs the player in; raises loginSucceeded or loginFailed once.
    virtual void Init() = 0;
    virtual bool IsInitialized() const = 0;
    // All-time scope. A desktop shows the game's own panel through showHandler.
    virtual void ShowLeaderboard(const std::string& name) = 0;
    // In the background, no callback; a report that cannot be sent now is kept and sent later.
    virtual void ReportScore(std::int64_t score, const std::string& name) = 0;
    // The same with the record of the game the score is of (JSON, as the game writes it), for a
    // service that plays the game again to verify the score; one that cannot drops the record.
    virtual void ReportVerifiableScore(std::int64_t score, const std::string& name,
                                       const std::string& record) {
        (void)record;
        ReportScore(score, name);
    }
    virtual void LoadScores(const std::string& name, int count,
                            std::function<void(const ScoreBoard&)> done) = 0;
    // The name shown for this player on the boards.
    virtual std::string PlayerName() const = 0;
    virtual void SetPlayerName(const std::string& name) = 0;
    virtual void Tick() {}

    Event<> loginSucceeded;
    Event<> loginFailed;
    // Set by the scene: opens its leaderboard panel for a board.
    std::function<void(const std::string&)> showHandler;
};

// Cleans a player name for a board: control and format characters dropped, spaces collapsed,
// at most `maxCodepoints` characters; empty when nothing is left.
std::string CleanPlayerName(const std::string& name, std::size_t maxCodepoints = 24);

}  // namespace eng::services
