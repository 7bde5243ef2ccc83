#pragma once
// The service's own HTTP/1.1 front: one event loop reads every connection without blocking and
// hands only complete requests to a fixed pool of workers. A slow or hostile client therefore
// holds a file descriptor, never a worker: headers must arrive within a deadline, a body at a
// floor rate, an impossible Content-Length is refused at once, and each address may hold only
// so many connections. An answer given before the body was read closes the connection, so the
// next request on it can never be read from the middle of the old body.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pelko::scores {

struct HttpRequest {
    std::string method;
    std::string target;  // as sent: path and query
    std::string path;
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lowercase
    std::string body;
    std::string peer;  // the connection's address

    // The first header of that (lowercase) name; empty when absent.
    std::string Header(std::string_view lowerName) const;
    bool HasHeader(std::string_view lowerName) const;
    // A query parameter, percent-decoded; nullopt when absent.
    std::optional<std::string> Param(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool close = false;
};

struct FrontOptions {
    std::string bind = "127.0.0.1";
    int port = 8080;     // 0: any free port
    int backlog = 4096;  // the kernel caps it at net.core.somaxconn
    int workers = 16;    // fixed: a request holds one only while it is handled
    int headerDeadlineMs = 2000;
    // A body may take this long plus its length at the floor rate.
    int bodyGraceMs = 1000;
    double bodyBytesPerSecond = 1024;
    std::size_t maxBody = 1024;
    std::size_t maxHead = 8192;
    int maxConnectionsPerAddress = 32;
    int maxConnections = 4096;
    int keepAliveMs = 5000;
    int writeDeadlineMs = 5000;
    std::size_t maxQueued = 4096;
    // Addresses exempt from the per-address cap (a proxy in front carries many players).
    std::vector<std::string> exemptAddresses;
};

// What the front saw of one exchange, for the log and the metrics. `method` and `path` are
// empty when the request line never arrived whole.
struct Exchange {
    std::string_view method;
    std::string_view path;
    std::string_view peer;
    int status = 0;
    double milliseconds = 0;
};

class HttpFront {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    using Observer = std::function<void(const Exchange&)>;

    HttpFront(FrontOptions options, Handler handler, Observer observer = {});
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds, listens and starts the loop and the workers; false (errno kept) when it cannot.
    bool Start();
    void Stop();
    int Port() const { return port_; }

    // Connections closed at accept because their address held too many.
    std::uint64_t RefusedConnections() const { return refused_; }
    // Connections cut for missing a deadline.
    std::uint64_t TimedOut() const { return timedOut_; }

private:
    struct Conn;
    struct Job {
        int fd;
        std::uint64_t serial;
        HttpRequest request;
        std::chrono::steady_clock::time_point started;
    };
    struct Done {
        int fd;
        std::uint64_t serial;
        std::string bytes;
        bool close;
        int status;
        std::string method, path, peer;
        std::chrono::steady_clock::time_point started;
    };

    void Loop();
    void Work();
    void Accept();
    void OnReadable(Conn& c);
    void OnWritable(Conn& c);
    // Parses what the buffer holds; dispatches a complete request or answers an early error.
    void Advance(Conn& c);
    void EarlyAnswer(Conn& c, int status, std::string_view message);
    void Queue(Conn& c, std::string bytes, bool close);
    void Close(int fd);
    void Watch(Conn& c, unsigned events);
    void Sweep(std::chrono::steady_clock::time_point now);
    void TakeDone();

    FrontOptions options_;
    Handler handler_;
    Observer observer_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    int port_ = -1;
    bool accepting_ = true;
    std::atomic<bool> stopping_{false};
    std::thread loop_;
    std::vector<std::thread> workers_;
    std::unordered_map<int, std::unique_ptr<Conn>> conns_;
    std::unordered_map<std::string, int> perAddress_;
    std::uint64_t nextSerial_ = 1;

    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    std::mutex doneMutex_;
    std::vector<Done> done_;

    std::atomic<std::uint64_t> refused_{0};
    std::atomic<std::uint64_t> timedOut_{0};
};

// "HTTP/1.1 <status> <reason>" with its headers and body, ready for the socket.
std::string SerializeResponse(const HttpResponse& r);
std::string_view ReasonPhrase(int status);
// Percent-decoding of a query component ('+' is a space); nullopt on a malformed escape.
std::optional<std::string> PercentDecode(std::string_view s);

}  // namespace pelko::scores
