/*
 * Runs real HTTP exchanges inside the test process. A request passes a hook that logs its path,
 * then its handler, then a hook that may add the date. These run on server threads, so mutex_
 * guards the log and the stopping_ flag they share with the test, while the atomic finished_
 * reports that the listener has returned. Stop() resets neither flag, so one object serves one
 * run.
 */
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace pelko::test {

LoopbackServer::LoopbackServer() {
    // One request per connection: no worker sits in keep-alive when the server stops.
    server_.set_keep_alive_max_count(1);
    server_.set_keep_alive_timeout(1);
    // Unhandled lets normal routing go on, so paths are logged even when no handler matches or the
    // answer is held back.
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        std::lock_guard lock(mutex_);
        requested_.push_back(req.path);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Runs after the handler, so a date the handler chose is kept.
    server_.set_post_routing_handler([this](const httplib::Request&, httplib::Response& res) {
        if (autoDate_ && !res.has_header("Date"))
            res.set_header("Date", HttpDate(std::time(nullptr)));
    });
}

LoopbackServer::~LoopbackServer() {
    // Destroying a thread that is still joinable would terminate the process.
    Stop();
}

LoopbackServer& LoopbackServer::Get(const std::string& pattern, Handler handler) {
    server_.Get(pattern, std::move(handler));
    return *this;
}

LoopbackServer& LoopbackServer::NeverAnswers(const std::string& pattern) {
    // Each held request occupies a worker. The wait gives up mutex_, so other requests can still
    // be logged, and one that arrives after the stop passes straight through with 503.
    server_.Get(pattern, [this](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return stopping_; });
        res.status = 503;
    });
    return *this;
}

bool LoopbackServer::Mount(const std::string& prefix, const std::string& dir) {
    return server_.set_mount_point(prefix, dir);
}

bool LoopbackServer::Start() {
    if (thread_.joinable()) return true;
    // Binding happens on the calling thread, so the port is known before the listener starts.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] {
        server_.listen_after_bind();
        finished_ = true;
    });
    // stop() is ignored until the accept loop runs, so wait for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running()) {
        // If listening fails, is_running() never turns true and the deadline ends the wait. The
        // thread is left for Stop() to join.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void LoopbackServer::Stop() {
    {
        // Set under the lock so that a handler about to wait cannot miss the wake-up. Held
        // requests are released first because the listener waits for its workers when it shuts
        // down.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    if (!thread_.joinable()) return;
    // stop() only lands once the accept loop runs, and must not be sent twice.
    bool stopSent = false;
    while (!finished_) {
        if (!stopSent && server_.is_running()) {
            server_.stop();
            stopSent = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread_.join();
}

std::string LoopbackServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string LoopbackServer::Url(std::string_view path) const {
    // BaseUrl() already ends in a slash, so one leading slash is dropped: "/a.json" and "a.json"
    // give the same address.
    if (path.starts_with('/')) path.remove_prefix(1);
    return BaseUrl() + std::string(path);
}

std::vector<std::string> LoopbackServer::RequestedPaths() const {
    // Returns a copy, which the caller can read while requests keep arriving.
    std::lock_guard lock(mutex_);
    return requested_;
}

std::size_t LoopbackServer::RequestCount(std::string_view path) const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& p : requested_)
        if (p == path) ++count;
    return count;
}

// Port 0 lets the system choose and getsockname() reads the choice back. Any failure gives -1. The
// port is not reserved after the close, so use it soon.
int LoopbackServer::UnusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

std::string LoopbackServer::HttpDate(std::time_t time) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    // gmtime_r fills a local struct, as several workers may format dates at once. tm_year counts
    // from 1900, so 125 prints as 2025. The text takes 29 characters plus the terminator.
    gmtime_r(&time, &tm);
    char text[40];
    std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday],
                  tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return text;
}

}  // namespace pelko::test
