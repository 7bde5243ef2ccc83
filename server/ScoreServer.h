#pragma once
// pelko-scores: the shared leaderboard over HTTP, stored in Redis sorted sets.
//
//   GET  /v1/health                          200 when Redis answers
//   GET  /metrics                            counters in the Prometheus text format
//   POST /v1/players                         a guest identity: {"id","secret"} (201)
//        with "Authorization: Bearer <social token>" and {"network_id": ID}: {"id": "s-ID"}
//   POST /v1/scores   {"board","id","player","score"} with "Authorization: Bearer <proof>"
//                                            200 once Redis (and, with Sentinel, a replica) has it
//   GET  /v1/boards/NAME?limit=N&player=ID   the best N, best first; the row of ID marked
//
// Keys, hash-tagged so a board's keys share a cluster slot:
//   pelko:{NAME}:scores  sorted set  id -> best score (ZADD GT keeps the best), top N kept
//   pelko:{NAME}:names   hash        id -> shown name
//   pelko:player:ID      hash        secret (SHA-256 of it), created (ms), kind
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/HttpFront.h"
#include "server/ScoreRequest.h"

namespace pelko::scores {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8080;  // 0: any free port
    // A single Redis, or the primary that Sentinel names (when `sentinels` is not empty).
    std::string redisHost = "127.0.0.1";
    int redisPort = 6379;
    std::vector<std::pair<std::string, int>> sentinels;
    std::string redisMaster = "pelko";
    // A report is acknowledged once this many replicas have it (WAIT), else 503. With Sentinel
    // it is 1 unless set.
    int minReplicas = -1;
    int replicaWaitMs = 1000;

    // Requests per second per client address (a token bucket), and the burst it may spend.
    double ratePerSecond = 20.0;
    double burst = 40.0;
    // New guest identities: per client address and for everyone, per hour.
    double newPlayersPerHour = 5;
    double newPlayersPerHourTotal = 500;
    // An identity that has never reported goes after this long; one that has, this long after
    // its last report.
    int unusedPlayerSeconds = 2 * 24 * 3600;
    int playerSeconds = 90 * 24 * 3600;
    // The boards there are; any other name is 404.
    std::vector<std::string> boards = {"PelkoLD"};
    int boardSize = 100000;  // the best this many of each board are kept
    ScoreRules rules;
    // A report may claim a game as long as its identity is old plus this much (a game can begin
    // just before the game fetched its identity).
    int gameGraceSeconds = 300;

    // The social network's graph root ("https://graph.example/v1"): "/me?fields=id" with the
    // player's bearer token names who holds it. Empty: no social identities here.
    std::string socialGraph;
    int socialCacheSeconds = 600;

    int keepAliveSeconds = 5;
    int threads = 128;  // each waits on Redis (an fsync per write): concurrency is throughput
    int headerDeadlineMs = 2000;
    double bodyBytesPerSecond = 1024;
    int maxConnectionsPerAddress = 32;
    int maxConnections = 4096;
    int backlog = 4096;
    // Proxies (a TLS front on the same machine, say) whose X-Forwarded-For names the client.
    std::vector<std::string> trustedProxies;
    // One line per request and per store failure; null: none.
    std::FILE* log = nullptr;
};

class ScoreServer {
public:
    explicit ScoreServer(ServerOptions options);
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    // Binds and serves on threads of its own; false when the address cannot be bound.
    bool Start();
    void Stop();
    int Port() const { return port_; }

    // The Prometheus text of /metrics.
    std::string Metrics() const;

private:
    struct State;
    ServerOptions options_;
    std::shared_ptr<State> state_;
    std::unique_ptr<HttpFront> front_;
    int port_ = -1;
};

}  // namespace pelko::scores
