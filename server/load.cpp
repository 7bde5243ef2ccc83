// pelko-scores-load: drives the score service on the loopback as many games would, and prints
// the figures on one line.
//
//   --reports N            N reports, each from a player of its own (registered first)
//   --seconds T            or: report for T seconds, each client raising the scores of its
//                          --ids-per-client players, every report tried until acknowledged
//   --clients C            concurrent clients (keep-alive connections)
//   --slow-attack K        meanwhile K connections from 127.0.0.2-5 send their head a byte
//                          every 2 s (and reconnect when cut), impossible lengths are sent from
//                          127.0.0.6, and the health check is probed twice a second
//   --acked FILE           writes "id score" of every acknowledged report's best
//   --verify FILE          only reads the board back: every acknowledged best must be there
//
// Scores are summed in 64 bits: a run of any length prints the right total.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Clock = std::chrono::steady_clock;
const std::string kHost = "127.0.0.1";  // loopback only

struct Player {
    std::string id, secret;
    long long best = -1;  // acknowledged
};

bool Register(httplib::Client& cli, Player& p) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        auto r = cli.Post("/v1/players", "", "");
        if (r && r->status == 201) {
            auto j = nlohmann::json::parse(r->body, nullptr, false);
            if (j.is_object() && j.contains("id") && j.contains("secret")) {
                p.id = j["id"];
                p.secret = j["secret"];
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int Report(httplib::Client& cli, const std::string& board, const Player& p, long long score) {
    nlohmann::json body = {
        {"board", board}, {"id", p.id}, {"player", "Load " + p.id.substr(0, 6)}, {"score", score}};
    auto r = cli.Post("/v1/scores", {{"Authorization", "Bearer " + p.secret}}, body.dump(),
                      "application/json");
    return r ? r->status : 0;
}

int Connect(int port, const char* from) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, kHost.c_str(), &to.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The service has answered (its 408) or closed: either way it is done with this connection.
bool PeerClosed(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

// Half-open connections that trickle their head, and requests with impossible lengths.
struct Attack {
    std::atomic<bool> stop{false};
    std::atomic<int> cut{0}, refused{0};
    std::atomic<int> healthAsked{0}, healthAnswered{0};
    double worstImpossibleMs = 0, worstHealthMs = 0;
    std::vector<std::thread> threads;

    void Start(int port, int connections) {
        threads.emplace_back([this, port, connections] {
            const char* from[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
            std::vector<int> fds(static_cast<size_t>(connections), -1);
            auto last = Clock::now() - std::chrono::seconds(3);
            while (!stop) {
                for (size_t i = 0; i < fds.size(); ++i) {
                    if (fds[i] >= 0 && PeerClosed(fds[i])) {
                        close(fds[i]);
                        fds[i] = -1;
                        ++cut;
                    }
                    if (fds[i] < 0) {
                        fds[i] = Connect(port, from[i % 4]);
                        if (fds[i] >= 0) send(fds[i], "P", 1, MSG_NOSIGNAL);
                    }
                }
                if (Clock::now() - last >= std::chrono::seconds(2)) {
                    last = Clock::now();
                    for (int fd : fds)
                        if (fd >= 0) send(fd, "O", 1, MSG_NOSIGNAL);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            for (int fd : fds)
                if (fd >= 0) close(fd);
        });
        threads.emplace_back([this, port] {
            const char* lengths[] = {"-1", "100000000000000000000", "2000"};
            for (int i = 0; !stop; ++i) {
                int fd = Connect(port, "127.0.0.6");
                if (fd < 0) continue;
                std::string req =
                    std::string("POST /v1/scores HTTP/1.1\r\nHost: x\r\n") +
                    "Content-Type: application/json\r\nContent-Length: " + lengths[i % 3] +
                    "\r\n\r\n{\"board\":";
                auto t0 = Clock::now();
                send(fd, req.data(), req.size(), MSG_NOSIGNAL);
                char buf[256];
                pollfd p{fd, POLLIN, 0};
                if (poll(&p, 1, 15000) > 0 && recv(fd, buf, sizeof buf, 0) > 0)
                    worstImpossibleMs = std::max(
                        worstImpossibleMs,
                        std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        });
        threads.emplace_back([this, port] {
            while (!stop) {
                httplib::Client cli(kHost, port);
                cli.set_connection_timeout(2, 0);
                cli.set_read_timeout(2, 0);
                ++healthAsked;
                auto t0 = Clock::now();
                auto r = cli.Get("/v1/health");
                if (r && r->status == 200) {
                    ++healthAnswered;
                    worstHealthMs = std::max(
                        worstHealthMs,
                        std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        });
    }
    void Stop() {
        stop = true;
        for (auto& t : threads) t.join();
    }
};

int Verify(int port, const std::string& board, const std::string& file) {
    std::ifstream in(file);
    httplib::Client cli(kHost, port);
    long long checked = 0, lost = 0, sum = 0;
    std::string id;
    long long score;
    while (in >> id >> score) {
        ++checked;
        sum += score;
        auto r = cli.Get(("/v1/boards/" + board + "?limit=1&player=" + id).c_str());
        long long stored = -1;
        if (r && r->status == 200) {
            auto j = nlohmann::json::parse(r->body, nullptr, false);
            if (j.is_object())
                for (const auto& e : j["entries"])
                    if (e.value("mine", false)) stored = e.value("score", -1LL);
        }
        if (stored < score) ++lost;
    }
    std::printf("verified=%lld acked_lost=%lld acked_score_sum=%lld\n", checked, lost, sum);
    return lost == 0 && checked > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 8080, reports = 10000, clients = 100, idsPerClient = 5, attack = 0;
    double seconds = 0;
    std::string board = "PelkoLD", ackedFile, verifyFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--port")
            port = std::atoi(v.c_str());
        else if (a == "--reports")
            reports = std::atoi(v.c_str());
        else if (a == "--clients")
            clients = std::max(1, std::atoi(v.c_str()));
        else if (a == "--board")
            board = v;
        else if (a == "--seconds")
            seconds = std::atof(v.c_str());
        else if (a == "--ids-per-client")
            idsPerClient = std::max(1, std::atoi(v.c_str()));
        else if (a == "--slow-attack")
            attack = std::atoi(v.c_str());
        else if (a == "--acked")
            ackedFile = v;
        else if (a == "--verify")
            verifyFile = v;
        else {
            std::fprintf(stderr, "pelko-scores-load: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (!verifyFile.empty()) return Verify(port, board, verifyFile);

    const bool timed = seconds > 0;
    std::vector<std::vector<Player>> players(static_cast<size_t>(clients));
    // Identities first: registering is not what is measured.
    {
        std::vector<std::thread> t;
        std::atomic<bool> ok{true};
        for (int c = 0; c < clients; ++c)
            t.emplace_back([&, c] {
                httplib::Client cli(kHost, port);
                cli.set_keep_alive(true);
                int n = timed ? idsPerClient : reports / clients + (c < reports % clients);
                for (int k = 0; k < n; ++k) {
                    Player p;
                    if (!Register(cli, p)) ok = false;
                    players[static_cast<size_t>(c)].push_back(std::move(p));
                }
            });
        for (auto& th : t) th.join();
        if (!ok) {
            std::fprintf(stderr, "pelko-scores-load: the service issued no identities\n");
            return 1;
        }
    }
    Attack slow;
    if (attack > 0) {
        slow.Start(port, attack);
        std::this_thread::sleep_for(std::chrono::seconds(1));  // the attack is in place first
    }
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::vector<std::vector<Clock::time_point>> acks(static_cast<size_t>(clients));
    std::atomic<int> failed{0}, sent{0};
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(timed ? seconds : 0));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client cli(kHost, port);
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            cli.set_connection_timeout(5, 0);
            cli.set_read_timeout(10, 0);
            auto& mine = players[static_cast<size_t>(c)];
            long long step = 0;
            for (size_t k = 0;; ++k) {
                if (timed ? Clock::now() >= end : k >= mine.size()) break;
                Player& p = mine[k % mine.size()];
                const long long score =
                    timed ? ++step : (static_cast<long long>(sent.fetch_add(1)) * 7919) % 100000;
                auto t0 = Clock::now();
                bool ok = false;
                // As the game does: a report not acknowledged is sent again.
                const auto giveUp = t0 + std::chrono::seconds(timed ? 60 : 10);
                while (!ok && Clock::now() < giveUp) {
                    ok = Report(cli, board, p, score) == 200;
                    if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                auto t1 = Clock::now();
                latencies[static_cast<size_t>(c)].push_back(
                    std::chrono::duration<double, std::milli>(t1 - t0).count());
                if (ok) {
                    p.best = std::max(p.best, score);
                    acks[static_cast<size_t>(c)].push_back(t1);
                } else {
                    ++failed;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();
    if (attack > 0) slow.Stop();

    std::vector<double> all;
    std::vector<Clock::time_point> ackTimes;
    for (auto& v : latencies) all.insert(all.end(), v.begin(), v.end());
    for (auto& v : acks) ackTimes.insert(ackTimes.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    std::sort(ackTimes.begin(), ackTimes.end());
    // The longest stretch in which no report at all was acknowledged.
    double gap = 0;
    for (size_t i = 1; i < ackTimes.size(); ++i)
        gap = std::max(gap, std::chrono::duration<double>(ackTimes[i] - ackTimes[i - 1]).count());
    auto pct = [&all](double q) {
        return all.empty() ? 0.0
                           : all[std::min(all.size() - 1, static_cast<size_t>(q * all.size()))];
    };
    long long sum = 0;
    if (!ackedFile.empty()) {
        std::ofstream out(ackedFile);
        for (auto& v : players)
            for (auto& p : v)
                if (p.best >= 0) out << p.id << ' ' << p.best << '\n';
    }
    for (auto& v : players)
        for (auto& p : v)
            if (p.best >= 0) sum += p.best;
    std::printf(
        "reports=%zu clients=%d seconds=%.3f reports_per_second=%.0f p50_ms=%.2f p99_ms=%.2f "
        "max_ms=%.2f failed=%d longest_gap_s=%.2f score_sum=%lld",
        all.size(), clients, secs, static_cast<double>(all.size()) / secs, pct(0.50), pct(0.99),
        all.empty() ? 0.0 : all.back(), failed.load(), gap, sum);
    if (attack > 0)
        std::printf(
            " attack_connections=%d attack_cut=%d health_answered=%d/%d health_worst_ms=%.0f "
            "impossible_length_worst_ms=%.0f",
            attack, slow.cut.load(), slow.healthAnswered.load(), slow.healthAsked.load(),
            slow.worstHealthMs, slow.worstImpossibleMs);
    std::printf("\n");
    return failed.load() == 0 ? 0 : 1;
}
