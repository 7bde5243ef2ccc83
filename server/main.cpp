// pelko-scores: the shared leaderboard service. See "The score service" in README.md.
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "server/ScoreServer.h"

namespace {

// Points at the server on main's stack and is set before the handlers are installed, because a
// signal handler gets no argument through which it could reach the server.
pelko::scores::ScoreServer* g_server = nullptr;

void OnSignal(int) {
    if (g_server) g_server->Stop();
}

// The code chooses the stream as well as the exit status: 0 prints to stdout, 2 to stderr. The
// defaults in the text are typed by hand, while those in force come from ServerOptions, so change
// both together.
int Usage(int code) {
    std::fprintf(code ? stderr : stdout,
                 "Usage: pelko-scores [--bind ADDR] [--port N] [--redis HOST:PORT]\n"
                 "                    [--rate R] [--burst B] [--threads T]\n"
                 "                    [--trusted-proxy ADDR]...\n"
                 "  --bind ADDR   address to listen on (127.0.0.1)\n"
                 "  --port N      port (8080; 0 any free port, printed)\n"
                 "  --redis H:P   the Redis server (127.0.0.1:6379)\n"
                 "  --rate R      requests per second per client address (20; 0 no limit)\n"
                 "  --burst B     requests a client may send at once (40)\n"
                 "  --threads T   worker threads (128)\n"
                 "  --trusted-proxy ADDR  a proxy in front (the TLS one); the limit counts the\n"
                 "                client its X-Forwarded-For names (repeat for more)\n");
    return code;
}

// Text passes when strtod stops at the terminator, so "80x" fails at the x. The comparison refuses
// negatives and also NaN, for which out >= 0 is false.
bool Number(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end && *end == '\0' && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    pelko::scores::ServerOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") return Usage(0);
        // --help stands alone and is tested first; the options below take a value, so one at the
        // end of the line without it is refused.
        if (i + 1 >= argc) return Usage(2);
        const char* v = argv[++i];
        double n = 0;
        if (a == "--bind") {
            o.bind = v;
        } else if (a == "--redis") {
            std::string hp = v;
            // Splitting at the last colon leaves earlier ones in the host: "::1:6379" gives "::1"
            // and 6379.
            auto colon = hp.rfind(':');
            if (colon == std::string::npos || !Number(hp.c_str() + colon + 1, n) || n > 65535)
                return Usage(2);
            o.redisHost = hp.substr(0, colon);
            o.redisPort = static_cast<int>(n);
        } else if (a == "--port" && Number(v, n) && n <= 65535) {
            o.port = static_cast<int>(n);
        } else if (a == "--rate" && Number(v, n)) {
            o.ratePerSecond = n;
        } else if (a == "--burst" && Number(v, n) && n >= 1) {
            o.burst = n;
        } else if (a == "--trusted-proxy") {
            o.trustedProxies.push_back(v);
        } else if (a == "--threads" && Number(v, n) && n >= 1 && n <= 1024) {
            o.threads = static_cast<int>(n);
        } else {
            // Reached by an unknown option and also by a known one with a bad value, since the
            // check is part of the branch condition: --threads 0 ends here.
            return Usage(2);
        }
    }
    pelko::scores::ScoreServer server(o);
    g_server = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // By default SIGPIPE ends the process when it writes to a connection the client has closed;
    // ignored, the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);
    if (!server.Start()) {
        std::fprintf(stderr, "pelko-scores: cannot listen on %s:%d\n", o.bind.c_str(), o.port);
        return 1;
    }
    std::printf("pelko-scores: listening on http://%s:%d/ (Redis %s:%d)\n", o.bind.c_str(),
                server.Port(), o.redisHost.c_str(), o.redisPort);
    // stdout is fully buffered on a pipe or file, so without the flush a script waiting for the
    // port would see nothing while main sleeps.
    std::fflush(stdout);
    pause();  // until a signal stops the server
    server.Stop();
    return 0;
}
