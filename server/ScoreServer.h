#pragma once
// pelko-scores: the shared leaderboard over HTTP, stored in Redis sorted sets.
//
//   GET  /v1/health                          200 when Redis answers
//   POST /v1/scores   {"board","id","player","score"}   200 once Redis has it (and its log)
//   GET  /v1/boards/NAME?limit=N&player=ID   the best N, best first; the row of ID marked
//
// Keys per board, hash-tagged so a board's keys share a cluster slot:
//   pelko:{NAME}:scores  sorted set  id -> best score (ZADD GT keeps the best)
//   pelko:{NAME}:names   hash        id -> shown name
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace httplib {
class Server;
}

namespace pelko::scores {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8080;  // 0: any free port
    std::string redisHost = "127.0.0.1";
    int redisPort = 6379;
    // Requests per second per client address (a token bucket), and the burst it may spend.
    double ratePerSecond = 20.0;
    double burst = 40.0;
    // How long an idle keep-alive connection is held (and so how long a stop may wait).
    int keepAliveSeconds = 5;
    int threads = 128;  // a keep-alive connection holds a worker: one per expected client
    // Proxies (a TLS front on the same machine, say) whose X-Forwarded-For names the client.
    std::vector<std::string> trustedProxies;
};

class ScoreServer {
public:
    explicit ScoreServer(ServerOptions options);
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    // Binds and serves on a thread of its own; false when the address cannot be bound.
    bool Start();
    // Serves on this thread until Stop() (the executable).
    bool Run();
    void Stop();
    int Port() const { return port_; }

private:
    bool Bind();
    void Routes();
    bool Allow(const std::string& client);

    ServerOptions options_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = -1;

    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point at;
    };
    std::mutex bucketsMutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace pelko::scores
