// The game's outbox of scores for pelko-scores, against a scripted service on the loopback and
// a clock the test moves: a service that keeps failing is tried less and less often, up to a
// cap, with jitter; an answer resets the wait; the wait survives a restart of the game.
#include <atomic>
#include <chrono>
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

}  // namespace
