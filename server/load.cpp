// pelko-scores-load: sends N score reports from C concurrent clients (keep-alive connections)
// and prints reports per second and latency percentiles. Each report is a distinct player, so
// the board must end with exactly N members whose scores sum to the printed total.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

// Exits with 0 when all reports were stored, 1 when some failed and 2 on bad usage. All clients
// connect from one address and so share one rate-limit bucket; the server under test needs its
// limit raised or turned off, or most posts will get 429.
int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 8080, reports = 10000, clients = 100;
    std::string board = "LoadTest";
    // Options come in pairs, so a last option without a value is ignored. Counts go through atoi,
    // which gives 0 for text that is not a number.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--port")
            port = std::atoi(argv[i + 1]);
        else if (a == "--reports")
            reports = std::atoi(argv[i + 1]);
        else if (a == "--clients")
            clients = std::atoi(argv[i + 1]);
        else if (a == "--board")
            board = argv[i + 1];
        else {
            std::fprintf(
                stderr,
                "usage: pelko-scores-load --port P [--reports N] [--clients C] [--board B]\n");
            return 2;
        }
    }
    if (host != "127.0.0.1") return 2;  // loopback only
    // One list per client, sized before the threads start: each thread appends to its own, so no
    // lock is needed.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::atomic<int> next{0}, failed{0};
    std::atomic<long long> total{0};
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client cli(host, port);
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            cli.set_connection_timeout(5, 0);
            cli.set_read_timeout(10, 0);
            // fetch_add hands each index to one thread, so no player id is sent by two clients.
            for (int i; (i = next.fetch_add(1)) < reports;) {
                char id[17];
                // Gives the 16 lowercase hex digits the server demands, plus the terminator; index
                // 0 becomes fifteen zeros and a 1.
                std::snprintf(id, sizeof id, "%016x", static_cast<unsigned>(i) + 1u);
                // Spreads the scores over 0 to 99999 in a repeatable way: index 13 gives 102947 %
                // 100000 = 2947. The LL keeps the product from overflowing an int.
                long long score = (i * 7919LL) % 100000;
                nlohmann::json body = {{"board", board},
                                       {"id", id},
                                       {"player", "Player " + std::to_string(i)},
                                       {"score", score}};
                // Taken before the retries, so a report's latency includes failed attempts and the
                // 50 ms pauses.
                auto t0 = std::chrono::steady_clock::now();
                bool ok = false;
                for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
                    // Repeating a post whose answer was lost does no harm, as the same id and
                    // score leave the board unchanged.
                    auto res = cli.Post("/v1/scores", body.dump(), "application/json");
                    ok = res && res->status == 200;
                    if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
                latencies[static_cast<size_t>(c)].push_back(ms);
                // The total counts accepted reports, so it can be compared with the board's sum
                // when the board started empty.
                if (ok)
                    total += score;
                else
                    ++failed;
            }
        });
    }
    for (auto& t : threads) t.join();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<double> all;
    for (auto& v : latencies) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    // Relies on the sorted list. For 10000 samples, 0.99 picks index 9900; the clamp keeps the
    // index inside the list.
    auto pct = [&all](double p) {
        return all.empty() ? 0.0
                           : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))];
    };
    std::printf(
        "reports=%d clients=%d seconds=%.3f reports_per_second=%.0f p50_ms=%.2f "
        "p99_ms=%.2f max_ms=%.2f failed=%d score_sum=%lld\n",
        reports, clients, secs, reports / secs, pct(0.50), pct(0.99),
        all.empty() ? 0.0 : all.back(), failed.load(), total.load());
    return failed.load() == 0 ? 0 : 1;
}
