// GameManager::now(): the network time once fetched, the device clock before, never a wait.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/HttpService.h"
#include "engine/platform/Runtime.h"
#include "game/core/GameManager.h"
#include "support/LoopbackServer.h"

namespace {

TEST(GameManagerNow, FollowsTheServersDateOnceFetchedAndTheDeviceClockBefore) {
    pelko::test::LoopbackServer server;
    server.Get("/time", [](const auto&, auto& res) {
        res.set_header("Date", "Mon, 03 Mar 2025 09:05:00 GMT");
        res.set_content("ok", "text/plain");
    });
    ASSERT_TRUE(server.Start());
    eng::RuntimeOptions o;
    eng::Runtime runtime(o);
    auto* gm = runtime.engine().GetScene().CreateObject("gm")->AddComponent<pelko::GameManager>();
    gm->networkTimeSource = server.Url("/time");
    runtime.engine().Step();  // the manager's start (a reset) has run, as in the game

    auto before = std::chrono::system_clock::now();
    gm->RefreshNetworkTime();
    // Asking does not wait: the device clock answers until the server has.
    EXPECT_FALSE(gm->nowIsNetworkTime());
    EXPECT_GE(gm->now(), before);
    // The server answers in wall-clock time: frames alone can outrun it on a busy machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!gm->nowIsNetworkTime() && std::chrono::steady_clock::now() < deadline) {
        runtime.engine().Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(gm->nowIsNetworkTime());
    auto t = std::chrono::system_clock::to_time_t(gm->now());
    std::tm utc{};
    gmtime_r(&t, &utc);
    EXPECT_EQ(utc.tm_year + 1900, 2025);
    EXPECT_EQ(utc.tm_mon, 2);
    EXPECT_EQ(utc.tm_mday, 3);
    EXPECT_EQ(utc.tm_hour, 9);
}

TEST(GameManagerNow, AFailedFetchKeepsTheDeviceClock) {
    pelko::test::LoopbackServer server;
    server.SetAutoDate(false);
    server.Get("/time", [](const auto&, auto& res) { res.set_content("no date", "text/plain"); });
    ASSERT_TRUE(server.Start());
    eng::Runtime runtime(eng::RuntimeOptions{});
    auto* gm = runtime.engine().GetScene().CreateObject("gm")->AddComponent<pelko::GameManager>();
    gm->networkTimeSource = server.Url("/time");
    runtime.engine().Step();
    gm->RefreshNetworkTime();
    runtime.engine().RunSeconds(2.0f);
    EXPECT_FALSE(gm->nowIsNetworkTime());
    auto diff = std::chrono::system_clock::now() - gm->now();
    EXPECT_LT(std::chrono::abs(diff), std::chrono::seconds(5));
}

}  // namespace
