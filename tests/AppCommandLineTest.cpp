// Runs the real pelko binary, as a player or CI would.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The exit code stays -1 when the shell cannot be started or does not end by a normal exit. The
// tests expect 0, 1 or 2, so such a run cannot pass for a good one.
struct RunResult {
    int exitCode = -1;
    std::string output;
};

// `env` is an `env` command line prefix ("-u HOME XDG_DATA_HOME=x"), empty for none.
RunResult RunPelko(const std::string& args, const std::string& env = {}) {
    // The parts are joined into one shell line without quoting, so a path with a space would split
    // into two arguments. The redirect at the end merges stderr into the pipe, which lets the
    // tests search error texts and normal output in one string.
    std::string cmd = (env.empty() ? std::string() : "env " + env + " ") +
                      std::string(PELKO_BINARY) + " " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    // The loop above reads to the end of the output first, so the program is not cut off by a
    // closed pipe while it still writes. pclose then waits for it and returns a wait status, not
    // the exit code: on Linux an exit with 2 arrives as 512, which the macros turn back into 2.
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The process id keeps test runs at the same time apart, and removing the folder first clears what
// an earlier run with the same id may have left. The folder is not created here; that falls to the
// caller, a copy or the program itself.
std::filesystem::path TempDataDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("pelko-cli-") + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace

TEST(AppCommandLine, HelpAndVersion) {
    RunResult help = RunPelko("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--data-dir", "--headless", "--frames", "--content-base"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    RunResult version = RunPelko("--version");
    EXPECT_EQ(version.exitCode, 0);
    // A prefix test: rfind limited to position 0 gives 0 just when the output begins with "pelko
    // ".
    EXPECT_EQ(version.output.rfind("pelko ", 0), 0u);
}

TEST(AppCommandLine, HeadlessRunsFramesAndExitsCleanly) {
    auto dir = TempDataDir("frames");
    RunResult r = RunPelko("--headless --frames 600 --data-dir " + dir.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The store in the named folder shows that --data-dir was followed, which the exit code alone
    // would not.
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.db"));
    std::filesystem::remove_all(dir);
}

TEST(AppCommandLine, BadArgumentsAreRefusedWithAReason) {
    struct Case {
        const char* args;
        const char* reason;
    };
    // Each row pairs a command line with a piece of the reason it must print. The nan row matters
    // because NaN compares false with both bounds, so a range check written as "below 0 or above
    // 1" would let it through.
    const Case cases[] = {
        {"--frames 10", "--frames needs --headless"},
        {"--headless --frames ten", "whole number"},
        {"--headless --frames", "needs a value"},
        {"--bogus", "unknown option '--bogus'"},
        {"--data-dir", "needs a value"},
        {"--screen gallery", "--screen needs --screenshot"},
        {"--games 3", "--games needs --autoplay"},
        {"--autoplay --accuracy 1.5", "from 0 to 1"},
        {"--autoplay --accuracy nan", "from 0 to 1"},
        {"--autoplay --games 0", "at least 1"},
        {"--autoplay --screenshot x.png", "separate modes"},
    };
    for (const Case& c : cases) {
        RunResult r = RunPelko(c.args);
        // Status 2 is for a command line that cannot be used. Faults in the content end with 1
        // instead, as the validation tests below expect, so a script can tell the two apart.
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.args << "\n" << r.output;
    }
}

TEST(AppCommandLine, ValidateContentPassesOnTheBundledContent) {
    RunResult r = RunPelko("--validate-content");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // These totals describe the shipped content, so adding or removing a subject or document means
    // updating them here.
    EXPECT_NE(r.output.find("9 subjects, 36 documents"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("0 fault(s)"), std::string::npos) << r.output;
    // Repeat warnings do not fail it; each subject's counts are listed.
    EXPECT_NE(r.output.find("warning(s)"), std::string::npos) << r.output;
    // The leading newline ties the subject's name to the start of a line, so a mention inside a
    // warning does not count.
    EXPECT_NE(r.output.find("\nABSURDI: "), std::string::npos) << r.output;
}

// A fault in a Georgian document is one line, named where the designer edits it: no second
// "differs from the transliteration" line, no absolute path, no raw parser text.
TEST(AppCommandLine, ValidateContentReportsEachGeorgianFaultOnce) {
    namespace fs = std::filesystem;
    const fs::path bundled = fs::path(PELKO_SOURCE_DIR) / "content";
    // Each case edits one shipped document in a copy of the content.
    struct Case {
        const char* name;
        const char* file;  // under questions/Georgian
        // Takes the document by value, so an edit changes its own copy, and returns text instead
        // of JSON because the first case must produce something that does not parse.
        std::function<std::string(nlohmann::ordered_json)> edit;
        const char* fault;
    };
    const Case cases[] = {
        {"syntax error", "EKONOMIKA.json",
         [](nlohmann::ordered_json doc) { return doc.dump().substr(0, 40); },
         "questions/Georgian/EKONOMIKA.json"},
        {"no answer character", "ISTORIA.json",
         [](nlohmann::ordered_json doc) {
             // substr counts bytes, so this relies on the answer character taking one byte.
             // Cutting a Georgian letter in half would leave broken UTF-8, on which dump throws.
             std::string s = doc[1].get<std::string>();
             doc[1] = s.substr(0, s.size() - 1);
             return doc.dump();
         },
         "questions/Georgian/ISTORIA.json: [1]: must end in its answer character"},
        {"a boss question cut short", "KIBER_USAFRTXOEBA_boss.json",
         [](nlohmann::ordered_json doc) {
             // Removes the third of four answers, which leaves three and an otherwise valid
             // document.
             doc[0]["answers"].erase(2);
             return doc.dump();
         },
         "questions/Georgian/KIBER_USAFRTXOEBA_boss.json: [0].answers: must hold four"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = TempDataDir("validate");
        fs::copy(bundled, dir, fs::copy_options::recursive);
        const fs::path file = dir / "questions" / "Georgian" / c.file;
        std::ifstream in(file);
        const std::string text = c.edit(nlohmann::ordered_json::parse(in));
        // The text has been read in full by now; the file is closed before the next line truncates
        // it. The temporary output stream there is destroyed at the end of its statement, so the
        // new text is on file before the program starts.
        in.close();
        std::ofstream(file, std::ios::trunc) << text;
        RunResult r = RunPelko("--validate-content --content-dir " + dir.string());
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(c.fault), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("differs from the transliteration"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find(dir.string()), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("[json."), std::string::npos) << r.output;  // the library's text
        std::size_t lines = 0;  // faults naming the file; repeat warnings may name it too
        std::istringstream out(r.output);
        for (std::string line; std::getline(out, line);)
            if (line.find(c.file) != std::string::npos && line.rfind("warning:", 0) != 0) ++lines;
        // Exactly one line: zero would mean the fault was missed, two that it was reported again
        // by a later check.
        EXPECT_EQ(lines, 1u) << r.output;
        fs::remove_all(dir);
    }
}

// The player's data goes where the XDG rules say, never into the working folder or a folder
// other users share.
TEST(AppCommandLine, PlayerDataFollowsTheXdgRules) {
    namespace fs = std::filesystem;
    const fs::path home = TempDataDir("home");
    const fs::path work = TempDataDir("work");
    fs::create_directories(home);
    fs::create_directories(work);
    struct Case {
        const char* name;
        std::string env;
        int exitCode;
        fs::path store;  // where prefs.db must be; empty: nowhere
    };
    // The two cases that succeed expect the store in different places under home, so a file left
    // by the first cannot make the second pass.
    const Case cases[] = {
        {"absolute XDG_DATA_HOME", "HOME=" + home.string() + " XDG_DATA_HOME=" + (home / "xdg").string(),
         0, home / "xdg" / "pelko" / "prefs.db"},
        {"relative XDG_DATA_HOME is ignored", "HOME=" + home.string() + " XDG_DATA_HOME=rel", 0,
         home / ".local" / "share" / "pelko" / "prefs.db"},
        {"no HOME", "-u HOME -u XDG_DATA_HOME", 2, {}},
        {"relative HOME", "-u XDG_DATA_HOME HOME=relhome", 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // env starts the program inside the empty work folder. A relative path that was wrongly
        // followed, such as "rel", would then appear there and fail the emptiness check below. The
        // -C comes first because env takes its options before the NAME=value pairs.
        RunResult r = RunPelko("--headless --frames 2", "-C " + work.string() + " " + c.env);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        // An empty path marks the cases that must be refused, where the message has to tell the
        // player which option to give.
        if (c.store.empty()) {
            EXPECT_NE(r.output.find("give --data-dir DIR"), std::string::npos) << r.output;
        } else {
            EXPECT_TRUE(fs::exists(c.store)) << c.store;
        }
        EXPECT_TRUE(fs::is_empty(work)) << "something was written to the working folder";
    }
    // A named folder needs neither.
    RunResult named = RunPelko("--headless --frames 2 --data-dir " + (home / "named").string(),
                               "-u HOME -u XDG_DATA_HOME");
    EXPECT_EQ(named.exitCode, 0) << named.output;
    EXPECT_TRUE(fs::exists(home / "named" / "prefs.db"));
    fs::remove_all(home);
    fs::remove_all(work);
}

// Leaving a game by the home button ends it: the bot starts the next one.
TEST(AppCommandLine, AutoplayPlaysTheNextGameAfterLeavingByHome) {
    RunResult r =
        RunPelko("--headless --autoplay --games 2 --accuracy 1 --seed 3 --max-levels 1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("game 2: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("autoplay: games=2 "), std::string::npos) << r.output;
}

// Content with nothing to ask: the bot says so and stops instead of waiting for hours.
TEST(AppCommandLine, AutoplayStopsAGameThatMakesNoProgress) {
    namespace fs = std::filesystem;
    fs::path dir = TempDataDir("stall");
    fs::copy(fs::path(PELKO_SOURCE_DIR) / "content", dir, fs::copy_options::recursive);
    // "[]" is still valid JSON, so the documents load but hold no questions; a file that did not
    // parse would test something else. The loop rewrites files that exist and adds none, so the
    // folder listing does not change under the iterator.
    for (const auto& e : fs::recursive_directory_iterator(dir / "questions"))
        if (e.is_regular_file()) std::ofstream(e.path(), std::ios::trunc) << "[]";
    RunResult r = RunPelko("--headless --autoplay --games 3 --seed 2 --content-base file://" +
                           dir.string() + "/");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("game 1 made no progress for 120 s"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ended=stalled"), std::string::npos) << r.output;
    fs::remove_all(dir);
}

// The bundled questions are read straight from their files, so a game that never goes online
// never loads libcurl and its TLS libraries; a content server's address loads it when needed.
TEST(AppCommandLine, LibcurlLoadsOnlyForAnAddressThatNeedsIt) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::string args;
        bool loadsCurl;
    };
    const Case cases[] = {
        {"bundled", "--headless --autoplay --games 1 --accuracy 1 --seed 4 --max-levels 1", false},
        {"server", "--headless --autoplay --games 1 --content-base http://127.0.0.1:1/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = TempDataDir(c.name);
        RunResult r = RunPelko(c.args + " --data-dir " + dir.string(), "LD_DEBUG=libs");
        ASSERT_NE(r.output.find("calling init: "), std::string::npos) << "no loader trace";
        EXPECT_NE(r.output.find("autoplay: "), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("libcurl.so") != std::string::npos, c.loadsCurl);
        fs::remove_all(dir);
    }
}

// The same seed gives the same games; only the wall-clock figure may differ.
TEST(AppCommandLine, AutoplayIsDeterministicForASeed) {
    // Cuts out the summary line and drops its end from " wall_seconds=" on, since real time
    // differs between runs. The fields before it have to match exactly.
    auto summary = [](const std::string& out) {
        auto at = out.find("autoplay: ");
        EXPECT_NE(at, std::string::npos) << out;
        std::string line = out.substr(at, out.find('\n', at) - at);
        return line.substr(0, line.find(" wall_seconds="));
    };
    RunResult a =
        RunPelko("--headless --autoplay --games 2 --accuracy 0.8 --seed 5 --max-levels 1");
    RunResult b =
        RunPelko("--headless --autoplay --games 2 --accuracy 0.8 --seed 5 --max-levels 1");
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;
    EXPECT_EQ(summary(a.output), summary(b.output));
    // The space after the number matters in these searches: without it "games=2" would also match
    // "games=20".
    EXPECT_NE(a.output.find("games=2 "), std::string::npos) << a.output;
    EXPECT_NE(a.output.find("game 1: "), std::string::npos) << a.output;
    // A perfect player beats every boss it meets and leaves after the first.
    RunResult p = RunPelko("--headless --autoplay --games 1 --accuracy 1 --seed 3 --max-levels 1");
    ASSERT_EQ(p.exitCode, 0) << p.output;
    EXPECT_NE(p.output.find("bosses_defeated=1 "), std::string::npos) << p.output;
    EXPECT_NE(p.output.find("ended=home"), std::string::npos) << p.output;
    EXPECT_NE(p.output.find("wrong=0 "), std::string::npos) << p.output;
}

// The player's data never goes into a system folder, nor through a link into someone else's.
TEST(AppCommandLine, DataFoldersThatAreNotThePlayersAreRefused) {
    namespace fs = std::filesystem;
    const fs::path home = TempDataDir("owned");
    fs::create_directories(home / ".local" / "share");
    fs::create_directories(home / "elsewhere");
    fs::create_symlink(home / "elsewhere", home / ".local" / "share" / "pelko");
    struct Case {
        const char* name;
        std::string args;
        std::string env;
        std::string says;
    };
    const Case cases[] = {
        {"/dev", "--data-dir /dev", {}, "system folder"},
        {"/proc/self", "--data-dir /proc/self", {}, "system folder"},
        {"/etc/pelko", "--data-dir /etc/pelko", {}, "system folder"},
        {"the root", "--data-dir /", {}, "system folder"},
        {"a way round into /etc", "--data-dir /tmp/../etc", {}, "system folder"},
        {"a default folder that is a link",
         {},
         "-u XDG_DATA_HOME HOME=" + home.string(),
         "symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = RunPelko("--headless --frames 2 " + c.args, c.env);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    EXPECT_FALSE(fs::exists("/dev/prefs.db"));
    EXPECT_FALSE(fs::exists("/etc/pelko"));
    EXPECT_TRUE(fs::is_empty(home / "elsewhere"));
    // A folder named on the command line may be reached through a link of the player's own.
    RunResult named =
        RunPelko("--headless --frames 2 --data-dir " + (home / ".local/share/pelko").string());
    EXPECT_EQ(named.exitCode, 0) << named.output;
    EXPECT_TRUE(fs::exists(home / "elsewhere" / "prefs.db"));
    fs::remove_all(home);
}

// The bot's games are recorded in the data folder and play back to the same endings; a record
// with an answer moved plays back to another.
TEST(AppCommandLine, RecordedGamesReplayToTheSameSummary) {
    namespace fs = std::filesystem;
    const fs::path dir = TempDataDir("replay");
    RunResult played = RunPelko(
        "--headless --autoplay --games 1 --accuracy 1 --seed 4 --pauses 0.2 "
        "--data-dir " +
        dir.string());
    ASSERT_EQ(played.exitCode, 0) << played.output;
    const fs::path best = dir / "records" / "best.json";
    ASSERT_TRUE(fs::exists(best));
    RunResult replayed = RunPelko("--headless --replay " + best.string());
    EXPECT_EQ(replayed.exitCode, 0) << replayed.output;
    EXPECT_NE(replayed.output.find("replay: the same as recorded"), std::string::npos)
        << replayed.output;

    std::ifstream in(best);
    nlohmann::json record = nlohmann::json::parse(in);
    // The second statement answered a little later, still before the next press.
    auto& events = record["events"];
    int seen = 0;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        if ((events[i]["press"] == "true" || events[i]["press"] == "false") && ++seen == 2) {
            const long gap = events[i + 1]["frame"].get<long>() - events[i]["frame"].get<long>();
            events[i]["frame"] = events[i]["frame"].get<long>() + std::min(12L, gap - 1);
            break;
        }
    }
    ASSERT_EQ(seen, 2);
    const fs::path changed = dir / "changed.json";
    std::ofstream(changed) << record.dump();
    RunResult differs = RunPelko("--headless --replay " + changed.string());
    EXPECT_EQ(differs.exitCode, 1) << differs.output;
    EXPECT_NE(differs.output.find("replay: differs from the record"), std::string::npos)
        << differs.output;

    std::ofstream(changed) << "{\"format\": 9}";
    RunResult bad = RunPelko("--headless --replay " + changed.string());
    EXPECT_EQ(bad.exitCode, 2) << bad.output;
    EXPECT_NE(bad.output.find("is not a game record: format"), std::string::npos) << bad.output;
    fs::remove_all(dir);
}
