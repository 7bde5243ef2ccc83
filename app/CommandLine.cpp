/*
 * Turns the program's arguments into a CommandLine, or into one sentence saying what is wrong with
 * them. One pass from left to right stores each option and checks its value on the spot; a second
 * stage then checks the rules that join several options, so those hold whatever order they were
 * typed in. The first fault ends the parse, and a half-filled result never reaches the caller.
 * Nothing here opens a file or reaches a server, so a well-formed path or address that leads
 * nowhere still passes.
 */
#include <cstdio>

#include "CommandLine.h"

#include <charconv>

#include "engine/core/FromChars.h"

namespace pelko {
namespace {
// Reads the whole of `text` as one number, with the type of `out` choosing between whole and
// fractional. Range limits are left to the caller.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    auto [p, ec] = eng::FromChars(text.data(), text.data() + text.size(), out);
    // The end check refuses trailing characters: in "12x" the number is read, but `p` stops at the
    // "x", one short of the end, so the text fails instead of passing as 12.
    return ec == std::errc() && p == text.data() + text.size();
}
}  // namespace

// The option names and defaults are typed here by hand. A new option needs a branch in
// ParseCommandLine too, and the defaults quoted (1 game, 0.8, 5 bosses, 0) have to match the
// initial values in CommandLine.
std::string UsageText() {
    return "Usage: pelko [options]\n"
           "  --help                 show this text\n"
           "  --version              show the version\n"
           "  --data-dir DIR         keep player data in DIR\n"
           "  --content-base URL     fetch question documents relative to URL\n"
           "  --probe-host HOST      the host the connectivity check reaches (host or\n"
           "                         host:port; default: the content server)\n"
           "  --time-source URL      the web server whose Date header gives the time\n"
           "                         (default: the content server; none for bundled content)\n"
           "  --headless             run without a window or sound device\n"
           "  --frames N             with --headless: run N frames, then exit\n"
           "  --seed S               seed of the game's random source\n"
           "  --language L           Georgian or Latin (screenshots and the bot)\n"
           "  --screenshot FILE      render one screen after it has settled, save a PNG\n"
           "  --screen NAME          the screen for --screenshot (see --list-screens)\n"
           "  --vector-screenshot F  with --screenshot: the same frame tessellated, no atlas\n"
           "  --list-screens         name every screen --screenshot can render\n"
           "  --validate-content     check game_data.json, the question documents and the\n"
           "                         locale tables; exit 1 on any fault\n"
           "  --score-service URL    report to and read the leaderboard from a pelko-scores\n"
           "                         service (default: kept on this device)\n"
           "  --social-device-endpoint URL, --social-token-endpoint URL, --social-graph URL,\n"
           "  --social-client-id ID  the social login (OAuth device flow) endpoints\n"
           "  --content-dir DIR      with --validate-content: check the content in DIR\n"
           "                         instead of the bundled content folder\n"
           "  --autoplay             a bot plays whole games through the real scene\n"
           "  --games N              with --autoplay: games to play (default 1)\n"
           "  --accuracy P           with --autoplay: chance of a right answer, 0..1 (0.8)\n"
           "  --max-levels K         with --autoplay: a game ends by the home button after\n"
           "                         K beaten bosses (default 5)\n"
           "  --pauses P             with --autoplay: chance of a pause before a statement (0)\n"
           "  --replay FILE          play a game record back (with --headless, no window) and\n"
           "                         say whether it ends as recorded; records are kept in\n"
           "                         the data folder's records/ (the last ten and best.json)\n"
           "  --safe-area TOP,BOTTOM keep TOP and BOTTOM pixels of the screen clear, as a\n"
           "                         notch or a home bar would (960 pixels high)\n"
           "  --show-fps             show the frame time in the corner (any build)\n"
           "  --print-fps            print the frames shown and skipped each second\n"
           "  --window-size WxH      the window's size; with --screenshot, the frame's size\n"
           "                         (the 540x960 screen letterboxed in it)\n"
           "  --play-from NAME       open a window on a --list-screens screen and play on\n"
           "                         from there (no store is touched without --data-dir)\n"
           "  --fullscreen           start in full screen (F11 toggles it while playing)\n"
           "  --windowed             start in a window; without either, the game opens as\n"
           "                         it was left (place, size and full screen are kept)\n";
}

// `args` must not hold the program's name: the loop starts at index 0 and would refuse it as an
// unknown option. A repeated option overwrites the earlier one, so the last wins. `--help` does
// not stop the parse, and a bad option after it still gives an error. `error` is left untouched on
// success.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps `i` onto the value, so the loop's own increment then passes over it. The next
        // argument is taken whatever it looks like: `--screen --headless` asks for a screen called
        // "--headless" and does not set headless. `a` keeps naming the option, since it refers to
        // the element and not to the index. The returned pointer points into `args`.
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        } else if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--frames") {
            const std::string* v = value("--frames");
            if (!v) return std::nullopt;
            // Read into a plain long first because `frames` is an optional. Zero is accepted and
            // counts as given.
            long n = 0;
            if (!ParseNumber(*v, n) || n < 0) {
                error = "--frames needs a whole number of frames, got '" + *v + "'";
                return std::nullopt;
            }
            cl.frames = n;
        } else if (a == "--data-dir") {
            const std::string* v = value("--data-dir");
            if (!v) return std::nullopt;
            // An empty text is how CommandLine says "not given", so accepting one here would drop
            // the option without a word.
            if (v->empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
            cl.dataDir = *v;
        } else if (a == "--score-service" || a == "--social-device-endpoint" ||
                   a == "--social-token-endpoint" || a == "--social-graph" ||
                   a == "--social-client-id") {
            // Five options share this branch, so the option as typed is passed on to let the error
            // name the right one.
            const std::string* v = value(a.c_str());
            if (!v) return std::nullopt;
            bool web = v->rfind("http://", 0) == 0 || v->rfind("https://", 0) == 0;
            // The client id is an identifier and not an address, so it is stored as it comes.
            if (a != "--social-client-id" && !web) {
                error = a + " needs an http or https address, got '" + *v + "'";
                return std::nullopt;
            }
            if (a == "--score-service") cl.scoreService = *v;
            if (a == "--social-device-endpoint") cl.socialDeviceAuth = *v;
            if (a == "--social-token-endpoint") cl.socialToken = *v;
            if (a == "--social-graph") cl.socialGraph = *v;
            if (a == "--social-client-id") cl.socialClientId = *v;
        } else if (a == "--content-base") {
            const std::string* v = value("--content-base");
            if (!v) return std::nullopt;
            // Stored unchecked, unlike the service addresses: this one need not begin with http.
            cl.contentBase = *v;
        } else if (a == "--probe-host") {
            const std::string* v = value("--probe-host");
            if (!v) return std::nullopt;
            cl.probeHost = *v;
        } else if (a == "--time-source") {
            const std::string* v = value("--time-source");
            if (!v) return std::nullopt;
            if (v->rfind("http://", 0) != 0 && v->rfind("https://", 0) != 0) {
                error = "--time-source needs an http:// or https:// address, got '" + *v + "'";
                return std::nullopt;
            }
            cl.timeSource = *v;
        } else if (a == "--seed") {
            const std::string* v = value("--seed");
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, cl.seed)) {
                error = "--seed needs a whole number, got '" + *v + "'";
                return std::nullopt;
            }
            // The default seed is 1, so `--seed 1` could not be told from no seed by the value
            // alone.
            cl.seedGiven = true;
        } else if (a == "--screenshot") {
            const std::string* v = value("--screenshot");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            cl.screenshot = *v;
        } else if (a == "--vector-screenshot") {
            const std::string* v = value("--vector-screenshot");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--vector-screenshot needs a file name";
                return std::nullopt;
            }
            cl.vectorScreenshot = *v;
        } else if (a == "--screen") {
            const std::string* v = value("--screen");
            if (!v) return std::nullopt;
            cl.screen = *v;
        } else if (a == "--language") {
            const std::string* v = value("--language");
            if (!v) return std::nullopt;
            cl.language = *v;
        } else if (a == "--safe-area") {
            const std::string* v = value("--safe-area");
            if (!v) return std::nullopt;
            int top = -1, bottom = -1;
            char end = 0;
            // The extra %c catches anything left after the second number: "40,20" fills two fields
            // and passes, "40,20px" fills three and "40" only one, so both of those are refused.
            // At least one row of the 960 must stay free: 500,459 passes and 500,460 does not.
            if (std::sscanf(v->c_str(), "%d,%d%c", &top, &bottom, &end) != 2 || top < 0 ||
                bottom < 0 || top + bottom >= 960) {
                error =
                    "--safe-area needs TOP,BOTTOM in pixels, together under 960, got '" + *v + "'";
                return std::nullopt;
            }
            cl.safeArea = std::make_pair(top, bottom);
        } else if (a == "--show-fps") {
            cl.showFps = true;
        } else if (a == "--print-fps") {
            cl.printFps = true;
        } else if (a == "--window-size") {
            const std::string* v = value("--window-size");
            if (!v) return std::nullopt;
            int w = 0, h = 0;
            char end = 0;
            // The same trailing-character test as for `--safe-area`: "540x960" fills two fields,
            // "540x960x" three. The separator is a small x only. The sizes are compared only once
            // both have been read.
            if (std::sscanf(v->c_str(), "%dx%d%c", &w, &h, &end) != 2 || w < 1 || h < 1 ||
                w > 8192 || h > 8192) {
                error = "--window-size needs WIDTHxHEIGHT in pixels, 1 to 8192, got '" + *v + "'";
                return std::nullopt;
            }
            cl.windowSize = std::make_pair(w, h);
        } else if (a == "--play-from") {
            const std::string* v = value("--play-from");
            if (!v) return std::nullopt;
            cl.playFrom = *v;
        } else if (a == "--fullscreen") {
            // `fullscreen` has three states: true, false, and unset when neither option is given,
            // which leaves the choice to the window kept from the last run. Given both, the later
            // one wins.
            cl.fullscreen = true;
        } else if (a == "--windowed") {
            cl.fullscreen = false;
        } else if (a == "--list-screens") {
            cl.listScreens = true;
        } else if (a == "--validate-content") {
            cl.validateContent = true;
        } else if (a == "--content-dir") {
            const std::string* v = value("--content-dir");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--content-dir needs a folder";
                return std::nullopt;
            }
            cl.contentDir = *v;
        } else if (a == "--autoplay") {
            cl.autoplay = true;
        } else if (a == "--games") {
            const std::string* v = value("--games");
            if (!v) return std::nullopt;
            // Parsed straight into the result. A refused value may already be stored there, but
            // the nullopt below discards the whole struct.
            if (!ParseNumber(*v, cl.games) || cl.games < 1) {
                error = "--games needs a whole number of at least 1, got '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--accuracy") {
            const std::string* v = value("--accuracy");
            if (!v) return std::nullopt;
            // Written as "not inside the range" so that a NaN is refused too: both of its
            // comparisons are false. Testing for below 0 or above 1 would let it through.
            if (!ParseNumber(*v, cl.accuracy) || !(cl.accuracy >= 0.0 && cl.accuracy <= 1.0)) {
                error = "--accuracy needs a number from 0 to 1, got '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--pauses") {
            const std::string* v = value("--pauses");
            if (!v) return std::nullopt;
            // The same form as for `--accuracy`, for the same reason. Both ends are allowed: 0 for
            // no pauses, 1 for one before every statement.
            if (!ParseNumber(*v, cl.pauses) || !(cl.pauses >= 0.0 && cl.pauses <= 1.0)) {
                error = "--pauses needs a number from 0 to 1, got '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--replay") {
            const std::string* v = value("--replay");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--replay needs a record file";
                return std::nullopt;
            }
            cl.replay = *v;
        } else if (a == "--max-levels") {
            const std::string* v = value("--max-levels");
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, cl.maxLevels) || cl.maxLevels < 1) {
                error = "--max-levels needs a whole number of at least 1, got '" + *v + "'";
                return std::nullopt;
            }
        } else {
            // Also reached by a bare word with no dashes, since there are no positional arguments.
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // From here on the options are checked against each other, which has to wait until all of them
    // have been read: `--frames 10 --headless` is as good as the reverse.
    if (!cl.playFrom.empty() && cl.headless) {
        error = "--play-from opens a window; it cannot be --headless";
        return std::nullopt;
    }
    // Tests whether `frames` was given, not its value, so `--frames 0` without `--headless` is
    // refused as well.
    if (cl.frames && !cl.headless) {
        error = "--frames needs --headless";
        return std::nullopt;
    }
    if (!cl.vectorScreenshot.empty() && cl.screenshot.empty()) {
        error = "--vector-screenshot needs --screenshot FILE";
        return std::nullopt;
    }
    // `--list-screens` and `--play-from` do not satisfy this; the latter takes its screen's name
    // as its own value.
    if (!cl.screen.empty() && cl.screenshot.empty()) {
        error = "--screen needs --screenshot FILE";
        return std::nullopt;
    }
    if (!cl.contentDir.empty() && !cl.validateContent) {
        error = "--content-dir needs --validate-content";
        return std::nullopt;
    }
    // These four have working defaults, so the parsed values cannot show whether they were typed:
    // `games` is 1 with or without `--games 1`. The arguments are therefore searched again by
    // name.
    if (!cl.autoplay) {
        for (const std::string& a : args) {
            if (a == "--games" || a == "--accuracy" || a == "--max-levels" || a == "--pauses") {
                error = a + " needs --autoplay";
                return std::nullopt;
            }
        }
    }
    // Counts the modes asked for: `--autoplay --replay FILE` makes 2 and is refused, while 0 is an
    // ordinary game. `--headless` is left out because it goes together with several of them. A new
    // mode has to be added both to this sum and to the message below.
    int modes = (cl.autoplay ? 1 : 0) + (!cl.screenshot.empty() ? 1 : 0) +
                (cl.validateContent ? 1 : 0) + (cl.listScreens ? 1 : 0) +
                (cl.replay.empty() ? 0 : 1) + (cl.playFrom.empty() ? 0 : 1);
    if (modes > 1) {
        error =
            "--autoplay, --replay, --screenshot, --play-from, --list-screens and "
            "--validate-content are separate modes; give one";
        return std::nullopt;
    }
    return cl;
}

}  // namespace pelko
