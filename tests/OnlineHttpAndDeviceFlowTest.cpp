// HTTP POST and the desktop social login (RFC 8628) against a fake identity provider and
// graph on the loopback server: each polling answer, profiles, malformed answers, the token
// file and its expiry.
#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/net/HttpService.h"
#include "engine/platform/Runtime.h"
#include "engine/services/DeviceFlowSocialNetwork.h"
#include "engine/services/Doubles.h"
#include "engine/services/ServiceRegistry.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

namespace svc = eng::services;
using pelko::test::LoopbackServer;

// The provider hands this out, its graph demands it back and the login test searches the log for
// it. The text is distinctive so that a match in the log can only be the token.
constexpr const char* kToken = "SECRET-TOKEN-abc123";

// ---------------------------------------------------------------- POST

TEST(HttpPost, SendsFormAndJsonBodiesWithHeadersAndRefusesUnsafeOnes) {
    LoopbackServer server;
    std::mutex m;
    std::vector<std::string> bodies, types, auth;
    server.Raw().Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
        // The handler runs on a server thread while the test thread owns these vectors, so both
        // sides take the lock.
        std::lock_guard lock(m);
        bodies.push_back(req.body);
        types.push_back(req.get_header_value("Content-Type"));
        auth.push_back(req.get_header_value("Authorization"));
        res.set_content("{\"ok\":true}", "application/json");
    });
    // Redirects to the recording handler: if the client followed it, a third body would turn up in
    // the count below.
    server.Raw().Post("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/echo");
    });
    ASSERT_TRUE(server.Start());
    eng::HttpClient client;
    // The values hold characters that matter in a form: an unescaped & would split client_id in
    // two. The expected body has %26 for it and %20, not +, for spaces.
    auto form = client.PostForm(server.Url("/echo"), {{"client_id", "p&l o"}, {"scope", "a b"}},
                                {{"Authorization", "Bearer x"}});
    auto json = client.PostJson(server.Url("/echo"), R"({"score":120})");
    auto moved = client.PostJson(server.Url("/moved"), "{}");
    // The line break inside the value would begin a second header, X-B, on the wire. The request
    // has to end as a network error, and the count of two bodies shows that it never reached
    // /echo.
    auto injected = client.Send(server.Url("/echo"), {"POST", "", {{"X-A", "1\r\nX-B: 2"}}});
    // A file address must fail as a network error instead of reading from the disk.
    auto file = client.Send("file:///etc/hostname", {"POST", "x", {}});
    // Bounded to 2000 turns, so a request that never finishes fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 2000 && client.Pending() > 0; ++i) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(form->IsDone() && json->IsDone() && moved->IsDone());
    EXPECT_FALSE(form->isNetworkError || form->isHttpError) << form->error;
    EXPECT_EQ(form->body, "{\"ok\":true}");
    EXPECT_EQ(moved->status, 302);  // a POST is not carried to another address
    EXPECT_TRUE(injected->isNetworkError);
    EXPECT_TRUE(file->isNetworkError);
    std::lock_guard lock(m);
    ASSERT_EQ(bodies.size(), 2u);
    // The two may arrive in either order.
    std::size_t f = types[0] == "application/json" ? 1 : 0, j = 1 - f;
    EXPECT_EQ(bodies[f], "client_id=p%26l%20o&scope=a%20b");
    EXPECT_EQ(types[f], "application/x-www-form-urlencoded");
    EXPECT_EQ(auth[f], "Bearer x");
    EXPECT_EQ(bodies[j], R"({"score":120})");
    EXPECT_EQ(types[j], "application/json");
}

// ---------------------------------------------------------------- answers

TEST(DeviceFlowAnswers, TokenAnswersAreSortedByWhatTheyMean) {
    struct Case {
        long status;
        const char* body;
        svc::TokenAnswer::Kind kind;
    };
    using K = svc::TokenAnswer::Kind;
    // The status alone does not settle the meaning: 400 covers waiting, slowing down, refusal and
    // expiry, told apart by the error field, which may be a string or an object. Nor does an
    // access_token alone: under status 500, or with a token type other than bearer, the answer is
    // an Error.
    const Case cases[] = {
        {400, R"({"error":"authorization_pending"})", K::Pending},
        {400, R"({"error":"slow_down"})", K::SlowDown},
        {400, R"({"error":"access_denied"})", K::Denied},
        {400, R"({"error":"expired_token"})", K::Expired},
        {400, R"({"error":"invalid_grant"})", K::Error},
        {400, R"({"error":{"error_subcode":1349174,"message":"pending"}})", K::Pending},
        {200, R"({"access_token":"t","token_type":"bearer","expires_in":60})", K::Token},
        {200, R"({"access_token":"t","token_type":"mac"})", K::Error},
        {200, R"({"token_type":"bearer"})", K::Error},
        {200, "<html>", K::Error},
        {500, R"({"access_token":"t"})", K::Error},
    };
    for (const Case& c : cases) {
        svc::TokenAnswer t = svc::ParseTokenAnswer(c.status, c.body);
        EXPECT_EQ(t.kind, c.kind) << c.body;
        // The token is filled in only for the Token kind. The "mac" answer carries "t", yet its
        // accessToken must stay empty.
        EXPECT_EQ(t.accessToken.empty(), c.kind != K::Token) << c.body;
    }
    EXPECT_THROW(svc::ParseDeviceCodeAnswer(R"({"device_code":"d","user_code":"U"})"),
                 std::runtime_error);  // no verification address
    // The verification address is later opened in a browser, so a javascript: address is refused
    // while parsing.
    EXPECT_THROW(svc::ParseDeviceCodeAnswer(
                     R"({"device_code":"d","user_code":"U","verification_uri":"javascript:x"})"),
                 std::runtime_error);
    // Valid JSON that is not an object must give the same exception type as a missing field, so a
    // caller has one failure to catch.
    EXPECT_THROW(svc::ParseDeviceCodeAnswer("[1,2]"), std::runtime_error);
    // This answer names its address verification_url where the one above used verification_uri;
    // both spellings are read.
    auto a = svc::ParseDeviceCodeAnswer(
        R"({"device_code":"d","user_code":"U-1","verification_url":"https://x.test/device","interval":999})");
    EXPECT_EQ(a.verificationUri, "https://x.test/device");
    EXPECT_EQ(a.interval, 60);  // capped
}

// ---------------------------------------------------------------- the flow

struct Provider {
    // Plays the identity provider and the graph on one loopback server. A test queues the polling
    // answers, starts the server, then builds a Flow from Settings(). The handlers run on server
    // threads, so those that touch the shared fields take the mutex.
    LoopbackServer server;
    std::mutex m;
    // Each well-formed poll uses up one answer from the front. Once the queue is empty, polls get
    // authorization_pending, so a login that misses its final answer goes on waiting.
    std::deque<std::pair<int, std::string>> tokenAnswers;
    int polls = 0;
    // The graph's answer for the profile, and the source of the user id 1001 that a login ends up
    // with.
    std::string me = R"({"id":"1001"})";
    std::string lastAuth;

    // The interval is sent to the client as its polling interval; zero keeps the logins short.
    explicit Provider(int interval = 0) {
        server.Raw().Post(
            "/device/code", [interval](const httplib::Request& req, httplib::Response& res) {
                // A wrong client id gets a 400 without a body, so a login that sent the wrong one
                // would never receive a code.
                if (req.get_param_value("client_id") != "pelko-test") {
                    res.status = 400;
                    return;
                }
                res.set_content(R"({"device_code":"DEV","user_code":"BQXK-7HMP",)"
                                R"("verification_uri":"https://login.test/device","expires_in":60,)"
                                R"("interval":)" +
                                    std::to_string(interval) + "}",
                                "application/json");
            });
        server.Raw().Post("/token", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m);
            ++polls;
            // A poll with the wrong device code or grant type is counted but leaves the queue
            // untouched, so it cannot use up an answer meant for a correct one.
            if (req.get_param_value("device_code") != "DEV" ||
                req.get_param_value("grant_type") !=
                    "urn:ietf:params:oauth:grant-type:device_code") {
                res.status = 400;
                res.set_content(R"({"error":"invalid_request"})", "application/json");
                return;
            }
            // Copied out as a value, because pop_front destroys the queued element before its text
            // is sent.
            auto a = tokenAnswers.empty()
                         ? std::pair<int, std::string>{400, R"({"error":"authorization_pending"})"}
                         : tokenAnswers.front();
            if (!tokenAnswers.empty()) tokenAnswers.pop_front();
            res.status = a.first;
            res.set_content(a.second, "application/json");
        });
        server.Raw().Get("/graph/me", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m);
            lastAuth = req.get_header_value("Authorization");
            // Only the exact bearer header with kToken passes. The message in the 401 body is what
            // a refused login has to report.
            if (lastAuth != std::string("Bearer ") + kToken) {
                res.status = 401;
                res.set_content(R"({"error":{"message":"bad token"}})", "application/json");
                return;
            }
            res.set_content(me, "application/json");
        });
    }
    // The dialog addresses are left unset, so a test that needs them adds them itself. Call this
    // once the server has started, as the tests do, since it builds its addresses from the
    // server's.
    svc::SocialSettings Settings() {
        svc::SocialSettings s;
        s.deviceAuthorizationEndpoint = server.Url("/device/code");
        s.tokenEndpoint = server.Url("/token");
        s.graphBase = server.Url("/graph");
        s.clientId = "pelko-test";
        return s;
    }
};

// Scope is one string with a space between its entries, while the login is expected to end with
// the two permissions as a list.
std::string TokenJson(int expiresIn = 3600) {
    return std::string(R"({"access_token":")") + kToken +
           R"(","token_type":"bearer","expires_in":)" + std::to_string(expiresIn) +
           R"(,"scope":"public_profile email"})";
}

// One client run: a runtime, a browser that records addresses, and the social network under test.
// Members are destroyed in reverse order, so the directory declared first outlives the network
// that keeps its token file there.
struct Flow {
    pelko::test::TempDir dir;
    std::unique_ptr<eng::Runtime> runtime = std::make_unique<eng::Runtime>(eng::RuntimeOptions{});
    std::shared_ptr<svc::RecordingBrowser> browser = std::make_shared<svc::RecordingBrowser>();
    std::shared_ptr<svc::DeviceFlowSocialNetwork> social;
    std::optional<svc::SocialLoginResult> result;
    svc::ServiceRegistry* reg = nullptr;

    explicit Flow(const svc::SocialSettings& s) {
        reg = &runtime->engine().EmplaceSystem<svc::ServiceRegistry>();
        social =
            std::make_shared<svc::DeviceFlowSocialNetwork>(s, dir / "social_token.json", browser);
        reg->social = social;
        bool inited = false;
        social->Init([&inited] { inited = true; }, nullptr);
        // The outcome is not asserted, so that a Flow can also be built on settings without
        // endpoints; what Init achieved is left to each test.
        Run([&] { return inited; });
    }
    // The condition is tested before each step and once after the last, so one that already holds
    // costs no frame. The sleep gives the server real time to answer: 3000 frames allow at least
    // 0.6 seconds, and the 20000 used for logins at least 4.
    bool Run(const std::function<bool()>& until, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (until()) return true;
            runtime->engine().Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return until();
    }
    void Login() {
        // Clears an earlier result, which would otherwise end the wait at once. On a timeout the
        // result stays empty, so callers check that it has a value before reading it.
        result.reset();
        social->LogInWithReadPermissions({"public_profile", "email"},
                                         [this](const svc::SocialLoginResult& r) { result = r; });
        Run([this] { return result.has_value(); }, 20000);
    }
};

TEST(DeviceFlowLogin, WaitsThroughPendingAndSlowDownThenKeepsAPrivateTokenItNeverLogs) {
    Provider p;
    p.tokenAnswers = {{400, R"({"error":"authorization_pending"})"},
                      {400, R"({"error":"slow_down"})"},
                      {200, TokenJson()}};
    ASSERT_TRUE(p.server.Start());
    // Capturing starts before the Flow exists, so what Init logs is searched for the token too.
    eng::LogCapture log;
    Flow f(p.Settings());
    // Started directly instead of through Login(), which would run on to the result and miss the
    // prompt that exists only while the login waits.
    f.social->LogInWithReadPermissions({"public_profile", "email"},
                                       [&f](const svc::SocialLoginResult& r) { f.result = r; });
    // The code is shown and its address opened while the login waits.
    ASSERT_TRUE(f.Run([&] { return f.social->PendingPrompt().has_value(); }));
    EXPECT_EQ(f.social->PendingPrompt()->userCode, "BQXK-7HMP");
    ASSERT_EQ(f.browser->opened.size(), 1u);
    EXPECT_EQ(f.browser->opened[0], "https://login.test/device");
    ASSERT_TRUE(f.Run([&] { return f.result.has_value(); }, 20000));
    EXPECT_FALSE(f.result->error) << *f.result->error;
    EXPECT_TRUE(f.social->IsLoggedIn());
    // The token answer holds no user id; it comes from a further request to /graph/me made with
    // the new token.
    EXPECT_EQ(f.social->CurrentAccessToken()->userId, "1001");
    EXPECT_EQ(f.social->CurrentAccessToken()->permissions,
              (std::vector<std::string>{"public_profile", "email"}));
    // One poll for each queued answer: pending, slow_down, then the token. Neither of the first
    // two ends the login, and nothing is polled after the third.
    EXPECT_EQ(p.polls, 3);
    EXPECT_FALSE(f.social->PendingPrompt());

    struct stat st {};
    ASSERT_EQ(::stat((f.dir / "social_token.json").c_str(), &st), 0);
    // The mask drops the file type bits; 0600 lets only the owner read and write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const auto& e : log.Entries()) EXPECT_EQ(e.text.find(kToken), std::string::npos) << e.text;

    // A later run finds the login kept, with the bearer token on graph requests.
    auto again = std::make_shared<svc::DeviceFlowSocialNetwork>(
        p.Settings(), f.dir / "social_token.json", f.browser);
    // The second network shares only the token file with the first. No login is started on it, so
    // being logged in after Init can only come from that file.
    f.reg->social = again;
    bool inited = false;
    again->Init([&] { inited = true; }, nullptr);
    ASSERT_TRUE(f.Run([&] { return inited; }));
    EXPECT_TRUE(again->IsLoggedIn());
    std::optional<svc::GraphResult> g;
    // The fake graph answers 401 without the right token, so a result without an error also shows
    // that the saved token was sent.
    again->GraphGet("/me?fields=id", [&g](const svc::GraphResult& r) { g = r; });
    ASSERT_TRUE(f.Run([&] { return g.has_value(); }));
    EXPECT_FALSE(g->error);
    EXPECT_EQ(g->fields.value("id", ""), "1001");
}

TEST(DeviceFlowLogin, DeniedExpiredAndMalformedAnswersEndTheLoginClearly) {
    struct Case {
        const char* name;
        std::pair<int, std::string> answer;
        // A denial is the player's own choice and gives a result without error text, so callers
        // must look at IsLoggedIn as well as error to tell it from a success.
        bool error;  // false: a cancel (no error text, not logged in)
    };
    const Case cases[] = {
        {"denied", {400, R"({"error":"access_denied"})"}, false},
        {"expired", {400, R"({"error":"expired_token"})"}, true},
        {"malformed", {200, "not json"}, true},
        {"refused", {400, R"({"error":"invalid_client"})"}, true},
    };
    for (const Case& c : cases) {
        Provider p;
        // A single answer is queued and later polls would only hear "pending", so the login has to
        // end on this one.
        p.tokenAnswers = {c.answer};
        ASSERT_TRUE(p.server.Start());
        Flow f(p.Settings());
        f.Login();
        ASSERT_TRUE(f.result) << c.name;
        EXPECT_EQ(f.result->error.has_value(), c.error) << c.name;
        EXPECT_FALSE(f.social->IsLoggedIn()) << c.name;
        // A login that did not succeed must leave no token file, or a later start could take it
        // for a kept login.
        EXPECT_FALSE(std::filesystem::exists(f.dir / "social_token.json")) << c.name;
    }
}

TEST(DeviceFlowLogin, AGraphThatRefusesTheTokenIsAFailedLogin) {
    Provider p;
    // Well formed as a token answer, but not the token the graph accepts, so the failure comes
    // only at the profile request.
    p.tokenAnswers = {{200, R"({"access_token":"other","token_type":"bearer"})"}};
    ASSERT_TRUE(p.server.Start());
    Flow f(p.Settings());
    f.Login();
    ASSERT_TRUE(f.result);
    ASSERT_TRUE(f.result->error);
    // The graph's own message is carried into the error the caller sees.
    EXPECT_NE(f.result->error->find("bad token"), std::string::npos);
    EXPECT_FALSE(f.social->IsLoggedIn());
}

TEST(DeviceFlowLogin, WithoutEndpointsTheLoginIsNotAvailable) {
    Flow f(svc::SocialSettings{});
    EXPECT_FALSE(f.social->IsAvailable());
    EXPECT_FALSE(f.social->IsInitialized());
    // A login must still call back with an error when there is nothing to log in to, or its caller
    // would wait for ever.
    f.Login();
    ASSERT_TRUE(f.result && f.result->error);
}

TEST(DeviceFlowDialogs, LinkSharesAndInvitationsOpenTheNetworksDialogsOnlyWhereConfigured) {
    Provider p;
    ASSERT_TRUE(p.server.Start());
    svc::SocialSettings s = p.Settings();
    s.shareDialog = "https://www.facebook.test/dialog/share";
    s.appRequestDialog = "https://www.facebook.test/dialog/apprequests";
    Flow f(s);
    EXPECT_TRUE(f.social->Supports(svc::SocialFeature::LinkShare));
    EXPECT_TRUE(f.social->Supports(svc::SocialFeature::AppRequests));
    EXPECT_TRUE(f.social->Supports(svc::SocialFeature::InvitableFriends));
    std::vector<svc::ShareResult> answers;
    // One callback collects the answers of both flows below, which is why the list is cleared
    // between them.
    auto keep = [&](const svc::ShareResult& r) { answers.push_back(r); };
    // The message mixes Georgian letters, spaces and an &, which must reach the dialog as
    // percent-encoded UTF-8 within one parameter. The two ids are joined by a comma, encoded as
    // %2C.
    f.social->AppRequest("მოდი & ითამაშე", {"AVm1", "AVm2"}, keep);
    f.social->AppRequest("solo", {}, keep);
    ASSERT_TRUE(f.Run([&] { return answers.size() == 2; }));
    EXPECT_FALSE(answers[0].error);
    ASSERT_EQ(f.browser->opened.size(), 2u);
    EXPECT_EQ(
        f.browser->opened[0],
        "https://www.facebook.test/dialog/apprequests?app_id=pelko-test&message=%E1%83%9B%E1%83%9D"
        "%E1%83%93%E1%83%98%20%26%20%E1%83%98%E1%83%97%E1%83%90%E1%83%9B%E1%83%90%E1%83%A8%E1%83%94"
        "&to=AVm1%2CAVm2");
    EXPECT_EQ(f.browser->opened[1].find("to="), std::string::npos);  // the dialog lets them choose

    // No dialog addresses: neither is offered, and a call says so rather than doing nothing.
    s.shareDialog.clear();
    // Only the dialog addresses are cleared; the login endpoints stay, so the features vanish
    // because of the dialogs alone.
    s.appRequestDialog.clear();
    Flow bare(s);
    EXPECT_FALSE(bare.social->Supports(svc::SocialFeature::LinkShare));
    EXPECT_FALSE(bare.social->Supports(svc::SocialFeature::AppRequests));
    answers.clear();
    bare.social->ShareLink("https://x.test", "t", "d", "https://x.test/p.png", keep);
    bare.social->AppRequest("m", {}, keep);
    ASSERT_TRUE(bare.Run([&] { return answers.size() == 2; }));
    EXPECT_TRUE(answers[0].error && answers[1].error);
    // A refused share or invitation must not open a page either.
    EXPECT_TRUE(bare.browser->opened.empty());
}

TEST(TokenFile, AnExpiredTokenIsNotALoginAndIsRemoved) {
    pelko::test::TempDir dir;
    auto file = dir / "t.json";
    auto now = std::chrono::system_clock::now();
    // LoadToken takes the time as an argument, so the expiry of a 30-second token is tested with
    // now + 31 seconds instead of by waiting.
    ASSERT_TRUE(svc::SaveToken(file, {kToken, "1", {"email"}, now + std::chrono::seconds(30)}));
    EXPECT_TRUE(svc::LoadToken(file, now));
    EXPECT_FALSE(svc::LoadToken(file, now + std::chrono::seconds(31)));
    // The failed load deletes the file, so the expired token does not stay on disk.
    EXPECT_FALSE(std::filesystem::exists(file));
    // A file others could read is made private again.
    ASSERT_TRUE(svc::SaveToken(file, {kToken, "1", {}, now + std::chrono::hours(1)}));
    ::chmod(file.c_str(), 0644);
    EXPECT_TRUE(svc::LoadToken(file, now));
    struct stat st {};
    ::stat(file.c_str(), &st);
    // Loading itself changed the mode from 0644 back to 0600, and the token was still accepted.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ofstream(file) << "{garbage";
    // Broken JSON counts as no login; it must not throw, since the file may be damaged outside the
    // game.
    EXPECT_FALSE(svc::LoadToken(file, now));
}

}  // namespace
