// pelko-scores through a failover: a primary and its replica under Redis Sentinel, the service
// finding the primary through Sentinel, clients reporting while the primary is SIGKILLed.
// Sentinel promotes the replica, the crashed machine comes back as the new primary's replica,
// and the service follows: no score it acknowledged is lost, and it serves again within a
// bound. (Its own ctest entry, labelled "failover"; skipped where Sentinel is not installed.)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "support/ScoreServiceFixture.h"

namespace {

using namespace pelko::test::scores;
using Clock = std::chrono::steady_clock;

std::string FindSentinel() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/sbin"}) {
        std::string p = std::string(dir) + "/redis-sentinel";
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

class SentinelProcess {
public:
    SentinelProcess(const std::string& binary, const std::filesystem::path& dir, int primaryPort)
        : port_(LoopbackServer::UnusedPort()) {
        const std::filesystem::path conf = dir / "sentinel.conf";
        std::ofstream(conf) << "bind 127.0.0.1\nport " << port_ << "\ndaemonize no\ndir "
                            << dir.string() << "\nlogfile " << (dir / "sentinel.log").string()
                            << "\nsentinel monitor pelko 127.0.0.1 " << primaryPort
                            << " 1\nsentinel down-after-milliseconds pelko 1000\n"
                               "sentinel failover-timeout pelko 5000\n";
        std::vector<std::string> args = {binary, conf.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
    }
    ~SentinelProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }
    bool running() const { return pid_ > 0; }
    // The primary's port as Sentinel names it; 0 when it names none.
    int Primary() const {
        redisContext* c = redisConnect("127.0.0.1", port_);
        int port = 0;
        if (c && !c->err) {
            auto* r =
                static_cast<redisReply*>(redisCommand(c, "SENTINEL get-master-addr-by-name pelko"));
            if (r && r->type == REDIS_REPLY_ARRAY && r->elements == 2)
                port = std::atoi(r->element[1]->str);
            if (r) freeReplyObject(r);
        }
        if (c) redisFree(c);
        return port;
    }

private:
    int port_;
    pid_t pid_ = -1;
};

// Polls `done` every 50 ms for up to `seconds`.
bool WaitFor(const std::function<bool()>& done, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

bool ReplicaOnline(int primaryPort) {
    return RedisAsk(primaryPort, {"INFO", "replication"}).find("state=online") != std::string::npos;
}

TEST(SentinelFailover, NoAcknowledgedScoreIsLostAndTheServiceReturns) {
    const std::string sentinelBinary = FindSentinel();
    Service s;
    if (s.redisBinary.empty() || sentinelBinary.empty())
        GTEST_SKIP() << "redis-server and redis-sentinel are needed for the failover test "
                        "(Debian: redis-server redis-sentinel)";
    // Either machine may come to feed the other: syncs go straight to the socket.
    const std::vector<std::string> sync = {"--repl-diskless-sync", "yes",
                                           "--repl-diskless-sync-delay", "0"};
    pelko::test::TempDir primaryDir{"pelko-primary"}, replicaDir{"pelko-replica"},
        sentinelDir{"pelko-sentinel"};
    RedisProcess primary(s.redisBinary, primaryDir.Path());
    primary.extraArgs = sync;
    ASSERT_TRUE(primary.Start());
    RedisProcess replica(s.redisBinary, replicaDir.Path());
    replica.extraArgs = sync;
    replica.extraArgs.insert(replica.extraArgs.end(),
                             {"--replicaof", "127.0.0.1", std::to_string(primary.port())});
    ASSERT_TRUE(replica.Start());
    ASSERT_TRUE(WaitFor([&] { return ReplicaOnline(primary.port()); }, 20));
    SentinelProcess sentinel(sentinelBinary, sentinelDir.Path(), primary.port());
    ASSERT_TRUE(sentinel.running());
    ASSERT_TRUE(WaitFor([&] { return sentinel.Primary() == primary.port(); }, 20));
    // Sentinel has found the replica (it asks the primary every few seconds).
    ASSERT_TRUE(WaitFor(
        [&] {
            return RedisAsk(sentinel.port(), {"SENTINEL", "replicas", "pelko"}) == "1";
        },
        20));

    pelko::scores::ServerOptions o;
    o.port = 0;
    o.sentinels = {{"127.0.0.1", sentinel.port()}};
    o.redisMaster = "pelko";
    o.replicaWaitMs = 500;
    o.ratePerSecond = 0;
    o.threads = 16;
    o.keepAliveSeconds = 1;
    o.newPlayersPerHour = 1000;
    o.newPlayersPerHourTotal = 100000;
    o.boards = {"PelkoLD"};
    s.server = std::make_unique<pelko::scores::ScoreServer>(o);
    ASSERT_TRUE(s.server->Start());

    constexpr int kClients = 8, kIdsPerClient = 3;
    std::vector<std::vector<Guest>> guests(kClients);
    for (auto& g : guests)
        for (int i = 0; i < kIdsPerClient; ++i) {
            g.push_back(s.Register());
            ASSERT_FALSE(g.back().id.empty());
        }

    // Each client reports ever higher scores for its ids; what was acknowledged is noted.
    std::mutex mutex;
    std::map<std::string, long long> acked;
    std::vector<double> successes;  // seconds since start of each acknowledgement
    long long sent = 0, acknowledged = 0;
    std::atomic<bool> stop{false};
    const auto start = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    std::vector<std::thread> clients;
    for (int k = 0; k < kClients; ++k)
        clients.emplace_back([&, k] {
            httplib::Client c("127.0.0.1", s.server->Port());
            c.set_connection_timeout(2, 0);
            c.set_read_timeout(5, 0);
            long long score = 0;
            while (!stop) {
                ++score;
                for (const Guest& g : guests[static_cast<std::size_t>(k)]) {
                    auto r = c.Post("/v1/scores", Proof(g.secret), Report(g.id, "Ana", score),
                                    "application/json");
                    std::lock_guard<std::mutex> lock(mutex);
                    ++sent;
                    if (r && r->status == 200) {
                        ++acknowledged;
                        acked[g.id] = std::max(acked[g.id], score);
                        successes.push_back(seconds());
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    auto acknowledgedAfter = [&](double at) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::count_if(successes.begin(), successes.end(), [at](double t) { return t > at; });
    };

    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int oldPrimary = primary.port();
    primary.Kill();  // SIGKILL: no shutdown, no last sync
    const double killedAt = seconds();
    // Sentinel sees the primary gone and promotes the replica.
    const bool promoted = WaitFor([&] { return sentinel.Primary() == replica.port(); }, 20);
    const double promotedAt = seconds();
    // The crashed machine comes back and Sentinel makes it the new primary's replica: reports
    // are acknowledged again once it holds them too.
    ASSERT_TRUE(primary.Start());
    const bool served = WaitFor(
        [&] { return acknowledgedAfter(seconds() - 0.5) > 0 && seconds() > killedAt + 1.0; }, 45);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    stop = true;
    for (auto& t : clients) t.join();
    ASSERT_TRUE(promoted) << "Sentinel did not promote the replica";
    ASSERT_TRUE(served) << "the service did not come back after the failover";

    // The longest stretch without an acknowledgement, from the kill on.
    std::sort(successes.begin(), successes.end());
    double longest = 0, last = killedAt;
    for (double t : successes) {
        if (t < killedAt) continue;
        longest = std::max(longest, t - last);
        last = t;
    }
    // Every acknowledged best is on the new primary.
    const int now = sentinel.Primary();
    long long lost = 0;
    for (const auto& [id, score] : acked) {
        const std::string kept = RedisAsk(now, {"ZSCORE", "pelko:{PelkoLD}:scores", id});
        if (kept.empty() || std::atoll(kept.c_str()) < score) ++lost;
    }
    std::printf(
        "failover: primary :%d killed at %.1f s, replica :%d promoted by %.1f s and the old "
        "primary back as its replica; %lld reports sent, %lld acknowledged, %lld acknowledged "
        "bests lost; longest without service %.2f s\n",
        oldPrimary, killedAt, now, promotedAt, sent, acknowledged, lost, longest);
    // Sentinel names a primary (on a loaded machine it may even have failed back to the old
    // one, once it rejoined as a replica: no loss either way).
    EXPECT_NE(now, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_GT(acknowledgedAfter(killedAt), 0);
    // Sentinel's own detection takes a second, its election a few more; a loaded machine
    // may take several times that (about 12 s here when idle, more beside other builds).
    EXPECT_LT(longest, 40.0);
}

}  // namespace
