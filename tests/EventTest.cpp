/*
 * Checks that an event calls its listeners in the order they were added, drops those that are
 * removed or whose owner is gone, and copes with listeners added or removed while it is calling
 * them.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Event.h"

using eng::Event;

TEST(Event, InvokesInOrderAndRemoves) {
    Event<int> e;
    std::vector<int> calls;
    auto a = e.AddListener([&](int v) { calls.push_back(v * 1); });
    e.AddListener([&](int v) { calls.push_back(v * 10); });
    e.Invoke(2);
    e.RemoveListener(a);
    e.Invoke(3);
    EXPECT_EQ(calls, (std::vector<int>{2, 20, 30}));
    e.RemoveAllListeners();
    e.Invoke(4);
    EXPECT_EQ(calls.size(), 3u);
}

TEST(Event, ListenerOfADeadOwnerIsDropped) {
    Event<> e;
    int calls = 0;
    auto owner = std::make_shared<int>(0);
    e.AddListener([&] { ++calls; }, owner);
    e.Invoke();
    owner.reset();
    e.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(e.Empty());
}

TEST(Event, ListenersChangedDuringInvokeAreSafe) {
    Event<> e;
    std::vector<int> calls;
    // Declared ahead of the first listener, which captures it by reference: the id is known only
    // once the second listener has been added.
    eng::ListenerId second = 0;
    e.AddListener([&] {
        calls.push_back(1);
        e.RemoveListener(second);             // removed ones stop at once
        e.AddListener([&] { calls.push_back(3); });  // added ones wait for the next call
    });
    second = e.AddListener([&] { calls.push_back(2); });
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1}));
}
