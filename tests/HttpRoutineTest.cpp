// Requests awaited inside routines while the engine runs frames.
#include <chrono>
#include <thread>

#include "engine/net/HttpService.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"

using namespace eng;
using pelko::test::EngineTest;
using pelko::test::LoopbackServer;
using pelko::test::Probe;

namespace {

// The address is taken by value so the coroutine frame owns it while the request is awaited. Both
// results go out through references, so the caller's variables must outlive the routine. frameDone
// is set last: once it has changed, out already holds the request.
Routine Fetch(std::string url, std::shared_ptr<HttpRequest>& out, long& frameDone) {
    out = co_await HttpService::Get(std::move(url));
    frameDone = Time::FrameCount();
}

// Runs real frames with a small sleep, since the server answers in wall-clock time.
bool RunUntilDone(Engine& engine, const std::function<bool()>& done, int maxFrames = 5000) {
    // done is asked before a step, so a condition that already holds runs no frame. With 5000
    // frames of at least 1 ms, the default waits at least 5 seconds before giving up.
    for (int i = 0; i < maxFrames && !done(); ++i) {
        engine.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace

class HttpRoutineTest : public EngineTest {
protected:
    void SetUp() override {
        server.Get("/doc.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("[\"ok T\"]", "application/json");
        });
        server.NeverAnswers("/hang");
        ASSERT_TRUE(server.Start());
        HttpSettings settings;
        // Read after Start(), and before the service is built from these settings.
        settings.contentBase = server.BaseUrl() + "/";
        settings.totalTimeoutMs = 300;
        http = &engine.EmplaceSystem<HttpService>(settings);
        probe = scene.CreateObject("loader")->AddComponent<Probe>();
    }

    LogCapture capture;
    LoopbackServer server;
    HttpService* http = nullptr;
    Probe* probe = nullptr;
};

TEST_F(HttpRoutineTest, RoutineResumesWithTheAnswer) {
    std::shared_ptr<HttpRequest> req;
    long doneAt = -1;
    probe->StartRoutine(Fetch("doc.json", req, doneAt));  // relative to the content base
    ASSERT_TRUE(RunUntilDone(engine, [&] { return doneAt >= 0; }));
    EXPECT_FALSE(req->isNetworkError);
    EXPECT_EQ(req->status, 200);
    EXPECT_EQ(req->body, "[\"ok T\"]");
    EXPECT_TRUE(req->Header("Date").has_value());
}

TEST_F(HttpRoutineTest, HungServerEndsAtTimeOutWhileFramesKeepRunning) {
    std::shared_ptr<HttpRequest> req;
    long doneAt = -1;
    long start = Time::FrameCount();
    int otherSteps = 0;
    probe->StartRoutine(Fetch("hang", req, doneAt));
    // The lambda object dies at the end of this statement while its coroutine lives on, so the
    // counter comes in as a parameter; a capture would dangle.
    probe->StartRoutine([](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    }(otherSteps));
    ASSERT_TRUE(RunUntilDone(engine, [&] { return doneAt >= 0; }));
    EXPECT_TRUE(req->isNetworkError);
    // Leaves out the first letter to match both "Timed out" and "timed out".
    EXPECT_NE(req->error.find("imed out"), std::string::npos) << req->error;
    // At 1 ms a frame, a 300 ms time-out leaves room for many frames: none of them blocked.
    EXPECT_GT(doneAt - start, 20);
    EXPECT_GE(otherSteps, doneAt - start);
}

TEST_F(HttpRoutineTest, StoppedRoutineDropsItsRequestSafely) {
    std::shared_ptr<HttpRequest> req;
    long doneAt = -1;
    RoutineHandle h = probe->StartRoutine(Fetch("hang", req, doneAt));
    engine.RunFrames(3);
    probe->StopRoutine(h);
    // Three more frames give a stopped routine the chance to resume by mistake; doneAt still at -1
    // shows it did not get past its co_await.
    engine.RunFrames(3);
    EXPECT_EQ(doneAt, -1);
}
