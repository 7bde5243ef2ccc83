// The HTTP client against a loopback server and local files, driven by Poll() as a frame would.
#include "engine/net/Http.h"
#include "engine/net/RedirectRule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "tests/support/LoopbackServer.h"

namespace {

namespace fs = std::filesystem;
using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpSettings;
using pelko::test::LoopbackServer;

constexpr const char* kDate = "Mon, 03 Mar 2025 09:05:00 GMT";
// The Georgian letters make each body comparison also check that bytes outside ASCII arrive
// unchanged.
constexpr const char* kDoc = R"(["ქართული ენა T", "2+2=5F"])";

std::string FileUrl(const fs::path& path) {
    return "file://" + path.string();
}

// Every setting but the base keeps its default.
HttpSettings WithBase(std::string base) {
    HttpSettings settings;
    settings.contentBase = std::move(base);
    return settings;
}

// Each test gets its own server and folder. The common routes are registered in SetUp, but the
// server is not started there, so a test can add routes of its own before it calls Start(), and a
// test that needs no server leaves it off.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs out of each other's folders. The
        // folder is cleared first in case an earlier process with the same id left one behind.
        dir_ = fs::temp_directory_path() /
               ("pelko-http-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);

        server_.Get("/doc.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Date", kDate);
            res.set_header("X-Pelko-Test", "ყველა კარგად");
            res.set_content(kDoc, "application/json");
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server trouble", "text/plain");
        });
        // Gives the time-out and cancel tests a transfer that cannot finish by itself.
        server_.NeverAnswers("/hang");
    }

    void TearDown() override { fs::remove_all(dir_); }

    // A failed ASSERT leaves only this helper: the test is marked as failed but its body goes on.
    void Start() { ASSERT_TRUE(server_.Start()); }

    // Makes the parent folders as needed, and writes in binary mode so that the bytes on disk are
    // exactly those of the text.
    void WriteFile(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // Polls like the frame loop until the request completes; returns the number of polls.
    static int Drive(HttpClient& client, const HttpRequest& request) {
        // Keeps a request that never completes from hanging the whole run. After ten seconds the
        // test is marked as failed and the loop ends with the request still open, so a time-out
        // under test has to be shorter than this.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int polls = 0;
        while (!request.IsDone()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "request never completed: " << request.url;
                break;
            }
            client.Poll();
            ++polls;
            // The pause paces the loop and gives the server's threads room to work. It is skipped
            // once the request is done. A request that is already complete on entry takes no polls
            // at all, and the result is 0.
            if (!request.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return polls;
    }

    // Also serves for addresses refused at once: Drive then returns without polling. The request
    // is shared, so it can be read whatever the client does next.
    std::shared_ptr<HttpRequest> Fetch(HttpClient& client, const std::string& url) {
        auto request = client.Get(url);
        Drive(client, *request);
        return request;
    }

    // Tests also search it to check that a failure was logged as a warning.
    eng::LogCapture log_;    // keeps the client's warnings off the test output
    LoopbackServer server_;  // declared before any client so it outlives them
    fs::path dir_;
};

TEST_F(HttpTest, OkAnswerCarriesBodyStatusAndHeaders) {
    Start();
    HttpClient client;
    auto request = client.Get(server_.Url("/doc.json"));
    EXPECT_FALSE(request->IsDone());  // Get only starts the transfer
    EXPECT_EQ(client.Pending(), 1u);
    Drive(client, *request);

    EXPECT_FALSE(request->isNetworkError);
    EXPECT_FALSE(request->isHttpError);
    EXPECT_EQ(request->error, "");
    EXPECT_EQ(request->status, 200);
    EXPECT_EQ(request->body, kDoc);
    EXPECT_EQ(request->url, server_.Url("/doc.json"));
    // Names are matched without regard to case, whichever way the server wrote them, while values
    // come back byte for byte.
    EXPECT_EQ(request->Header("Date"), kDate);
    EXPECT_EQ(request->Header("date"), kDate);
    EXPECT_EQ(request->Header("X-PELKO-TEST"), "ყველა კარგად");
    // A missing header is nullopt, which keeps it apart from one sent with nothing in it.
    EXPECT_EQ(request->Header("X-Missing"), std::nullopt);
    // The plain list keeps the name in the server's own spelling; only the lookup ignores case.
    EXPECT_NE(std::find(request->headers.begin(), request->headers.end(),
                        std::pair<std::string, std::string>("X-Pelko-Test", "ყველა კარგად")),
              request->headers.end());
    EXPECT_EQ(client.Pending(), 0u);
}

// The server did answer, so status and body are kept for the caller and just isHttpError is set.
// The two flags exclude each other in each outcome tested here.
TEST_F(HttpTest, ErrorStatusIsAnHttpErrorNotANetworkError) {
    Start();
    HttpClient client;
    struct Case {
        const char* path;
        long status;
        const char* error;
        const char* body;
    };
    // The 404 page is the server's own, so its body is not compared; nullptr marks that.
    for (const Case& c :
         {Case{"/nothing-here.json", 404, "HTTP 404 Not Found", nullptr},
          Case{"/broken", 500, "HTTP 500 Internal Server Error", "server trouble"}}) {
        SCOPED_TRACE(c.path);
        auto request = Fetch(client, server_.Url(c.path));
        EXPECT_TRUE(request->isHttpError);
        EXPECT_FALSE(request->isNetworkError);
        EXPECT_EQ(request->status, c.status);
        EXPECT_EQ(request->error, c.error);
        if (c.body) {
            EXPECT_EQ(request->body, c.body);
        }
        EXPECT_TRUE(log_.Contains(c.error, eng::LogLevel::Warning));
    }
}

TEST_F(HttpTest, UnreachableSourcesAreNetworkErrors) {
    // A port with no listener makes the connection fail outright, without waiting for a time-out.
    const int port = LoopbackServer::UnusedPort();
    ASSERT_GT(port, 0);
    const fs::path missing = dir_ / "absent.json";
    struct Case {
        std::string url;
        std::string errorMentions;
    };
    HttpClient client;
    for (const Case& c : {Case{"http://127.0.0.1:" + std::to_string(port) + "/x.json", "127.0.0.1"},
                          Case{FileUrl(missing), missing.string()}}) {
        SCOPED_TRACE(c.url);
        auto request = Fetch(client, c.url);
        EXPECT_TRUE(request->isNetworkError);
        EXPECT_FALSE(request->isHttpError);
        // Status 0 means that no HTTP answer came, so there is no code to report.
        EXPECT_EQ(request->status, 0);
        EXPECT_EQ(request->body, "");
        // The reason names the host or the file, so a log line alone shows which source failed.
        EXPECT_NE(request->error.find(c.errorMentions), std::string::npos) << request->error;
    }
}

TEST_F(HttpTest, HungServerEndsAtTheTimeOutWithoutBlockingPoll) {
    Start();
    // Time to spare on both sides: on a loaded machine (or under a sanitizer) even an answer at
    // once can take a few hundred milliseconds.
    HttpSettings settings;
    // The limit is taken when a request starts. The hung request keeps its 1500 ms although the
    // settings change straight afterwards, and the quick one gets 20000 ms from the same client.
    // Were the limit read later, the hung request would outlast Drive's ten seconds.
    settings.totalTimeoutMs = 1500;
    HttpClient client(settings);
    auto hung = client.Get(server_.Url("/hang"));
    settings.totalTimeoutMs = 20000;
    client.SetSettings(settings);
    auto quick = client.Get(server_.Url("/doc.json"));

    const int pollsForQuick = Drive(client, *quick);
    EXPECT_FALSE(quick->isNetworkError);  // a hung transfer does not hold back the others
    EXPECT_EQ(quick->body, kDoc);
    // Holds as long as the quick answer arrives within the hung request's 1500 ms, which is why
    // that limit is not set tighter.
    EXPECT_FALSE(hung->IsDone());

    // Both loops count, since the hung transfer was open during each. With a pause of 1 ms a
    // round, 1500 ms leaves room for hundreds of polls, so 20 is a low bar for a slow machine,
    // while a Poll() that waited for the server would manage just a few.
    const int polls = pollsForQuick + Drive(client, *hung);
    // Each Poll() returned at once: the loop went round many times while the server held on.
    EXPECT_GT(polls, 20);
    EXPECT_TRUE(hung->isNetworkError);
    EXPECT_FALSE(hung->isHttpError);
    EXPECT_NE(hung->error.find("timed out"), std::string::npos) << hung->error;
}

TEST_F(HttpTest, ReadsFileDocuments) {
    const fs::path file = dir_ / "ka" / "questions.json";
    WriteFile(file, kDoc);
    HttpClient client;
    auto request = Fetch(client, FileUrl(file));
    EXPECT_FALSE(request->isNetworkError);
    EXPECT_FALSE(request->isHttpError);
    EXPECT_EQ(request->body, kDoc);
    EXPECT_EQ(request->error, "");
}

// file:// addresses are read by Poll() without libcurl, as a transfer would finish: not before
// the next poll, counted as pending, cancelled with the rest.
TEST_F(HttpTest, FileAddressesCompleteOnThePollLikeTransfers) {
    WriteFile(dir_ / "with space" / "ქართული.json", kDoc);
    // A folder named like a document: the name gives nothing away, so the failure has to come from
    // reading it.
    fs::create_directories(dir_ / "folder.json");
    HttpClient client(WithBase(FileUrl(dir_) + "/"));

    // The space and the Georgian letters are escaped when the address is resolved and must be
    // turned back into the real file name before the file is opened.
    auto doc = client.Get("with space/ქართული.json");
    auto folder = client.Get("folder.json");
    auto missing = client.Get("nothing-here.json");
    EXPECT_FALSE(doc->IsDone());
    EXPECT_EQ(client.Pending(), 3u);
    // One poll finishes all three, the two failures as well as the good read.
    client.Poll();
    EXPECT_EQ(client.Pending(), 0u);
    ASSERT_TRUE(doc->IsDone());
    EXPECT_FALSE(doc->isNetworkError) << doc->error;
    EXPECT_EQ(doc->body, kDoc);
    // A file has no HTTP status, so 0 appears on success too. Callers have to judge by the error
    // flags and not by the status.
    EXPECT_EQ(doc->status, 0);
    EXPECT_TRUE(doc->headers.empty());
    struct Case {
        const HttpRequest* request;
        std::string mentions;
    };
    for (const Case& c : {Case{folder.get(), "a folder"},
                          Case{missing.get(), (dir_ / "nothing-here.json").string()}}) {
        SCOPED_TRACE(c.request->url);
        EXPECT_TRUE(c.request->IsDone());
        EXPECT_TRUE(c.request->isNetworkError);
        EXPECT_EQ(c.request->body, "");
        EXPECT_NE(c.request->error.find(c.mentions), std::string::npos) << c.request->error;
        EXPECT_TRUE(log_.Contains(c.request->url, eng::LogLevel::Warning));
    }

    // The file exists and was read a moment ago, but no poll has come since this Get, so the
    // cancel wins and the request ends as an error.
    auto cancelled = client.Get("with space/ქართული.json");
    client.CancelAll();
    EXPECT_TRUE(cancelled->isNetworkError);
    EXPECT_EQ(cancelled->error, "request cancelled");
    EXPECT_EQ(client.Pending(), 0u);
    // A NUL smuggled in as an escape never reaches the file system.
    auto nul = Fetch(client, FileUrl(dir_) + "/x%00.json");
    EXPECT_TRUE(nul->isNetworkError);
    EXPECT_NE(nul->error.find("escape"), std::string::npos) << nul->error;
}

TEST_F(HttpTest, ResolvesAddressesLikeABrowser) {
    // One base and address with either the resolved form or a part of the reason for refusing it.
    struct Case {
        std::string base;
        std::string url;
        std::string resolved;  // empty: refused, with `error` in the reason
        std::string error;
    };
    // The base counts as a folder even without a closing slash: /c/d with a/b.json gives
    // /c/d/a/b.json, where plain URL rules would drop the d. A query on the base is dropped, as
    // are query and fragment on a file address. Surplus ".." steps stop at the root, so four of
    // them from /srv/c/ give /x.json. Spaces and letters outside ASCII come out percent-escaped.
    const Case cases[] = {
        {"http://h.example/c/d/", "a/b.json", "http://h.example/c/d/a/b.json", ""},
        {"http://h.example/c/d", "a/b.json", "http://h.example/c/d/a/b.json", ""},
        {"http://h.example/c/d/", "../x.json", "http://h.example/c/x.json", ""},
        {"http://h.example/c/d/", "/x.json", "http://h.example/x.json", ""},
        {"http://h.example/c/d/", "  x.json\n", "http://h.example/c/d/x.json", ""},
        {"http://h.example/c/d/", "a b.json", "http://h.example/c/d/a%20b.json", ""},
        {"http://h.example/c/?v=2", "x.json", "http://h.example/c/x.json", ""},
        {"file:///srv/content", "ka/x.json", "file:///srv/content/ka/x.json", ""},
        {"file:///srv/content/", "../x.json", "file:///srv/x.json", ""},
        {"file:///srv/c/d/", "./../../x.json", "file:///srv/x.json", ""},
        {"file:///srv/c/", "../../../../x.json", "file:///x.json", ""},
        {"file:///srv/c/", "/abs/x.json", "file:///abs/x.json", ""},
        {"file:///srv/c/", "a b.json?v=2#top", "file:///srv/c/a%20b.json", ""},
        {"file:///srv/c/", "ქ.json", "file:///srv/c/%E1%83%A5.json", ""},
        {"file://localhost/srv/c/", "x.json", "file:///srv/c/x.json", ""},
        {"http://h.example/c/", "file://localhost/tmp/y.json", "file:///tmp/y.json", ""},
        {"http://h.example/c/", "file://other.example/tmp/y.json", "", "on this machine"},
        {"http://h.example/c/", "file:relative/y.json", "", "absolute path"},
        {"file://other.example/srv/", "x.json", "", "content base 'file://other.example/srv/'"},
        {"file:///srv/c/", "//other.example/x.json", "", "another machine"},
        {"file:///srv/c/", "http://h.example/x.json", "http://h.example/x.json", ""},
        {"http://h.example/c/", "https://other.example/y", "https://other.example/y", ""},
        {"http://h.example/c/", "file:///tmp/y.json", "file:///tmp/y.json", ""},
        {"", "x.json", "", "needs a content base"},
        {"", "", "", "empty address"},
        {"ftp://h.example/c/", "x.json", "", "not allowed"},
        {"http://h.example/c/", "ftp://h.example/y", "", "not allowed"},
        {"http://h.example/c/", "GOPHER://h.example/y", "", "not allowed"},
        {"http://[broken/", "x.json", "", "content base 'http://[broken/'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base + " + " + c.url);
        // A bad base does not stop the client from being built; it shows when an address is
        // resolved against it, and the reason then quotes the base. A full address needs no base,
        // as the rows with their own scheme show.
        HttpClient client(WithBase(c.base));
        std::string error;
        auto resolved = client.Resolve(c.url, &error);
        if (c.resolved.empty()) {
            EXPECT_EQ(resolved, std::nullopt);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            EXPECT_EQ(resolved, c.resolved) << error;
        }
    }
}

TEST_F(HttpTest, RelativeAddressesFetchAgainstHttpAndFileBases) {
    // Each source has its own body text, so the body alone proves which of the four was read.
    server_.Get("/content/ka/q.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("from http", "application/json");
    });
    server_.Get("/top.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("top over http", "application/json");
    });
    Start();
    // The same layout as the server's routes: from the base "my content", ka/q.json lies inside it
    // and ../top.json one level up, directly in dir_.
    WriteFile(dir_ / "my content" / "ka" / "q.json", "from file");
    WriteFile(dir_ / "top.json", "top in file");

    struct Case {
        std::string base;
        const char* url;
        const char* body;
    };
    // A folder name with a space, and no trailing slash on purpose.
    const std::string fileBase = FileUrl(dir_ / "my content");
    const Case cases[] = {
        {server_.Url("/content"), "ka/q.json", "from http"},
        {server_.Url("/content/"), "../top.json", "top over http"},
        {fileBase, "ka/q.json", "from file"},
        {fileBase + "/", "../top.json", "top in file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base + " + " + c.url);
        HttpClient client(WithBase(c.base));
        auto request = Fetch(client, c.url);
        EXPECT_FALSE(request->isNetworkError) << request->error;
        EXPECT_FALSE(request->isHttpError) << request->error;
        EXPECT_EQ(request->body, c.body);
    }
}

TEST_F(HttpTest, RefusesBodiesOverTheCap) {
    // The cap itself is still allowed: 1024 bytes pass, and the 2048 of the other sources do not.
    constexpr std::size_t kCap = 1024;
    // Binary content of a known length, so an oversized answer can be recognised from its headers.
    auto sized = [](std::size_t n) {
        return [n](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(n, 'x'), "application/octet-stream");
        };
    };
    server_.Get("/at-cap", sized(kCap));
    server_.Get("/over-cap", sized(2 * kCap));
    server_.Get("/over-cap-text", [](const httplib::Request&, httplib::Response& res) {
        // If it is compressed, 2048 equal letters shrink to far less than the cap on the wire, so
        // the limit has to be applied to the unpacked bytes.
        res.set_content(std::string(2 * kCap, 'x'), "text/plain");  // may arrive compressed
    });
    server_.Get("/over-cap-chunked", [](const httplib::Request&, httplib::Response& res) {
        // No length up front: only the received bytes can tell.
        res.set_chunked_content_provider("application/octet-stream",
                                         [](size_t offset, httplib::DataSink& sink) {
                                             // The server calls this again and again with the
                                             // number of bytes sent so far. Offsets 0 to 1792 send
                                             // eight parts of 256 bytes, and at 2048 the body is
                                             // closed. If the client hangs up earlier, write()
                                             // reports it and the sending ends.
                                             if (offset >= 2 * kCap) {
                                                 sink.done();
                                                 return true;
                                             }
                                             std::string part(256, 'y');
                                             return sink.write(part.data(), part.size());
                                         });
    });
    Start();
    // Files are held to the same cap as web answers.
    WriteFile(dir_ / "big.json", std::string(2 * kCap, 'z'));

    struct Case {
        std::string url;
        bool accepted;
    };
    const Case cases[] = {
        {server_.Url("/at-cap"), true},         {server_.Url("/over-cap"), false},
        {server_.Url("/over-cap-text"), false}, {server_.Url("/over-cap-chunked"), false},
        {FileUrl(dir_ / "big.json"), false},
    };
    HttpSettings settings;
    settings.maxBodyBytes = kCap;
    // One client serves all the cases, so a refused body must not disturb the requests after it.
    HttpClient client(settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = Fetch(client, c.url);
        if (c.accepted) {
            EXPECT_FALSE(request->isNetworkError) << request->error;
            EXPECT_EQ(request->body.size(), kCap);
        } else {
            EXPECT_TRUE(request->isNetworkError);
            EXPECT_EQ(request->error, "response body exceeds the limit of 1024 bytes");
            // What had arrived before the limit was hit is thrown away, so a caller cannot take
            // half a document for a whole one.
            EXPECT_EQ(request->body, "");
        }
    }
}

TEST_F(HttpTest, FollowsRedirectsWithinLimits) {
    server_.Get("/old", [](const httplib::Request&, httplib::Response& res) {
        // A marker on the first hop. Finding it in the final request would mean that headers of
        // different answers had been mixed.
        res.set_header("X-Hop", "old");
        res.set_redirect("/doc.json");
    });
    // Redirects to itself without end, so the client's own limit is the one thing that stops it.
    server_.Get("/loop",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        // If this were followed, the body would hold the contents of a local file; the test
        // therefore checks that the body is empty as well as that the request failed.
        res.set_redirect("file:///etc/hostname");
    });
    Start();
    HttpClient client;

    auto moved = Fetch(client, server_.Url("/old"));
    EXPECT_FALSE(moved->isNetworkError) << moved->error;
    EXPECT_EQ(moved->status, 200);
    EXPECT_EQ(moved->body, kDoc);
    EXPECT_EQ(moved->Header("X-Hop"), std::nullopt);  // headers are the final answer's
    EXPECT_EQ(moved->Header("Date"), kDate);

    auto looping = Fetch(client, server_.Url("/loop"));
    EXPECT_TRUE(looping->isNetworkError);
    EXPECT_NE(looping->error.find("redirect"), std::string::npos) << looping->error;
    EXPECT_EQ(server_.RequestCount("/loop"), 6u);  // the first request and five redirects

    // A web answer must not reach into the device's files.
    auto toFile = Fetch(client, server_.Url("/to-file"));
    EXPECT_TRUE(toFile->isNetworkError);
    EXPECT_EQ(toFile->body, "");
}

// A content server cannot send the game's downloads to another host or port: the redirect is
// refused and the other server never hears of it.
TEST_F(HttpTest, RedirectsStayOnTheirOriginalHostAndPort) {
    // A second server that would answer if asked, so a redirect wrongly followed would succeed and
    // be noticed.
    pelko::test::LoopbackServer other;
    other.Get("/doc.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"from\": \"elsewhere\"}", "application/json");
    });
    // Started ahead of server_ because its finished address goes into the handler below.
    ASSERT_TRUE(other.Start());
    const std::string otherPort = other.Url("/doc.json");
    const std::string otherHost =
        "http://localhost:" + std::to_string(server_.Port()) + "/doc.json";
    server_.Get("/to-port", [otherPort](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(otherPort);
    });
    server_.Get("/to-host", [otherHost](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(otherHost);
    });
    Start();
    HttpClient client;
    for (const char* path : {"/to-port", "/to-host"}) {
        SCOPED_TRACE(path);
        auto request = Fetch(client, server_.Url(path));
        EXPECT_TRUE(request->isNetworkError);
        // "refused" sets the rule's own verdict apart from a connection that merely failed.
        EXPECT_NE(request->error.find("refused"), std::string::npos) << request->error;
        EXPECT_EQ(request->body, "");
    }
    // The counts show that the redirect was stopped before anything was sent. Looking at the
    // request alone could not tell this from an answer fetched and then discarded.
    EXPECT_EQ(other.RequestCount("/doc.json"), 0u);
    EXPECT_EQ(server_.RequestCount("/doc.json"), 0u);
}

// Checks the rule as a plain function on two addresses, without server or client.
TEST(RedirectRuleTest, OnlyTheSameSchemeHostAndPort) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"https://cdn.example.org/q/a.json", "https://cdn.example.org/q/b.json", true},
        {"https://cdn.example.org/q/a.json", "https://CDN.example.org:443/b.json", true},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b?x=1", true},
        {"http://[::1]:8080/a", "http://[::1]:8080/b", true},
        {"https://cdn.example.org/a", "http://cdn.example.org/a", false},  // never down to http
        {"http://cdn.example.org/a", "https://cdn.example.org/a", false},
        {"https://cdn.example.org/a", "https://evil.example.net/a", false},
        {"https://cdn.example.org/a", "https://cdn.example.org:8443/a", false},
        {"https://cdn.example.org/a", "https://cdn.example.org@evil.example.net/a", false},
        {"http://127.0.0.1:8080/a", "http://localhost:8080/a", false},
        {"http://127.0.0.1:8080/a", "file:///etc/passwd", false},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:80x/a", false},
        {"file:///a", "file:///b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(eng::RedirectAllowed(c.from, c.to), c.allowed);
    }
    // Scheme and host come out in lower case, the default port is written out and the path is
    // dropped, which lets two origins be compared as plain strings.
    EXPECT_EQ(eng::OriginOf("HTTPS://Example.ORG/x"), "https://example.org:443");
}

// The server is not started and Poll() is not called: the refusal must come from Get() itself,
// with the request already complete when it returns.
TEST_F(HttpTest, RefusesOtherSchemesAtOnce) {
    HttpClient client;
    for (const char* url : {"ftp://127.0.0.1/x.json", "gopher://127.0.0.1/x", "FTP://127.0.0.1/x",
                            "dict://127.0.0.1/x", "mailto:someone@example.com"}) {
        SCOPED_TRACE(url);
        auto request = client.Get(url);
        EXPECT_TRUE(request->IsDone());
        EXPECT_TRUE(request->isNetworkError);
        EXPECT_FALSE(request->isHttpError);
        EXPECT_FALSE(request->error.empty());
        // A refused request is not queued, so there is nothing left to poll or cancel.
        EXPECT_EQ(client.Pending(), 0u);
    }
    // The loop asks just for some reason; the wording is checked here, on one address.
    EXPECT_NE(client.Get("gopher://127.0.0.1/x")->error.find("is not allowed"), std::string::npos);
}

TEST_F(HttpTest, CancelCompletesRequestsInFlight) {
    Start();
    HttpClient client;
    auto first = client.Get(server_.Url("/hang"));
    auto second = client.Get(server_.Url("/hang"));
    // Twenty short rounds let the transfers get under way, so that the cancel meets requests in
    // flight and not ones that have just been queued.
    for (int i = 0; i < 20; ++i) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Both must still be open here, or the cancel below would have nothing to prove.
    ASSERT_EQ(client.Pending(), 2u);

    client.CancelAll();
    EXPECT_EQ(client.Pending(), 0u);
    // The test holds its own share of each request, so the outcome can be read after the client
    // has let go of them.
    for (const auto& request : {first, second}) {
        EXPECT_TRUE(request->IsDone());
        EXPECT_TRUE(request->isNetworkError);
        EXPECT_EQ(request->error, "request cancelled");
    }
    // The client stays usable.
    auto after = Fetch(client, server_.Url("/doc.json"));
    EXPECT_EQ(after->body, kDoc);
}

TEST_F(HttpTest, DestroyingTheClientCancelsWhatIsInFlight) {
    Start();
    // Declared outside the block so that the request outlives its client.
    std::shared_ptr<HttpRequest> request;
    {
        HttpClient client;
        request = client.Get(server_.Url("/hang"));
        for (int i = 0; i < 20; ++i) {
            client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Makes sure it is the client's end, and not an earlier failure, that completes the
        // request.
        ASSERT_FALSE(request->IsDone());
    }
    // No client is left to poll, so the destructor itself has to complete the request. Code
    // waiting on IsDone() would otherwise wait for ever.
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->isNetworkError);
    EXPECT_EQ(request->error, "request cancelled");
}

}  // namespace
