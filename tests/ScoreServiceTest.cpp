// pelko-scores against a real redis-server started on a free loopback port: reports are
// read back, survive a Redis crash and restart, bad requests are refused, clients are
// limited, only a player's own proof reports for it; and the game's client keeps a report
// until the service takes it.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/platform/Runtime.h"
#include "engine/services/Leaderboards.h"
#include "server/ScoreRequest.h"
#include "server/ScoreServer.h"
#include "support/LoopbackServer.h"
#include "support/ScoreServiceFixture.h"
#include "support/TempDir.h"

namespace {

using pelko::test::LoopbackServer;
using namespace pelko::test::scores;

// Talks to the live service over HTTP through a Service fixture that each test creates for itself
// and starts before asking for a client. Three tests judge the service by status codes and parsed
// boards, while one runs the game's own leaderboard client frame by frame against it. Settings on
// the fixture, such as the proxy list, have to be made before Start. Where a test checks
// redisBinary itself, a machine without redis-server skips the test at that point, so whatever
// stands above the check still runs.
TEST(ScoreService, KeepsTheBestOfEachPlayerAndLosesNothingWhenRedisCrashes) {
    Service s;
    NEED_REDIS(s);
    auto c = s.Client();
    EXPECT_EQ(c.Get("/v1/health")->status, 200);
    const Guest nino = s.Register(), giorgi = s.Register(), ana = s.Register();
    EXPECT_EQ(Send(c, nino, "ნინო", 120), 200);
    // A lower score is answered 200 like any other; only the board shows that it changed nothing.
    EXPECT_EQ(Send(c, nino, "ნინო", 80), 200);
    EXPECT_EQ(Send(c, giorgi, "Giorgi", 300), 200);
    EXPECT_EQ(Send(c, ana, "Ana", 120), 200);
    // Uses EXPECT because a fatal ASSERT cannot be used in a lambda that returns a value. With no
    // answer at all it returns an empty board, so callers must assert the number of entries before
    // indexing.
    auto read = [&c](const char* path) {
        auto r = c.Get(path);
        EXPECT_TRUE(r && r->status == 200);
        return r ? eng::services::ParseBoardAnswer(r->body) : eng::services::ScoreBoard{};
    };
    auto b = read(("/v1/boards/PelkoLD?limit=10&player=" + nino.id).c_str());
    ASSERT_EQ(b.entries.size(), 3u);
    EXPECT_EQ(b.entries[0].player, "Giorgi");
    EXPECT_EQ(b.entries[0].score, 300);
    // Two players tie at 120, so rows 1 and 2 are checked by score alone and the order within the
    // tie is left open.
    EXPECT_EQ(b.entries[1].score, 120);
    EXPECT_EQ(b.entries[2].score, 120);
    int mine = 0;
    // Adds 1 only for a row that meets all three conditions, so a total of 1 also rules out a
    // second row marked as this player's.
    for (auto& e : b.entries) mine += e.mine && e.player == "ნინო" && e.score == 120;
    EXPECT_EQ(mine, 1);  // the better score stays
    // Outside the top, the player's own row comes last with its rank.
    auto top1 = read(("/v1/boards/PelkoLD?limit=1&player=" + ana.id).c_str());
    // One row for limit=1 and one more for the player asked about, who is not the leader.
    ASSERT_EQ(top1.entries.size(), 2u);
    EXPECT_TRUE(top1.entries[1].mine);
    // Ana shares 120 with another player, so her exact rank depends on how the tie is broken; she
    // is surely below the 300.
    EXPECT_GE(top1.entries[1].rank, 2);

    s.redis->Kill();
    EXPECT_EQ(c.Get("/v1/health")->status, 503);
    EXPECT_EQ(Send(c, ana, "Ana", 1), 503);
    // Only Redis is started again. The service keeps running, so it has to find its store again by
    // itself.
    ASSERT_TRUE(s.redis->Start());
    // While Redis replays its log the service answers 503 (try again), never a partial board.
    bool up = false;
    // Up to 300 tries with 10 ms between them: about three seconds of waiting, plus the time of
    // the requests.
    for (int i = 0; i < 300 && !up; ++i) {
        auto h = c.Get("/v1/health");
        up = h && h->status == 200;
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(up);
    auto again = read("/v1/boards/PelkoLD?limit=10");
    ASSERT_EQ(again.entries.size(), 3u);
    EXPECT_EQ(again.entries[0].score, 300);
    // The identities survived too: their reports are still taken.
    EXPECT_EQ(Send(c, giorgi, "Giorgi", 310), 200);
}

TEST(ScoreService, RefusesBadRequestsWithClearErrors) {
    Service s;
    NEED_REDIS(s);
    auto c = s.Client();
    struct Case {
        const char* what;
        std::string body;
        std::string type;
        int status;
    };
    const Guest me = s.Register();
    const std::string id = me.id;
    // The "fraction" row is raw JSON with an id that was not registered here, yet it expects 400:
    // the form of a report is judged before its owner, since an unknown id alone would give 403.
    const Case cases[] = {
        {"board", Report(id, "a", 1, "Pelko LD"), "application/json", 400},
        {"board length", Report(id, "a", 1, std::string(33, 'b')), "application/json", 400},
        {"id", Report("XYZ", "a", 1), "application/json", 400},
        {"empty name", Report(id, "", 1), "application/json", 400},
        {"long name", Report(id, std::string(25, 'n'), 1), "application/json", 400},
        {"markup", Report(id, "<b>x</b>", 1), "application/json", 400},
        {"control", Report(id, "a\nb", 1), "application/json", 400},
        {"negative", Report(id, "a", -1), "application/json", 400},
        {"too high", Report(id, "a", 1'000'000'001), "application/json", 400},
        {"fraction", R"({"board":"PelkoLD","id":"0123456789abcdef","player":"a","score":1.5})",
         "application/json", 400},
        {"not json", "score=1", "application/json", 400},
        {"type", Report(id, "a", 1), "text/plain", 415},
        {"a type that only starts right", Report(id, "a", 1), "application/jsonp", 415},
        {"size", std::string(2000, ' ') + Report(id, "a", 1), "application/json", 413},
        {"only combining marks", Report(id, "\u0301\u0301\u0301", 1), "application/json", 400},
        {"mostly combining marks", Report(id, "a\u0301\u0302b\u0303\u0304", 1), "application/json",
         400},
        {"a board nobody configured", Report(id, "a", 1, "Other"), "application/json", 404},
    };
    for (const Case& k : cases) {
        auto r = c.Post("/v1/scores", Proof(me.secret), k.body, k.type.c_str());
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.status) << k.what << ": " << r->body;
        // The false turns off exceptions: a body that is not JSON becomes a discarded value, fails
        // is_object and is reported with its case instead of ending the test.
        auto j = nlohmann::json::parse(r->body, nullptr, false);
        EXPECT_TRUE(j.is_object() && j.contains("error")) << k.what << ": " << r->body;
        // Each says the report itself is bad, so the game may drop it.
        if (k.status != 413) {
            EXPECT_TRUE(eng::services::ScoreServiceLeaderboard::RefusesReport(r->status, r->body))
                << k.what;
        }
    }
    // Parameters after the media type are allowed, while "application/jsonp" above is not, so a
    // plain prefix comparison would not do.
    auto ok = c.Post("/v1/scores", Proof(me.secret), Report(id, "a", 1),
                     "application/json; charset=utf-8");
    EXPECT_EQ(ok->status, 200) << ok->body;
    EXPECT_EQ(c.Get("/v1/boards/PelkoLD?limit=0")->status, 400);
    EXPECT_EQ(c.Get("/v1/boards/PelkoLD?limit=101")->status, 400);
    EXPECT_EQ(c.Get("/v1/boards/PelkoLD?player=nothex")->status, 400);
    // The %20 decodes to a space. A malformed board name is 404 when read, though the same mistake
    // in a report is 400.
    EXPECT_EQ(c.Get("/v1/boards/a%20b")->status, 404);
    EXPECT_EQ(c.Get("/v1/boards/Unlisted")->status, 404);
    EXPECT_EQ(c.Get("/v1/boards/PelkoLD")->status, 200);
    EXPECT_EQ(c.Get("/nothing")->status, 404);
    // A known address with the wrong method.
    struct Wrong {
        const char* method;
        const char* path;
        const char* allow;
    };
    for (const Wrong& w :
         {Wrong{"GET", "/v1/scores", "POST"}, Wrong{"POST", "/v1/health", "GET"},
          Wrong{"DELETE", "/v1/boards/PelkoLD", "GET"}, Wrong{"GET", "/v1/players", "POST"}}) {
        // A request built by hand lets one loop send any method, DELETE included.
        httplib::Request req;
        req.method = w.method;
        req.path = w.path;
        auto r = c.send(req);
        ASSERT_TRUE(r) << w.method << " " << w.path;
        EXPECT_EQ(r->status, 405) << w.method << " " << w.path;
        EXPECT_EQ(r->get_header_value("Allow"), w.allow);
    }
}

TEST(ScoreService, LimitsEachClient) {
    Service s;
    if (s.redisBinary.empty()) GTEST_SKIP() << "redis-server is not installed";
    // The second argument is the burst: of six requests in a row, three pass and three get 429.
    // The first is how fast the allowance returns, slow enough that none should be regained during
    // the loop.
    ASSERT_TRUE(s.Start(0.5, 3));
    auto c = s.Client();
    int ok = 0, limited = 0;
    for (int i = 0; i < 6; ++i) {
        auto r = c.Get("/v1/health");
        ASSERT_TRUE(r);
        ok += r->status == 200;
        limited += r->status == 429;
    }
    EXPECT_EQ(ok, 3);
    EXPECT_EQ(limited, 3);
}

TEST(ScoreService, BehindATrustedProxyEachForwardedClientHasItsOwnLimit) {
    struct Case {
        const char* name;
        std::string peer;
        std::string forwardedFor;
        std::string counted;
    };
    const std::vector<std::string> proxies = {"127.0.0.1", "10.0.0.2"};
    const Case cases[] = {
        {"a direct client", "198.51.100.7", "", "198.51.100.7"},
        {"a direct client cannot pick its bucket", "198.51.100.7", "203.0.113.5", "198.51.100.7"},
        {"through the proxy", "127.0.0.1", "203.0.113.5", "203.0.113.5"},
        {"the proxy's own view wins over what the client wrote", "127.0.0.1",
         "1.2.3.4, 203.0.113.5", "203.0.113.5"},
        {"through two trusted proxies", "127.0.0.1", "203.0.113.5, 10.0.0.2", "203.0.113.5"},
        {"IPv6", "127.0.0.1", " 2001:db8::1 ", "2001:db8::1"},
        {"the proxy sent no header", "127.0.0.1", "", "127.0.0.1"},
        {"not an address", "127.0.0.1", "203.0.113.5, evil<script>", "127.0.0.1"},
        {"only proxies", "127.0.0.1", "10.0.0.2", "127.0.0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pelko::scores::ClientAddress(c.peer, c.forwardedFor, proxies), c.counted)
            << c.name;

    // The live service: two players behind the proxy are limited apart.
    Service s;
    if (s.redisBinary.empty()) GTEST_SKIP() << "redis-server is not installed";
    s.trustedProxies = {"127.0.0.1"};
    ASSERT_TRUE(s.Start(0.5, 3));
    auto c = s.Client();
    auto okFor = [&](const char* client) {
        int ok = 0;
        // One request more than the burst, so a result of 3 shows the limit at work.
        for (int i = 0; i < 4; ++i) {
            auto r = c.Get("/v1/health", {{"X-Forwarded-For", client}});
            if (r && r->status == 200) ++ok;
        }
        return ok;
    };
    EXPECT_EQ(okFor("203.0.113.5"), 3);
    EXPECT_EQ(okFor("203.0.113.6"), 3);
}

TEST(ScoreService, TheGameKeepsAReportUntilTheServiceTakesIt) {
    Service s;
    if (s.redisBinary.empty()) GTEST_SKIP() << "redis-server is not installed";
    // The port is chosen up front because the game keeps one URL, and the restarted service must
    // be found there.
    const int port = LoopbackServer::UnusedPort();
    ASSERT_TRUE(s.Start(0, 40, port));
    pelko::test::TempDir data;
    eng::Runtime runtime(eng::RuntimeOptions{});
    auto db = std::make_shared<eng::services::ServiceDb>(data / "prefs.db");
    eng::services::ScoreServiceLeaderboard game(db, "http://127.0.0.1:" + std::to_string(port),
                                                "ნინო", data / "score_identity.json");
    // With base and cap equal the wait between tries cannot grow, which keeps the test short.
    game.retryBaseSeconds = 0.1;
    game.retryCapSeconds = 0.1;
    // Runs frames until the condition holds, and asks once more after the last frame so that a
    // late success counts. The condition is called repeatedly and should have no side effects. The
    // default 3000 frames sleep for at least 0.9 seconds in all.
    auto run = [&](const std::function<bool()>& until, int frames = 3000) {
        for (int i = 0; i < frames && !until(); ++i) {
            runtime.engine().Step();
            game.Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return until();
    };
    bool signedIn = false;
    // Added before Init, so the sign-in cannot happen unheard.
    game.loginSucceeded.AddListener([&] { signedIn = true; });
    game.Init();
    ASSERT_TRUE(run([&] { return signedIn; }));

    s.server->Stop();  // the service goes away
    game.ReportScore(777, "PelkoLD");
    // No frame has run since the call, so the report is queued at once, not on a later Tick.
    EXPECT_EQ(game.QueuedReports(), 1u);
    run([] { return false; }, 60);  // tries fail; the game runs on
    EXPECT_EQ(game.QueuedReports(), 1u);
    ASSERT_TRUE(s.Start(0, 40, port));
    ASSERT_TRUE(run([&] { return game.QueuedReports() == 0; }));
    // Stays empty until the callback runs, which tells "no answer yet" from a board without
    // entries.
    std::optional<eng::services::ScoreBoard> board;
    game.LoadScores("PelkoLD", 10, [&](const eng::services::ScoreBoard& b) { board = b; });
    ASSERT_TRUE(run([&] { return board.has_value(); }));
    ASSERT_EQ(board->entries.size(), 1u);
    EXPECT_EQ(board->entries[0].score, 777);
    EXPECT_EQ(board->entries[0].player, "ნინო");
    EXPECT_TRUE(board->entries[0].mine);
    // The identity the service issued is kept where only the player can read it.
    struct stat st {};
    ASSERT_EQ(stat((data / "score_identity.json").c_str(), &st), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(game.playerId().size(), 16u);
}

}  // namespace
