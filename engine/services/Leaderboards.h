#pragma once
// The desktop game services: the leaderboard kept in the data directory's SQLite database, or
// reported to and read from the pelko-scores service.
#include <filesystem>
#include <memory>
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
    sqlite3* db_ = nullptr;
};

// Every reported game is a row; the panel shows the best, the latest game marked.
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
// so a report survives a service that is down and a game that quits.
class ScoreServiceLeaderboard : public GameServices {
public:
    ScoreServiceLeaderboard(std::shared_ptr<ServiceDb> db, std::string baseUrl,
                            std::string playerName);
    void Init() override;
    bool IsInitialized() const override { return signedIn_; }
    void ShowLeaderboard(const std::string& name) override;
    void ReportScore(std::int64_t score, const std::string& name) override;
    void LoadScores(const std::string& name, int count,
                    std::function<void(const ScoreBoard&)> done) override;
    std::string PlayerName() const override { return player_; }
    void SetPlayerName(const std::string& name) override;
    void Tick() override;

    const std::string& playerId() const { return playerId_; }
    std::size_t QueuedReports() const;
    // Seconds between tries while the outbox is not empty and the service does not answer.
    double retrySeconds = 5.0;

private:
    void SendNext();
    std::string Url(const std::string& path) const;

    std::shared_ptr<ServiceDb> db_;
    std::string base_;
    std::string player_;
    std::string playerId_;
    bool signedIn_ = false;
    std::shared_ptr<HttpRequest> initRequest_;
    struct Inflight {
        std::int64_t rowId = 0;
        std::shared_ptr<HttpRequest> request;
    };
    std::optional<Inflight> sending_;
    double nextTryAt_ = 0.0;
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
