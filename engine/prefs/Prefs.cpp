#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Host.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Marks the file as ours so a foreign database is never mistaken for a store.
constexpr int kApplicationId = 0x50454C4B;  // "PELK"
constexpr int kSchemaVersion = 1;
// How long a statement waits for another connection's lock before it fails as busy, which Classify
// treats as Unavailable.
constexpr int kBusyTimeoutMs = 1000;

// Companion files SQLite may keep next to the database; they move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

struct DbDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbDeleter>;

// Why an open failed: a bad file is set aside, one we may not write is opened read-only, anything
// else leaves the file alone.
enum class Failure { None, BadFile, NotWritable, Unavailable };

// How the file is opened: for writing, read-only, or read-only without the WAL's shared memory
// (a read-only folder where SQLite cannot create it; only safe when no WAL is left over).
enum class OpenMode { ReadWrite, ReadOnly, Immutable };

struct OpenError {
    Failure failure = Failure::None;
    std::string reason;
};

Failure Classify(int rc) {
    // The low byte is the primary code. An extended code such as SQLITE_IOERR_READ, 266, becomes
    // 10, SQLITE_IOERR, and so ends up as Unavailable.
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Failure::BadFile;
        case SQLITE_CANTOPEN:  // no permission for the file, its folder or its WAL
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return Failure::NotWritable;
        default:
            return Failure::Unavailable;  // busy, locked, I/O, full: the file may be fine
    }
}

std::string ErrText(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

bool Exists(const fs::path& p) {
    // Links are not followed, so a dangling link still counts as existing; a path that cannot be
    // examined counts as absent.
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Picks "<file>.corrupt-<stamp>[-n]" such that neither it nor any of its companions exists.
fs::path AsideName(const fs::path& file) {
    const std::string base = ".corrupt-" + TimeStamp();
    for (int n = 1;; ++n) {
        fs::path candidate = WithSuffix(file, n == 1 ? base : base + "-" + std::to_string(n));
        // The companions' names count too, because a rename would replace a file already there. A
        // second move within the same second gets "-2" at the end.
        bool taken = Exists(candidate);
        for (const char* c : kCompanions) taken = taken || Exists(WithSuffix(candidate, c));
        if (!taken) return candidate;
    }
}

// Which companions exist, so that the empty ones our own open attempt made are not kept.
std::vector<bool> CompanionsPresent(const fs::path& file) {
    // The flags follow the order of kCompanions, and MoveAside indexes them the same way.
    std::vector<bool> out;
    for (const char* c : kCompanions) out.push_back(Exists(WithSuffix(file, c)));
    return out;
}

// Moves the file and the companions it had aside; returns the new name or empty on failure.
fs::path MoveAside(const fs::path& file, const std::vector<bool>& hadCompanion,
                   std::string& error) {
    fs::path aside = AsideName(file);
    std::error_code ec;
    // The database goes first: if it cannot be moved, its companions are untouched and still
    // belong to it.
    fs::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    for (size_t i = 0; i < std::size(kCompanions); ++i) {
        fs::path from = WithSuffix(file, kCompanions[i]);
        if (!Exists(from)) continue;
        if (hadCompanion[i]) fs::rename(from, WithSuffix(aside, kCompanions[i]), ec);
        if (!hadCompanion[i] || ec) {
            // A stale companion must not be replayed into the fresh store.
            std::error_code rmEc;
            fs::remove(from, rmEc);
        }
    }
    return aside;
}

// True when the folder of `file` has no room left (SQLite reports a full disk met while setting
// up its shared memory as an I/O error).
bool DiskFull(const fs::path& file) {
    std::error_code ec;
    const fs::space_info space = fs::space(file.has_parent_path() ? file.parent_path() : ".", ec);
    return !ec && space.available < 64 * 1024;
}

// An empty view may have no data pointer, which SQLite would bind as NULL instead of "".
void BindText(sqlite3_stmt* s, int index, std::string_view text) {
    // SQLITE_STATIC makes no copy, so the text must outlive the step. Write and Lookup clear their
    // bindings before they return.
    sqlite3_bind_text(s, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                      SQLITE_STATIC);
}

using Value = std::variant<std::int32_t, float, std::string>;

}  // namespace

struct PrefsStore::Impl {
    Db db;
    bool fileBacked = false;
    bool readOnly = false;
    Stmt get;
    Stmt put;
    // Values whose write failed: kept so this session stays consistent, and written again, all
    // in one SQLite transaction, on later writes and on close. One transaction for all of them
    // keeps what belonged together (coins with what they paid for) together.
    std::map<std::string, Value, std::less<>> unsaved;
    // The open transaction's writes: they reach SQLite only at its outermost commit, in one go.
    std::map<std::string, Value, std::less<>> pending;
    // Depth of nested transactions.
    int transactionDepth = 0;
    // Told once per spell of trouble, not once per failed write.
    bool failing = false;
    bool troubleSeen = false;
    // Set when the store could not be opened for writing for a reason that passes (a full
    // disk): every change is held, and the file is opened for writing again on the next flush.
    fs::path reopen;
    bool full = false;  // the latest failure was a full disk

    OpenError Open(const fs::path& file, OpenMode mode = OpenMode::ReadWrite);
    bool Exec(const char* sql, OpenError& err);
    bool Prepare(const char* sql, Stmt& out, OpenError& err);
    void KeepFilesOnClose(bool keep);
    bool Write(std::string_view key, const Value& value, std::string& error);
    void Set(std::string_view key, Value value);
    bool Flush();
    bool WriteUnsaved(std::string& error);
    bool TryReopen();
    const Value* Overlay(std::string_view key) const;

    // Calls `use` with the stepped row of `key`, if there is one.
    template <typename F>
    void Lookup(std::string_view key, F&& use) const;
};

bool PrefsStore::Impl::Exec(const char* sql, OpenError& err) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db.get(), sql, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK) return true;
    err.failure = Classify(rc);
    err.reason = std::string(msg ? msg : sqlite3_errstr(rc)) + " (code " + std::to_string(rc) + ")";
    sqlite3_free(msg);
    return false;
}

bool PrefsStore::Impl::Prepare(const char* sql, Stmt& out, OpenError& err) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    // This finalizes whatever statement was held before. After a failed prepare raw is null, so no
    // stale statement is left to step.
    out.reset(raw);
    if (rc == SQLITE_OK) return true;
    err.failure = Classify(rc);
    err.reason = ErrText(db.get(), rc);
    return false;
}

// A URI for a read-only open: the path percent-encoded where URIs need it.
std::string ReadOnlyUri(const fs::path& file, OpenMode mode) {
    std::string uri = "file:";
    const std::string path = fs::absolute(file).string();
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : path) {
        // These characters would start an escape, a query or a fragment: "a?b" becomes "a%3Fb".
        // The unsigned type matters, as UTF-8 bytes from 0x80 up would be negative in a signed
        // char and match c < 0x20.
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    // With immutable=1 SQLite takes the file as unchanging and skips locks and the WAL.
    uri += mode == OpenMode::Immutable ? "?mode=ro&immutable=1" : "?mode=ro";
    return uri;
}

OpenError PrefsStore::Impl::Open(const fs::path& file, OpenMode mode) {
    OpenError err;
    const bool memory = file.empty();
    std::string name = memory ? std::string(":memory:") : file.string();
    if (!memory && name == ":memory:") name = "./:memory:";  // a file that happens to be so named
    readOnly = mode != OpenMode::ReadWrite;
    // Never through a symbolic link: a planted link would point the store at another file.
    int flags = SQLITE_OPEN_NOMUTEX | (memory ? 0 : SQLITE_OPEN_NOFOLLOW);
    if (readOnly) {
        name = ReadOnlyUri(file, mode);
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    } else {
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) {
        err.failure = Classify(rc);
        err.reason = ErrText(db.get(), rc);
        return err;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // Until the file is known to be good, closing it must leave it and its WAL byte for byte.
    KeepFilesOnClose(true);
    if (!readOnly && sqlite3_db_readonly(db.get(), "main") == 1) {
        return {Failure::NotWritable, "the file is read-only"};
    }

    // The first read fails here for a file that is not a database.
    Stmt q;
    int objects = 0;
    if (!Prepare("SELECT count(*) FROM sqlite_schema", q, err)) return err;
    rc = sqlite3_step(q.get());
    if (rc != SQLITE_ROW) return {Classify(rc), ErrText(db.get(), rc)};
    objects = sqlite3_column_int(q.get(), 0);

    if (!Prepare("PRAGMA quick_check", q, err)) return err;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
        std::string line = text ? text : "";
        if (line != "ok") return {Failure::BadFile, "integrity check failed: " + line};
    }
    if (rc != SQLITE_DONE) return {Classify(rc), ErrText(db.get(), rc)};

    if (objects > 0) {
        // Only a store we wrote is accepted; any other database is left for the player.
        if (!Prepare("PRAGMA application_id", q, err)) return err;
        if (sqlite3_step(q.get()) != SQLITE_ROW) return {Failure::BadFile, "no application id"};
        int appId = sqlite3_column_int(q.get(), 0);
        if (appId != kApplicationId && appId != 0) {
            return {Failure::BadFile, "the file belongs to another application"};
        }
        if (!Prepare("SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid", q, err))
            return err;
        std::vector<std::pair<std::string, int>> columns;
        while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
            columns.emplace_back(text ? text : "", sqlite3_column_int(q.get(), 1));
        }
        if (rc != SQLITE_DONE) return {Classify(rc), ErrText(db.get(), rc)};
        const std::vector<std::pair<std::string, int>> expected = {
            {"key", 1}, {"kind", 0}, {"ival", 0}, {"fval", 0}, {"sval", 0}};
        if (columns != expected) return {Failure::BadFile, "unexpected schema"};
    }
    q.reset();
    if (readOnly) {
        // Nothing may be written, not even a checkpoint of a WAL we could read.
        if (objects == 0) return {Failure::Unavailable, "the read-only file holds no store"};
        if (!Prepare("SELECT kind, ival, sval FROM prefs WHERE key=?1", get, err)) return err;
        fileBacked = true;
        return {};
    }
    KeepFilesOnClose(false);

    if (!memory) {
        // WAL with NORMAL sync: a commit survives a killed process without an fsync per Set.
        // Where WAL's shared memory is missing (a browser), a rollback journal does the same.
        const std::string journal = host::StoreJournalMode();
        if (!Prepare(("PRAGMA journal_mode=" + journal).c_str(), q, err)) return err;
        rc = sqlite3_step(q.get());
        if (rc != SQLITE_ROW) return {Classify(rc), ErrText(db.get(), rc)};
        auto mode = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
        if (!mode || journal != mode) {
            Log::Warning("Preferences store " + file.string() + " is not in " + journal +
                         " mode (" + std::string(mode ? mode : "?") + ")");
        }
        q.reset();
        if (!Exec("PRAGMA synchronous=NORMAL", err)) return err;
        // The store is a few pages; a journal allowed to grow to SQLite's default 4 MB before it
        // is folded back would fill a small disk by itself. Fold it every 16 pages and keep it
        // at 64 KB.
        if (!Exec("PRAGMA wal_autocheckpoint=16", err)) return err;
        if (!Exec("PRAGMA journal_size_limit=65536", err)) return err;
    }
    if (objects == 0) {
        const std::string schema =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
            " ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID;"
            "PRAGMA application_id=" +
            std::to_string(kApplicationId) +
            ";PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
        if (!Exec(schema.c_str(), err)) {
            sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            return err;
        }
    }

    if (!Prepare("SELECT kind, ival, sval FROM prefs WHERE key=?1", get, err)) return err;
    if (!Prepare("INSERT INTO prefs(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)"
                 " ON CONFLICT(key) DO UPDATE SET kind=excluded.kind, ival=excluded.ival,"
                 " fval=excluded.fval, sval=excluded.sval",
                 put, err))
        return err;
    fileBacked = !memory;
    return {};
}

template <typename F>
void PrefsStore::Impl::Lookup(std::string_view key, F&& use) const {
    // One statement serves all lookups, so `use` must not start another lookup, and must copy text
    // out before it returns.
    sqlite3_stmt* s = get.get();
    BindText(s, 1, key);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        use(s);
    } else if (rc != SQLITE_DONE) {
        Log::Error("Cannot read preference \"" + std::string(key) + "\": " + ErrText(db.get(), rc));
    }
    // Without the reset the statement would keep its read open after a found row, which can hold
    // back checkpoints.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

void PrefsStore::Impl::KeepFilesOnClose(bool keep) {
    int on = keep ? 1 : 0;
    // Two switches are needed: this one stops the checkpoint on close, the next keeps the WAL file
    // from being deleted.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on, nullptr);
    sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &on);
}

bool PrefsStore::Impl::Write(std::string_view key, const Value& value, std::string& error) {
    if (readOnly) {
        error = "the store is read-only";
        return false;
    }
    if (fileBacked) {
        // In WAL mode a removed file is not noticed by SQLite; the write would go nowhere.
        int moved = 0;
        if (sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
            moved) {
            error = "the store file was moved or removed while open";
            return false;
        }
    }
    // Parameters left unbound for a kind are NULL, because the previous call cleared its bindings.
    sqlite3_stmt* s = put.get();
    BindText(s, 1, key);
    if (auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(s, 2, static_cast<int>(PrefKind::Int));
        sqlite3_bind_int(s, 3, *i);
    } else if (auto* f = std::get_if<float>(&value)) {
        // The bits are the value (exact, NaN and -0 included); fval is for people reading the file.
        sqlite3_bind_int(s, 2, static_cast<int>(PrefKind::Float));
        // For example 1.0f is stored as ival 1065353216 (0x3F800000) with fval 1.0; GetFloat reads
        // only ival.
        sqlite3_bind_int(s, 3, std::bit_cast<std::int32_t>(*f));
        sqlite3_bind_double(s, 4, static_cast<double>(*f));
    } else {
        const std::string& str = std::get<std::string>(value);
        sqlite3_bind_int(s, 2, static_cast<int>(PrefKind::String));
        BindText(s, 5, str);
    }
    int rc = sqlite3_step(s);
    bool ok = rc == SQLITE_DONE;
    if (!ok) error = ErrText(db.get(), rc);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return ok;
}

void PrefsStore::Impl::Set(std::string_view key, Value value) {
    if (key.size() > static_cast<size_t>(std::numeric_limits<int>::max()) ||
        (std::holds_alternative<std::string>(value) &&
         std::get<std::string>(value).size() >
             static_cast<size_t>(std::numeric_limits<int>::max()))) {
        Log::Error("Preference \"" + std::string(key.substr(0, 64)) + "\" is too large to store");
        return;
    }
    if (transactionDepth > 0) {
        pending.insert_or_assign(std::string(key), std::move(value));
        return;
    }
    if (readOnly) {
        // Said once when the store opened; the session keeps the value.
        unsaved.insert_or_assign(std::string(key), std::move(value));
        return;
    }
    if (unsaved.empty()) {
        std::string error;
        if (Write(key, value, error)) return;
        if (error.find(sqlite3_errstr(SQLITE_FULL)) == std::string::npos) {
            if (!failing)
                Log::Error("Cannot save preference \"" + std::string(key) + "\": " + error);
            failing = troubleSeen = true;
            full = false;
            unsaved.insert_or_assign(std::string(key), std::move(value));
            return;
        }
        // A full disk: kept, and written by the flush, which can make room in the journal.
    }
    unsaved.insert_or_assign(std::string(key), std::move(value));
    Flush();
}

// Writes every unsaved value in one SQLite transaction: all of them reach the file or none.
bool PrefsStore::Impl::Flush() {
    if (unsaved.empty()) return true;
    if (readOnly && (reopen.empty() || !TryReopen())) return false;
    std::string error;
    bool ok = WriteUnsaved(error);
    if (!ok && fileBacked && error.find(sqlite3_errstr(SQLITE_FULL)) != std::string::npos) {
        // On a small disk the journal itself fills it: fold it into the file, empty it, and
        // try once more in the room that frees.
        sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        ok = WriteUnsaved(error);
    }
    if (!ok) {
        if (!failing)
            Log::Error("Cannot save " + std::to_string(unsaved.size()) +
                       " preference change(s): " + error + "; they are kept and saved later");
        failing = troubleSeen = true;
        full = error.find(sqlite3_errstr(SQLITE_FULL)) != std::string::npos;
        return false;
    }
    if (failing) {
        Log::Info("Preferences saved again: " + std::to_string(unsaved.size()) +
                  " kept change(s) are in the store");
    }
    failing = false;
    unsaved.clear();
    return true;
}

bool PrefsStore::Impl::WriteUnsaved(std::string& error) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, &msg);
    bool ok = rc == SQLITE_OK;
    if (!ok)
        error = std::string(msg ? msg : sqlite3_errstr(rc)) + " (code " + std::to_string(rc) + ")";
    sqlite3_free(msg);
    for (auto it = unsaved.begin(); ok && it != unsaved.end(); ++it)
        ok = Write(it->first, it->second, error);
    if (ok) {
        msg = nullptr;
        rc = sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, &msg);
        ok = rc == SQLITE_OK;
        if (!ok)
            error =
                std::string(msg ? msg : sqlite3_errstr(rc)) + " (code " + std::to_string(rc) + ")";
        sqlite3_free(msg);
    }
    if (!ok && !sqlite3_get_autocommit(db.get()))
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

bool PrefsStore::Impl::TryReopen() {
    auto fresh = std::make_unique<Impl>();
    if (fresh->Open(reopen).failure != Failure::None) return false;
    get.reset();
    put.reset();
    db = std::move(fresh->db);
    get = std::move(fresh->get);
    put = std::move(fresh->put);
    readOnly = false;
    fileBacked = true;
    Log::Info("Preferences store " + reopen.string() + " can be written again");
    reopen.clear();
    return true;
}

const Value* PrefsStore::Impl::Overlay(std::string_view key) const {
    if (!pending.empty())
        if (auto it = pending.find(key); it != pending.end()) return &it->second;
    if (!unsaved.empty())
        if (auto it = unsaved.find(key); it != unsaved.end()) return &it->second;
    return nullptr;
}

PrefsStore::PrefsStore(const fs::path& file) : impl_(std::make_unique<Impl>()), requested_(file) {
    if (file.empty()) {
        OpenError err = impl_->Open({});
        if (err.failure != Failure::None) {
            Log::Error("Cannot create the in-memory preferences store: " + err.reason);
        }
        return;
    }

    auto fallBack = [&](const std::string& why) {
        inMemory_ = true;
        Log::Error("Cannot open the preferences store " + file.string() + ": " + why +
                   "; settings will not be saved this session");
        impl_ = std::make_unique<Impl>();
        OpenError err = impl_->Open({});
        if (err.failure != Failure::None) {
            Log::Error("Cannot create the in-memory preferences store: " + err.reason);
        }
        file_.clear();
    };

    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            fallBack("cannot create " + file.parent_path().string() + ": " + ec.message());
            return;
        }
    }
    // symlink_status: a link (dangling or not) is refused, never followed.
    auto type = fs::symlink_status(file, ec).type();
    if (type == fs::file_type::symlink) {
        fallBack("the path is a symbolic link; the store is only opened as a file of its own");
        return;
    }
    if (type != fs::file_type::not_found && type != fs::file_type::regular) {
        fallBack("the path is not a regular file");
        return;
    }

    file_ = file;
    const std::vector<bool> hadCompanion = CompanionsPresent(file);
    OpenError err = impl_->Open(file);
    if (err.failure == Failure::None) return;
    if (err.failure == Failure::Unavailable) {
        // A full disk (or a passing I/O fault): show what the file holds, hold every change,
        // and write them once the file can be opened for writing. Changes are only held for a
        // file that could be read or that did not exist: values made from an unread store would
        // overwrite the player's own.
        const std::string why = err.reason;
        const bool existed = Exists(file);
        impl_ = std::make_unique<Impl>();
        OpenError read = {Failure::Unavailable, "no file yet"};
        if (existed) {
            read = impl_->Open(file, OpenMode::ReadOnly);
            if (read.failure != Failure::None) {
                std::error_code walEc;
                const fs::path wal = WithSuffix(file, "-wal");
                if (!(Exists(wal) && fs::file_size(wal, walEc) > 0 && !walEc)) {
                    impl_ = std::make_unique<Impl>();
                    read = impl_->Open(file, OpenMode::Immutable);
                }
            }
        }
        if (existed && read.failure != Failure::None) {
            fallBack(why);
            return;
        }
        if (!existed) {
            impl_ = std::make_unique<Impl>();
            impl_->Open({});
            file_.clear();
        }
        impl_->readOnly = true;
        impl_->reopen = file;
        impl_->failing = impl_->troubleSeen = true;
        impl_->full = why.find(sqlite3_errstr(SQLITE_FULL)) != std::string::npos || DiskFull(file);
        Log::Error("Cannot write the preferences store " + file.string() + ": " + why +
                   "; changes are kept and saved once the store can be written");
        return;
    }
    if (err.failure == Failure::NotWritable && Exists(file)) {
        // A healthy store we may only read is kept: the player's coins and progress stay.
        const std::string whyNotWritable = err.reason;
        impl_ = std::make_unique<Impl>();
        err = impl_->Open(file, OpenMode::ReadOnly);
        std::error_code walEc;
        const fs::path wal = WithSuffix(file, "-wal");
        const bool walLeft = Exists(wal) && fs::file_size(wal, walEc) > 0 && !walEc;
        if (err.failure == Failure::NotWritable && !walLeft) {
            impl_ = std::make_unique<Impl>();
            err = impl_->Open(file, OpenMode::Immutable);
        }
        if (err.failure == Failure::None) {
            readOnly_ = true;
            Log::Warning("Preferences store " + file.string() + " can only be read (" +
                         whyNotWritable +
                         "); changes will not be saved until the game is restarted with a "
                         "writable store");
            return;
        }
    }
    if (err.failure != Failure::BadFile || !Exists(file)) {
        fallBack(err.reason);
        return;
    }

    // The file is there but unusable: keep its bytes under another name and start afresh.
    impl_ = std::make_unique<Impl>();  // closes the bad file before it is moved
    std::string moveError;
    fs::path aside = MoveAside(file, hadCompanion, moveError);
    if (aside.empty()) {
        fallBack(err.reason + "; cannot move it aside: " + moveError);
        return;
    }
    setAside_ = aside;
    Log::Warning("Preferences store " + file.string() + " is unusable (" + err.reason +
                 "); moved it to " + aside.string() + " and started a fresh one");
    OpenError fresh = impl_->Open(file);
    if (fresh.failure != Failure::None) {
        fallBack(fresh.reason);
        return;
    }
}

PrefsStore::~PrefsStore() {
    if (impl_ && impl_->readOnly && !impl_->unsaved.empty()) {
        Log::Warning(std::to_string(impl_->unsaved.size()) +
                     " preference change(s) were not saved: the store is read-only");
        return;
    }
    if (impl_ && !impl_->unsaved.empty()) {
        impl_->Flush();
        if (!impl_->unsaved.empty()) {
            Log::Error(std::to_string(impl_->unsaved.size()) +
                       " preference change(s) could not be saved and are lost");
        }
    }
}

std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t def) const {
    if (const Value* o = impl_->Overlay(key)) {
        auto* v = std::get_if<std::int32_t>(o);
        return v ? *v : def;
    }
    std::int32_t out = def;
    impl_->Lookup(key, [&](sqlite3_stmt* s) {
        if (sqlite3_column_int(s, 0) != static_cast<int>(PrefKind::Int)) return;
        sqlite3_int64 v = sqlite3_column_int64(s, 1);
        if (v >= std::numeric_limits<std::int32_t>::min() &&
            v <= std::numeric_limits<std::int32_t>::max())
            out = static_cast<std::int32_t>(v);
    });
    return out;
}

float PrefsStore::GetFloat(std::string_view key, float def) const {
    if (const Value* o = impl_->Overlay(key)) {
        auto* v = std::get_if<float>(o);
        return v ? *v : def;
    }
    float out = def;
    impl_->Lookup(key, [&](sqlite3_stmt* s) {
        if (sqlite3_column_int(s, 0) != static_cast<int>(PrefKind::Float)) return;
        if (sqlite3_column_type(s, 1) != SQLITE_INTEGER) return;
        out = std::bit_cast<float>(static_cast<std::int32_t>(sqlite3_column_int64(s, 1)));
    });
    return out;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
    if (const Value* o = impl_->Overlay(key)) {
        auto* v = std::get_if<std::string>(o);
        return v ? *v : std::string(def);
    }
    std::string out(def);
    impl_->Lookup(key, [&](sqlite3_stmt* s) {
        if (sqlite3_column_int(s, 0) != static_cast<int>(PrefKind::String)) return;
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        if (!text) return;
        out.assign(text, static_cast<size_t>(sqlite3_column_bytes(s, 2)));
    });
    return out;
}

bool PrefsStore::HasKey(std::string_view key) const {
    return KindOf(key).has_value();
}

std::optional<PrefKind> PrefsStore::KindOf(std::string_view key) const {
    if (const Value* o = impl_->Overlay(key)) return static_cast<PrefKind>(o->index() + 1);
    std::optional<PrefKind> out;
    impl_->Lookup(key, [&](sqlite3_stmt* s) {
        int kind = sqlite3_column_int(s, 0);
        if (kind >= static_cast<int>(PrefKind::Int) && kind <= static_cast<int>(PrefKind::String))
            out = static_cast<PrefKind>(kind);
    });
    return out;
}

void PrefsStore::SetInt(std::string_view key, std::int32_t value) {
    // The argument's type picks the alternative in Value, and with it the kind that is stored.
    impl_->Set(key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    impl_->Set(key, value);
}
void PrefsStore::SetString(std::string_view key, std::string_view value) {
    // Copied because a failed write keeps the value in unsaved, beyond the life of the caller's
    // view.
    impl_->Set(key, std::string(value));
}

bool PrefsStore::BeginTransaction() {
    ++impl_->transactionDepth;
    return true;
}

bool PrefsStore::CommitTransaction() {
    if (impl_->transactionDepth <= 0) return false;
    if (--impl_->transactionDepth > 0) return true;
    // The transaction joins whatever could not be saved before, and they are written together:
    // what cannot be committed now stays in the session and is written when the store can be.
    for (auto& [key, value] : impl_->pending)
        impl_->unsaved.insert_or_assign(key, std::move(value));
    impl_->pending.clear();
    impl_->Flush();
    return true;
}

void PrefsStore::RollbackTransaction() {
    if (impl_->transactionDepth <= 0) return;
    impl_->transactionDepth = 0;
    impl_->pending.clear();
}

bool PrefsStore::Flush() {
    return impl_->Flush();
}

bool PrefsStore::ReadOnly() const {
    return impl_->readOnly && impl_->reopen.empty();
}

StoreTrouble PrefsStore::Trouble() const {
    if (!setAside_.empty()) return StoreTrouble::SetAside;
    if (inMemory_) return StoreTrouble::InMemory;
    if (impl_->readOnly && impl_->reopen.empty()) return StoreTrouble::ReadOnly;
    if (impl_->failing || !impl_->unsaved.empty() || !impl_->reopen.empty())
        return impl_->full ? StoreTrouble::DiskFull : StoreTrouble::CannotSave;
    return StoreTrouble::None;
}

bool PrefsStore::TellOnce(StoreTrouble trouble) {
    if (trouble == StoreTrouble::None) return false;
    const unsigned bit = 1u << static_cast<unsigned>(trouble);
    if (told_ & bit) return false;
    told_ |= bit;
    return true;
}

bool PrefsStore::HasUnsavedChanges() const {
    return !impl_->unsaved.empty();
}

bool PrefsStore::HadSaveTrouble() const {
    return impl_->troubleSeen;
}

bool PrefsStore::inTransaction() const {
    return impl_->transactionDepth > 0;
}

PrefsTransaction::PrefsTransaction() : PrefsTransaction(Prefs::Store()) {}

PrefsTransaction::PrefsTransaction(PrefsStore& store) : store_(&store) {
    store_->BeginTransaction();
    // Set even when the begin failed, since the depth was raised and has to come down again.
    open_ = true;
}

// Leaving the scope without Commit, by an early return or an exception, undoes the writes.
PrefsTransaction::~PrefsTransaction() {
    if (open_) store_->RollbackTransaction();
}

bool PrefsTransaction::Commit() {
    if (!open_) return false;
    // Cleared before the commit, whatever its result: otherwise the destructor of a committed
    // inner transaction would roll back the outer one.
    open_ = false;
    return store_->CommitTransaction();
}

namespace {
std::unique_ptr<PrefsStore>& Current() {
    // Created on first use, so it does not depend on the order in which static objects of other
    // source files are built.
    static std::unique_ptr<PrefsStore> store;
    return store;
}
}  // namespace

void Prefs::Open(const fs::path& file) {
    Current().reset();  // the old store is closed before the new one opens the same file
    Current() = std::make_unique<PrefsStore>(file);
}

std::unique_ptr<PrefsStore> Prefs::Exchange(std::unique_ptr<PrefsStore> store) {
    std::unique_ptr<PrefsStore> old = std::move(Current());
    Current() = std::move(store);
    return old;
}

void Prefs::Close() {
    Current().reset();
}

// The reference is good only until the next Open or Close, which destroy the store behind it.
PrefsStore& Prefs::Store() {
    auto& store = Current();
    if (!store) {
        Log::Warning("No preferences store is open; using one in memory, nothing will be saved");
        store = std::make_unique<PrefsStore>(fs::path{});
    }
    return *store;
}

}  // namespace eng
