/*
 * Exercises the level-based formulas of CalculatorValues, and the float-to-integer conversions
 * beside them, as plain arithmetic with no scene or engine. Health, damage and the panel
 * multiplier grow linearly with level, while coin drops and prices are a first value raised to a
 * power that itself depends on the level. Each test fills a fresh CalculatorValues, either through
 * Values or field by field, and compares results exactly, apart from the multiplier. The expected
 * integers therefore pin down the precision of the intermediate steps as well as the formulas.
 */
#include "game/core/CalculatorFormulas.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace pelko {
namespace {

// Gives every first value the same number and every coefficient the same number, so one table row
// can drive several getters. Such a test can't tell whether a getter reads the wrong field, which
// is why separate tests set the fields to different numbers.
CalculatorValues Values(int first, float coefficient) {
    CalculatorValues v;
    v._firstBossHealth = first;
    v._healthIncreseCoefficient = coefficient;
    v._firstWeaponDamage = first;
    v._damageIncreseCoefficient = coefficient;
    v._firstBossValue = first;
    v._firstUpgradeValue = first;
    v._firstBulletValue = first;
    v._firstBottomPanelUpdateValue = first;
    v._coinsIncreseCoefficient = coefficient;
    v._bonusMultiplierIncreaseCoefficient = coefficient;
    return v;
}

// The result is first * (1 + coefficient * level), cut to an integer: 100 with 0.5 at level 3
// gives 250.
TEST(CalculatorFormulas, HealthAndDamageTruncateTowardZeroInSinglePrecision) {
    struct Case {
        int first;
        float coefficient;
        int level;
        int expected;
    };
    const Case cases[] = {
        {100, 0.5f, 0, 100},  {100, 0.5f, 1, 150},  {100, 0.5f, 3, 250}, {3, 0.5f, 1, 4},  // 4.5
        {3, -1.5f, 1, -1},     // -1.5 goes toward zero, not down
        {100, 0.1f, 11, 209},  // 209.99998 in float; double arithmetic would give 210
        {30, 0.1f, 11, 62},   {100, 0.2f, 16, 419}, {0, 3.0f, 7, 0},
    };
    for (const Case& c : cases) {
        CalculatorValues v = Values(c.first, c.coefficient);
        EXPECT_EQ(v.getHealth(c.level), c.expected) << c.first << " " << c.level;
        EXPECT_EQ(v.getDamage(c.level), c.expected) << c.first << " " << c.level;
    }
}

TEST(CalculatorFormulas, HealthAndDamageUseTheirOwnFields) {
    CalculatorValues v;
    v._firstBossHealth = 200;
    v._healthIncreseCoefficient = 1.0f;
    v._firstWeaponDamage = 10;
    v._damageIncreseCoefficient = 0.5f;
    // Health is 200 * (1 + 1.0 * 2) = 600 and damage is 10 * (1 + 0.5 * 2) = 20, so swapping
    // either field changes a result.
    EXPECT_EQ(v.getHealth(2), 600);
    EXPECT_EQ(v.getDamage(2), 20);
}

TEST(CalculatorFormulas, HugeResultsSaturateInsteadOfOverflowing) {
    CalculatorValues v = Values(std::numeric_limits<int>::max(), 1000.0f);
    EXPECT_EQ(v.getHealth(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    EXPECT_EQ(v.getHealth(std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
    // NaN has no nearest integer and a plain cast of it is undefined, so the conversions must
    // settle on 0.
    EXPECT_EQ(TruncateToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(TruncateToInt64(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TruncateToInt64(-1e30), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(TruncateToInt64(-2.9), -2);
}

TEST(CalculatorFormulas, BottomPanelMultiplier) {
    CalculatorValues v;
    v._bonusMultiplierIncreaseCoefficient = 0.25f;
    EXPECT_FLOAT_EQ(v.getBottomPanelMultiplier(0), 1.0f);
    EXPECT_FLOAT_EQ(v.getBottomPanelMultiplier(4), 2.0f);
    // The multiplier is 1 + coefficient * level with no floor at 1: 1 + 0.25 * -2 = 0.5.
    EXPECT_FLOAT_EQ(v.getBottomPanelMultiplier(-2), 0.5f);
}

// The value is first ^ ((level + 1) ^ coefficient), truncated; the + 1 makes level 0 yield the
// first value itself.
TEST(CalculatorFormulas, CoinDropsAndPricesArePowersOfPowers) {
    struct Case {
        int first;
        float coefficient;
        int level;
        std::int64_t expected;
    };
    const Case cases[] = {
        {10, 1.0f, 0, 10},     // 10 ^ (1 ^ 1)
        {10, 1.0f, 2, 1000},   // 10 ^ 3
        {10, 2.0f, 1, 10000},  // 10 ^ (2 ^ 2)
        {10, 0.5f, 3, 100},    // 10 ^ (4 ^ 0.5)
        {2, 0.5f, 1, 2},       // 2 ^ 1.414 = 2.66, truncated
        {1, 5.0f, 50, 1},
        {0, 1.0f, 4, 0},
        {10, 3.0f, 100, std::numeric_limits<std::int64_t>::max()},  // beyond 64 bits: saturated
        {-2, 0.5f, 1, 0},  // a negative base to a fractional power has no value
    };
    for (const Case& c : cases) {
        CalculatorValues v = Values(c.first, c.coefficient);
        EXPECT_EQ(v.getCoinDropCount(c.level), c.expected) << c.first << " " << c.level;
        EXPECT_EQ(v.getUpgradePrice(c.level), c.expected) << c.first << " " << c.level;
        EXPECT_EQ(v.getBulletPrice(c.level, 3, 9), c.expected) << c.first << " " << c.level;
        EXPECT_EQ(v.getBottomPanelPrice(c.level), c.expected) << c.first << " " << c.level;
    }
}

TEST(CalculatorFormulas, BulletAndPanelPricesRoundTheInnerPowerToSinglePrecision) {
    CalculatorValues v = Values(5, 1.1f);
    // The exponent is 7 ^ 1.1, about 8.5037. Rounding it to float before the outer power moves the
    // result by less than one unit, enough to turn 878679 into 878678, so changing the type of
    // that intermediate breaks one pair or the other.
    EXPECT_EQ(v.getCoinDropCount(6), 878679);
    EXPECT_EQ(v.getUpgradePrice(6), 878679);
    EXPECT_EQ(v.getBulletPrice(6, 0, 1), 878678);
    EXPECT_EQ(v.getBottomPanelPrice(6), 878678);
    // index and bulletsCount do not enter.
    EXPECT_EQ(v.getBulletPrice(6, 17, 400), v.getBulletPrice(6, 0, 0));
}

TEST(CalculatorFormulas, PricesUseTheirOwnFirstValues) {
    CalculatorValues v;
    v._coinsIncreseCoefficient = 1.0f;
    v._firstBossValue = 2;
    v._firstUpgradeValue = 3;
    v._firstBulletValue = 4;
    v._firstBottomPanelUpdateValue = 5;
    // Level 1 with coefficient 1 gives the exponent 2, so each expected price is the square of its
    // own first value.
    EXPECT_EQ(v.getCoinDropCount(1), 4);
    EXPECT_EQ(v.getUpgradePrice(1), 9);
    EXPECT_EQ(v.getBulletPrice(1, 0, 0), 16);
    EXPECT_EQ(v.getBottomPanelPrice(1), 25);
}

TEST(CalculatorFormulas, TopLevelDoesNotOverflowTheNextLevel) {
    CalculatorValues v = Values(1, 1.0f);
    // Adding 1 to the largest int would be signed overflow if done in int. A base of 1 keeps the
    // expected result at 1 however large the exponent becomes.
    EXPECT_EQ(v.getCoinDropCount(std::numeric_limits<int>::max()), 1);
    EXPECT_EQ(v.getBulletPrice(std::numeric_limits<int>::max(), 0, 0), 1);
}

// A space goes before each full group of three digits, the leftmost included, so a non-empty input
// whose length is a multiple of three starts with a space.
TEST(CalculatorFormulas, InsertSpacesGroupsInThreesFromTheRight) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"1", "1"},
        {"12", "12"},
        {"123", " 123"},
        {"1234", "1 234"},
        {"12345", "12 345"},
        {"123456", " 123 456"},
        {"1234567", "1 234 567"},
        {"9223372036854775807", "9 223 372 036 854 775 807"},
    };
    for (const Case& c : cases) EXPECT_EQ(CalculatorValues::InsertSpaces(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace pelko
