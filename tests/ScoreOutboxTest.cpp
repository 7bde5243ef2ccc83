// The game's outbox of scores for pelko-scores, against a scripted service on the loopback and
// a clock the test moves: a service that keeps failing is tried less and less often, up to a
// cap, with jitter; an answer resets the wait; the wait survives a restart of the game.
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/Runtime.h"
#include "engine/services/Leaderboards.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

namespace svc = eng::services;
using std::chrono::milliseconds;
using Board = svc::ScoreServiceLeaderboard;

TEST(ScoreOutbox, TheWaitDoublesUpToTheCapWithinItsJitter) {
    struct Case {
        int failures;
        double draw;
        double seconds;
    };
    const Case cases[] = {
        {0, 0.5, 0.0},                      // nothing failed: at once
        {1, 1.0, 5.0},                      // the base
        {1, 0.0, 2.5},                      // the jitter takes off at most half
        {2, 1.0, 10.0},                     // doubles
        {4, 0.5, 30.0},                     // 40 s, three quarters of it
        {8, 1.0, 600.0},                    // 640 s is past the cap
        {500, 1.0, 600.0},                  // a huge count neither overflows nor passes the cap
        {500, 0.0, 300.0}, {3, 7.0, 20.0},  // a draw out of range is clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        EXPECT_DOUBLE_EQ(Board::RetryDelaySeconds(c.failures, 5.0, 600.0, c.draw), c.seconds);
    }
}

// pelko-scores as the game sees it: healthy, taking reports only when the script says so.
struct ScriptedService {
    pelko::test::LoopbackServer server;
    std::atomic<bool> accepts{false};
    std::atomic<int> posts{0};
    ScriptedService() {
        server.Get("/v1/health", [](const auto&, auto& res) {
            res.set_content("{\"ok\":true}", "application/json");
        });
        server.Raw().Post("/v1/players", [](const auto&, auto& res) {
            res.status = 201;
            res.set_content(R"({"id":"00000000000000a1","secret":")" + std::string(64, 'c') + "\"}",
                            "application/json");
        });
        server.Raw().Post("/v1/scores", [this](const auto&, auto& res) {
            ++posts;
            if (accepts) {
                res.set_content("{\"ok\":true}", "application/json");
            } else {
                res.status = 503;
                res.set_content("{\"error\":\"the store is not available\"}", "application/json");
            }
        });
    }
};

struct Game {
    eng::Runtime& runtime;
    std::unique_ptr<Board> board;
    std::chrono::system_clock::time_point now;
    bool signedIn = false;

    Game(eng::Runtime& r, std::shared_ptr<svc::ServiceDb> db, const std::string& url,
         std::chrono::system_clock::time_point start, bool signIn = true)
        : runtime(r), now(start) {
        board = std::make_unique<Board>(std::move(db), url, "ნინო");
        board->clock = [this] { return now; };
        board->jitter = [] { return 0.5; };  // three quarters of each wait
        board->loginSucceeded.AddListener([this] { signedIn = true; });
        if (!signIn) return;
        board->Init();
        EXPECT_TRUE(Run([this] { return signedIn; }));
    }
    bool Run(const std::function<bool()>& until, int frames = 2000) {
        for (int i = 0; i < frames && !until(); ++i) {
            runtime.engine().Step();
            board->Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return until();
    }
    // Frames go by with the clock standing: true when no try was made.
    bool Quiet(ScriptedService& s) {
        const int before = s.posts;
        Run([] { return false; }, 40);
        return s.posts == before;
    }
    double WaitSeconds() const {
        return std::chrono::duration<double>(board->NextTryAt() - now).count();
    }
};

TEST(ScoreOutbox, AFailingServiceIsTriedLessOftenUntilItAnswersAndTheWaitSurvivesARestart) {
    ScriptedService s;
    ASSERT_TRUE(s.server.Start());
    const std::string url = "http://127.0.0.1:" + std::to_string(s.server.Port());
    pelko::test::TempDir data;
    eng::Runtime runtime(eng::RuntimeOptions{});
    auto db = std::make_shared<svc::ServiceDb>(data / "prefs.db");
    const auto start = std::chrono::system_clock::time_point(std::chrono::hours(480000));
    auto game = std::make_unique<Game>(runtime, db, url, start);

    game->board->ReportScore(321, "PelkoLD");
    ASSERT_TRUE(game->Run([&] { return game->board->FailedTries() == 1; }));  // at once
    // Three quarters of 5, 10, 20 ... seconds, up to the cap of 600.
    const double expected[] = {3.75, 7.5, 15, 30, 60, 120, 240, 450, 450};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(game->WaitSeconds(), expected[i], 0.01);
        const auto due = game->board->NextTryAt();
        game->now = due - milliseconds(50);
        EXPECT_TRUE(game->Quiet(s));
        game->now = due;
        ASSERT_TRUE(game->Run([&] { return game->board->FailedTries() == int(i) + 2; }));
    }
    EXPECT_EQ(game->board->QueuedReports(), 1u);

    // The game quits and starts again (its sign-in not through yet): the outbox and its wait
    // are still there.
    const int tries = game->board->FailedTries();
    const auto due = game->board->NextTryAt();
    const auto then = game->now;
    game.reset();
    game = std::make_unique<Game>(runtime, db, url, then, false);
    EXPECT_EQ(game->board->FailedTries(), tries);
    EXPECT_EQ(std::chrono::time_point_cast<milliseconds>(game->board->NextTryAt()),
              std::chrono::time_point_cast<milliseconds>(due));
    EXPECT_TRUE(game->Quiet(s));

    // A clock set back a day holds the outbox no longer than the cap.
    game->now = then - std::chrono::hours(24);
    EXPECT_TRUE(game->Quiet(s));
    EXPECT_LE(game->WaitSeconds(), 600.0 + 0.01);

    // The service comes back: the report goes and the wait starts again from the base.
    s.accepts = true;
    game->now = game->board->NextTryAt();
    ASSERT_TRUE(game->Run([&] { return game->board->QueuedReports() == 0; }));
    EXPECT_EQ(game->board->FailedTries(), 0);
    EXPECT_FALSE(game->board->IsInitialized());
    game->board->Init();
    ASSERT_TRUE(game->Run([&] { return game->signedIn; }));
    s.accepts = false;
    game->board->ReportScore(400, "PelkoLD");
    ASSERT_TRUE(game->Run([&] { return game->board->FailedTries() == 1; }));
    EXPECT_NEAR(game->WaitSeconds(), 3.75, 0.01);
}

TEST(ScoreOutbox, WithoutAScriptedDrawEachWaitStaysWithinItsBounds) {
    ScriptedService s;
    ASSERT_TRUE(s.server.Start());
    pelko::test::TempDir data;
    eng::Runtime runtime(eng::RuntimeOptions{});
    auto db = std::make_shared<svc::ServiceDb>(data / "prefs.db");
    Game game(runtime, db, "http://127.0.0.1:" + std::to_string(s.server.Port()),
              std::chrono::system_clock::time_point(std::chrono::hours(480000)));
    game.board->jitter = nullptr;
    game.board->ReportScore(5, "PelkoLD");
    for (int failures = 1; failures <= 4; ++failures) {
        ASSERT_TRUE(game.Run([&] { return game.board->FailedTries() == failures; }));
        const double full = 5.0 * (1 << (failures - 1));
        EXPECT_GE(game.WaitSeconds(), full / 2 - 0.01);
        EXPECT_LE(game.WaitSeconds(), full + 0.01);
        game.now = game.board->NextTryAt();
    }
}

// The service as a report with a game's record meets it: it answers those with `withRecord`
// and takes the ones without.
struct RecordService {
    pelko::test::LoopbackServer server;
    std::atomic<int> withRecord{0}, without{0};
    int status = 503;
    std::string body;
    RecordService(int st, std::string b) : status(st), body(std::move(b)) {
        server.Get("/v1/health", [](const auto&, auto& res) {
            res.set_content("{\"ok\":true}", "application/json");
        });
        server.Raw().Post("/v1/players", [](const auto&, auto& res) {
            res.status = 201;
            res.set_content(R"({"id":"00000000000000a1","secret":")" + std::string(64, 'c') + "\"}",
                            "application/json");
        });
        server.Raw().Post("/v1/scores", [this](const httplib::Request& req, auto& res) {
            if (req.body.find("\"record\":{") != std::string::npos) {
                ++withRecord;
                res.status = status;
                res.set_content(body, "application/json");
            } else {
                ++without;
                res.set_content(R"({"status":"stored"})", "application/json");
            }
        });
    }
};

TEST(ScoreOutbox, AScoreIsNeverLostToARecordTheServiceWillNotTake) {
    const std::string record = R"({"format":1,"games":[{"score":321}]})";
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string record;
        int triesWithRecord;
    };
    const Case cases[] = {
        {"too large for the service", 413, R"({"error":"the body is too large"})", record, 1},
        {"refused as it does not replay", 422,
         R"({"error":"the record does not replay to this score","refused":"report"})", record, 1},
        {"never replayed", 503, R"({"error":"busy replaying records; try again"})", record,
         Board::kRecordTries},
        {"too long to send", 200, "{}", std::string(Board::kMaxReportRecordBytes + 1, ' '), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordService s(c.status, c.body);
        ASSERT_TRUE(s.server.Start());
        pelko::test::TempDir data;
        eng::Runtime runtime(eng::RuntimeOptions{});
        auto db = std::make_shared<svc::ServiceDb>(data / "prefs.db");
        Game game(runtime, db, "http://127.0.0.1:" + std::to_string(s.server.Port()),
                  std::chrono::system_clock::now());
        game.board->clock = [] { return std::chrono::system_clock::now(); };
        game.board->retryBaseSeconds = 0.01;
        game.board->retryCapSeconds = 0.01;
        game.board->ReportVerifiableScore(321, "PelkoLD", c.record);
        ASSERT_TRUE(game.Run([&] { return game.board->QueuedReports() == 0; }, 20000));
        EXPECT_EQ(s.withRecord, c.triesWithRecord);
        EXPECT_EQ(s.without, 1);
        // This device's board keeps the score, not verified.
        const svc::ScoreBoard kept = svc::ReadKeptScores(*db, "PelkoLD", 10, "ნინო");
        ASSERT_EQ(kept.entries.size(), 1u);
        EXPECT_EQ(kept.entries[0].score, 321);
        EXPECT_FALSE(kept.entries[0].verified);
    }
}

TEST(ScoreOutbox, AnOutboxAnOlderGameLeftGainsItsNewColumnsAndStillSends) {
    pelko::test::TempDir data;
    {
        // The tables as the game made them before reports carried records.
        svc::ServiceDb old(data / "prefs.db");
        ASSERT_TRUE(old.Exec(
            "DROP TABLE score_outbox; DROP TABLE leaderboard;"
            "CREATE TABLE score_outbox(id INTEGER PRIMARY KEY, board TEXT NOT NULL,"
            " player TEXT NOT NULL, score INTEGER NOT NULL);"
            "CREATE TABLE leaderboard(id INTEGER PRIMARY KEY, board TEXT NOT NULL,"
            " player TEXT NOT NULL, score INTEGER NOT NULL, at INTEGER NOT NULL);"
            "INSERT INTO score_outbox(board, player, score) VALUES('PelkoLD', 'ნინო', 88);"
            "INSERT INTO leaderboard(board, player, score, at) VALUES('PelkoLD', 'ბექა', 50, 1);"));
    }
    RecordService s(200, "{}");
    ASSERT_TRUE(s.server.Start());
    eng::Runtime runtime(eng::RuntimeOptions{});
    auto db = std::make_shared<svc::ServiceDb>(data / "prefs.db");
    Game game(runtime, db, "http://127.0.0.1:" + std::to_string(s.server.Port()),
              std::chrono::system_clock::now());
    game.board->clock = [] { return std::chrono::system_clock::now(); };
    EXPECT_EQ(game.board->QueuedReports(), 1u);
    ASSERT_TRUE(game.Run([&] { return game.board->QueuedReports() == 0; }));
    EXPECT_EQ(s.without, 1);
    const svc::ScoreBoard kept = svc::ReadKeptScores(*db, "PelkoLD", 10, "ნინო");
    ASSERT_EQ(kept.entries.size(), 2u);
    EXPECT_EQ(kept.entries[0].player, "ნინო");
    EXPECT_EQ(kept.entries[0].score, 88);
    EXPECT_EQ(kept.entries[1].player, "ბექა");
}

}  // namespace

namespace {

// What the service said of a score stays on this device, and stands in for its board while the
// service cannot be reached.
TEST(ScoreOutbox, TheServicesWordIsKeptAndShownWhenItsBoardCannotBeRead) {
    RecordService s(200, R"({"status":"stored","verified":true})");
    ASSERT_TRUE(s.server.Start());
    pelko::test::TempDir data;
    eng::Runtime runtime(eng::RuntimeOptions{});
    auto db = std::make_shared<svc::ServiceDb>(data / "prefs.db");
    Game game(runtime, db, "http://127.0.0.1:" + std::to_string(s.server.Port()),
              std::chrono::system_clock::now());
    game.board->clock = [] { return std::chrono::system_clock::now(); };
    game.board->ReportVerifiableScore(5120, "PelkoLD", R"({"format":1,"games":[{"score":5120}]})");
    ASSERT_TRUE(game.Run([&] { return game.board->QueuedReports() == 0; }));
    EXPECT_EQ(s.withRecord, 1);
    s.server.Stop();
    std::optional<svc::ScoreBoard> board;
    game.board->LoadScores("PelkoLD", 10, [&](const svc::ScoreBoard& b) { board = b; });
    ASSERT_TRUE(game.Run([&] { return board.has_value(); }, 20000));
    EXPECT_FALSE(board->error.empty());
    ASSERT_EQ(board->entries.size(), 1u);
    EXPECT_EQ(board->entries[0].score, 5120);
    EXPECT_TRUE(board->entries[0].verified);
    EXPECT_TRUE(board->entries[0].mine);
}

}  // namespace
