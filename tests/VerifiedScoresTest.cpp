// A game's own score reaches the shared board verified: the report carries the game's record,
// the service plays it again with the game itself, and a record changed on its way is refused
// (the score then goes on its own, unverified, rather than being lost).
#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Runtime.h"
#include "engine/services/Leaderboards.h"
#include "support/ScoreServiceFixture.h"

namespace {

using namespace pelko::test::scores;
namespace fs = std::filesystem;

// The bot's games through the real game binary, reporting to `service`; its exit status.
int BotGame(const fs::path& data, int seed, const std::string& service) {
    const std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") +
                            PELKO_BINARY + "' --headless --autoplay --games 1 --accuracy 0.9 " +
                            "--seed " + std::to_string(seed) + " --data-dir '" + data.string() +
                            "' --score-service '" + service + "' >'" + (data / "bot.log").string() +
                            "' 2>&1";
    return std::system(cmd.c_str());
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One text column of the first row a query gives on the store in `data` ("" for none/NULL).
std::string StoreText(const fs::path& data, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open((data / "prefs.db").c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

bool StoreRun(const fs::path& data, const std::string& sql, const std::string& text) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open((data / "prefs.db").c_str(), &db) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_bind_text(st, 1, text.data(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    ok = ok && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

nlohmann::json BoardFor(Service& s, const std::string& id) {
    auto c = s.Client();
    // One row: a player not at the top gets its own row under it, with its own word on it.
    auto r = c.Get("/v1/boards/PelkoLD?limit=1&player=" + id);
    if (!r || r->status != 200) return {};
    return nlohmann::json::parse(r->body, nullptr, false);
}

const nlohmann::json* Mine(const nlohmann::json& board) {
    if (!board.is_object() || !board.contains("entries")) return nullptr;
    for (const auto& e : board["entries"])
        if (e.value("mine", false)) return &e;
    return nullptr;
}

TEST(VerifiedScores, ABotGamesScoreArrivesVerifiedAndARecordChangedInTheOutboxIsRefused) {
    Service s;
    s.configure = [](pelko::scores::ServerOptions& o) {
        o.replayCommand = PELKO_BINARY;
        o.replaySeconds = 300;  // a replay under a sanitizer on a loaded machine is slow
    };
    NEED_REDIS(s);
    const std::string url = "http://127.0.0.1:" + std::to_string(s.server->Port());

    // A game played through: its report carries the record and the board says verified.
    pelko::test::TempDir played;
    ASSERT_EQ(BotGame(played.Path(), 5, url), 0) << ReadText(played / "bot.log");
    const auto record = nlohmann::json::parse(ReadText(played / "records" / "best.json"));
    const long long score = record["games"].back()["score"];
    ASSERT_GT(score, 0);
    const auto identity = nlohmann::json::parse(ReadText(played / "score_identity.json"));
    const std::string id = identity["id"];
    const nlohmann::json board = BoardFor(s, id);
    const nlohmann::json* mine = Mine(board);
    ASSERT_NE(mine, nullptr) << board.dump();
    EXPECT_EQ((*mine)["score"], score);
    EXPECT_EQ((*mine)["verified"], true) << board.dump();
    EXPECT_EQ(StoreText(played.Path(), "SELECT COUNT(*) FROM score_outbox"), "0");
    // The device's own board keeps the service's word.
    EXPECT_EQ(StoreText(played.Path(), "SELECT verified FROM leaderboard WHERE board = 'PelkoLD'"),
              "1");

    // A game whose report waits in the outbox (the service issues no identity yet) and whose
    // record is changed there: one answer given later than it was.
    pelko::test::LoopbackServer notYet;
    notYet.Get("/v1/health",
               [](const auto&, auto& res) { res.set_content("{}", "application/json"); });
    notYet.Raw().Post("/v1/players", [](const auto&, auto& res) { res.status = 503; });
    ASSERT_TRUE(notYet.Start());
    pelko::test::TempDir waiting;
    ASSERT_EQ(BotGame(waiting.Path(), 5, "http://127.0.0.1:" + std::to_string(notYet.Port())), 0)
        << ReadText(waiting / "bot.log");
    notYet.Stop();
    const std::string queued = StoreText(waiting.Path(), "SELECT record FROM score_outbox");
    ASSERT_FALSE(queued.empty()) << "the report waits with its record";
    nlohmann::json changed = nlohmann::json::parse(queued);
    auto& events = changed["events"];
    for (std::size_t i = 0, seen = 0; i + 1 < events.size(); ++i) {
        if ((events[i]["press"] == "true" || events[i]["press"] == "false") && ++seen == 2) {
            const long room = events[i + 1]["frame"].get<long>() - events[i]["frame"].get<long>();
            const long shift = std::min(20L, room - 1);
            events[i]["frame"] = events[i]["frame"].get<long>() + shift;
            events[i]["time"] =
                events[i]["time"].get<double>() + shift * changed["frameTime"].get<double>();
            break;
        }
    }
    ASSERT_NE(changed.dump(), queued);
    ASSERT_TRUE(StoreRun(waiting.Path(), "UPDATE score_outbox SET record = ?", changed.dump()));

    // The game starts again and sends what waited.
    eng::LogCapture log;
    eng::Runtime runtime(eng::RuntimeOptions{});
    auto db = std::make_shared<eng::services::ServiceDb>(waiting / "prefs.db");
    eng::services::ScoreServiceLeaderboard game(db, url, "Bot", waiting / "score_identity.json");
    game.retryBaseSeconds = 0.1;
    game.retryCapSeconds = 0.1;
    game.Init();
    for (int i = 0; i < 200000 && game.QueuedReports() > 0; ++i) {
        runtime.engine().Step();
        game.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(game.QueuedReports(), 0u);
    EXPECT_TRUE(log.Contains("without its game's record"));
    auto metrics = s.Client().Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_NE(metrics->body.find("pelko_scores_replays_refused_total 1\n"), std::string::npos)
        << metrics->body;
    // Its score is on the board, but not as verified.
    const nlohmann::json after = BoardFor(s, game.playerId());
    const nlohmann::json* second = Mine(after);
    ASSERT_NE(second, nullptr) << after.dump();
    EXPECT_EQ((*second)["verified"], false) << after.dump();
    EXPECT_EQ(StoreText(waiting.Path(), "SELECT verified FROM leaderboard WHERE board = 'PelkoLD'"),
              "0");
}

}  // namespace
