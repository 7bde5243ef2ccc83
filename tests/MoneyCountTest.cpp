/*
 * Pins down an amount of money kept as a mantissa and a letter suffix, where each suffix step
 * stands for a factor of 1000. The first tests fix the order of the suffixes, and the later ones
 * build on it: setting a value divides by 1000 and steps the suffix, comparison ranks the suffix
 * before the mantissa, and arithmetic brings two amounts to a common step. Bad input is reported
 * through the log, so those tests open a log capture before the call they check.
 */
#include "game/core/MoneyCount.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace pelko {
namespace {

// Shared by the errors for invalid suffix characters and for non-finite amounts.
constexpr const char* kBad = "Incorrect Money Value";

// Power 0 has no suffix, powers 1 to 26 have one letter each, and anything outside that range,
// negative powers included, gives "Z".
TEST(MoneyCountSuffix, PowToStringValueFollowsTheSequence) {
    struct Case {
        int pow;
        const char* suffix;
    };
    const Case cases[] = {{0, ""},   {1, "K"},  {2, "M"},  {3, "B"},   {4, "T"},  {5, "A"},
                          {6, "C"},  {13, "J"}, {14, "L"}, {15, "N"},  {20, "S"}, {21, "U"},
                          {26, "Z"}, {27, "Z"}, {-1, "Z"}, {1000, "Z"}};
    for (const Case& c : cases) EXPECT_EQ(MoneyCount::PowToStringValue(c.pow), c.suffix) << c.pow;
}

// Single letters follow the money order K, M, B, T, A, C and so on, while longer suffixes count in
// plain alphabetical order: "A" goes to "C", but "AA" goes to "AB". A trailing Z turns into A and
// carries to the left, so "AZ" becomes "BA", and when all letters are Z the suffix grows by one,
// as in "ZZ" to "AAA".
TEST(MoneyCountSuffix, NextStringValueStepsAndCarries) {
    struct Case {
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"", "K"},    {"K", "M"},   {"M", "B"},   {"B", "T"},    {"T", "A"},     {"A", "C"},
        {"C", "D"},   {"I", "J"},   {"J", "L"},   {"L", "N"},    {"N", "O"},     {"R", "S"},
        {"S", "U"},   {"U", "V"},   {"Y", "Z"},   {"Z", "AA"},   {"AA", "AB"},   {"AJ", "AK"},
        {"AK", "AL"}, {"AS", "AT"}, {"AZ", "BA"}, {"ZZ", "AAA"}, {"AZZ", "BAA"}, {"ZZZ", "AAAA"},
    };
    eng::LogCapture log;
    for (const Case& c : cases) EXPECT_EQ(MoneyCount::NextStringValue(c.from), c.to) << c.from;
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 0u);
}

// The walk runs from the last character to the left and stops once a letter has advanced. In "Z1"
// the 1 is logged and kept, then Z wraps to A and a new A goes in front, giving "AA1".
TEST(MoneyCountSuffix, NextStringValueLogsEachInvalidCharacterItWalksOver) {
    struct Case {
        const char* from;
        const char* to;
        size_t errors;
    };
    const Case cases[] = {
        {"a", "a", 1},    // nothing to advance: unchanged
        {"Aa", "Ba", 1},  // skipped, then the letter before it advances
        {"?!", "?!", 2},
        {"1Z", "1Z", 1},  // the carry runs into an invalid first character: unchanged
        {"Z1", "AA1", 1},
    };
    for (const Case& c : cases) {
        eng::LogCapture log;
        EXPECT_EQ(MoneyCount::NextStringValue(c.from), c.to) << c.from;
        EXPECT_EQ(log.Count(eng::LogLevel::Error), c.errors) << c.from;
        EXPECT_TRUE(log.Contains(kBad, eng::LogLevel::Error)) << c.from;
    }
}

// Step 0 is the empty suffix, and the steps number the suffixes without gaps. One, two and three
// letters end at steps 26, 702 and 18278, so 20000 steps reach well into four letters. ASSERT
// stops at the first mismatch instead of reporting thousands.
TEST(MoneyCountSuffix, StepsAndSuffixesAreInverseAndAgreeWithNextStringValue) {
    for (std::int64_t step = 0; step < 20000; ++step) {
        std::string s = MoneyCount::StepToSuffix(step);
        ASSERT_EQ(MoneyCount::SuffixStep(s), step) << s;
        ASSERT_EQ(MoneyCount::NextStringValue(s), MoneyCount::StepToSuffix(step + 1)) << s;
        // Beyond 26 the two differ by design: PowToStringValue stays at "Z" while StepToSuffix
        // goes on to "AA".
        if (step <= 26) {
            ASSERT_EQ(s, MoneyCount::PowToStringValue(static_cast<int>(step)));
        }
    }
    // 26 single letters come first, so "AA" is 27; the 676 pairs then end at 26 + 676 = 702.
    EXPECT_EQ(MoneyCount::SuffixStep("AA"), 27);
    EXPECT_EQ(MoneyCount::SuffixStep("ZZ"), 702);
    // -1 marks a suffix that has no step, either for an invalid character or because the step
    // would not fit.
    EXPECT_EQ(MoneyCount::SuffixStep("k"), -1);
    EXPECT_EQ(MoneyCount::SuffixStep(std::string(20, 'Z')), -1);  // beyond 64 bits
}

// Division starts at exactly 1000 and each one advances the suffix, so 3e18 takes six divisions
// and ends at "C". Negative amounts are left undivided.
TEST(MoneyCountValue, SettingNumValueNormalisesBelowAThousand) {
    struct Case {
        double value;
        const char* startSuffix;
        double mantissa;
        const char* suffix;
    };
    const Case cases[] = {
        {1500000.0, "", 1.5, "M"}, {999.0, "", 999.0, ""},     {1000.0, "", 1.0, "K"},
        {5000.0, "K", 5.0, "M"},   {-5000.0, "", -5000.0, ""}, {2.5e9, "", 2.5, "B"},
        {3e18, "", 3.0, "C"},      {1000.0, "Z", 1.0, "AA"},
    };
    for (const Case& c : cases) {
        // The suffix has to be in place first, because SetNumValue steps on from the one already
        // stored: 5000 on "K" becomes 5 "M".
        MoneyCount m{std::string(c.startSuffix)};
        m.SetNumValue(c.value);
        EXPECT_DOUBLE_EQ(m.NumValue(), c.mantissa) << c.value;
        EXPECT_EQ(m.StringValue(), c.suffix) << c.value;
    }
}

// Dividing infinity by 1000 leaves infinity, so it could never be brought below a thousand. The
// final comparison would also fail if NaN had been stored, since NaN equals nothing.
TEST(MoneyCountValue, NonFiniteAmountIsRefusedAndKeepsTheOldValue) {
    MoneyCount m(250, "K");
    eng::LogCapture log;
    m.SetNumValue(std::numeric_limits<double>::infinity());
    m.SetNumValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains(kBad, eng::LogLevel::Error));
    EXPECT_EQ(m, MoneyCount(250, "K"));
}

// Both "k" and "1" are logged, "M" is not, and the text is still stored whole. The log is then
// cleared so that the second count covers the valid suffix alone.
TEST(MoneyCountValue, InvalidSuffixCharactersAreLoggedOnceEachAndStored) {
    eng::LogCapture log;
    MoneyCount m{std::string("k1M")};
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains(kBad, eng::LogLevel::Error));
    EXPECT_EQ(m.StringValue(), "k1M");
    EXPECT_DOUBLE_EQ(m.NumValue(), 0.0);

    log.Clear();
    m.SetStringValue("AB");
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 0u);
}

TEST(MoneyCountValue, ConstructorsAndSetters) {
    MoneyCount empty;
    EXPECT_DOUBLE_EQ(empty.NumValue(), 0.0);
    EXPECT_EQ(empty.StringValue(), "");

    MoneyCount plain(1500000);
    EXPECT_DOUBLE_EQ(plain.NumValue(), 1.5);
    EXPECT_EQ(plain.StringValue(), "M");

    MoneyCount suffixOnly{std::string("B")};
    EXPECT_DOUBLE_EQ(suffixOnly.NumValue(), 0.0);
    EXPECT_EQ(suffixOnly.StringValue(), "B");

    MoneyCount both(5, "M");
    EXPECT_DOUBLE_EQ(both.NumValue(), 5.0);
    EXPECT_EQ(both.StringValue(), "M");

    // The given suffix replaces the one the normalisation produced.
    MoneyCount replaced(1500, "B");
    // 1500 is first normalised to 1.5 with "K", then "B" takes the place of that "K"; the mantissa
    // is not rescaled to match.
    EXPECT_DOUBLE_EQ(replaced.NumValue(), 1.5);
    EXPECT_EQ(replaced.StringValue(), "B");

    MoneyCount m(7, "T");
    // The suffix passed in is final here as well. SetNumValue(2500) on a stored "K" would carry to
    // "M" instead.
    m.SetValue(2500, "K");
    EXPECT_DOUBLE_EQ(m.NumValue(), 2.5);
    EXPECT_EQ(m.StringValue(), "K");

    m.SetValueWithPower(7, 3);
    EXPECT_DOUBLE_EQ(m.NumValue(), 7.0);
    EXPECT_EQ(m.StringValue(), "B");
    // A power past the last single letter ends at "Z", as in PowToStringValue.
    m.SetValueWithPower(4, 40);
    EXPECT_EQ(m.StringValue(), "Z");
}

// Divides while the amount is at least 1000 and then rounds to one decimal, dropping a zero
// decimal. 999999 becomes 999.999 after one division and rounds to 1000, with no further carry.
// Negative amounts are printed in full, down to the smallest 64-bit value, whose negation would
// not fit the type.
TEST(MoneyCountFormat, ConvertMoney) {
    struct Case {
        std::int64_t amount;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1K"},
        {1250, "1.3K"},  // half rounds away from zero
        {1240, "1.2K"},
        {1500000, "1.5M"},
        {2000000000, "2B"},
        {999999, "1000K"},  // rounded after the last division
        {1000000000000000, "1A"},
        {std::numeric_limits<std::int64_t>::max(), "9.2C"},
        {-1, "-1"},
        {-5000, "-5000"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const Case& c : cases) EXPECT_EQ(MoneyCount::ConvertMoney(c.amount), c.text) << c.amount;
}

// Rounding affects the text alone and does not carry into the suffix, so 999.96 "B" prints as
// "1000B". Halves move away from zero on both sides, and a zero mantissa keeps its suffix.
TEST(MoneyCountFormat, ToStringHasAtMostOneDecimal) {
    struct Case {
        double mantissa;
        const char* suffix;
        const char* text;
    };
    const Case cases[] = {
        {1.5, "M", "1.5M"},    {2.0, "", "2"},     {12.25, "K", "12.3K"},
        {12.24, "K", "12.2K"}, {0.05, "", "0.1"},  {999.96, "B", "1000B"},
        {-0.25, "", "-0.3"},   {0.0, "AA", "0AA"}, {0.04, "", "0"},
    };
    for (const Case& c : cases) {
        MoneyCount m{std::string(c.suffix)};
        m.SetNumValue(c.mantissa);
        EXPECT_EQ(m.ToString(), c.text) << c.mantissa;
    }
}

TEST(MoneyCountCompare, EqualityNeedsSameMantissaAndSuffix) {
    EXPECT_TRUE(MoneyCount(5, "M").Equals(MoneyCount(5, "M")));
    EXPECT_TRUE(MoneyCount(5, "M") == MoneyCount(5, "M"));
    EXPECT_FALSE(MoneyCount(5, "M") == MoneyCount(5, "B"));
    EXPECT_FALSE(MoneyCount(5, "M") == MoneyCount(6, "M"));
    EXPECT_TRUE(MoneyCount(5, "M") != MoneyCount(5, "K"));
}

// Plain text order would fail several of these rows: "A" ranks above "T", and "AAA" above "ZZ". An
// invalid suffix has step -1, below the 0 of the empty suffix, so 1 beats 999 "k".
TEST(MoneyCountCompare, OrderFollowsTheSuffixSequenceThenTheMantissa) {
    struct Case {
        MoneyCount bigger;
        MoneyCount smaller;
    };
    eng::LogCapture log;  // the invalid suffix below logs
    const Case cases[] = {
        {MoneyCount(2, "B"), MoneyCount(900, "M")},
        {MoneyCount(1, "T"), MoneyCount(5, "M")},
        {MoneyCount(6, "M"), MoneyCount(5, "M")},
        {MoneyCount(1, "M"), MoneyCount(999, "K")},
        {MoneyCount(1, "A"), MoneyCount(999, "T")},
        {MoneyCount(1, "C"), MoneyCount(999, "A")},
        {MoneyCount(1, "L"), MoneyCount(999, "J")},
        {MoneyCount(1, "N"), MoneyCount(999, "L")},
        {MoneyCount(1, "U"), MoneyCount(999, "S")},
        {MoneyCount(1, "AA"), MoneyCount(999, "Z")},
        {MoneyCount(1, "AB"), MoneyCount(999, "AA")},
        {MoneyCount(1, "BA"), MoneyCount(5, "AZ")},
        {MoneyCount(1, "AAA"), MoneyCount(999, "ZZ")},
        {MoneyCount(1, ""), MoneyCount(999, "k")},  // an invalid suffix ranks below valid ones
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bigger.ToString() + " vs " + c.smaller.ToString());
        EXPECT_TRUE(c.bigger > c.smaller);
        EXPECT_TRUE(c.bigger >= c.smaller);
        EXPECT_TRUE(c.smaller < c.bigger);
        EXPECT_TRUE(c.smaller <= c.bigger);
        EXPECT_FALSE(c.smaller > c.bigger);
        EXPECT_FALSE(c.smaller >= c.bigger);
        EXPECT_FALSE(c.bigger < c.smaller);
        EXPECT_FALSE(c.bigger <= c.smaller);
    }
    // Reaches "B" through normalisation instead of a given suffix, and must compare the same way.
    MoneyCount two5B;
    two5B.SetNumValue(2.5e9);
    EXPECT_TRUE(two5B > MoneyCount(900, "M"));

    // With equal amounts the inclusive comparisons hold and the strict ones do not.
    MoneyCount a(7, "K");
    EXPECT_TRUE(a >= MoneyCount(7, "K"));
    EXPECT_TRUE(a <= MoneyCount(7, "K"));
    EXPECT_FALSE(a > MoneyCount(7, "K"));
    EXPECT_FALSE(a < MoneyCount(7, "K"));
}

TEST(MoneyCountArithmetic, AddAndSubtractCarryBetweenSuffixes) {
    // Sets the suffix before the mantissa. All mantissas passed in are below 1000, so the suffix
    // stays as given.
    auto amount = [](double mantissa, const char* suffix) {
        MoneyCount m{std::string(suffix)};
        m.SetNumValue(mantissa);
        return m;
    };
    struct Case {
        MoneyCount result;
        double mantissa;
        const char* suffix;
    };
    // The smaller suffix is scaled by 1000 for each step between the two, so 1 "K" plus 1 is 1.001
    // "K" in either order. A result below 1 steps back down: 1 "AA" minus 1 "Z" is 999 "Z". A zero
    // result drops its suffix.
    const Case cases[] = {
        {amount(500, "K") + amount(600, "K"), 1.1, "M"},
        {amount(999, "") + amount(1, ""), 1.0, "K"},
        {amount(1, "K") + amount(1, ""), 1.001, "K"},
        {amount(1, "") + amount(1, "K"), 1.001, "K"},
        {amount(999, "Z") + amount(1, "Z"), 1.0, "AA"},
        {amount(1, "ZZ") + amount(1, ""), 1.0, "ZZ"},  // far below the precision kept
        {amount(1, "M") - amount(500, "K"), 500.0, "K"},
        {amount(1, "AA") - amount(1, "Z"), 999.0, "Z"},
        {amount(2, "B") - amount(2, "B"), 0.0, ""},
        {amount(1, "K") - amount(2, "K"), 0.0, ""},  // coins never go below zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result.ToString());
        // Scaling by thousands leaves rounding errors in a double, so the mantissa is compared
        // with a tolerance and the suffix exactly.
        EXPECT_NEAR(c.result.NumValue(), c.mantissa, 1e-9);
        EXPECT_EQ(c.result.StringValue(), c.suffix);
    }
}

}  // namespace
}  // namespace pelko
