// The connectivity check, the no-network panel, the automatic check, and the network time.
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/net/HttpService.h"
#include "engine/net/NetworkProbe.h"
#include "game/core/NetworkTime.h"
#include "game/meta/ConnectionChecker.h"
#include "game/scene/QuizScene.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"

namespace pelko {
namespace {

using eng::NetworkReachability;

// The checker with the screens and the scene reload recorded instead of carried out.
class RecordingChecker : public ConnectionChecker {
public:
    // Points at the fixture's list, so that the screen calls and the callbacks land in one
    // sequence whose order can be compared. It must be set before a check that shows the cover,
    // since SetLoadingActive dereferences it without a test.
    std::vector<std::string>* events = nullptr;
    int reloads = 0;

protected:
    // Replaces the base behaviour entirely, so these tests need no screens in the scene.
    void SetLoadingActive(bool active) override {
        events->push_back(active ? "loading on" : "loading off");
    }
    // Only counts. The scene stays as it is, so a test can go on using its panel and checker after
    // a reload was asked for.
    void ReloadScene() override { ++reloads; }
};

// Wires a RecordingChecker to a scripted probe and a hidden panel. Tests steer the network by
// changing the probe's fields, even while a routine is running, and read the outcome from
// `result`, `events`, the panel and the reload count.
class ConnectionCheckerTest : public test::EngineTest {
protected:
    void SetUp() override {
        panel = scene.CreateObject("NoNetworkPanel");
        // The panel has to start hidden: a connected check reloads the scene when the panel is
        // showing, which would spoil the tests that expect no reload.
        panel->SetActive(false);
        eng::GameObject* obj = scene.CreateObject("ConnectionChecker");
        checker = obj->AddComponent<RecordingChecker>();
        checker->events = &events;
        checker->NoNetworkPanel = panel;
        // The checker and the test share this one probe, so a change to `answerAfter` in the
        // middle of a test takes effect on the checker's later pings.
        checker->probe = probe;
        checker->ipToCheck = "content.example.org:443";
    }
    // Runs one CheckConnection; the result lands in `result`.
    void StartCheck(bool showLoading) {
        // StartRoutine runs the routine up to its first wait before it returns, so whatever the
        // check does in its first frame is already visible to the caller.
        checker->StartRoutine(checker->CheckConnection(
            [this](bool ok) {
                result = ok;
                events.push_back(ok ? "connected" : "disconnected");
            },
            showLoading, [this] { events.push_back("end"); }));
    }

    std::shared_ptr<eng::ScriptedNetworkProbe> probe =
        std::make_shared<eng::ScriptedNetworkProbe>();
    eng::GameObject* panel = nullptr;
    RecordingChecker* checker = nullptr;
    std::vector<std::string> events;
    // Stays empty until the callback has run, which keeps "no answer yet" apart from "answered:
    // not connected".
    std::optional<bool> result;
};

TEST_F(ConnectionCheckerTest, AnsweredPingReportsConnectedBehindTheLoadingCover) {
    probe->answerAfter = 0.5f;
    StartCheck(true);
    // No frame has been run yet, so this shows that the ping and the cover both start within
    // StartCheck, and that `ipToCheck` is handed to the probe with its port.
    EXPECT_EQ(probe->pinged, std::vector<std::string>{"content.example.org:443"});
    EXPECT_EQ(events, std::vector<std::string>{"loading on"});
    ASSERT_TRUE(engine.RunUntil([&] { return result.has_value(); }, 2.0f));
    EXPECT_TRUE(*result);
    EXPECT_NEAR(eng::Time::GameTime(), 0.5f, 0.05f);
    // The outcome is reported while the cover is still up; the cover goes next and the end
    // callback is last. SingleConnectionCheck uses a different order, tested below.
    EXPECT_EQ(events, (std::vector<std::string>{"loading on", "connected", "loading off", "end"}));
}

TEST_F(ConnectionCheckerTest, DeviceWithoutNetworkReportsFalseAtOnce) {
    probe->reachability = NetworkReachability::NotReachable;
    // With no answer scripted, a check that pinged and waited would have no result yet, so a
    // result in this frame can only come from the reachability test.
    probe->answerAfter.reset();
    StartCheck(false);
    // In the very frame it starts: no waiting for the time-out.
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_EQ(events, (std::vector<std::string>{"disconnected", "end"}));
}

TEST_F(ConnectionCheckerTest, UnansweredPingReportsFalseAfterTheTimeOut) {
    probe->answerAfter.reset();
    StartCheck(false);
    // The time-out is left at its default, which the two steps bracket: nothing at 2.9 s, then a
    // result by 3.4 s at the latest, with the clock near 3.0 s.
    engine.RunSeconds(2.9f);
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE(engine.RunUntil([&] { return result.has_value(); }, 0.5f));
    EXPECT_FALSE(*result);
    EXPECT_NEAR(eng::Time::GameTime(), 3.0f, 0.05f);
}

// Here the cover is removed and the end callback runs before the outcome callback, so the outcome
// finds the check already finished. CheckConnection reports its outcome first.
TEST_F(ConnectionCheckerTest, SingleCheckEndsBeforeCallingTheOutcome) {
    struct Case {
        std::optional<float> answerAfter;
        const char* outcome;
    };
    const Case cases[] = {{0.0f, "on connected"}, {std::nullopt, "on disconnected"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        // Both cases run on the same checker and list, so the first case's entries must go before
        // the second is compared.
        events.clear();
        probe->answerAfter = c.answerAfter;
        eng::RoutineHandle h = checker->StartRoutine(
            checker->SingleConnectionCheck([this] { events.push_back("on connected"); },
                                           [this] { events.push_back("on disconnected"); }, true,
                                           [this] { events.push_back("end"); }));
        // Waits for the routine itself to finish. The 4 s limit has to exceed the 3 s default
        // time-out, which the unanswered case uses up in full.
        ASSERT_TRUE(engine.RunUntil([&] { return !h.IsRunning(); }, 4.0f));
        EXPECT_EQ(events,
                  (std::vector<std::string>{"loading on", "loading off", "end", c.outcome}));
    }
}

TEST_F(ConnectionCheckerTest, DisplayNoConnectionShowsThePanel) {
    checker->DisplayNoConnection();
    EXPECT_TRUE(panel->activeSelf());

    eng::LogCapture log;
    // Clears the checker's reference, so that the second call has no panel to show.
    checker->NoNetworkPanel.Reset();
    checker->DisplayNoConnection();  // nothing to show: said, not a crash
    EXPECT_TRUE(log.Contains("NoNetworkPanel", eng::LogLevel::Warning));
}

TEST_F(ConnectionCheckerTest, AutoCheckShowsThePanelAndReloadsOnlyWhenItShows) {
    // Sets the rhythm the rest of the test counts on: with pings answered at once, checks fall at
    // 0, 2 and 4 s, and the next is due at 6 s, after the first run ends at 5 s.
    checker->DelayBeforeChecks = 2.0f;
    probe->answerAfter = 0.0f;
    checker->StartAutoChecker();
    engine.RunSeconds(5.0f);  // checks at 0, 2 and 4 s
    EXPECT_EQ(probe->pinged.size(), 3u);
    EXPECT_EQ(checker->reloads, 0);  // connected, panel hidden: nothing changes
    EXPECT_FALSE(panel->activeSelf());

    probe->answerAfter.reset();  // the network goes away
    // The check at 6 s now fails at about 6.5 s, inside the run that ends at 7 s. With the default
    // of 3 s it would fail only at about 9 s and the panel would still be hidden below.
    checker->MaxPingTimeout = 0.5f;
    engine.RunSeconds(2.0f);
    EXPECT_TRUE(panel->activeSelf());
    // Losing the connection shows the panel but does not reload; the reload belongs to the first
    // connected check made while the panel is up.
    EXPECT_EQ(checker->reloads, 0);

    probe->answerAfter = 0.0f;  // and comes back
    // The run stops as soon as a reload is counted, so the next line checks that this one recovery
    // asked for a single reload.
    ASSERT_TRUE(engine.RunUntil([&] { return checker->reloads > 0; }, 3.0f));
    EXPECT_EQ(checker->reloads, 1);
}

TEST_F(ConnectionCheckerTest, PanelInsideAHiddenParentDoesNotCountAsShowing) {
    eng::GameObject* canvas = scene.CreateObject("Canvas");
    panel->transform().SetParent(&canvas->transform());
    // The panel's own flag is on throughout and only the parent changes. The first call must
    // therefore judge by whether the panel is really visible, not by its own flag.
    panel->SetActive(true);
    canvas->SetActive(false);
    checker->OnConnectedDefaultBehavior();
    EXPECT_EQ(checker->reloads, 0);
    canvas->SetActive(true);
    checker->OnConnectedDefaultBehavior();
    EXPECT_EQ(checker->reloads, 1);
}

TEST_F(ConnectionCheckerTest, WithoutAScreensControllerTheCoverIsSkippedWithAWarning) {
    eng::LogCapture log;
    // Uses the real class, whose SetLoadingActive is not overridden, in a scene where the test has
    // set up no screens controller.
    eng::GameObject* obj = scene.CreateObject("PlainChecker");
    auto* plain = obj->AddComponent<ConnectionChecker>();
    plain->probe = probe;
    plain->ipToCheck = "content.example.org";
    bool done = false;
    // `done` takes the reported value, so the expectation below holds only if the callback ran
    // within the first frame and said connected. The missing cover must not stop the check.
    plain->StartRoutine(plain->CheckConnection([&](bool ok) { done = ok; }, true));
    EXPECT_TRUE(done);
    EXPECT_TRUE(log.Contains("loading cover", eng::LogLevel::Warning));
}

// ---------------------------------------------------------------- the system probe

TEST(SystemNetworkProbeTest, LoopbackAnswersAndABadAddressNeverDoes) {
    eng::SystemNetworkProbe probe;
    // Runs the same ping with ICMP allowed and with TCP alone, as both ways must reach an answer
    // on loopback.
    for (bool icmp : {true, false}) {
        SCOPED_TRACE(icmp ? "icmp allowed" : "tcp only");
        eng::SystemNetworkProbe p(eng::SystemProbeOptions{.allowIcmp = icmp});
        auto ping = p.StartPing("127.0.0.1");
        // These pings run in real time without the engine, so the test polls against a steady
        // clock that changes to the system time cannot move.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ping->isDone() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(ping->isDone());
        EXPECT_GE(ping->time(), 0);
    }

    eng::LogCapture log;
    // Text that is no host still yields a ping object, so callers can poll it as usual: it reads
    // as not done, with a time of -1, and the error is already logged when StartPing returns.
    auto bad = probe.StartPing("not-an-address; rm -rf /");
    EXPECT_FALSE(bad->isDone());
    EXPECT_EQ(bad->time(), -1);
    EXPECT_TRUE(log.Contains("is not a host or an address", eng::LogLevel::Error));
}

// The content server's own host: a name looked up off the frame, with the port of its address.
TEST(SystemNetworkProbeTest, AHostNameWithAPortIsLookedUpAndAnswers) {
    // ICMP has no ports, so it is turned off to make the probe use the port given in the address.
    eng::SystemNetworkProbe probe(eng::SystemProbeOptions{.allowIcmp = false});
    auto ping = probe.StartPing("localhost:9");  // nothing listens: a refusal is an answer too
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ping->isDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(ping->isDone());

    eng::LogCapture log;
    // In turn: port zero, a port above 65535, a port with a stray letter, an unclosed IPv6
    // bracket, a missing host, and a space in the name.
    for (const char* bad : {"host:0", "host:70000", "host:8x", "[::1", ":80", "a b"}) {
        auto p = probe.StartPing(bad);
        EXPECT_FALSE(p->isDone()) << bad;
    }
    // One error for each address in the list above; the number must change along with the list.
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 6u);
}

// ---------------------------------------------------------------- network time

std::time_t Utc(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    // `tm` counts years from 1900 and months from 0, so March 2025 is stored as 125 and 2.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm reads the fields as UTC. mktime would apply the machine's time zone and make the
    // expected values differ from place to place.
    return timegm(&tm);
}

TEST(HttpDateTest, OnlyTheExactFormatIsRead) {
    struct Case {
        const char* text;
        std::optional<std::time_t> expected;
    };
    // The 30 February case carries the weekday of 2 March 2025, the date it would roll over to. A
    // parser that normalised the date and compared only the weekday would accept it, so the day
    // must be checked against the month.
    const Case cases[] = {
        {"Mon, 03 Mar 2025 09:05:00 GMT", Utc(2025, 3, 3, 9, 5, 0)},
        {"Sat, 29 Feb 2020 23:59:59 GMT", Utc(2020, 2, 29, 23, 59, 59)},
        {"Mon, 03 Mar 2025 09:05:00", std::nullopt},      // no GMT
        {"Mon, 3 Mar 2025 09:05:00 GMT", std::nullopt},   // one-digit day
        {"Tue, 03 Mar 2025 09:05:00 GMT", std::nullopt},  // wrong day name
        {"Mon, 03 mar 2025 09:05:00 GMT", std::nullopt},  // month case
        {"Sun, 30 Feb 2025 09:05:00 GMT", std::nullopt},  // no such date
        {"Mon, 03 Mar 2025 24:05:00 GMT", std::nullopt},
        {"Mon, 03 Mar 2025 09:05:00 UTC", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = ParseHttpDate(c.text);
        // Must be an ASSERT: it ends the test on a mismatch, so the block below cannot dereference
        // an empty `expected`.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            EXPECT_EQ(std::chrono::system_clock::to_time_t(*parsed), *c.expected);
        }
    }
}

// Runs FetchNetworkTime against a local server. The HTTP service is added to the engine first, and
// the routine lives on a plain component that exists only to own it.
class NetworkTimeTest : public test::EngineTest {
protected:
    eng::HttpService& http = engine.EmplaceSystem<eng::HttpService>();
    test::LoopbackServer server;
    eng::GameObject* obj = scene.CreateObject("Time");
    test::Probe* owner = obj->AddComponent<test::Probe>();

    // The outer optional says whether the callback ran before the deadline, the inner one whether
    // it was given a time. A test must check the outer one before it reads the inner. The server
    // has to be started first, as its address is used here.
    std::optional<std::optional<std::chrono::system_clock::time_point>> Fetch(
        const std::string& path) {
        std::optional<std::optional<std::chrono::system_clock::time_point>> got;
        owner->StartRoutine(FetchNetworkTime(server.Url(path), [&](auto t) { got = t; }));
        RunUntilAnswered([&] { return got.has_value(); });
        return got;
    }
    // The server answers in wall-clock time: real frames with a small sleep.
    void RunUntilAnswered(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // Stepping the engine lets the routine move on, while the sleep gives the server real
            // time to answer.
            engine.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(NetworkTimeTest, DateHeaderOfTheAnswerGivesTheTime) {
    const std::time_t when = Utc(2025, 3, 3, 9, 5, 0);
    server.Get("/", [&](const auto&, auto& res) {
        res.set_header("Date", test::LoopbackServer::HttpDate(when));
        res.set_content("ok", "text/plain");
    });
    // Turns off the server's own Date header, so "/" carries just the one set by its handler and
    // "/nodate" has none.
    server.SetAutoDate(false);
    server.Get("/nodate", [](const auto&, auto& res) { res.set_content("ok", "text/plain"); });
    ASSERT_TRUE(server.Start());

    eng::LogCapture log;
    auto got = Fetch("/");
    ASSERT_TRUE(got.has_value());
    ASSERT_TRUE(got->has_value());
    EXPECT_EQ(std::chrono::system_clock::to_time_t(**got), when);
    // The expected text is built with the same formatter, so the check does not depend on the
    // machine's time zone.
    EXPECT_TRUE(log.Contains("Time Fetched: " + FormatLocalTime(**got)));

    // An answer that arrives without a date still runs the callback, with an empty time and a
    // warning.
    got = Fetch("/nodate");
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->has_value());
    EXPECT_TRUE(log.Contains("no Date header", eng::LogLevel::Warning));
}

TEST_F(NetworkTimeTest, FailedRequestHandsOverNothing) {
    eng::LogCapture log;
    std::optional<std::optional<std::chrono::system_clock::time_point>> got;
    // The fixture's server is not started here; the request goes to a port with no listener, so it
    // fails before any response exists. The callback must still run, or a caller waiting for it
    // would hang.
    owner->StartRoutine(FetchNetworkTime(
        "http://127.0.0.1:" + std::to_string(test::LoopbackServer::UnusedPort()) + "/",
        [&](auto t) { got = t; }));
    RunUntilAnswered([&] { return got.has_value(); });
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->has_value());
    EXPECT_TRUE(log.Contains("Network time", eng::LogLevel::Warning));
}

}  // namespace
}  // namespace pelko

// The game contacts only the hosts it was given: the content server by default, the
// configuration's or the command line's when set, and none for the bundled content.
TEST(NetworkHostsTest, TheContentServerUnlessAnotherHostIsConfigured) {
    // The columns follow the order of precedence from lowest to highest: the content address, then
    // the configuration, then the command line. The last two hold the expected result.
    struct Case {
        const char* name;
        const char* contentBase;
        const char* configHost;
        const char* configTime;
        const char* optionHost;
        const char* optionTime;
        const char* probeHost;
        const char* timeSource;
    };
    // The probe host is the content address without scheme and path. https without a port gives
    // 443, an explicit port such as 8080 is kept, and an IPv6 host keeps its brackets. The time
    // source is the content address as it stands. The two are settled separately: in the last row
    // a configured time source is used although the content is bundled.
    const Case cases[] = {
        {"bundled content", "file:///opt/pelko/content/", "", "", "", "", "", ""},
        {"https server", "https://quiz.example.org/pelko/", "", "", "", "", "quiz.example.org:443",
         "https://quiz.example.org/pelko/"},
        {"http server with a port", "http://10.0.0.5:8080/c/", "", "", "", "", "10.0.0.5:8080",
         "http://10.0.0.5:8080/c/"},
        {"an IPv6 server", "http://[::1]:9000/", "", "", "", "", "[::1]:9000",
         "http://[::1]:9000/"},
        {"configured hosts", "https://quiz.example.org/", "probe.example.org",
         "https://time.example.org/", "", "", "probe.example.org", "https://time.example.org/"},
        {"the command line wins", "https://quiz.example.org/", "probe.example.org",
         "https://time.example.org/", "lan-host:22", "http://lan-host/", "lan-host:22",
         "http://lan-host/"},
        {"bundled content with a configured time", "file:///c/", "", "https://t.example/", "", "",
         "", "https://t.example/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pelko::QuizSceneOptions o;
        o.contentBase = c.contentBase;
        o.probeHost = c.optionHost;
        o.networkTimeSource = c.optionTime;
        pelko::GameData data;
        data.connectivityHost = c.configHost;
        data.networkTimeSource = c.configTime;
        const pelko::NetworkHosts h = pelko::ResolveNetworkHosts(o, data);
        EXPECT_EQ(h.probeHost, c.probeHost);
        EXPECT_EQ(h.timeSource, c.timeSource);
    }
}
