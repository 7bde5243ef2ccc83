#pragma once
// The desktop game services: the leaderboard kept in the data directory's SQLite database, or
// reported to and read from the pelko-scores service.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/Http.h"
#include "engine/services/GameServices.h"

struct sqlite3;

namespace eng::services {

// An SQLite connection to the data directory's database (prefs.db), for the tables of the
// services. In memory when `file` is empty.
class ServiceDb {
public:
    explicit ServiceDb(const std::filesystem::path& file);
    ~ServiceDb();
    ServiceDb(const ServiceDb&) = delete;
    ServiceDb& operator=(const ServiceDb&) = delete;
    sqlite3* get() const { return db_; }
    bool ok() const { return db_ != nullptr; }
    // Runs statements without results; false (logged) on failure.
    bool Exec(const char* sql);

private:
    void AddColumn(const char* table, const char* column, const char* type);
    sqlite3* db_ = nullptr;
};

// The board kept on this device (the `leaderboard` table): one row per player with their best,
// and whether a service verified it. A lesser score changes nothing; the same score, verified,
// marks it. False (logged) when it could not be written.
bool KeepBestScore(ServiceDb& db, const std::string& name, const std::string& player,
                   std::int64_t score, bool verified);
// The kept board, best first; `player`'s row marked as theirs.
ScoreBoard ReadKeptScores(const ServiceDb& db, const std::string& name, int count,
                          const std::string& player);

// One row per player with their best score; a game of 0 points is not kept. The player's own
// row is marked.
class LocalLeaderboard : public GameServices {
public:
    LocalLeaderboard(std::shared_ptr<ServiceDb> db, std::string playerName);
    void Init() override;
    bool IsInitialized() const override { return signedIn_; }
    void ShowLeaderboard(const std::string& name) override;
    void ReportScore(std::int64_t score, const std::string& name) override;
    void LoadScores(const std::string& name, int count,
                    std::function<void(const ScoreBoard&)> done) override;
    std::string PlayerName() const override { return player_; }
    void SetPlayerName(const std::string& name) override;
    void Tick() override;

    // Synchronous read, for tests and the panel.
    ScoreBoard Read(const std::string& name, int count) const;

private:
    std::shared_ptr<ServiceDb> db_;
    std::string player_;
    bool signedIn_ = false;
    bool initPending_ = false;
    std::vector<std::function<void()>> later_;
};

// pelko-scores: POST {base}/v1/scores, GET {base}/v1/boards/{board}?limit=N&player=ID.
// Reports go to an outbox table first and leave it only once the service acknowledged them,
// so a report survives a service that is down and a game that quits; they are sent whether or
// not this run has signed in yet. Each carries its proof: the social login's token, or the
// secret of the guest identity the service issued (POST {base}/v1/players), kept in a file only
// the player can read and never logged. A report leaves the outbox unanswered only when the
// service says the report itself is bad.
class ScoreServiceLeaderboard : public GameServices {
public:
    ScoreServiceLeaderboard(std::shared_ptr<ServiceDb> db, std::string baseUrl,
                            std::string playerName, std::filesystem::path identityFile = {});
    void Init() override;
    bool IsInitialized() const override { return signedIn_; }
    void ShowLeaderboard(const std::string& name) override;
    void ReportScore(std::int64_t score, const std::string& name) override;
    // The report carries the game's record (up to kMaxReportRecordBytes; a larger one stays
    // behind) so that the service can play the game again and mark the score verified. Should
    // the service not take the record (too large for it, refused, or not replayed after
    // kRecordTries answers), the report goes again without it: a score is never lost to its
    // record.
    void ReportVerifiableScore(std::int64_t score, const std::string& name,
                               const std::string& record) override;
    static constexpr std::size_t kMaxReportRecordBytes = 240 * 1024;
    static constexpr int kRecordTries = 3;
    // A report with a record waits for the service's replay of it.
    long recordTimeoutMs = 90000;
    // Reads the service's board; when it cannot be reached, the scores this device kept of
    // what the service took (with its word on each) stand in, with the error.
    void LoadScores(const std::string& name, int count,
                    std::function<void(const ScoreBoard&)> done) override;
    std::string PlayerName() const override { return player_; }
    void SetPlayerName(const std::string& name) override;
    void Tick() override;

    // The id reports go under: the social login's ("s-" and its id) or the guest identity's;
    // empty before the service issued one.
    std::string playerId() const;
    std::size_t QueuedReports() const;

    // A social login the service can check with the network: its user id and bearer token.
    struct SocialProof {
        std::string networkId;
        std::string token;
    };
    std::function<std::optional<SocialProof>()> socialProof;

    // True when an answer means the report itself is bad and never will be taken: the service
    // marks those ({"refused": "report"}); a bare 400 (a connection that broke mid-request), a
    // 408, 429 or 5xx is worth another try.
    static bool RefusesReport(long status, const std::string& body);

    // While the service does not take the outbox's first report, the wait before the next try
    // doubles from `retryBaseSeconds` up to `retryCapSeconds`, each wait drawn between half
    // and all of that (so many games coming back at once do not knock together). An answer
    // resets it. The count and the time of the next try are kept with the outbox.
    double retryBaseSeconds = 5.0;
    double retryCapSeconds = 600.0;
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    Clock clock = [] { return std::chrono::system_clock::now(); };
    std::function<double()> jitter;  // in [0, 1); a random draw when unset

    // The wait after `failures` failed tries in a row (1 or more), for a draw in [0, 1].
    static double RetryDelaySeconds(int failures, double baseSeconds, double capSeconds,
                                    double draw);
    int FailedTries() const { return failures_; }
    // When the next try may go; the epoch when it may go at once.
    std::chrono::system_clock::time_point NextTryAt() const { return nextTryAt_; }

private:
    void SendNext();
    void Register();
    void LoadIdentity();
    void SaveIdentity();
    void ForgetIdentity();
    void Failed();
    void Answered();
    void SaveRetryState();
    std::string Url(const std::string& path) const;

    std::shared_ptr<ServiceDb> db_;
    std::string base_;
    std::string player_;
    std::filesystem::path identityFile_;
    std::string guestId_;
    std::string guestSecret_;
    bool signedIn_ = false;
    std::shared_ptr<HttpRequest> initRequest_;
    std::shared_ptr<HttpRequest> registerRequest_;
    std::shared_ptr<HttpRequest> socialRequest_;
    struct Inflight {
        std::int64_t rowId = 0;
        std::shared_ptr<HttpRequest> request;
        bool social = false;
        bool withRecord = false;
        int tries = 0;  // earlier answered tries of this report with its record
        std::string board, player;
        std::int64_t score = 0;
    };
    void DropRecord(std::int64_t rowId, const std::string& why);
    std::optional<Inflight> sending_;
    int failures_ = 0;
    std::chrono::system_clock::time_point nextTryAt_{};
    struct Load {
        std::string name;
        std::shared_ptr<HttpRequest> request;
        std::function<void(const ScoreBoard&)> done;
    };
    std::vector<Load> loads_;
};

// The board JSON of pelko-scores: {"board": name, "entries": [{"rank","player","score","mine"}]}.
// Throws std::runtime_error on anything else.
ScoreBoard ParseBoardAnswer(const std::string& body);

}  // namespace eng::services
