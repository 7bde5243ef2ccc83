/*
 * Exercises the SQLite preferences store on real files: one store object writes and is destroyed,
 * a second one on the same path must find the values, and SQL run beside it shows what the file
 * itself holds. Damaged, read-only, linked and full-disk situations are prepared first and the
 * store is opened on them afterwards. Where log entries are counted, the capture starts before the
 * store is built, because opening can already log. Steps that would harm the test process, such as
 * dropping root or capping file sizes, happen in a forked child that reports back through a pipe.
 */
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "support/TempDir.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using eng::LogCapture;
using eng::LogLevel;
using eng::PrefKind;
using eng::PrefsStore;

using TempDir = pelko::test::TempDir;

// Reads the whole file without translating line ends. A file that is missing or cannot be read
// gives an empty string, so tests that compare contents first make sure there was something to
// read.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream closes when the function returns, so the bytes can
// be read by others from then on.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same length and seed give the same bytes again, which lets a test compute the expected
// content later instead of keeping it.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng() & 0xff);
    return out;
}

// Appends to the full name instead of replacing the extension: prefs.db with -wal becomes
// prefs.db-wal, the name SQLite uses for its write-ahead log.
fs::path Companion(const fs::path& p, const char* suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

// Runs SQL on a database file directly, beside the store; returns the first column of each row.
std::vector<std::string> Sql(const fs::path& file, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and it still has to be
        // closed.
        sqlite3_close(db);
        return {"open failed"};
    }
    // Called by SQLite once per result row. A null or absent first column is recorded as the text
    // NULL, and returning 0 tells SQLite to go on.
    auto collect = [](void* out, int n, char** values, char**) {
        auto* r = static_cast<std::vector<std::string>*>(out);
        r->push_back(n > 0 && values[0] ? values[0] : "NULL");
        return 0;
    };
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), collect, &rows, &err) != SQLITE_OK) {
        // An error becomes an extra row, so a comparison with the expected rows fails and shows
        // the reason. The message belongs to SQLite and is released with sqlite3_free.
        rows.push_back(std::string("error: ") + (err ? err : "?"));
        sqlite3_free(err);
    }
    sqlite3_close(db);
    return rows;
}

// A healthy file answers with the single row "ok"; otherwise the rows describe the problems found.
std::vector<std::string> QuickCheck(const fs::path& file) {
    return Sql(file, "PRAGMA quick_check");
}

const std::vector<std::string> kOk = {"ok"};

// Both texts must stand in the same entry, so two unrelated messages that each mention one of them
// do not count.
bool AnyEntryHasBoth(const LogCapture& cap, LogLevel level, const std::string& a,
                     const std::string& b) {
    for (const auto& e : cap.Entries()) {
        if (e.level == level && e.text.find(a) != std::string::npos &&
            e.text.find(b) != std::string::npos)
            return true;
    }
    return false;
}

// Runs `body` in a forked child (so it may kill, limit or wreck itself) and returns what it
// reported: an empty text means every check in it held.
std::string InChild(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Failures have to travel in the returned text. A gtest failure noted in the child stays
        // in the child's copy of memory and the parent never learns of it.
        std::string result = body();
        if (write(fds[1], result.data(), result.size()) < 0) _exit(3);
        _exit(0);  // no gtest teardown in the child
    }
    // The parent must give up its own copy of the write end, or the read loop would never see the
    // end of the data after the child has left.
    close(fds[1]);
    std::string result;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) result.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after the pipe has been emptied: a child with more to say than the pipe can
    // hold would block in write, and both sides would wait for each other.
    waitpid(pid, &status, 0);
    // A child that crashed or was killed may have reported nothing, which would look like success;
    // the added text prevents that.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result += " (child ended with status " + std::to_string(status) + ")";
    }
    return result;
}

// Texts that go wrong if they are pasted into SQL, used as a format, trimmed, or taken for valid
// UTF-8. The last one is 100003 characters long. The tests use them as values and, with a suffix,
// as keys.
const std::vector<std::string>& OddStrings() {
    static const std::vector<std::string> strings = {
        "",
        "ქართული ენა — პელკო",
        "it's \"quoted\" `twice`",
        "a;b;c;",
        "'; DROP TABLE prefs; --",
        "\"); DELETE FROM prefs; --",
        "back\\slash %s %n ?1 :key @x $y",
        "line\nbreak\ttab\r",
        "\xF0\x9F\x98\x80 emoji",
        "\xff\xfe\x80 not utf-8",
        std::string(100000, 'x') + "end",
    };
    return strings;
}

TEST(PrefsStoreTest, ValuesOfEveryKindSurviveReopen) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    const std::vector<std::int32_t> ints = {0,
                                            1,
                                            -1,
                                            42,
                                            std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max()};
    // Includes values that a detour through decimal text easily loses: negative zero, the smallest
    // denormal, the infinities and NaN, which SQLite by itself would store as NULL.
    const std::vector<float> floats = {0.0f,
                                       -0.0f,
                                       1.0f,
                                       -1.0f,
                                       0.1f,
                                       3.14159274f,
                                       16777216.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::min(),
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::lowest(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()};
    const auto& strings = OddStrings();
    {
        // The inner scope ends the first store, so that the second one below reads from the file
        // and not from shared memory.
        LogCapture cap;
        PrefsStore store(file);
        EXPECT_EQ(store.File(), file);
        for (size_t i = 0; i < ints.size(); ++i) store.SetInt("int" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i)
            store.SetFloat("float" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < strings.size(); ++i) {
            store.SetString("str" + std::to_string(i), strings[i]);
            store.SetString(strings[i] + "#key", strings[i]);  // odd text as a key as well
        }
        EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0u);
    }
    LogCapture cap;
    PrefsStore store(file);
    EXPECT_TRUE(store.SetAsidePath().empty());
    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(store.GetInt("int" + std::to_string(i), 7), ints[i]) << i;
    // Compared as bits because == would find NaN unequal to itself and -0 equal to 0.
    for (size_t i = 0; i < floats.size(); ++i) {
        // Bit for bit: -0 stays -0 and NaN stays NaN.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat("float" + std::to_string(i), 7.0f)),
                  std::bit_cast<std::uint32_t>(floats[i]))
            << i;
    }
    for (size_t i = 0; i < strings.size(); ++i) {
        EXPECT_EQ(store.GetString("str" + std::to_string(i), "default"), strings[i]) << i;
        EXPECT_EQ(store.GetString(strings[i] + "#key", "default"), strings[i]) << i;
        EXPECT_EQ(store.KindOf(strings[i] + "#key"), PrefKind::String) << i;
    }
    EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0u);
    EXPECT_EQ(QuickCheck(file), kOk);
    // 6 integers, 14 floats and 11 strings stored twice make 42 rows. A lost row, a doubled one,
    // or a string that ran as SQL would change the count.
    EXPECT_EQ(
        Sql(file, "SELECT count(*) FROM prefs"),
        std::vector<std::string>{std::to_string(ints.size() + floats.size() + 2 * strings.size())});
}

TEST(PrefsStoreTest, DefaultsKindsAndOverwrites) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    {
        PrefsStore store(file);
        EXPECT_FALSE(store.HasKey("absent"));
        // An absent key has no kind at all, which sets it apart from a key that holds a zero or an
        // empty text.
        EXPECT_EQ(store.KindOf("absent"), std::nullopt);
        EXPECT_EQ(store.GetInt("absent", -5), -5);
        EXPECT_EQ(store.GetFloat("absent", 2.5f), 2.5f);
        EXPECT_EQ(store.GetString("absent", "dflt"), "dflt");

        store.SetInt("i", 3);
        store.SetFloat("f", 0.5f);
        // The text looks like a number, so reading it as an integer below would show any silent
        // conversion.
        store.SetString("s", "12");
        // Another kind reads as the default, never as a conversion.
        EXPECT_EQ(store.GetFloat("i", 9.0f), 9.0f);
        EXPECT_EQ(store.GetString("i", "d"), "d");
        EXPECT_EQ(store.GetInt("f", 9), 9);
        EXPECT_EQ(store.GetString("f", "d"), "d");
        EXPECT_EQ(store.GetInt("s", 9), 9);
        EXPECT_EQ(store.GetFloat("s", 9.0f), 9.0f);
        EXPECT_TRUE(store.HasKey("i"));
        EXPECT_EQ(store.KindOf("f"), PrefKind::Float);

        // This string_view has a null data pointer, while the empty literal below does not; both
        // must reach the same key.
        store.SetInt(std::string_view{}, 8);  // the empty key is an ordinary key
        EXPECT_EQ(store.GetInt(""), 8);
        store.SetInt("i", 4);
        EXPECT_EQ(store.GetInt("i"), 4);
        store.SetString("f", "now text");  // a key changes kind on overwrite
        EXPECT_EQ(store.KindOf("f"), PrefKind::String);
        // The default comes back, not the earlier 0.5: overwriting replaced the old value together
        // with its kind.
        EXPECT_EQ(store.GetFloat("f", 1.5f), 1.5f);
        // Keys match exactly: no case folding, no trimming.
        EXPECT_FALSE(store.HasKey("I"));
        EXPECT_FALSE(store.HasKey("i "));
    }
    PrefsStore store(file);
    EXPECT_EQ(store.GetInt("i"), 4);
    EXPECT_EQ(store.GetString("f"), "now text");
    EXPECT_EQ(store.GetString("s"), "12");
    EXPECT_EQ(store.GetInt(std::string_view{}), 8);
    // Four keys remain: i, f, s and the empty one. Overwriting, even with another kind, adds no
    // row.
    EXPECT_EQ(Sql(file, "SELECT count(*) FROM prefs"), std::vector<std::string>{"4"});
}

TEST(PrefsStoreTest, EmptyPathGivesWorkingStoreInMemory) {
    LogCapture cap;
    {
        PrefsStore store({});
        // An empty File() is how a store says that it lives in memory; the tests for files that
        // cannot be opened rely on the same sign.
        EXPECT_TRUE(store.File().empty());
        store.SetInt("a", 1);
        store.SetString("b", "two");
        EXPECT_EQ(store.GetInt("a"), 1);
        EXPECT_EQ(store.GetString("b"), "two");
    }
    PrefsStore again({});
    // The memory belongs to one store object, so a second store starts empty.
    EXPECT_FALSE(again.HasKey("a"));
    // Asking for a store in memory is a valid wish and logs nothing, unlike falling back to one.
    EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0u);
}

TEST(PrefsStoreTest, CreatesMissingDirectories) {
    TempDir dir;
    // Neither a nor b exists yet, so the store has to create both before it can create the file.
    const fs::path file = dir.Path() / "a" / "b" / "prefs.db";
    {
        PrefsStore store(file);
        store.SetInt("x", 1);
    }
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(PrefsStore(file).GetInt("x"), 1);
}

// Every write the store acknowledged before the process was killed must be there afterwards.
TEST(PrefsCrashTest, AcknowledgedWritesSurviveKill) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    // The child sends each round's number through this pipe after its writes have returned. The
    // parent thus knows which values the file must hold without asking the child.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        eng::Log::SetQuiet(true);
        PrefsStore store(file);
        for (std::int32_t i = 0; i < 10000000; ++i) {
            store.SetInt("k" + std::to_string(i), i);
            store.SetString("s" + std::to_string(i), "value " + std::to_string(i) + " ქართ'ული");
            store.SetFloat("last", static_cast<float>(i));
            // Sent only after the three Set calls have returned, so a number in the pipe stands
            // for three acknowledged writes. When the pipe is full this call blocks, which limits
            // how far the child can run ahead.
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
        }
        _exit(2);  // the storm is meant to be cut short
    }
    // With the parent's write end closed, reading ends by itself once the child is dead.
    close(fds[1]);
    std::vector<std::int32_t> acked;
    // Reads one number and returns false at the end of the pipe or on an error. A read may deliver
    // fewer than the four bytes, so it goes on until the number is whole; an interruption by a
    // signal is retried.
    auto readAck = [&] {
        std::int32_t i = 0;
        size_t got = 0;
        while (got < sizeof i) {
            ssize_t n = read(fds[0], reinterpret_cast<char*>(&i) + got, sizeof i - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        acked.push_back(i);
        return true;
    };
    while (acked.size() < 400 && readAck()) {
    }
    // SIGKILL cannot be caught, so the child closes nothing, runs no destructor and gets no chance
    // to flush.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    while (readAck()) {  // acknowledgements still in the pipe count too
    }
    close(fds[0]);
    // Shows that the child was still writing when it was killed and had not ended by itself with
    // code 2 or 3.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    ASSERT_GE(acked.size(), 400u);

    // Checked with plain SQLite before the store opens the file, so the store cannot have repaired
    // anything yet.
    EXPECT_EQ(QuickCheck(file), kOk);
    LogCapture cap;
    PrefsStore store(file);
    EXPECT_TRUE(store.SetAsidePath().empty());
    for (size_t n = 0; n < acked.size(); ++n) {
        const std::int32_t i = acked[n];
        // The numbers must arrive as 0, 1, 2 and so on without a gap, or the acknowledgements
        // themselves would be wrong.
        ASSERT_EQ(i, static_cast<std::int32_t>(n));
        ASSERT_EQ(store.GetInt("k" + std::to_string(i), -1), i);
        ASSERT_EQ(store.GetString("s" + std::to_string(i)),
                  "value " + std::to_string(i) + " ქართ'ული");
    }
    // Each round overwrites this key, and the child may have got further than its last message, so
    // a larger value is fine. The loop's limit of 10000000 lies below 2^24 = 16777216, so a float
    // holds each number exactly.
    EXPECT_GE(store.GetFloat("last", -1.0f), static_cast<float>(acked.back()));
    EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0u);
}

// A named way to put something at the store's path that is not a usable store; make may also
// create companion files beside it.
struct BadFileCase {
    const char* name;
    std::function<void(const fs::path&)> make;
};

// Ranges from plain noise to healthy databases that belong to someone else, since a file that
// SQLite accepts may still not be a store.
const std::vector<BadFileCase>& BadFiles() {
    static const std::vector<BadFileCase> cases = {
        {"random bytes with a stale WAL",
         [](const fs::path& f) {
             WriteBytes(f, RandomBytes(16384, 1));
             WriteBytes(Companion(f, "-wal"), RandomBytes(4096, 2));
         }},
        {"SQLite header then garbage",
         [](const fs::path& f) {
             // The length 16 takes in the closing NUL of the 15 letters, which together make the
             // full SQLite header. The file passes for a database at first sight and fails only
             // further in.
             WriteBytes(f, std::string("SQLite format 3", 16) + RandomBytes(8192, 3));
         }},
        {"truncated store",
         [](const fs::path& f) {
             {
                 // The inner scope closes the store, so the values are in the main file before it
                 // is read and cut.
                 PrefsStore store(f);
                 // 500 values of 300 characters are about 150000 bytes, enough for many pages, so
                 // the cut below removes real content.
                 for (int i = 0; i < 500; ++i)
                     store.SetString("key" + std::to_string(i), std::string(300, 'a' + i % 26));
             }
             std::string bytes = ReadBytes(f);
             // The first half keeps a genuine header, but pages that it counts on are gone.
             WriteBytes(f, bytes.substr(0, bytes.size() / 2));
         }},
        {"another application's database",
         [](const fs::path& f) {
             Sql(f,
                 "CREATE TABLE scores(id INTEGER PRIMARY KEY, name TEXT);"
                 "INSERT INTO scores(name) VALUES('someone else');");
         }},
        {"prefs table of another layout",
         [](const fs::path& f) {
             // The table has the right name and the wrong columns. Its Sound row must not appear
             // in the fresh store, which the test asks for by that key.
             Sql(f,
                 "CREATE TABLE prefs(key TEXT, value TEXT);"
                 "INSERT INTO prefs VALUES('Sound', '1');");
         }},
    };
    return cases;
}

TEST(PrefsCorruptTest, BadFileIsSetAsideAndFreshStorePersists) {
    for (const auto& c : BadFiles()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "prefs.db";
        c.make(file);
        // The bytes are taken before the store sees the file, to prove later that setting it aside
        // changed nothing.
        const std::string original = ReadBytes(file);
        const bool hadWal = fs::exists(Companion(file, "-wal"));
        const std::string originalWal = hadWal ? ReadBytes(Companion(file, "-wal")) : "";
        // ReadBytes gives an empty text for a missing file, so this also proves that the case
        // really created one.
        ASSERT_FALSE(original.empty());

        fs::path aside;
        {
            LogCapture cap;
            PrefsStore store(file);
            aside = store.SetAsidePath();
            ASSERT_FALSE(aside.empty());
            // The old file stays in the same folder under a new name that begins with its old one.
            EXPECT_EQ(aside.parent_path(), file.parent_path());
            EXPECT_NE(aside.filename().string().find("prefs.db.corrupt-"), std::string::npos);
            EXPECT_TRUE(AnyEntryHasBoth(cap, LogLevel::Warning, file.string(), aside.string()));
            // A file set aside is a warning: the store goes on with a new file at the usual path,
            // so nothing counts as an error.
            EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
            EXPECT_EQ(store.File(), file);
            EXPECT_FALSE(store.HasKey("Sound"));
            store.SetString("after", "fresh");
        }
        EXPECT_TRUE(ReadBytes(aside) == original);  // no dump of binary bytes
        if (hadWal) {
            EXPECT_TRUE(ReadBytes(Companion(aside, "-wal")) == originalWal);
        }
        // The write-ahead log moves with its database when there was one, and none is invented
        // when there was not. Left in place it would lie beside the fresh store under the name
        // SQLite looks for.
        EXPECT_EQ(fs::exists(Companion(aside, "-wal")), hadWal);
        EXPECT_FALSE(fs::exists(Companion(aside, "-shm")));

        LogCapture cap;
        PrefsStore store(file);
        // The second opening finds the fresh file in order, so a file is set aside once and not at
        // each start.
        EXPECT_TRUE(store.SetAsidePath().empty());
        EXPECT_EQ(store.GetString("after"), "fresh");
        EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0u);
        EXPECT_EQ(QuickCheck(file), kOk);
    }
}

TEST(PrefsCorruptTest, RepeatedSetAsidesNeverOverwriteEachOther) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    std::set<fs::path> asides;
    for (unsigned round = 0; round < 3; ++round) {
        // Replaces the good file that the previous round's store left at this path.
        WriteBytes(file, RandomBytes(4096, 10 + round));
        LogCapture cap;
        PrefsStore store(file);
        ASSERT_FALSE(store.SetAsidePath().empty());
        // A name used twice would leave the set with fewer than three paths. The rounds follow
        // each other at once, so a name taken from a coarse clock alone could repeat.
        asides.insert(store.SetAsidePath());
    }
    ASSERT_EQ(asides.size(), 3u);
    // Each holds the bytes of its own round, whatever order the names sort in.
    std::set<std::string> contents;
    for (const auto& a : asides) contents.insert(ReadBytes(a));
    // The bytes are made again from each round's seed. Finding each of them once shows that no
    // round overwrote another.
    for (unsigned r = 0; r < 3; ++r) EXPECT_EQ(contents.count(RandomBytes(4096, 10 + r)), 1u);
}

TEST(PrefsUnopenableTest, FallsBackToMemoryWithError) {
    // Paths where no store file can be created or opened at all, unlike the bad files above, which
    // can be moved away.
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> make;  // returns the store path
    };
    const std::vector<Case> cases = {
        {"parent is a regular file",
         [](const fs::path& d) {
             // A folder cannot be created below a regular file, so making the missing directories
             // fails.
             WriteBytes(d / "blocker", "not a directory");
             return d / "blocker" / "sub" / "prefs.db";
         }},
        {"path is a directory",
         [](const fs::path& d) {
             fs::create_directories(d / "prefs.db" / "inside");
             return d / "prefs.db";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = c.make(dir.Path());
        LogCapture cap;
        PrefsStore store(file);
        EXPECT_TRUE(cap.Contains(file.string(), LogLevel::Error));
        // The store reports no file, which tells the caller that values last only for this
        // session.
        EXPECT_TRUE(store.File().empty());
        EXPECT_TRUE(store.SetAsidePath().empty());
        store.SetInt("n", 5);
        store.SetString("s", "ქ");
        EXPECT_EQ(store.GetInt("n"), 5);
        EXPECT_EQ(store.GetString("s"), "ქ");
        EXPECT_TRUE(store.HasKey("n"));
        EXPECT_EQ(cap.Count(LogLevel::Error), 1u);  // the fallback itself, writes are fine
    }
    TempDir dir;  // nothing is moved out of the way of a directory
    fs::create_directories(dir / "prefs.db");
    LogCapture cap;
    PrefsStore store(dir / "prefs.db");
    EXPECT_TRUE(fs::is_directory(dir / "prefs.db"));
    // Exactly one entry remains in the folder, the directory itself, so nothing was renamed and no
    // new file was put beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// A full disk: writes fail with an error, the session keeps the values, and they are saved
// once there is room again.
TEST(PrefsRuntimeFailureTest, FullDiskIsLoggedAndRetried) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    // One mebibyte, four times the limit of 256 KiB set below, so writing it to the file must
    // fail.
    const std::string big(1 << 20, 'b');
    // The file size limit and the ignored signal apply to a whole process, so they are confined to
    // a child.
    std::string report = InChild([&]() -> std::string {
        eng::Log::SetQuiet(true);
        signal(SIGXFSZ, SIG_IGN);  // an oversized write fails with EFBIG instead of killing
        LogCapture cap;
        PrefsStore store(file);
        store.SetString("keep", "v");
        rlimit lim{};
        if (getrlimit(RLIMIT_FSIZE, &lim) != 0) return "getrlimit";
        rlimit small = lim;
        // Only the soft limit is lowered. An ordinary process may raise it again up to the hard
        // limit, which the later step depends on.
        small.rlim_cur = 256 * 1024;
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) return "setrlimit";
        store.SetString("big", big);
        if (cap.Count(LogLevel::Error) == 0) return "no error logged for a failed write";
        if (store.GetString("big") != big) return "the session lost the unsaved value";
        if (store.GetString("keep") != "v") return "an earlier value is gone";
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return "setrlimit back";
        // A small write after the limit is lifted gives the store the occasion to save the big
        // value as well. The store is then destroyed as the body returns, before the child exits.
        store.SetInt("after", 1);
        return "";
    });
    EXPECT_EQ(report, "");
    LogCapture cap;
    PrefsStore store(file);
    EXPECT_TRUE(store.SetAsidePath().empty());
    EXPECT_EQ(store.GetString("keep"), "v");
    EXPECT_EQ(store.GetInt("after"), 1);
    // The value that failed at first is now in the file, so it was kept and written later instead
    // of being dropped.
    EXPECT_EQ(store.GetString("big"), big);
    EXPECT_EQ(QuickCheck(file), kOk);
}

TEST(PrefsRuntimeFailureTest, RemovedFileIsLoggedNotFatal) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    LogCapture cap;
    PrefsStore store(file);
    store.SetInt("coins", 1);
    // On a Unix system an open file goes on existing without its name, so SQLite could keep
    // writing to a file that nobody can find again. The store has to notice this and log it.
    fs::remove(file);
    fs::remove(Companion(file, "-wal"));
    fs::remove(Companion(file, "-shm"));
    store.SetInt("coins", 2);
    store.SetString("name", "x");
    EXPECT_GE(cap.Count(LogLevel::Error), 1u);
    EXPECT_EQ(store.GetInt("coins"), 2);  // this session still sees what it wrote
    EXPECT_EQ(store.GetString("name"), "x");
}

TEST(PrefsFacadeTest, StoreWithoutOpenIsInMemoryAndWarnsOnce) {
    // Drops any store an earlier test may have left open, so that the calls below really find
    // none.
    eng::Prefs::Close();
    LogCapture cap;
    eng::Prefs::SetInt("a", 1);
    eng::Prefs::SetString("b", "x");
    EXPECT_EQ(eng::Prefs::GetInt("a"), 1);
    EXPECT_EQ(eng::Prefs::GetString("b"), "x");
    EXPECT_TRUE(eng::Prefs::Store().File().empty());
    // Two writes and two reads went through the missing store, and they share a single warning.
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);
    eng::Prefs::Close();
}

TEST(PrefsFacadeTest, OpenReplacesTheStore) {
    TempDir dir;
    eng::Prefs::Open(dir / "one.db");
    eng::Prefs::SetFloat("Sound", -1.0f);
    // Opening again without closing replaces the first store, and the -1.0 written to it must
    // reach its file on the way.
    eng::Prefs::Open(dir / "two.db");
    EXPECT_FALSE(eng::Prefs::HasKey("Sound"));
    eng::Prefs::Open(dir / "one.db");
    // The default differs from the stored value, so this cannot pass by falling back to it.
    EXPECT_EQ(eng::Prefs::GetFloat("Sound", 1.0f), -1.0f);
    EXPECT_EQ(eng::Prefs::Store().File(), dir / "one.db");
    eng::Prefs::Close();
}

}  // namespace

// Writes that belong together reach the file together or not at all.
TEST(PrefsTransactionTest, CommitsTogetherRollsBackAtScopeEndAndNests) {
    pelko::test::TempDir dir;
    const auto file = dir / "tx.db";
    {
        eng::PrefsStore store(file);
        {
            // Takes effect for the store as a whole: the plain Set calls that follow belong to it
            // until it is committed or leaves scope.
            eng::PrefsTransaction tx(store);
            store.SetString("CurrentMoney", "0");
            store.SetInt("ItemUnlockStatus01", 1);
            EXPECT_TRUE(store.inTransaction());
            EXPECT_EQ(store.GetString("CurrentMoney"), "0");  // reads see the new values
            EXPECT_TRUE(tx.Commit());
        }
        {
            // The second purchase is deliberately not committed, to show that leaving the scope
            // undoes it.
            eng::PrefsTransaction tx(store);
            store.SetString("CurrentMoney", "-150");
            {
                eng::PrefsTransaction inner(store);  // joins the outer one
                store.SetInt("ItemUnlockStatus02", 1);
                // Succeeds, yet nothing is final: an inner transaction has joined the outer one,
                // and when that rolls back, the inner writes go with it.
                EXPECT_TRUE(inner.Commit());
            }
            // No Commit: the whole purchase is undone.
        }
        EXPECT_FALSE(store.inTransaction());
        // The value of the first, committed transaction is back, in memory here and in the file
        // after the reopen below.
        EXPECT_EQ(store.GetString("CurrentMoney"), "0");
        EXPECT_FALSE(store.HasKey("ItemUnlockStatus02"));
    }
    eng::PrefsStore reopened(file);
    EXPECT_EQ(reopened.GetString("CurrentMoney"), "0");
    EXPECT_EQ(reopened.GetInt("ItemUnlockStatus01"), 1);
    EXPECT_FALSE(reopened.HasKey("ItemUnlockStatus02"));
}

namespace {

// Drops root in a forked child, as a player's account would be: root ignores file modes.
bool BecomePlayer() {
    // Without root the file modes already apply, so there is nothing to give up.
    if (geteuid() != 0) return true;
    // The group has to go first: once the user is no longer root, the process may not change its
    // group any more.
    return setgid(65534) == 0 && setuid(65534) == 0;
}

// Looks by name in this one folder and does not descend; an empty result means nothing was set
// aside.
std::vector<fs::path> SetAsideFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().find(".corrupt-") != std::string::npos)
            out.push_back(e.path());
    }
    return out;
}

}  // namespace

// A store the player may only read keeps its coins and progress: used read-only for the
// session with one warning, never set aside.
TEST(PrefsReadOnlyTest, AHealthyStoreThatCanOnlyBeReadIsKept) {
    // A way to make a healthy store unwritable. It gets the folder and the file, because either of
    // them can stand in the way.
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir, const fs::path& file)> lock;
    };
    const std::vector<Case> cases = {
        {"file mode 444",
         [](const fs::path& dir, const fs::path& file) {
             // The folder must stay open for others to enter, since the child that opens the store
             // may run as another user than the one who made it.
             fs::permissions(dir, fs::perms(0755));
             fs::permissions(file, fs::perms(0444));
         }},
        {"read-only folder",
         [](const fs::path& dir, const fs::path& file) {
             // Owned by the player, writable file, but no new file may appear beside it.
             if (geteuid() == 0) {
                 // Mode 0644 lets only the owner write, so the file must belong to the user that
                 // the child becomes. Otherwise this case would test an unwritable file instead of
                 // an unwritable folder.
                 ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
                 ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
             }
             fs::permissions(file, fs::perms(0644));
             fs::permissions(dir, fs::perms(0555));
         }},
        {"read-only folder and file",
         [](const fs::path& dir, const fs::path& file) {
             fs::permissions(file, fs::perms(0444));
             fs::permissions(dir, fs::perms(0555));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "prefs.db";
        {
            eng::LogCapture quiet;
            PrefsStore store(file);
            store.SetString("CurrentMoney", "1250");
            store.SetInt("CorrectAnswers", 77);
        }
        // Taken after the first store has closed and before the lock, to show later that the
        // read-only session changed no byte.
        const std::string before = ReadBytes(file);
        c.lock(dir.Path(), file);

        // The switch to an ordinary user cannot be taken back, so it happens in a child and the
        // parent can still restore the modes.
        std::string report = InChild([&]() -> std::string {
            if (!BecomePlayer()) return "cannot drop root";
            LogCapture cap;
            PrefsStore store(file);
            // Problems are collected rather than returned at the first one, so a single run shows
            // everything that went wrong.
            std::string out;
            if (!store.ReadOnly()) out += "not read-only; ";
            if (!store.SetAsidePath().empty()) out += "set aside; ";
            if (store.GetString("CurrentMoney") != "1250") out += "coins lost; ";
            if (store.GetInt("CorrectAnswers") != 77) out += "statistics lost; ";
            store.SetString("CurrentMoney", "1300");  // kept for the session
            if (store.GetString("CurrentMoney") != "1300") out += "session value lost; ";
            if (cap.Count(LogLevel::Warning) != 1) out += "not exactly one warning; ";
            if (!cap.Contains("will not be saved", LogLevel::Warning)) out += "no clear warning; ";
            if (cap.Count(LogLevel::Error) != 0) out += "errors logged; ";
            return out;
        });
        EXPECT_EQ(report, "");
        // The folder must be open again before the parent can look inside and before the temporary
        // folder is removed.
        fs::permissions(dir.Path(), fs::perms(0700));
        EXPECT_TRUE(SetAsideFiles(dir.Path()).empty());
        // The 1300 set in the child lived only in its session; the file is the same byte for byte.
        EXPECT_TRUE(ReadBytes(file) == before);
        PrefsStore again(file);
        EXPECT_EQ(again.GetString("CurrentMoney"), "1250");
    }
}

// A file that is not our store is still set aside when it cannot be written, where the folder
// allows it; and one that cannot be read at all is left where it is.
TEST(PrefsReadOnlyTest, ReadOnlyGarbageIsSetAsideAndUnreadableFilesAreLeftAlone) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    WriteBytes(file, RandomBytes(4096, 5));
    // Renaming a file needs write permission on its folder, not on the file, so a read-only file
    // can still be moved out of the way here.
    fs::permissions(dir.Path(), fs::perms(0777));
    fs::permissions(file, fs::perms(0444));
    std::string report = InChild([&]() -> std::string {
        if (!BecomePlayer()) return "cannot drop root";
        LogCapture cap;
        PrefsStore store(file);
        return store.SetAsidePath().empty() ? "not set aside" : "";
    });
    EXPECT_EQ(report, "");
    fs::permissions(dir.Path(), fs::perms(0700));
    EXPECT_EQ(SetAsideFiles(dir.Path()).size(), 1u);

    TempDir locked;
    const fs::path kept = locked / "prefs.db";
    {
        eng::LogCapture quiet;
        PrefsStore store(kept);
        store.SetString("CurrentMoney", "9");
    }
    const std::string before = ReadBytes(kept);
    fs::permissions(locked.Path(), fs::perms(0755));
    // With no permission at all the store cannot tell whether the content is good, so it must not
    // treat the file as damaged.
    fs::permissions(kept, fs::perms(0000));
    report = InChild([&]() -> std::string {
        if (!BecomePlayer()) return "cannot drop root";
        LogCapture cap;
        PrefsStore store(kept);
        std::string out;
        if (!store.SetAsidePath().empty()) out += "set aside; ";
        // An empty File() means the session runs in memory.
        if (!store.File().empty()) out += "not in memory; ";
        if (!cap.Contains(kept.string(), LogLevel::Error)) out += "no error; ";
        return out;
    });
    EXPECT_EQ(report, "");
    // Readable again before the comparison below; ReadBytes would otherwise return an empty text
    // for a parent without root.
    fs::permissions(kept, fs::perms(0600));
    EXPECT_TRUE(SetAsideFiles(locked.Path()).empty());
    EXPECT_TRUE(ReadBytes(kept) == before);
}

#include "tests/support/FullDiskVfs.h"

namespace {

// Coins with what they paid for, committed while the disk is full: the session keeps both, the
// file keeps neither until there is room, then both, however the room is noticed.
TEST(PrefsFullDiskTest, ATransactionTheDiskRefusesIsKeptAndSavedWithItsPartnerWhenRoomReturns) {
    // The four ways differ in who notices the room: two later writes, a direct request, and the
    // closing of the store.
    struct Case {
        const char* name;
        std::function<void(PrefsStore&)> afterRoomReturns;
    };
    const Case cases[] = {
        {"a later single write", [](PrefsStore& s) { s.SetInt("Sound", 1); }},
        {"a later transaction",
         [](PrefsStore& s) {
             // A new transaction on a store that still holds unsaved values: its commit has to
             // bring those to the file as well.
             eng::PrefsTransaction tx(s);
             s.SetInt("CorrectAnswers", 2);
             tx.Commit();
         }},
        {"an explicit flush", [](PrefsStore& s) { EXPECT_TRUE(s.Flush()); }},
        {"closing the store", [](PrefsStore&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "prefs.db";
        // Declared before the store and therefore destroyed after it, so the replaced file layer
        // still exists when the store closes.
        pelko::test::FullDiskVfs disk;
        LogCapture cap;
        {
            PrefsStore store(file);
            store.SetString("CurrentMoney", "100");
            // Filled only after the 100 has been saved, so the file holds an old value to compare
            // with.
            disk.Full(true);
            {
                eng::PrefsTransaction tx(store);
                store.SetString("CurrentMoney", "40");
                store.SetInt("ItemUnlockStatus01", 1);
                // True although the disk refused: the values count for the session and wait as
                // unsaved changes.
                EXPECT_TRUE(tx.Commit());
            }
            // Makes sure the disk really turned writes away; otherwise the checks below would
            // prove nothing.
            EXPECT_GT(disk.refusedWrites(), 0);
            EXPECT_EQ(store.GetString("CurrentMoney"), "40");
            EXPECT_EQ(store.GetInt("ItemUnlockStatus01"), 1);
            EXPECT_TRUE(store.HasUnsavedChanges());
            EXPECT_EQ(store.Trouble(), eng::StoreTrouble::DiskFull);
            // The file still has the old coins and no item: never one without the other.
            EXPECT_EQ(Sql(file, "SELECT sval FROM prefs WHERE key='CurrentMoney'"),
                      std::vector<std::string>{"100"});
            // Read from the file itself, because the store already answers with the new values.
            EXPECT_TRUE(Sql(file, "SELECT 1 FROM prefs WHERE key='ItemUnlockStatus01'").empty());
            disk.Full(false);
            // For the last case this does nothing, and the end of the scope saves the values by
            // closing the store.
            c.afterRoomReturns(store);
        }
        EXPECT_EQ(cap.Count(LogLevel::Error), 1u);  // once for the spell, not per write
        EXPECT_EQ(QuickCheck(file), kOk);
        PrefsStore reopened(file);
        // 40 coins and the unlocked item arrive as a pair, as they were committed.
        EXPECT_EQ(reopened.GetString("CurrentMoney"), "40");
        EXPECT_EQ(reopened.GetInt("ItemUnlockStatus01"), 1);
        EXPECT_EQ(reopened.Trouble(), eng::StoreTrouble::None);
    }
}

// A game's worth of answers on a full disk: each pays coins and counts the answer in one
// transaction; once there is room the file holds every coin of every answer.
TEST(PrefsFullDiskTest, EveryAnswerEarnedOnAFullDiskIsStoredOnceThereIsRoom) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    pelko::test::FullDiskVfs disk;
    eng::Log::SetQuiet(true);
    {
        PrefsStore store(file);
        for (int answer = 1; answer <= 60; ++answer) {
            // The disk is full for answers 11 to 50 and has room before and after.
            disk.Full(answer > 10 && answer <= 50);
            eng::PrefsTransaction tx(store);
            store.SetString("CurrentMoney", std::to_string(5 * answer));
            store.SetInt("CorrectAnswers", answer);
            tx.Commit();
            // Answers 11 to 50 each leave unsaved changes; the commit of answer 51 clears the
            // whole backlog at once.
            EXPECT_EQ(store.HasUnsavedChanges(), answer > 10 && answer <= 50) << answer;
        }
    }
    eng::Log::SetQuiet(false);
    PrefsStore reopened(file);
    EXPECT_EQ(reopened.GetInt("CorrectAnswers"), 60);
    // 60 answers at 5 coins each are 300, so no answer from the full stretch is missing.
    EXPECT_EQ(reopened.GetString("CurrentMoney"), "300");
}

TEST(PrefsFullDiskTest, AnUncommittedTransactionLeavesNothingBehindOnAFullDisk) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    pelko::test::FullDiskVfs disk;
    LogCapture cap;
    PrefsStore store(file);
    store.SetString("CurrentMoney", "100");
    disk.Full(true);
    {
        eng::PrefsTransaction tx(store);
        store.SetString("CurrentMoney", "40");
        store.SetInt("ItemUnlockStatus01", 1);
    }
    // The rollback restores the session's old value even though the disk could not have taken the
    // new one.
    EXPECT_EQ(store.GetString("CurrentMoney"), "100");
    EXPECT_FALSE(store.HasKey("ItemUnlockStatus01"));
    // Values that were rolled back must not wait for room, or they would be written later although
    // nobody committed them.
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

// A full disk from the start: the player's coins show, what they earn is kept, and it is
// written once there is room.
TEST(PrefsFullDiskTest, AFullDiskAtStartShowsTheCoinsAndSavesLater) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    { PrefsStore(file).SetString("CurrentMoney", "2745"); }
    // Without these two files the store has to create them again when it opens, which the full
    // disk refuses.
    fs::remove(Companion(file, "-shm"));
    fs::remove(Companion(file, "-wal"));
    pelko::test::FullDiskVfs disk;
    LogCapture cap;
    {
        // Filled before the store is built, so already the opening runs into the full disk.
        disk.Full(true);
        PrefsStore store(file);
        EXPECT_EQ(store.GetString("CurrentMoney"), "2745");
        store.SetString("CurrentMoney", "2750");
        EXPECT_EQ(store.GetString("CurrentMoney"), "2750");
        EXPECT_EQ(store.Trouble(), eng::StoreTrouble::DiskFull);
        // Flush says whether everything has reached the file: false while the disk refuses, true
        // after room has returned.
        EXPECT_FALSE(store.Flush());
        disk.Full(false);
        EXPECT_TRUE(store.Flush());
        EXPECT_EQ(store.Trouble(), eng::StoreTrouble::None);
    }
    // A full disk is no sign of damage, so the file with the coins must still be at its place.
    EXPECT_TRUE(SetAsideFiles(dir.Path()).empty());
    EXPECT_EQ(PrefsStore(file).GetString("CurrentMoney"), "2750");
}

// A planted link never leads the store elsewhere: dangling or not, it is refused, the target is
// left alone and the player is told the store is in memory.
TEST(PrefsSymlinkTest, AStoreThatIsASymbolicLinkIsNeverFollowed) {
    TempDir dir;
    const fs::path outside = dir / "outside";
    fs::create_directories(outside);
    const fs::path data = dir / "data";
    fs::create_directories(data);
    WriteBytes(outside / "victim", "precious");
    struct Case {
        const char* name;
        fs::path target;
    };
    // The first target does not exist and would be created by following the link; the second
    // exists and would be overwritten or moved.
    const Case cases[] = {{"dangling", outside / "made-here.db"},
                          {"to a file", outside / "victim"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = data / "prefs.db";
        // Removes the link of the previous round and not its target; when there is nothing to
        // remove, this does nothing.
        fs::remove(file);
        fs::create_symlink(c.target, file);
        LogCapture cap;
        {
            PrefsStore store(file);
            // Goes to the store in memory, so the checks below would find it if it had reached the
            // link's target.
            store.SetInt("coins", 5);
            EXPECT_TRUE(store.File().empty());
            EXPECT_EQ(store.Trouble(), eng::StoreTrouble::InMemory);
            EXPECT_TRUE(AnyEntryHasBoth(cap, LogLevel::Error, file.string(), "symbolic link"));
        }
        // The link itself is left in place as well, neither replaced by a new store nor set aside.
        EXPECT_TRUE(fs::is_symlink(file));
        EXPECT_EQ(ReadBytes(outside / "victim"), "precious");
        // SQLite creates a missing file when it opens one, so this file would exist had the
        // dangling link been followed.
        EXPECT_FALSE(fs::exists(outside / "made-here.db"));
    }
}

}  // namespace
