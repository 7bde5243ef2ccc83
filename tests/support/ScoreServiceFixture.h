/*
 * Starts a private Redis process, runs the score server in-process against it, and sends that
 * server registrations and score reports over HTTP. Service ties the parts together: its Start
 * brings up Redis first and hands its port to the score server, after which Client and Register
 * can be used. RedisAsk and RedisInfo bypass the server and query Redis directly, so a test can
 * compare what was answered with what was stored.
 */
#pragma once
// pelko-scores in the test process against a redis-server of its own on a free loopback port,
// and the requests a game sends it.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/ScoreServer.h"
#include "LoopbackServer.h"
#include "TempDir.h"

// posix_spawn takes the child's environment explicitly, and POSIX leaves it to the program to
// declare this variable.
extern char** environ;

namespace pelko::test::scores {

using pelko::test::LoopbackServer;

// The first executable match wins and PATH is not consulted; an empty result is what NEED_REDIS
// turns into a skipped test.
inline std::string FindRedis() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/sbin"}) {
        std::string p = std::string(dir) + "/redis-server";
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

// redis-server on 127.0.0.1 with its append-only file synced on every write.
class RedisProcess {
public:
    // The port is picked once, here, so a Start() after Kill() comes back on the same port and
    // directory and Redis reloads its append-only file.
    RedisProcess(std::string binary, std::filesystem::path dir)
        : binary_(std::move(binary)), dir_(std::move(dir)), port_(LoopbackServer::UnusedPort()) {}
    ~RedisProcess() { Kill(); }
    bool Start() {
        std::vector<std::string> args = {binary_,
                                         "--bind",
                                         "127.0.0.1",
                                         "--port",
                                         std::to_string(port_),
                                         "--dir",
                                         dir_.string(),
                                         "--appendonly",
                                         "yes",
                                         "--appendfsync",
                                         "always",
                                         "--save",
                                         "",
                                         "--daemonize",
                                         "no",
                                         "--logfile",
                                         (dir_ / "redis.log").string()};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        // argv borrows the strings' buffers, so args must not change from here until the spawn;
        // extraArgs are therefore added before this loop.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, binary_.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return false;
        // Up to 400 rounds with 10 ms pauses, so about 4 seconds of sleeping plus the connection
        // attempts. An error other than Connection means that something accepted the socket, which
        // counts as ready.
        for (int i = 0; i < 400; ++i) {
            httplib::Client probe("127.0.0.1", port_);
            probe.set_connection_timeout(0, 20000);
            // Redis answers an HTTP line with an error and closes: enough to know it listens.
            if (probe.Get("/")) return true;
            auto r = probe.Get("/");
            if (r.error() != httplib::Error::Connection) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);  // a crash: no shutdown save
        // Waiting reaps the child, so the process is really gone when Kill() returns. Resetting
        // pid_ afterwards makes a second call, such as the destructor's, do nothing.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int port() const { return port_; }
    std::vector<std::string> extraArgs;  // more of redis-server's options

private:
    std::string binary_;
    std::filesystem::path dir_;
    int port_;
    pid_t pid_ = -1;
};

struct Guest {
    std::string id;
    std::string secret;
};

// Member order matters: destruction runs in reverse, so the score server goes before the Redis it
// talks to, and Redis is killed before its directory object is destroyed.
struct Service {
    pelko::test::TempDir dir{"pelko-redis"};
    std::string redisBinary = FindRedis();
    std::unique_ptr<RedisProcess> redis;
    std::unique_ptr<pelko::scores::ScoreServer> server;
    std::vector<std::string> trustedProxies;
    // Changes to the options the tests start with.
    std::function<void(pelko::scores::ServerOptions&)> configure;

    // A later call keeps the existing Redis and replaces only the score server, which lets a test
    // restart the service over the same stored data.
    bool Start(double rate = 0, double burst = 40, int port = 0) {
        if (!redis) {
            redis = std::make_unique<RedisProcess>(redisBinary, dir.Path());
            if (!redis->Start()) return false;
        }
        pelko::scores::ServerOptions o;
        o.port = port;
        o.redisPort = redis->port();
        o.ratePerSecond = rate;
        o.burst = burst;
        o.threads = 8;
        o.keepAliveSeconds = 1;
        o.trustedProxies = trustedProxies;
        o.newPlayersPerHour = 1000;
        o.boards = {"PelkoLD", "Relax"};
        // Runs after the assignments above, so whatever it sets wins, the ports and boards
        // included.
        if (configure) configure(o);
        server = std::make_unique<pelko::scores::ScoreServer>(o);
        return server->Start();
    }
    // Needs a server created by Start(), since the port is read from it; every call returns a
    // separate client.
    httplib::Client Client() { return httplib::Client("127.0.0.1", server->Port()); }
    // A new guest identity, as the game asks for one.
    Guest Register(const httplib::Headers& headers = {}) {
        auto c = Client();
        auto r = c.Post("/v1/players", headers, "", "");
        EXPECT_TRUE(r && r->status == 201) << (r ? r->body : "no answer");
        if (!r || r->status != 201) return {};
        auto j = nlohmann::json::parse(r->body);
        return {j["id"], j["secret"]};
    }
};

// The JSON library escapes quotes and the like in the names. Report("a", "P1", 12) gives
// {"board":"PelkoLD","id":"a","player":"P1","score":12}.
inline std::string Report(const std::string& id, const std::string& player, long long score,
                          const std::string& board = "PelkoLD") {
    return nlohmann::json{{"board", board}, {"id", id}, {"player", player}, {"score", score}}
        .dump();
}

inline httplib::Headers Proof(const std::string& secret) {
    return {{"Authorization", "Bearer " + secret}};
}

// A report for `who` with its own proof; the answer's status (0 without one).
inline int Send(httplib::Client& c, const Guest& who, const std::string& player, long long score,
                const std::string& board = "PelkoLD") {
    auto r = c.Post("/v1/scores", Proof(who.secret), Report(who.id, player, score, board),
                    "application/json");
    return r ? r->status : 0;
}

// One command to the Redis on `port`: an integer or string reply as text, an array's length,
// or "ERR ..." / "" when it failed.
inline std::string RedisAsk(int port, const std::vector<std::string>& args) {
    // Every call opens and closes its own connection, so no connection state carries over from one
    // command to the next.
    redisContext* c = redisConnect("127.0.0.1", port);
    if (!c || c->err) {
        if (c) redisFree(c);
        return "";
    }
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
        argv.push_back(a.data());
        // Explicit lengths let an argument contain spaces or zero bytes without being split or cut
        // short.
        lens.push_back(a.size());
    }
    auto* r = static_cast<redisReply*>(
        redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data()));
    // Stays empty for a reply type not handled below, so a nil reply (a missing key) looks the
    // same as a failed connection.
    std::string out;
    if (r) {
        if (r->type == REDIS_REPLY_INTEGER) out = std::to_string(r->integer);
        if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS)
            out.assign(r->str, r->len);
        if (r->type == REDIS_REPLY_ERROR) out = "ERR " + std::string(r->str, r->len);
        if (r->type == REDIS_REPLY_ARRAY) out = std::to_string(r->elements);
        freeReplyObject(r);
    }
    redisFree(c);
    return out;
}

// A field of INFO ("used_memory"), as a number; -1 when absent.
inline long long RedisInfo(int port, const std::string& field) {
    std::string info = RedisAsk(port, {"INFO", "memory"});
    auto at = info.find(field + ":");
    // The colon keeps "used_memory" from matching "used_memory_human:". Skipping the name and
    // colon, 12 characters here, puts atoll on the first digit, and it stops at the line's end.
    // Only fields of the memory section can be found.
    return at == std::string::npos ? -1 : std::atoll(info.c_str() + at + field.size() + 1);
}

}  // namespace pelko::test::scores

// Both macros inside return from the enclosing function, so this belongs directly in a test body
// or another void function. It expands to two statements and evaluates s twice, so pass a plain
// variable and don't put it under an if without braces.
#define NEED_REDIS(s)                                                             \
    if ((s).redisBinary.empty()) GTEST_SKIP() << "redis-server is not installed"; \
    ASSERT_TRUE((s).Start())
