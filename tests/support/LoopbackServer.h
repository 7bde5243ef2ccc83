#pragma once
// A cpp-httplib server on 127.0.0.1 and an ephemeral port, serving from a background thread.
// Register handlers, then Start(); the destructor stops it and joins the thread.
//
//   pelko::test::LoopbackServer server;
//   server.Get("/a.json", [](const auto&, auto& res) { res.set_content("[]", "text/plain"); });
//   server.NeverAnswers("/hang");
//   ASSERT_TRUE(server.Start());
//   client.Get(server.Url("/a.json"));
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pelko::test {

class LoopbackServer {
public:
    using Handler = httplib::Server::Handler;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Registration belongs before Start(): the server's tables are not guarded while serving.
    LoopbackServer& Get(const std::string& pattern, Handler handler);
    // A GET handler that holds the request without answering until the server stops.
    LoopbackServer& NeverAnswers(const std::string& pattern);
    // Serves the files of a directory under a URL prefix ("/content").
    bool Mount(const std::string& prefix, const std::string& dir);
    // Every answer gets a Date header of the current time unless the handler set one (default on,
    // as real servers do).
    void SetAutoDate(bool on) { autoDate_ = on; }
    // For anything else cpp-httplib offers.
    httplib::Server& Raw() { return server_; }

    // Binds and starts serving; false if that failed. Returns once the server accepts requests.
    bool Start();
    // Releases held requests, stops and joins. Safe to call twice or without Start().
    void Stop();

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>/"
    std::string BaseUrl() const;
    // Absolute address of a path on this server; a leading '/' is optional.
    std::string Url(std::string_view path) const;

    // Paths of the requests received so far, in arrival order.
    std::vector<std::string> RequestedPaths() const;
    std::size_t RequestCount(std::string_view path) const;

    // A loopback port with nothing listening on it (bound, then closed).
    static int UnusedPort();
    // RFC 7231 date: "Mon, 03 Mar 2025 09:05:00 GMT".
    static std::string HttpDate(std::time_t time);

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::atomic<bool> finished_ = false;
    bool autoDate_ = true;

    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::vector<std::string> requested_;
};

}  // namespace pelko::test
