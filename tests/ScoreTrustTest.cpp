// Who may write a score on pelko-scores: only a player the service issued an identity to (or
// whom the social network vouches for), with its own proof, and only a score some game could
// have reached; boards are a fixed list of capped size; slow and hostile clients are cut off
// while the health check answers; and the game drops a report only when the service says the
// report itself is bad.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/platform/Runtime.h"
#include "engine/services/Leaderboards.h"
#include "server/ScoreRequest.h"
#include "support/ScoreServiceFixture.h"

namespace {

using namespace pelko::test::scores;
using pelko::scores::MaxReachableScore;
using pelko::scores::ScoreRules;
using Board = eng::services::ScoreServiceLeaderboard;

// A raw connection from a chosen loopback address, for what no well-behaved client sends.
class Raw {
public:
    Raw(int port, const char* from = "127.0.0.1") {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~Raw() {
        if (fd_ >= 0) close(fd_);
    }
    bool Send(std::string_view bytes) {
        return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Everything until the peer closes or `seconds` pass without a byte.
    std::string ReadAll(int seconds = 10) {
        std::string out;
        char buf[4096];
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, seconds * 1000) <= 0) break;
            ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    // True once the peer has closed (read returns 0 or an error).
    bool ClosedByPeer(int seconds = 10) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, seconds * 1000) <= 0) return false;
        char c;
        return recv(fd_, &c, 1, MSG_PEEK) <= 0;
    }
    bool connected() const { return connected_; }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// The status codes of the answers in `bytes`, in order.
std::vector<int> Statuses(const std::string& bytes) {
    std::vector<int> out;
    for (std::size_t at = bytes.find("HTTP/1.1 "); at != std::string::npos;
         at = bytes.find("HTTP/1.1 ", at + 1))
        out.push_back(std::atoi(bytes.c_str() + at + 9));
    return out;
}

std::string Post(const std::string& path, const std::string& body, const std::string& extra = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + extra +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(ScoreTrust, OnlyAPlayersOwnProofReportsForItAndAForgedScoreIsRefused) {
    Service s;
    NEED_REDIS(s);
    auto c = s.Client();
    const Guest a = s.Register(), b = s.Register();
    ASSERT_FALSE(a.id.empty());
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.secret.size(), 64u);
    // Only a digest of the secret is stored.
    EXPECT_EQ(RedisAsk(s.redis->port(), {"HGET", "pelko:player:" + a.id, "secret"}).find(a.secret),
              std::string::npos);
    // A fresh identity has had no time to play a long game.
    const long long beyondReach = MaxReachableScore(ScoreRules{}, 3600);
    struct Case {
        const char* what;
        std::string id;
        httplib::Headers headers;
        long long score;
        int status;
    };
    const Case cases[] = {
        {"no proof", a.id, {}, 100, 401},
        {"not a bearer proof", a.id, {{"Authorization", "Basic YTpi"}}, 100, 401},
        {"a wrong secret", a.id, Proof(std::string(64, '0')), 100, 403},
        {"another player's secret", a.id, Proof(b.secret), 100, 403},
        {"an id the service never issued", "00000000000000ff", Proof(a.secret), 100, 403},
        {"a social id where no network is configured", "s-1001", Proof(a.secret), 100, 403},
        {"a forged top score", a.id, Proof(a.secret), 900'000'000, 422},
        {"more than an hour's perfect game", a.id, Proof(a.secret), beyondReach, 422},
        {"its own, within reach", a.id, Proof(a.secret), 4321, 200},
    };
    for (const Case& k : cases) {
        auto r = c.Post("/v1/scores", k.headers, Report(k.id, "Ana", k.score), "application/json");
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.status) << k.what << ": " << r->body;
    }
    EXPECT_EQ(Send(c, b, "Beka", 50), 200);
    auto board = eng::services::ParseBoardAnswer(c.Get("/v1/boards/PelkoLD?limit=10")->body);
    ASSERT_EQ(board.entries.size(), 2u);
    EXPECT_EQ(board.entries[0].player, "Ana");
    EXPECT_EQ(board.entries[0].score, 4321);
    EXPECT_EQ(board.entries[1].player, "Beka");
    EXPECT_EQ(board.entries[1].score, 50);
}

TEST(ScoreTrust, TheHighestReachableScoreFollowsTheGamesOwnRules) {
    // The service's defaults are the shipped game's rules.
    std::ifstream in(std::string(PELKO_SOURCE_DIR) + "/content/game_data.json");
    std::stringstream text;
    text << in.rdbuf();
    const ScoreRules shipped = ScoreRules::FromGameData(text.str()), defaults;
    EXPECT_EQ(shipped.answerSeconds, defaults.answerSeconds);
    EXPECT_EQ(shipped.pointsPerStep, defaults.pointsPerStep);
    EXPECT_EQ(shipped.bossAnswerSeconds, defaults.bossAnswerSeconds);
    EXPECT_EQ(shipped.bossPointsPerStep, defaults.bossPointsPerStep);
    EXPECT_DOUBLE_EQ(shipped.levelSeconds, defaults.levelSeconds);
    EXPECT_THROW(ScoreRules::FromGameData(R"({"questinTimerDuration": "12"})"), std::runtime_error);

    struct Case {
        double seconds;
        long long max;
    };
    const Case cases[] = {
        {0, 120},          // one statement answered at once: 10 points x 12 s
        {1.5, 120 + 240},  // the next one comes no sooner, a step further up the combo
        {99.9, 120LL * 67 * 68 / 2},
        // 67 statements and, after a level's walk, its boss at the top of the combo.
        {100, 120LL * 67 * 68 / 2 + 375LL * 68},
        {-5, 0},
        {std::nan(""), 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(MaxReachableScore(defaults, k.seconds), k.max) << k.seconds;
    // Longer games reach higher, and the longest saturate instead of overflowing.
    long long last = 0;
    for (double t : {10.0, 60.0, 600.0, 3600.0, 86400.0, 1e7}) {
        EXPECT_GT(MaxReachableScore(defaults, t), last) << t;
        last = MaxReachableScore(defaults, t);
    }
    EXPECT_GT(MaxReachableScore(defaults, 1e300), 0);
    EXPECT_EQ(MaxReachableScore(defaults, std::numeric_limits<double>::infinity()),
              MaxReachableScore(defaults, 1e9));
}

TEST(ScoreTrust, NamesOfMostlyCombiningMarksAreRefusedAndOneNameForTwoPlayersIsShownApart) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"ნინო", true},
        {"Zo\u00eb", true},              // a precomposed letter
        {"Zoe\u0308", true},             // the same with a combining mark
        {"Nguy\u1ec5n Th\u1ecb", true},  // Vietnamese, precomposed
        {"a\u0300b\u0301c", true},       // two marks of five
        {"\u0301", false},               // only a mark
        {"\u0301abc", false},            // a mark with nothing under it
        {"a\u0301\u0302\u0303", false},  // a pile on one letter
        {"ab\u0301\u0302", false},       // half marks
        {"Z\u0351\u0352a\u0353\u0354", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(pelko::scores::ValidPlayerName(k.name), k.valid) << k.name;

    Service s;
    NEED_REDIS(s);
    auto c = s.Client();
    const Guest one = s.Register(), two = s.Register(), three = s.Register();
    EXPECT_EQ(Send(c, one, "ნინო", 30), 200);
    EXPECT_EQ(Send(c, two, "ნინო", 20), 200);
    EXPECT_EQ(Send(c, three, "Giorgi", 10), 200);
    auto board = eng::services::ParseBoardAnswer(c.Get("/v1/boards/PelkoLD?limit=10")->body);
    ASSERT_EQ(board.entries.size(), 3u);
    EXPECT_NE(board.entries[0].player, board.entries[1].player);
    EXPECT_EQ(board.entries[0].player.rfind("ნინო #", 0), 0u) << board.entries[0].player;
    EXPECT_EQ(board.entries[1].player.rfind("ნინო #", 0), 0u) << board.entries[1].player;
    EXPECT_EQ(board.entries[2].player, "Giorgi");  // a name of its own stays as it is
}

TEST(ScoreTrust, EachBoardKeepsOnlyItsBestAndForgetsTheNamesOfThoseWhoFellOff) {
    Service s;
    s.configure = [](pelko::scores::ServerOptions& o) { o.boardSize = 3; };
    NEED_REDIS(s);
    auto c = s.Client();
    std::vector<Guest> players;
    for (int i = 0; i < 5; ++i) {
        players.push_back(s.Register());
        EXPECT_EQ(Send(c, players.back(), "P" + std::to_string(i), 10 * (i + 1)), 200);
    }
    const int port = s.redis->port();
    EXPECT_EQ(RedisAsk(port, {"ZCARD", "pelko:{PelkoLD}:scores"}), "3");
    EXPECT_EQ(RedisAsk(port, {"HLEN", "pelko:{PelkoLD}:names"}), "3");
    // A score below the kept ones is taken, and not kept.
    const Guest low = s.Register();
    EXPECT_EQ(Send(c, low, "Low", 5), 200);
    EXPECT_EQ(RedisAsk(port, {"ZCARD", "pelko:{PelkoLD}:scores"}), "3");
    EXPECT_EQ(RedisAsk(port, {"HEXISTS", "pelko:{PelkoLD}:names", low.id}), "0");
    // One who fell off comes back with a better game.
    EXPECT_EQ(Send(c, players[0], "P0", 60), 200);
    auto board = eng::services::ParseBoardAnswer(c.Get("/v1/boards/PelkoLD?limit=10")->body);
    ASSERT_EQ(board.entries.size(), 3u);
    EXPECT_EQ(board.entries[0].player, "P0");
    EXPECT_EQ(board.entries[0].score, 60);
    EXPECT_EQ(board.entries[2].score, 40);
    EXPECT_EQ(RedisAsk(port, {"HLEN", "pelko:{PelkoLD}:names"}), "3");
}

TEST(ScoreTrust, NewIdentitiesAreLimitedPerAddressAndInAll) {
    Service s;
    s.trustedProxies = {"127.0.0.1"};
    s.configure = [](pelko::scores::ServerOptions& o) {
        o.newPlayersPerHour = 2;
        o.newPlayersPerHourTotal = 5;
    };
    NEED_REDIS(s);
    auto c = s.Client();
    auto ask = [&](const char* from) {
        auto r = c.Post("/v1/players", {{"X-Forwarded-For", from}}, "", "");
        return r ? r->status : 0;
    };
    struct Case {
        const char* from;
        int status;
    };
    const Case cases[] = {
        {"203.0.113.1", 201}, {"203.0.113.1", 201},
        {"203.0.113.1", 429},  // a third from one address within the hour
        {"203.0.113.2", 201}, {"203.0.113.2", 201},
        {"203.0.113.3", 201}, {"203.0.113.4", 429},  // five for everyone within the hour
    };
    for (const Case& k : cases) EXPECT_EQ(ask(k.from), k.status) << k.from;
    const std::string metrics = c.Get("/metrics")->body;
    EXPECT_NE(metrics.find("pelko_scores_rate_limited_total 2"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("pelko_scores_requests_total{status=\"201\"} 5"), std::string::npos);
}

// The README's ceiling: what one identity, one board entry and one of the service's
// connections (its buffers) may cost at most, and Redis's own slack.
constexpr long long kBytesPerIdentity = 600;
constexpr long long kBytesPerBoardEntry = 300;
constexpr long long kBytesPerConnection = 20 * 1024;
constexpr long long kSlackBytes = 64 * 1024;

TEST(ScoreTrust, AFloodOfNewIdsAndBoardsStaysUnderTheStatedCeiling) {
    Service s;
    s.trustedProxies = {"127.0.0.1"};
    constexpr int kIssued = 300, kBoardSize = 100;
    s.configure = [](pelko::scores::ServerOptions& o) {
        o.newPlayersPerHour = 1000;
        o.newPlayersPerHourTotal = kIssued;
        o.boardSize = kBoardSize;
    };
    NEED_REDIS(s);
    auto c = s.Client();
    const int port = s.redis->port();
    s.Register();  // the scripts are cached and the first key made before the baseline
    const long long before = RedisInfo(port, "used_memory");
    ASSERT_GT(before, 0);
    int issued = 0, boards404 = 0;
    for (int i = 0; i < 3 * kIssued; ++i) {
        const std::string from =
            "198.51." + std::to_string(i / 250) + "." + std::to_string(i % 250);
        auto r = c.Post("/v1/players", {{"X-Forwarded-For", from}}, "", "");
        ASSERT_TRUE(r);
        if (r->status == 201) {
            ++issued;
            auto j = nlohmann::json::parse(r->body);
            Guest g{j["id"], j["secret"]};
            EXPECT_EQ(Send(c, g, "Flood " + std::to_string(i), i), 200);
            boards404 += Send(c, g, "Flood", i, "Board" + std::to_string(i)) == 404;
            boards404 += c.Get(("/v1/boards/Board" + std::to_string(i)).c_str())->status == 404;
        }
    }
    EXPECT_EQ(issued, kIssued - 1);
    EXPECT_EQ(boards404, 2 * issued);
    const long long after = RedisInfo(port, "used_memory");
    // The service's eight workers and this test's own connection.
    const long long ceiling = kIssued * kBytesPerIdentity + kBoardSize * kBytesPerBoardEntry +
                              9 * kBytesPerConnection + kSlackBytes;
    std::printf(
        "flood: %d identities, %d unknown boards; Redis used_memory %lld -> %lld (+%lld "
        "bytes; ceiling +%lld); keys %s\n",
        issued, boards404, before, after, after - before, ceiling,
        RedisAsk(port, {"DBSIZE"}).c_str());
    EXPECT_LE(after - before, ceiling);
    EXPECT_EQ(RedisAsk(port, {"ZCARD", "pelko:{PelkoLD}:scores"}), std::to_string(kBoardSize));
    EXPECT_EQ(std::atoi(RedisAsk(port, {"DBSIZE"}).c_str()), kIssued + 2);
}

TEST(ScoreTrust, SlowAndHostileClientsAreCutOffWhileHealthIsAnswered) {
    Service s;
    s.configure = [](pelko::scores::ServerOptions& o) {
        o.headerDeadlineMs = 600;
        o.bodyBytesPerSecond = 100;
        o.maxConnectionsPerAddress = 8;
        o.threads = 2;
    };
    NEED_REDIS(s);
    const int port = s.server->Port();
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    };
    // An impossible length is refused at once: an answer that waited for the body would be
    // 408, not the status here.
    const std::string head =
        "POST /v1/scores HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
    const Case cases[] = {
        {"a negative length", head + "Content-Length: -1\r\n\r\n", 400},
        {"a length past any number", head + "Content-Length: 100000000000000000000\r\n\r\n", 400},
        {"a length past the limit", head + "Content-Length: 2000\r\n\r\n", 413},
        {"two lengths", head + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n", 400},
        {"a chunked body", head + "Transfer-Encoding: chunked\r\n\r\n", 501},
        {"a body that stops short", head + "Content-Length: 300\r\n\r\n{\"board\":", 408},
        {"a head that never ends", "GET /v1/health HTTP/1.1\r\nHost: x\r\n", 408},
        {"a head too large", "GET /v1/health HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n",
         431},
        {"not HTTP", "\x16\x03\x01\x02\x01\r\n\r\n", 400},
    };
    for (const Case& k : cases) {
        Raw r(port);
        ASSERT_TRUE(r.connected());
        r.Send(k.bytes);
        const std::string answer = r.ReadAll();
        auto statuses = Statuses(answer);
        ASSERT_EQ(statuses.size(), 1u) << k.what << ": " << answer;
        EXPECT_EQ(statuses[0], k.status) << k.what;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << k.what;
    }

    // Forty connections from one address trickle a header byte at a time: eight are held (and
    // cut at the deadline), the rest closed at once; health answers all the while.
    std::atomic<bool> stop{false};
    std::thread attacker([&] {
        std::vector<std::unique_ptr<Raw>> held;
        for (int i = 0; i < 40; ++i) held.push_back(std::make_unique<Raw>(port, "127.0.0.2"));
        for (int round = 0; !stop && round < 400; ++round) {
            for (auto& h : held) h->Send(round == 0 ? "G" : "E");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (auto& h : held)
                if (h->ClosedByPeer(0)) h = std::make_unique<Raw>(port, "127.0.0.2");
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto c = s.Client();
    c.set_read_timeout(10, 0);
    int healthy = 0;
    for (int i = 0; i < 6; ++i) {
        auto h = c.Get("/v1/health");
        healthy += h && h->status == 200;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    stop = true;
    attacker.join();
    EXPECT_EQ(healthy, 6);
    const std::string metrics = s.server->Metrics();
    auto counter = [&](const std::string& name) {
        auto at = metrics.find("\n" + name + " ");
        return at == std::string::npos ? -1 : std::atoll(metrics.c_str() + at + name.size() + 2);
    };
    EXPECT_GE(counter("pelko_scores_connections_refused_total"), 32);
    EXPECT_GE(counter("pelko_scores_requests_timed_out_total"), 8);
}

TEST(ScoreTrust, AnEarlyAnswerNeverLeavesABodyToBeReadAsTheNextRequest) {
    Service s;
    ASSERT_FALSE(s.redisBinary.empty());
    ASSERT_TRUE(s.Start(0.001, 1));  // one request, then 429 for a long while
    const int port = s.server->Port();
    const std::string report = Report("0123456789abcdef", "Ana", 1) + std::string(300, ' ');
    {
        // Three requests in one write on one keep-alive connection: the 429's body is read,
        // so the third is read from its own start.
        Raw r(port);
        r.Send("GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n" + Post("/v1/scores", report) +
               "GET /v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(Statuses(r.ReadAll()), (std::vector<int>{200, 429, 429}));
    }
    {
        // Refused before its body came: the connection ends with the answer, and what follows
        // is never taken for a request.
        Raw r(port);
        r.Send("POST /v1/scores HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n" +
               std::string(100, 'x') + "GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(Statuses(r.ReadAll()), (std::vector<int>{413}));
    }
}

TEST(ScoreTrust, WithoutAReplicaToTakeItNothingIsAcknowledged) {
    Service s;
    s.configure = [](pelko::scores::ServerOptions& o) {
        o.minReplicas = 1;
        o.replicaWaitMs = 100;
    };
    NEED_REDIS(s);
    auto c = s.Client();
    auto r = c.Post("/v1/players", "", "");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503) << r->body;
    // A replica joins: once it has caught up, identities and reports are acknowledged.
    pelko::test::TempDir replicaDir{"pelko-replica"};
    RedisProcess replica(s.redisBinary, replicaDir.Path());
    replica.extraArgs = {"--replicaof", "127.0.0.1", std::to_string(s.redis->port())};
    ASSERT_TRUE(replica.Start());
    Guest g;
    for (int i = 0; i < 200 && g.id.empty(); ++i) {
        auto a = c.Post("/v1/players", "", "");
        if (a && a->status == 201) {
            auto j = nlohmann::json::parse(a->body);
            g = {j["id"], j["secret"]};
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_FALSE(g.id.empty());
    // A replica slow to confirm (a loaded machine) is a 503 the game sends again after.
    int status = 0;
    for (int i = 0; i < 100 && status != 200; ++i) {
        status = Send(c, g, "Ana", 77);
        if (status == 503) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status, 200);
    EXPECT_EQ(RedisAsk(replica.port(), {"ZSCORE", "pelko:{PelkoLD}:scores", g.id}), "77");
}

TEST(ScoreTrust, ASocialPlayerIsCheckedWithTheNetworkOnceAWhile) {
    LoopbackServer graph;
    std::atomic<int> asked{0};
    graph.Get("/v2/me", [&](const httplib::Request& req, httplib::Response& res) {
        ++asked;
        const std::string auth = req.get_header_value("Authorization");
        if (auth == "Bearer tok-nino") {
            res.set_content(R"({"id":"1001"})", "application/json");
        } else if (auth == "Bearer tok-giorgi") {
            res.set_content(R"({"id":1002})", "application/json");
        } else {
            res.status = 401;
            res.set_content(R"({"error":"bad token"})", "application/json");
        }
    });
    ASSERT_TRUE(graph.Start());
    Service s;
    s.configure = [&](pelko::scores::ServerOptions& o) { o.socialGraph = graph.Url("/v2"); };
    NEED_REDIS(s);
    auto c = s.Client();
    auto joined =
        c.Post("/v1/players", Proof("tok-nino"), R"({"network_id":"1001"})", "application/json");
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->status, 201) << joined->body;
    EXPECT_EQ(nlohmann::json::parse(joined->body)["id"], "s-1001");
    struct Case {
        const char* what;
        std::string id;
        std::string token;
        int status;
    };
    const Case cases[] = {
        {"the holder", "s-1001", "tok-nino", 200},
        {"the holder again (from the cache)", "s-1001", "tok-nino", 200},
        {"another player's token", "s-1001", "tok-giorgi", 403},
        {"a token the network does not know", "s-1001", "tok-nobody", 403},
        {"a player first seen at its report", "s-1002", "tok-giorgi", 200},
    };
    for (const Case& k : cases) {
        auto r =
            c.Post("/v1/scores", Proof(k.token), Report(k.id, "Nino", 100), "application/json");
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.status) << k.what << ": " << r->body;
    }
    EXPECT_EQ(asked.load(), 3);  // once for each token: nino's was remembered
    auto joinedWrong =
        c.Post("/v1/players", Proof("tok-giorgi"), R"({"network_id":"1001"})", "application/json");
    EXPECT_EQ(joinedWrong->status, 403);
}

TEST(ScoreTrust, TheGameDropsAReportOnlyWhenTheServiceSaysTheReportIsBad) {
    struct Case {
        long status;
        std::string body;
        bool drop;
    };
    const std::string refused = pelko::scores::RefusedJson("no game could reach this score yet");
    const Case cases[] = {
        {422, refused, true},
        {400, refused, true},
        {404, refused, true},
        {415, refused, true},
        {400, "", false},  // a connection that broke mid-request
        {400, R"({"error":"bad request"})", false},
        {404, "<html>not here</html>", false},  // a proxy's page
        {408, refused, false},
        {429, refused, false},
        {401, refused, false},
        {403, refused, false},
        {503, refused, false},
        {500, "", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Board::RefusesReport(k.status, k.body), k.drop) << k.status << " " << k.body;
}

TEST(ScoreTrust, TheGameAsksForANewIdentityWhenTheServiceForgotIt) {
    Service s;
    const int port = LoopbackServer::UnusedPort();
    if (s.redisBinary.empty()) GTEST_SKIP() << "redis-server is not installed";
    ASSERT_TRUE(s.Start(0, 40, port));
    pelko::test::TempDir data;
    eng::Runtime runtime(eng::RuntimeOptions{});
    auto db = std::make_shared<eng::services::ServiceDb>(data / "prefs.db");
    Board game(db, "http://127.0.0.1:" + std::to_string(port), "ნინო",
               data / "score_identity.json");
    game.retryBaseSeconds = 0.05;
    game.retryCapSeconds = 0.05;
    auto run = [&](const std::function<bool()>& until) {
        for (int i = 0; i < 3000 && !until(); ++i) {
            runtime.engine().Step();
            game.Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return until();
    };
    bool signedIn = false;
    game.loginSucceeded.AddListener([&] { signedIn = true; });
    game.Init();
    ASSERT_TRUE(run([&] { return signedIn; }));
    game.ReportScore(100, "PelkoLD");
    ASSERT_TRUE(run([&] { return game.QueuedReports() == 0; }));
    const std::string first = game.playerId();
    ASSERT_EQ(first.size(), 16u);

    RedisAsk(s.redis->port(), {"FLUSHALL"});  // the service lost every identity
    game.ReportScore(200, "PelkoLD");
    ASSERT_TRUE(run([&] { return game.QueuedReports() == 0; }));
    EXPECT_NE(game.playerId(), first);
    EXPECT_EQ(RedisAsk(s.redis->port(), {"ZSCORE", "pelko:{PelkoLD}:scores", game.playerId()}),
              "200");
}

}  // namespace

namespace {

// A record of one game the bot played through the real game, as the game writes it.
std::string BotRecord(const std::filesystem::path& data, int seed) {
    const std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") +
                            PELKO_BINARY + "' --headless --autoplay --games 1 --accuracy 0.9 " +
                            "--seed " + std::to_string(seed) + " --data-dir '" + data.string() +
                            "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    std::ifstream in(data / "records" / "best.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ScoreTrust, AReportWithItsGameRecordIsReplayedAndOnlyTheScoreItGivesIsTaken) {
    pelko::test::TempDir data;
    const std::string text = BotRecord(data.Path(), 5);
    ASSERT_FALSE(text.empty());
    const nlohmann::json record = nlohmann::json::parse(text);
    const long long score = record["games"].back()["score"];
    ASSERT_GT(score, 0);
    // The same game with one answer given later: less time left on it, another score.
    nlohmann::json late = record;
    auto& events = late["events"];
    for (std::size_t i = 0, seen = 0; i + 1 < events.size(); ++i) {
        if ((events[i]["press"] == "true" || events[i]["press"] == "false") && ++seen == 2) {
            const long room = events[i + 1]["frame"].get<long>() - events[i]["frame"].get<long>();
            const long shift = std::min(20L, room - 1);
            events[i]["frame"] = events[i]["frame"].get<long>() + shift;
            events[i]["time"] =
                events[i]["time"].get<double>() + shift * late["frameTime"].get<double>();
            break;
        }
    }
    ASSERT_NE(late, record);

    Service s;
    s.configure = [](pelko::scores::ServerOptions& o) {
        o.replayCommand = PELKO_BINARY;
        o.replaySeconds = 300;  // a replay under a sanitizer on a loaded machine is slow
    };
    NEED_REDIS(s);
    auto c = s.Client();
    c.set_read_timeout(330, 0);
    const Guest me = s.Register(), other = s.Register();
    auto report = [&](const Guest& who, long long sc, const nlohmann::json& rec) {
        nlohmann::json body = {
            {"board", "PelkoLD"}, {"id", who.id}, {"player", "Bot"}, {"score", sc}};
        if (!rec.is_null()) body["record"] = rec;
        auto r = c.Post("/v1/scores", Proof(who.secret), body.dump(), "application/json");
        return r ? std::make_pair(r->status, r->body) : std::make_pair(0, std::string());
    };
    struct Case {
        const char* what;
        long long score;
        nlohmann::json record;
        int status;
    };
    const Case cases[] = {
        {"a score its record does not hold", score + 1, record, 422},
        {"an answer's time changed in the record", score, late, 422},
        {"not a record", score, nlohmann::json{{"games", {{{"score", score}}}}}, 400},
        {"the record as played", score, record, 200},
    };
    for (const Case& k : cases) {
        auto [status, body] = report(me, k.score, k.record);
        EXPECT_EQ(status, k.status) << k.what << ": " << body;
    }
    EXPECT_EQ(report(other, 50, nullptr).first, 200);  // without a record: taken, not verified
    auto board = nlohmann::json::parse(c.Get("/v1/boards/PelkoLD?limit=10")->body);
    ASSERT_EQ(board["entries"].size(), 2u);
    EXPECT_EQ(board["entries"][0]["score"], score);
    EXPECT_EQ(board["entries"][0]["verified"], true);
    EXPECT_EQ(board["entries"][1]["verified"], false);
}

}  // namespace
