// pelko-scores: the shared leaderboard service. See "The score service" in README.md.
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "server/ScoreServer.h"

namespace {

using pelko::scores::ServerOptions;

// Hands the code back so that callers can end main with it. A code of 0 prints to stdout, as help
// that was asked for; any other prints to stderr.
int Usage(int code) {
    std::fprintf(
        code ? stderr : stdout,
        "Usage: pelko-scores [OPTION VALUE]...\n"
        "Every option can also be given as an environment variable: PELKO_SCORES_ and its name\n"
        "in capitals with _ for - (--redis-sentinel: PELKO_SCORES_REDIS_SENTINEL). Options win.\n"
        "  --bind ADDR                address to listen on (127.0.0.1)\n"
        "  --port N                   port (8080; 0 any free port, printed)\n"
        "  --redis H:P                a single Redis server (127.0.0.1:6379)\n"
        "  --redis-sentinel H:P[,..]  find the primary through these Sentinels instead\n"
        "  --redis-master NAME        the primary's name in Sentinel (pelko)\n"
        "  --min-replicas N           replicas that must have a report before it is\n"
        "                             acknowledged (1 with Sentinel, else 0)\n"
        "  --replica-wait-ms MS       how long to wait for them (1000), then 503\n"
        "  --boards A[,B..]           the boards there are (PelkoLD); others are 404\n"
        "  --board-size N             the best N of each board are kept (100000)\n"
        "  --game-data FILE           the game's configuration, for its scoring rules\n"
        "  --social-graph URL         the social network's graph root (none: no social ids)\n"
        "  --rate R                   requests per second per client address (20; 0 no limit)\n"
        "  --burst B                  requests a client may send at once (40)\n"
        "  --new-players-per-hour N   new guests per client address (5)\n"
        "  --new-players-per-hour-total N  new guests for everyone (500)\n"
        "  --threads T                worker threads (128)\n"
        "  --header-deadline-ms MS    time for a request's head (2000)\n"
        "  --body-bytes-per-second B  the slowest a body may arrive (1024)\n"
        "  --connections-per-address N  open connections per address (32)\n"
        "  --backlog N                the listen queue (4096)\n"
        "  --trusted-proxy ADDR[,..]  proxies in front (the TLS one); limits count the client\n"
        "                             their X-Forwarded-For names\n"
        "  --log on|off               one JSON line per request and store failure (on)\n"
        "  --version, --help\n");
    return code;
}

// The whole text has to be a number: strtod leaves end at the first character it can't use, so
// "80x" stops at the x and is refused, as is an empty string. Both limits are inclusive, and NaN
// fails the comparisons. On failure out may still have been written, so callers must look at the
// result first.
bool Number(const std::string& s, double& out, double min, double max) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && out >= min && out <= max;
}

// Splits at the last colon, so a host that has colons itself stays whole: "[::1]:6379" gives
// "[::1]" and 6379. The port is required, and ":6379" is refused for its empty host. host and port
// are written only on success.
bool HostPort(const std::string& hp, std::string& host, int& port) {
    auto colon = hp.rfind(':');
    double n = 0;
    if (colon == std::string::npos || colon == 0 || !Number(hp.substr(colon + 1), n, 1, 65535))
        return false;
    host = hp.substr(0, colon);
    port = static_cast<int>(n);
    return true;
}

// Empty items are dropped, so "a,,b," gives a and b, and an empty string gives an empty list.
// Spaces are kept as part of an item.
std::vector<std::string> List(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

// Applies one option; false when its value is not valid.
bool Apply(ServerOptions& o, const std::string& name, const std::string& v) {
    double n = 0;
    if (name == "bind") return o.bind = v, !v.empty();
    // The form used for numbers from here on: the field is assigned only after the range check has
    // passed, so the cast to int can't overflow, and the comma makes the result true even when the
    // stored value is 0.
    if (name == "port") return Number(v, n, 0, 65535) && (o.port = int(n), true);
    if (name == "redis") return HostPort(v, o.redisHost, o.redisPort);
    if (name == "redis-sentinel") {
        // Starts afresh, so a list from the command line replaces the one from the environment
        // instead of adding to it.
        o.sentinels.clear();
        for (const auto& item : List(v)) {
            std::pair<std::string, int> s;
            if (!HostPort(item, s.first, s.second)) return false;
            o.sentinels.push_back(s);
        }
        // A value such as "," has no items and is refused here.
        return !o.sentinels.empty();
    }
    if (name == "redis-master") return o.redisMaster = v, !v.empty();
    if (name == "min-replicas") return Number(v, n, 0, 16) && (o.minReplicas = int(n), true);
    if (name == "replica-wait-ms")
        return Number(v, n, 1, 60000) && (o.replicaWaitMs = int(n), true);
    if (name == "boards") {
        o.boards = List(v);
        for (const auto& b : o.boards)
            if (!pelko::scores::ValidBoardName(b)) return false;
        return !o.boards.empty();
    }
    if (name == "board-size") return Number(v, n, 1, 1e8) && (o.boardSize = int(n), true);
    if (name == "game-data") {
        std::ifstream in(v);
        std::stringstream text;
        text << in.rdbuf();
        // Catches a file that could not be opened. The copy above reads the buffer directly and
        // doesn't set this stream's flags, so reaching the end of the file is not taken for a
        // failure.
        if (!in) return false;
        try {
            // The rules are replaced as a whole by those from the file, so this one field is
            // carried across and keeps the value it had before.
            const double gap = o.rules.minSecondsPerAnswer;
            o.rules = pelko::scores::ScoreRules::FromGameData(text.str());
            o.rules.minSecondsPerAnswer = gap;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pelko-scores: %s: %s\n", v.c_str(), e.what());
            return false;
        }
        return true;
    }
    if (name == "social-graph") return o.socialGraph = v, true;
    if (name == "rate") return Number(v, n, 0, 1e9) && (o.ratePerSecond = n, true);
    if (name == "burst") return Number(v, n, 1, 1e9) && (o.burst = n, true);
    if (name == "new-players-per-hour")
        return Number(v, n, 0, 1e9) && (o.newPlayersPerHour = n, true);
    if (name == "new-players-per-hour-total")
        return Number(v, n, 0, 1e9) && (o.newPlayersPerHourTotal = n, true);
    if (name == "threads") return Number(v, n, 1, 1024) && (o.threads = int(n), true);
    if (name == "header-deadline-ms")
        return Number(v, n, 100, 60000) && (o.headerDeadlineMs = int(n), true);
    if (name == "body-bytes-per-second")
        return Number(v, n, 1, 1e9) && (o.bodyBytesPerSecond = n, true);
    if (name == "connections-per-address")
        return Number(v, n, 1, 1e6) && (o.maxConnectionsPerAddress = int(n), true);
    if (name == "backlog") return Number(v, n, 1, 65535) && (o.backlog = int(n), true);
    if (name == "trusted-proxy") {
        for (const auto& p : List(v)) o.trustedProxies.push_back(p);
        return true;
    }
    if (name == "log")
        return (v == "on" || v == "off") && (o.log = v == "on" ? stderr : nullptr, true);
    // An unknown name gives the same answer as a bad value.
    return false;
}

// The names looked up in the environment, in the order they are applied. Each must be one that
// Apply knows, or setting its variable would stop the start; a name known only to Apply works on
// the command line alone.
const char* const kOptions[] = {"bind",
                                "port",
                                "redis",
                                "redis-sentinel",
                                "redis-master",
                                "min-replicas",
                                "replica-wait-ms",
                                "boards",
                                "board-size",
                                "game-data",
                                "social-graph",
                                "rate",
                                "burst",
                                "new-players-per-hour",
                                "new-players-per-hour-total",
                                "threads",
                                "header-deadline-ms",
                                "body-bytes-per-second",
                                "connections-per-address",
                                "backlog",
                                "trusted-proxy",
                                "log"};

}  // namespace

int main(int argc, char** argv) {
    ServerOptions o;
    o.log = stderr;
    // The environment goes first so that the command line, applied after it, overrides. A variable
    // that is set but empty is still applied, so an empty PELKO_SCORES_PORT ends the program with
    // 2.
    for (const char* name : kOptions) {
        std::string env = "PELKO_SCORES_";
        for (const char* p = name; *p; ++p)
            env += *p == '-' ? '_' : static_cast<char>(std::toupper(*p));
        if (const char* v = std::getenv(env.c_str()); v && !Apply(o, name, v)) {
            std::fprintf(stderr, "pelko-scores: %s: not a valid value\n", env.c_str());
            return 2;
        }
    }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") return Usage(0);
        if (a == "--version") {
            std::printf("pelko-scores %s\n", PELKO_VERSION);
            return 0;
        }
        // rfind from position 0 tests only the prefix. Every option left at this point needs a
        // value after it.
        if (a.rfind("--", 0) != 0 || i + 1 >= argc) return Usage(2);
        // The increment consumes the value, even one that begins with "--", so argv[i] in the
        // message below is the value and a is the option.
        if (!Apply(o, a.substr(2), argv[++i])) {
            std::fprintf(stderr, "pelko-scores: %s %s: not a valid option\n", a.c_str(), argv[i]);
            return Usage(2);
        }
    }
    // Signals are taken from a descriptor on this thread: nothing runs inside a handler.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before any thread starts, so all inherit it
    // Without this, writing to a connection the client has closed could end the whole process;
    // ignored, the write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    // Works only because the signals are blocked above: unblocked, they would take their default
    // action and end the process instead of waiting to be read.
    int sfd = signalfd(-1, &stop, SFD_CLOEXEC);
    if (sfd < 0) {
        std::perror("pelko-scores: signalfd");
        return 1;
    }
    // A copy for the messages below, since o is moved into the server on the next line.
    pelko::scores::ServerOptions shown = o;
    pelko::scores::ScoreServer server(std::move(o));
    if (!server.Start()) {
        std::fprintf(stderr, "pelko-scores: cannot listen on %s:%d\n", shown.bind.c_str(),
                     shown.port);
        return 1;
    }
    std::string store = shown.sentinels.empty()
                            ? "Redis " + shown.redisHost + ":" + std::to_string(shown.redisPort)
                            : "Sentinel master " + shown.redisMaster;
    // The port comes from the server, not the options, because port 0 asks for any free one.
    std::printf("pelko-scores: listening on http://%s:%d/ (%s)\n", shown.bind.c_str(),
                server.Port(), store.c_str());
    // Stdout into a pipe or file is fully buffered, so whoever waits for this line would not see
    // it while the server runs.
    std::fflush(stdout);
    signalfd_siginfo info{};
    // Blocks the main thread until SIGTERM or SIGINT arrives, and retries when a read is
    // interrupted. Which signal it was is not looked at: both lead to the same stop.
    while (read(sfd, &info, sizeof info) < 0 && errno == EINTR) {
    }
    server.Stop();
    close(sfd);
    return 0;
}
