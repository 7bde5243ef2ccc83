/*
 * Checks a seeded generator for the bounds of its integer and float ranges, for points within the
 * unit circle and ball, and for streams that repeat with the seed. Each test builds its own
 * generators, so no test's draws shift another's.
 */
#include <glm/geometric.hpp>
#include <set>

#include <gtest/gtest.h>

#include "engine/core/Random.h"

using eng::Random;

TEST(Random, IntegerRangeExcludesItsUpperBound) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(r.Range(4, 4), 4);  // empty range
    // Bounds the wrong way round give back the first one.
    EXPECT_EQ(r.Range(5, 1), 5);
    int wide = r.Range(INT32_MIN, INT32_MAX);  // span beyond int must not overflow
    EXPECT_LT(wide, INT32_MAX);
}

TEST(Random, FloatRangeIncludesBothEnds) {
    Random r(11);
    // Started at the opposite ends, so the first draw replaces both.
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float w = r.Range(-3.0f, 3.0f);
        ASSERT_GE(w, -3.0f);
        ASSERT_LE(w, 3.0f);
    }
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1.0f - 1e-4f);
    EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, PointsInsideUnitCircleAndBall) {
    Random r(3);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LE(glm::length(r.InsideUnitCircle()), 1.0f);
        EXPECT_LE(glm::length(r.InsideUnitSphere()), 1.0f);
    }
}

TEST(Random, SameSeedSameStream) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        // One difference is enough, since two streams may agree on single draws.
        differs |= x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
}
