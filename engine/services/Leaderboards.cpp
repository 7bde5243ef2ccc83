/*
 * Keeps scores in SQLite tables and offers them through two boards, one purely on this device and
 * one backed by an HTTP score service. The service board does not send from the report call: it
 * adds a row to score_outbox, and Tick sends the rows oldest first, one at a time, removing a row
 * once the service has taken or finally refused it. Accepted scores are copied to the leaderboard
 * table, which stands in when a board cannot be fetched. Both boards need Tick called regularly,
 * since sign-in events and loaded boards are delivered from it.
 */
#include "engine/services/Leaderboards.h"
#include "engine/core/Host.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/HttpService.h"

namespace eng::services {
namespace {

// Owns one prepared statement and finalizes it at the end of the scope. A failed prepare is logged
// and leaves s null, so the object has to be tested before anything is bound or stepped.
// Parameters count from 1 and result columns from 0, as in SQLite itself.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            Log::Error(std::string("leaderboard: ") + sqlite3_errmsg(db));
            s = nullptr;
        }
    }
    ~Stmt() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
    void Text(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary may be passed, as
        // SaveRetryState does with std::to_string.
        sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void Int(int i, std::int64_t v) { sqlite3_bind_int64(s, i, v); }
    // A NULL column reads as an empty string. Code that must tell the two apart asks for the
    // column type, as SendNext does for the record.
    std::string ColText(int i) const {
        const unsigned char* t = sqlite3_column_text(s, i);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    }
};

// UTF-8 decode of one code point; false on a malformed sequence.
bool NextCodepoint(const std::string& s, std::size_t& i, char32_t& cp) {
    auto c = static_cast<unsigned char>(s[i]);
    // n is the number of bytes that follow, told by the high bits of the lead byte, or -1 for a
    // byte that cannot start a sequence. For 0xC3 0xA9, n is 1, the mask leaves 3 of the lead
    // byte, and the loop adds the low six bits 0x29, which gives 0xE9.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0) return false;
    cp = n == 0 ? c : (c & (0x3F >> n));
    for (int k = 1; k <= n; ++k) {
        // A sequence cut off by the end of the string or broken by a wrong byte leaves i where it
        // was, so the caller decides how far to skip.
        if (i + static_cast<std::size_t>(k) >= s.size()) return false;
        auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((d >> 6) != 2) return false;
        cp = (cp << 6) | (d & 0x3F);
    }
    i += static_cast<std::size_t>(n) + 1;
    return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Picks the shortest form that holds cp and puts six bits in each byte after the lead. 0x20AC
// takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Control codes, zero-width characters, direction marks and overrides, and the byte order mark.
// Left in a name, they could make two different names look alike or turn round the text beside
// them.
bool IsInvisible(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0x200B && cp <= 0x200F) ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF ||
           (cp >= 0xFFF9 && cp <= 0xFFFB);
}

}  // namespace

// Goes through the name one code point at a time and holds a space back until a visible character
// follows, so leading, trailing and repeated spaces vanish: "  Ann   Lee " becomes "Ann Lee".
std::string CleanPlayerName(const std::string& name, std::size_t maxCodepoints) {
    std::string out;
    std::size_t count = 0, i = 0;
    bool space = false;
    while (i < name.size() && count < maxCodepoints) {
        char32_t cp = 0;
        if (!NextCodepoint(name, i, cp)) {
            ++i;  // a broken byte is dropped
            continue;
        }
        if (IsInvisible(cp)) continue;
        // The no-break and the ideographic space count as plain spaces. While out is empty nothing
        // is held back, which drops leading ones.
        if (cp == U' ' || cp == 0xA0 || cp == 0x3000) {
            space = !out.empty();
            continue;
        }
        if (space) {
            // A held space needs one place for itself and one for the character after it. With a
            // limit of 4, "Ann Lee" stops at the L with count 3 and gives "Ann", not a name that
            // ends in a space.
            if (count + 1 >= maxCodepoints) break;
            out += ' ';
            ++count;
            space = false;
        }
        AppendUtf8(out, cp);
        ++count;
    }
    return out;
}

// ---------------------------------------------------------------- the database

ServiceDb::ServiceDb(const std::filesystem::path& file) {
    // An empty path opens an in-memory database, whose contents are gone once it closes.
    // SQLITE_OPEN_NOMUTEX below means the connection does no locking of its own, so two threads
    // must not use it at the same time.
    std::string path = file.empty() ? std::string(":memory:") : file.string();
    // The player's store file, never reached through a symbolic link (as the store itself).
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                      (file.empty() ? 0 : SQLITE_OPEN_NOFOLLOW);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        Log::Error("leaderboard: cannot open the database: " +
                   std::string(db_ ? sqlite3_errmsg(db_) : "out of memory"));
        // SQLite can hand back a handle even when the open fails, and that handle still has to be
        // closed. With db_ null, Exec returns false and AddColumn does nothing.
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // A statement waits up to 2000 ms for another connection's lock before it fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    Exec((std::string("PRAGMA journal_mode=") + host::StoreJournalMode() + ";").c_str());
    Exec(
        "CREATE TABLE IF NOT EXISTS leaderboard(id INTEGER PRIMARY KEY, board TEXT NOT NULL,"
        " player TEXT NOT NULL, score INTEGER NOT NULL, at INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS leaderboard_order ON leaderboard(board, score DESC, id);"
        "CREATE TABLE IF NOT EXISTS score_outbox(id INTEGER PRIMARY KEY, board TEXT NOT NULL,"
        " player TEXT NOT NULL, score INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS services_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);");
    // Columns added since: a store an older game made gains them, keeping its rows.
    AddColumn("score_outbox", "record", "TEXT");
    // SQLite adds a NOT NULL column to a table only with a default that is not NULL, which the
    // rows already there then take.
    AddColumn("score_outbox", "tries", "INTEGER NOT NULL DEFAULT 0");
    AddColumn("leaderboard", "verified", "INTEGER NOT NULL DEFAULT 0");
}

void ServiceDb::AddColumn(const char* table, const char* column, const char* type) {
    if (!db_) return;
    Stmt info(db_, (std::string("PRAGMA table_info(") + table + ")").c_str());
    while (info && sqlite3_step(info.s) == SQLITE_ROW)
        if (info.ColText(1) == column) return;
    Exec(
        (std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + type + ";").c_str());
}

ServiceDb::~ServiceDb() {
    // Closing a null handle does nothing. SQLite refuses to close while a statement is still open,
    // so no Stmt may outlive this object.
    sqlite3_close(db_);
}

// Runs one or more statements whose rows are not wanted. SQLite allocates the error text, so it is
// freed here once logged.
bool ServiceDb::Exec(const char* sql) {
    if (!db_) return false;
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        Log::Error(std::string("leaderboard: ") + (err ? err : "database error"));
        sqlite3_free(err);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- local

LocalLeaderboard::LocalLeaderboard(std::shared_ptr<ServiceDb> db, std::string playerName)
    : db_(std::move(db)), player_(CleanPlayerName(playerName)) {
    // Covers a name with nothing visible in it, which would otherwise make rows without a player.
    if (player_.empty()) player_ = "Pelko";
}

void LocalLeaderboard::Init() {
    // Tick raises the event, so handlers may still be attached after this call. Two calls before
    // the next Tick raise one event.
    initPending_ = true;
}

void LocalLeaderboard::Tick() {
    if (initPending_) {
        initPending_ = false;
        signedIn_ = db_ && db_->ok();
        if (signedIn_)
            loginSucceeded.Invoke();
        else
            loginFailed.Invoke();
    }
    // Moved out before it runs, so a callback that loads another board adds to an empty queue and
    // is answered on the next Tick.
    auto work = std::move(later_);
    later_.clear();
    for (auto& f : work) f();
}

void LocalLeaderboard::SetPlayerName(const std::string& name) {
    std::string clean = CleanPlayerName(name);
    // A name that cleans to nothing is ignored. Rows kept under the old name are not renamed, so
    // they are no longer marked as the player's own.
    if (!clean.empty()) player_ = clean;
}

void LocalLeaderboard::ShowLeaderboard(const std::string& name) {
    if (showHandler) showHandler(name);
}

void LocalLeaderboard::ReportScore(std::int64_t score, const std::string& name) {
    // Scores are kept only after Tick has found the database usable; a report made between Init
    // and that Tick is dropped.
    if (!signedIn_ || !db_ || !db_->ok()) return;
    if (score < 0 || score > kMaxScore) {
        Log::Warning("leaderboard: a score out of range is not kept");
        return;
    }
    KeepBestScore(*db_, name, player_, score, false);
}

// Returns true also when the kept score was better and nothing changed, and false for a game
// without points or a database error. With 500 unverified on the board, 400 changes nothing, 500
// verified replaces it, and 600 replaces it whether verified or not.
bool KeepBestScore(ServiceDb& db, const std::string& name, const std::string& player,
                   std::int64_t score, bool verified) {
    if (score <= 0 || !db.ok()) return false;  // a game of no points is no place on a board
    sqlite3* s = db.get();
    // IMMEDIATE takes the write lock before the read, so no other connection can store a better
    // score between the SELECT and the INSERT.
    if (!db.Exec("BEGIN IMMEDIATE;")) return false;
    bool ok = true;
    // Lower than any score that gets this far, so a player's first score counts as better.
    std::int64_t best = -1;
    bool bestVerified = false;
    {
        Stmt st(s,
                "SELECT score, verified FROM leaderboard WHERE board = ? AND player = ? "
                "ORDER BY score DESC, verified DESC LIMIT 1");
        ok = static_cast<bool>(st);
        if (ok) {
            st.Text(1, name);
            st.Text(2, player);
            if (sqlite3_step(st.s) == SQLITE_ROW) {
                best = sqlite3_column_int64(st.s, 0);
                bestVerified = sqlite3_column_int64(st.s, 1) != 0;
            }
        }
    }
    // A better game replaces the player's row (and any older ones), and so does the same score
    // once verified; a lesser one changes nothing.
    if (ok && (score > best || (score == best && verified && !bestVerified))) {
        // The delete and the insert share the transaction: if the insert fails, the rollback
        // brings the old row back.
        Stmt del(s, "DELETE FROM leaderboard WHERE board = ? AND player = ?");
        ok = static_cast<bool>(del);
        if (ok) {
            del.Text(1, name);
            del.Text(2, player);
            ok = sqlite3_step(del.s) == SQLITE_DONE;
        }
        Stmt st(
            s, "INSERT INTO leaderboard(board, player, score, at, verified) VALUES(?, ?, ?, ?, ?)");
        ok = ok && static_cast<bool>(st);
        if (ok) {
            st.Text(1, name);
            st.Text(2, player);
            st.Int(3, score);
            st.Int(4, std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count());
            st.Int(5, verified ? 1 : 0);
            ok = sqlite3_step(st.s) == SQLITE_DONE;
        }
    }
    if (ok) ok = db.Exec("COMMIT;");
    if (!ok) {
        // The message is fetched before the ROLLBACK, which would put its own result in its place.
        Log::Error(std::string("leaderboard: cannot keep the score: ") + sqlite3_errmsg(s));
        db.Exec("ROLLBACK;");
    }
    return ok;
}

// Reads this device's table only. An empty board with an empty error means nobody has a score yet;
// a database that cannot be read sets error instead. Ranks count up row by row, so two equal
// scores get ranks 1 and 2. An entry is mine when its name equals `player`.
ScoreBoard ReadKeptScores(const ServiceDb& db, const std::string& name, int count,
                          const std::string& player) {
    ScoreBoard board;
    board.name = name;
    if (!db.ok()) {
        board.error = "the leaderboard cannot be read";
        return board;
    }
    // Each player once, with their best; best first, a tie to the earlier game.
    Stmt st(db.get(),
            "SELECT player, MAX(score) AS best, MIN(id) AS first, MAX(verified) FROM leaderboard "
            "WHERE board = ? GROUP BY player ORDER BY best DESC, first LIMIT ?");
    if (!st) {
        board.error = "the leaderboard cannot be read";
        return board;
    }
    st.Text(1, name);
    st.Int(2, count);
    int rank = 0;
    while (sqlite3_step(st.s) == SQLITE_ROW) {
        ScoreEntry e;
        e.rank = ++rank;
        e.player = st.ColText(0);
        e.score = sqlite3_column_int64(st.s, 1);
        e.mine = e.player == player;
        e.verified = sqlite3_column_int64(st.s, 3) != 0;
        board.entries.push_back(std::move(e));
    }
    return board;
}

ScoreBoard LocalLeaderboard::Read(const std::string& name, int count) const {
    if (!db_) return ScoreBoard{name, {}, "the leaderboard cannot be read"};
    return ReadKeptScores(*db_, name, count, player_);
}

void LocalLeaderboard::LoadScores(const std::string& name, int count,
                                  std::function<void(const ScoreBoard&)> done) {
    // The board is read when Tick runs this, so a score reported in the meantime is on it.
    later_.push_back([this, name, count, done = std::move(done)] { done(Read(name, count)); });
}

// ---------------------------------------------------------------- score service

ScoreBoard ParseBoardAnswer(const std::string& body) {
    // The last argument turns parse exceptions off. Broken text gives a discarded value, which the
    // next line turns into the runtime_error that Tick catches.
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw std::runtime_error("not a JSON object");
    ScoreBoard b;
    if (auto it = j.find("board"); it != j.end() && it->is_string()) b.name = *it;
    auto entries = j.find("entries");
    if (entries == j.end() || !entries->is_array()) throw std::runtime_error("no entries");
    // Gets one element for each entry, empty when there is no usable tag, so that tags[i] belongs
    // to entries[i].
    std::vector<std::string> tags;
    for (const auto& e : *entries) {
        if (!e.is_object()) throw std::runtime_error("an entry is not an object");
        auto rank = e.find("rank"), player = e.find("player"), score = e.find("score"),
             mine = e.find("mine");
        if (rank == e.end() || !rank->is_number_integer() || player == e.end() ||
            !player->is_string() || score == e.end() || !score->is_number_integer())
            throw std::runtime_error("an entry lacks rank, player or score");
        ScoreEntry s;
        // Clamped while still a wide integer, so that a huge rank does not wrap in the cast to
        // int.
        s.rank = static_cast<int>(std::clamp<long long>(rank->get<long long>(), 0, 1LL << 30));
        s.player = CleanPlayerName(player->get<std::string>());
        s.score = score->get<std::int64_t>();
        // mine and verified are optional: a missing one, or one that is not a boolean, counts as
        // false and does not spoil the board.
        s.mine = mine != e.end() && mine->is_boolean() && mine->get<bool>();
        auto verified = e.find("verified");
        s.verified = verified != e.end() && verified->is_boolean() && verified->get<bool>();
        b.entries.push_back(std::move(s));
        if (auto tag = e.find("tag"); tag != e.end() && tag->is_string()) {
            std::string t = *tag;
            // The tag may end up in the displayed name, so only up to eight letters or digits are
            // taken. The cast is needed because isalnum is undefined for negative char values.
            if (t.size() <= 8 && std::all_of(t.begin(), t.end(), [](char c) {
                    return std::isalnum(static_cast<unsigned char>(c));
                }))
                tags.push_back(t);
            else
                tags.emplace_back();
        } else {
            tags.emplace_back();
        }
        // Stops at 100 entries, which also bounds the comparison of all pairs below.
        if (b.entries.size() >= 100) break;
    }
    // Two players of one name are told apart by the tag the service gives each.
    std::vector<std::string> names;
    // A copy, because the entries are renamed inside the loop. Two entries Ann with tags a1 and b2
    // become "Ann #a1" and "Ann #b2"; compared with the already changed names, the second would
    // find no match. Equal names with equal tags are left as they are.
    for (const auto& e : b.entries) names.push_back(e.player);
    for (std::size_t i = 0; i < b.entries.size(); ++i) {
        bool shared = false;
        for (std::size_t k = 0; k < names.size() && !shared; ++k)
            shared = k != i && names[k] == names[i] && tags[k] != tags[i];
        if (shared && !tags[i].empty()) b.entries[i].player = names[i] + " #" + tags[i];
    }
    return b;
}

ScoreServiceLeaderboard::ScoreServiceLeaderboard(std::shared_ptr<ServiceDb> db, std::string baseUrl,
                                                 std::string playerName,
                                                 std::filesystem::path identityFile)
    : db_(std::move(db)),
      base_(std::move(baseUrl)),
      player_(CleanPlayerName(playerName)),
      identityFile_(std::move(identityFile)) {
    // Url joins base_ to paths that begin with a slash, so the trailing slashes are trimmed off
    // here.
    if (player_.empty()) player_ = "Pelko";
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
    LoadIdentity();
    if (db_ && db_->ok()) {
        // The back-off of unsent reports goes on where the last run left it.
        Stmt retry(db_->get(),
                   "SELECT key, value FROM services_meta WHERE key IN ('scoreRetryFailures', "
                   "'scoreRetryAtMs')");
        while (retry && sqlite3_step(retry.s) == SQLITE_ROW) {
            const std::string key = retry.ColText(0), value = retry.ColText(1);
            long long n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            // The whole text has to be a number that is not negative. Otherwise the value is
            // skipped and its default stays.
            if (ec != std::errc() || end != value.data() + value.size() || n < 0) continue;
            if (key == "scoreRetryFailures")
                failures_ = static_cast<int>(std::min<long long>(n, 1000));
            else
                nextTryAt_ = std::chrono::system_clock::time_point(std::chrono::milliseconds(n));
        }
    }
}

namespace {

// True for exactly n hexadecimal digits in lower case; upper case does not pass.
bool Hex(const std::string& s, std::size_t n) {
    return s.size() == n && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

// Takes the id and the secret together or not at all. When the file is missing, broken or of the
// wrong shape the guest has no identity, and SendNext asks for a new one once a report needs it.
void ScoreServiceLeaderboard::LoadIdentity() {
    if (identityFile_.empty()) return;
    std::ifstream in(identityFile_);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    auto j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object() || !j.contains("id") || !j.contains("secret") || !j["id"].is_string() ||
        !j["secret"].is_string())
        return;
    std::string id = j["id"], secret = j["secret"];
    if (!Hex(id, 16) || !Hex(secret, 64)) return;
    guestId_ = std::move(id);
    guestSecret_ = std::move(secret);
}

// Writes a temporary file beside the real one and renames it over the old. The rename replaces the
// file in one step, so a reader finds the whole old identity or the whole new one. A failure is
// only logged, because the identity in memory still serves this run.
void ScoreServiceLeaderboard::SaveIdentity() {
    if (identityFile_.empty()) return;
    const std::string text = nlohmann::json{{"id", guestId_}, {"secret", guestSecret_}}.dump();
    std::error_code ec;
    std::filesystem::create_directories(identityFile_.parent_path(), ec);
    std::filesystem::path tmp = identityFile_;
    tmp += ".tmp";
    ::unlink(tmp.c_str());
    // Only the player may read it, whatever the umask: it is what proves the scores are theirs.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0;
    if (ok) {
        ::fchmod(fd, 0600);
        ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        // The data is flushed before the rename, so that a power cut does not leave the real name
        // on an incomplete file. `ok` stands last in both conditions so that fsync and close run
        // even after a failed write.
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
    }
    if (ok) ok = std::rename(tmp.c_str(), identityFile_.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        Log::Warning("leaderboard: cannot keep the player's identity in " + identityFile_.string() +
                     "; a new one is asked for next time");
    }
}

// Memory and file go together; a file left behind would bring the refused identity back at the
// next start.
void ScoreServiceLeaderboard::ForgetIdentity() {
    guestId_.clear();
    guestSecret_.clear();
    if (!identityFile_.empty()) ::unlink(identityFile_.c_str());
}

// A social login comes before the guest identity, in the same order as in SendNext, and the two
// must stay in step. Empty when the player has neither.
std::string ScoreServiceLeaderboard::playerId() const {
    if (socialProof)
        if (auto p = socialProof()) return "s-" + p->networkId;
    return guestId_;
}

// Tells a final refusal from a failure worth another try. A 4xx is final only if the body is an
// object with "refused" set to "report", so a plain 404 keeps the score queued. 401, 403, 408 and
// 429 are about the login, the time or the rate, not about the report.
bool ScoreServiceLeaderboard::RefusesReport(long status, const std::string& body) {
    if (status < 400 || status >= 500 || status == 401 || status == 403 || status == 408 ||
        status == 429)
        return false;
    auto j = nlohmann::json::parse(body, nullptr, false);
    return j.is_object() && j.contains("refused") && j["refused"] == "report";
}

// Asks for a guest identity, one request at a time. Tick takes in the answer, and SendNext holds
// the reports back until then.
void ScoreServiceLeaderboard::Register() {
    if (registerRequest_) return;
    HttpRequestOptions o;
    o.method = "POST";
    registerRequest_ = HttpService::Send(Url("/v1/players"), std::move(o));
}

std::string ScoreServiceLeaderboard::Url(const std::string& path) const {
    return base_ + path;
}

void ScoreServiceLeaderboard::Init() {
    // Does nothing while a check is running. Tick clears the request when it is done, so Init may
    // be called again after a failure.
    if (initRequest_) return;
    initRequest_ = HttpService::Get(Url("/v1/health"));
    // A social player makes itself known early: the service counts a game's plausible length
    // from the moment it first saw the player.
    if (socialProof && !socialRequest_)
        if (auto p = socialProof()) {
            HttpRequestOptions o;
            o.method = "POST";
            o.body = nlohmann::json{{"network_id", p->networkId}}.dump();
            o.headers = {{"Content-Type", "application/json"},
                         {"Authorization", "Bearer " + p->token}};
            socialRequest_ = HttpService::Send(Url("/v1/players"), std::move(o));
        }
}

void ScoreServiceLeaderboard::SetPlayerName(const std::string& name) {
    std::string clean = CleanPlayerName(name);
    if (!clean.empty()) player_ = clean;
}

void ScoreServiceLeaderboard::ShowLeaderboard(const std::string& name) {
    if (showHandler) showHandler(name);
}

void ScoreServiceLeaderboard::ReportScore(std::int64_t score, const std::string& name) {
    ReportVerifiableScore(score, name, {});
}

// Only queues the report; Tick sends it. The player's name is stored in the row, so a later change
// of name does not alter a waiting report.
void ScoreServiceLeaderboard::ReportVerifiableScore(std::int64_t score, const std::string& name,
                                                    const std::string& record) {
    if (!signedIn_) return;
    if (score < 0 || score > kMaxScore) {
        Log::Warning("leaderboard: a score out of range is not reported");
        return;
    }
    if (!db_ || !db_->ok()) return;
    const bool withRecord = !record.empty() && record.size() <= kMaxReportRecordBytes;
    if (!record.empty() && !withRecord)
        Log::Info("leaderboard: the game's record is too long to send (" +
                  std::to_string(record.size() / 1024) + " KiB); the score goes without it");
    Stmt st(db_->get(),
            "INSERT INTO score_outbox(board, player, score, record) VALUES(?, ?, ?, ?)");
    if (!st) return;
    st.Text(1, name);
    st.Text(2, player_);
    st.Int(3, score);
    if (withRecord)
        st.Text(4, record);
    else
        sqlite3_bind_null(st.s, 4);
    if (sqlite3_step(st.s) != SQLITE_DONE) {
        Log::Error("leaderboard: cannot queue the score");
        return;
    }
    // A fresh game is worth one try at once; a failure goes on with the back-off it had.
    nextTryAt_ = {};
}

// The row stays in the outbox, so the score itself is not lost. Its count of tries starts again at
// 0.
void ScoreServiceLeaderboard::DropRecord(std::int64_t rowId, const std::string& why) {
    Log::Warning("leaderboard: the score goes again without its game's record: " + why);
    Stmt st(db_->get(), "UPDATE score_outbox SET record = NULL, tries = 0 WHERE id = ?");
    if (!st) return;
    st.Int(1, rowId);
    sqlite3_step(st.s);
}

// The wait doubles with each failure up to the cap, and the draw picks a point in its upper half,
// which keeps many clients from retrying in step. With a base of 2, a cap of 60 and 3 failures,
// full is 2 * 4 = 8 and the wait 4 to 8 seconds; after 10 failures the cap makes it 30 to 60.
double ScoreServiceLeaderboard::RetryDelaySeconds(int failures, double baseSeconds,
                                                  double capSeconds, double draw) {
    if (failures < 1) return 0.0;
    double full = std::min(capSeconds, baseSeconds * std::ldexp(1.0, std::min(failures - 1, 60)));
    return full * (0.5 + 0.5 * std::clamp(draw, 0.0, 1.0));
}

// Counts the failure, sets the time of the next try and saves both, so a restart does not cut the
// wait short. The count stops at 1000, the same bound the constructor puts on the stored value.
void ScoreServiceLeaderboard::Failed() {
    if (failures_ < 1000) ++failures_;
    double draw = 0.0;
    // When set, jitter replaces the random draw, which makes the wait predictable.
    if (jitter) {
        draw = jitter();
    } else {
        static thread_local std::mt19937 rng{std::random_device{}()};
        draw = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    }
    double wait = RetryDelaySeconds(failures_, retryBaseSeconds, retryCapSeconds, draw);
    nextTryAt_ = clock() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                               std::chrono::duration<double>(wait));
    SaveRetryState();
}

void ScoreServiceLeaderboard::Answered() {
    // With nothing to reset, the database is left alone, so a run of successful sends does not
    // rewrite the two values each time.
    if (failures_ == 0 && nextTryAt_ == std::chrono::system_clock::time_point{}) return;
    failures_ = 0;
    nextTryAt_ = {};
    SaveRetryState();
}

void ScoreServiceLeaderboard::SaveRetryState() {
    if (!db_ || !db_->ok()) return;
    // Milliseconds since the epoch, as the constructor reads them back. The zero time means that
    // no wait is set.
    const long long atMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(nextTryAt_.time_since_epoch())
            .count();
    for (const auto& [key, value] :
         {std::pair<const char*, long long>{"scoreRetryFailures", failures_},
          std::pair<const char*, long long>{"scoreRetryAtMs", std::max(0LL, atMs)}}) {
        // Replacing relies on key being the primary key, which leaves one row for each of the two
        // names.
        Stmt put(db_->get(), "INSERT OR REPLACE INTO services_meta(key, value) VALUES(?, ?)");
        if (!put) return;
        put.Text(1, key);
        put.Text(2, std::to_string(value));
        sqlite3_step(put.s);
    }
}

// Includes the report in flight, whose row is deleted only after its answer. Gives 0 when the
// database cannot be read.
std::size_t ScoreServiceLeaderboard::QueuedReports() const {
    if (!db_ || !db_->ok()) return 0;
    Stmt st(db_->get(), "SELECT COUNT(*) FROM score_outbox");
    if (st && sqlite3_step(st.s) == SQLITE_ROW)
        return static_cast<std::size_t>(sqlite3_column_int64(st.s, 0));
    return 0;
}

// Sends the oldest row of the outbox when nothing is in flight and the wait is over. The row stays
// until Tick has dealt with the answer, so a crash in between means sending it again, not losing
// it.
void ScoreServiceLeaderboard::SendNext() {
    // Reports queued in an earlier run go out even while this run's sign-in has not (yet)
    // succeeded: they were taken when the player was signed in.
    if (sending_ || registerRequest_ || !db_ || !db_->ok()) return;
    const auto now = clock();
    // A clock set back must not hold the outbox for longer than the longest wait.
    const auto longest = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(retryCapSeconds));
    // With a cap of 3600 seconds, a next try set for 12:00 and a clock put back to 02:00, the try
    // moves to 03:00.
    if (nextTryAt_ - now > longest) nextTryAt_ = now + longest;
    if (now < nextTryAt_) return;
    Stmt st(db_->get(),
            "SELECT id, board, player, score, record, tries FROM score_outbox ORDER BY id LIMIT 1");
    if (!st || sqlite3_step(st.s) != SQLITE_ROW) return;
    Inflight f;
    std::string id, proof;
    // The identity is looked up when sending, not when queueing, so a waiting report goes out
    // under the one the player has now.
    if (auto p = socialProof ? socialProof() : std::nullopt) {
        id = "s-" + p->networkId;
        proof = p->token;
        f.social = true;
    } else if (!guestId_.empty()) {
        id = guestId_;
        proof = guestSecret_;
    } else {
        Register();  // the report goes once the service has issued an identity
        return;
    }
    // Copied out of the statement, which is gone by the time the answer arrives and Tick needs
    // these values.
    f.rowId = sqlite3_column_int64(st.s, 0);
    f.board = st.ColText(1);
    f.player = st.ColText(2);
    f.score = sqlite3_column_int64(st.s, 3);
    f.tries = static_cast<int>(sqlite3_column_int64(st.s, 5));
    nlohmann::json body = {
        {"board", f.board}, {"player", f.player}, {"id", id}, {"score", f.score}};
    HttpRequestOptions o;
    if (sqlite3_column_type(st.s, 4) != SQLITE_NULL) {
        auto record = nlohmann::json::parse(st.ColText(4), nullptr, false);
        if (record.is_object()) {
            body["record"] = std::move(record);
            f.withRecord = true;
            o.totalTimeoutMs = recordTimeoutMs;  // the service plays the game again first
        } else {
            // Ends the read before DropRecord updates the same row. The report still goes out
            // below, with the score alone.
            sqlite3_reset(st.s);
            DropRecord(f.rowId, "it is not a record");
        }
    }
    o.method = "POST";
    o.body = body.dump();
    o.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + proof}};
    f.request = HttpService::Send(Url("/v1/scores"), std::move(o));
    // From here on no other report is sent until Tick resets sending_.
    sending_ = std::move(f);
}

// Takes in finished requests first and calls SendNext after them, so a newly issued identity or a
// finished send lets the next report go in the same call. Finished board loads come last.
void ScoreServiceLeaderboard::Tick() {
    if (initRequest_ && initRequest_->IsDone()) {
        bool ok = !initRequest_->isNetworkError && !initRequest_->isHttpError;
        // Cleared before the events are raised, so a handler may call Init again.
        initRequest_.reset();
        if (ok && !signedIn_) {
            signedIn_ = true;
            loginSucceeded.Invoke();
        } else if (!ok) {
            // signedIn_ is left alone: after an earlier success, a failed check does not stop
            // scores from being queued.
            loginFailed.Invoke();
        }
    }
    if (socialRequest_ && socialRequest_->IsDone()) {
        if (socialRequest_->isNetworkError || socialRequest_->isHttpError)
            Log::Warning("leaderboard: the service did not take the social login: " +
                         socialRequest_->error);
        socialRequest_.reset();
    }
    if (registerRequest_ && registerRequest_->IsDone()) {
        // The move empties registerRequest_, which SendNext tests further down, while answer keeps
        // the response alive for r.
        const std::shared_ptr<HttpRequest> answer = std::move(registerRequest_);
        const HttpRequest& r = *answer;
        bool ok = false;
        if (!r.isNetworkError && !r.isHttpError) {
            auto j = nlohmann::json::parse(r.body, nullptr, false);
            // The same shape that LoadIdentity demands, so nothing is saved that the next start
            // would turn down.
            if (j.is_object() && j.contains("id") && j.contains("secret") && j["id"].is_string() &&
                j["secret"].is_string() && Hex(j["id"], 16) && Hex(j["secret"], 64)) {
                guestId_ = j["id"];
                guestSecret_ = j["secret"];
                SaveIdentity();
                ok = true;
            }
        }
        if (!ok) {
            Log::Warning("leaderboard: the service issued no identity: " +
                         (r.error.empty() ? std::string("an answer it cannot read") : r.error));
            // Shares the back-off of the reports, since a guest's reports cannot go out before an
            // identity is issued.
            Failed();
        }
    }
    if (sending_ && sending_->request->IsDone()) {
        // r refers to the request that sending_ owns, so sending_ is reset only at the end of this
        // block.
        const HttpRequest& r = *sending_->request;
        bool acknowledged = !r.isNetworkError && !r.isHttpError;
        bool refused = !r.isNetworkError && r.isHttpError && RefusesReport(r.status, r.body);
        if (!r.isNetworkError && (r.status == 401 || r.status == 403) && !sending_->social) {
            // The service does not know this identity (its store was lost, say): ask for a new
            // one; the report waits.
            Log::Warning("leaderboard: the service no longer knows this player; asking anew");
            // Only a guest identity is forgotten here. A social one comes from socialProof and is
            // not this class's to drop.
            ForgetIdentity();
        }
        const bool tooLarge = !r.isNetworkError && r.status == 413;
        if (sending_->withRecord && (refused || tooLarge)) {
            // The record, not the score, may be what the service will not take.
            DropRecord(sending_->rowId, r.error);
            // The service did answer, so the wait is cleared and SendNext below can send the row
            // again at once, now without its record.
            Answered();
        } else if (acknowledged || refused) {
            if (refused) Log::Warning("leaderboard: the service refused a score: " + r.error);
            if (acknowledged) {
                // This device's board keeps what the service took, and its word on it.
                auto j = nlohmann::json::parse(r.body, nullptr, false);
                const bool verified = j.is_object() && j.contains("verified") &&
                                      j["verified"].is_boolean() && j["verified"].get<bool>();
                // Kept under the name the report carried, which may differ from the player's
                // present one.
                KeepBestScore(*db_, sending_->board, sending_->player, sending_->score, verified);
            }
            Stmt del(db_->get(), "DELETE FROM score_outbox WHERE id = ?");
            if (del) {
                del.Int(1, sending_->rowId);
                sqlite3_step(del.s);
            }
            Answered();
        } else {
            if (sending_->withRecord && !r.isNetworkError && r.status != 401 && r.status != 403) {
                // Answered but not taken (a replay that could not run, say): after a few such
                // answers the score goes on its own.
                if (sending_->tries + 1 >= kRecordTries) {
                    DropRecord(sending_->rowId,
                               "not replayed after " + std::to_string(kRecordTries) + " tries");
                } else {
                    Stmt up(db_->get(), "UPDATE score_outbox SET tries = tries + 1 WHERE id = ?");
                    if (up) {
                        up.Int(1, sending_->rowId);
                        sqlite3_step(up.s);
                    }
                }
            }
            // Reached without a connection, after 401 or 403, and after other errors that are no
            // final refusal. The row stays queued for the next try.
            Failed();
        }
        sending_.reset();
    }
    SendNext();
    // i moves on only past an unfinished load; erasing a finished one brings the next into its
    // place.
    for (std::size_t i = 0; i < loads_.size();) {
        if (!loads_[i].request->IsDone()) {
            ++i;
            continue;
        }
        // Taken out of loads_ before done runs, because the callback may call LoadScores and make
        // the vector grow.
        Load l = std::move(loads_[i]);
        loads_.erase(loads_.begin() + static_cast<std::ptrdiff_t>(i));
        ScoreBoard b;
        if (l.request->isNetworkError || l.request->isHttpError) {
            // The scores kept on this device come with error set, so the caller can show them and
            // still tell them from the service's board.
            if (db_) b = ReadKeptScores(*db_, l.name, 100, player_);
            b.error = l.request->error.empty() ? std::string("the service did not answer")
                                               : l.request->error;
        } else {
            try {
                b = ParseBoardAnswer(l.request->body);
            } catch (const std::exception& e) {
                // A malformed answer becomes an error on this one board, and the other loads are
                // still dealt with.
                b = {};
                b.error = std::string("the service's answer cannot be read: ") + e.what();
            }
        }
        // The board carries the name that was asked for, whatever name the answer gave.
        b.name = l.name;
        l.done(b);
    }
}

// The request starts at once and done runs from Tick. The board name and the player id are
// encoded, so a slash or an ampersand in them does not change the address. Without an identity the
// player parameter is left out.
void ScoreServiceLeaderboard::LoadScores(const std::string& name, int count,
                                         std::function<void(const ScoreBoard&)> done) {
    Load l;
    l.name = name;
    l.done = std::move(done);
    const std::string me = playerId();
    l.request =
        HttpService::Get(Url("/v1/boards/" + UrlEncode(name) + "?limit=" + std::to_string(count) +
                             (me.empty() ? std::string() : "&player=" + UrlEncode(me))));
    loads_.push_back(std::move(l));
}

}  // namespace eng::services
