// The portable decimal parser must read every number exactly as std::from_chars does where the
// standard library has it: the rigs and settings are the same numbers on every platform.
#include "engine/core/FromChars.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Every text goes through both types, so one entry can take different paths: "1e39" overflows a
// float but is an ordinary double. "16777217" is 2^24 + 1 and "9007199254740993" is 2^53 + 1, each
// halfway between two neighbouring values of float and of double. The last two entries are a pair
// for float: 1 + 2^-24 is an exact tie and rounds to even, 1.0, while the same digits with a
// far-off 1 behind them must round up.
const std::vector<std::string> kTexts = {
    "0",
    "-0",
    "1",
    "1.5",
    "-2.25",
    ".5",
    "5.",
    "-.5",
    "3.14159265358979323846",
    "1e10",
    "1E-3",
    "2.5e+2",
    "1e",
    "1e+",
    "1.5e-x",
    "12abc",
    "0x1p3",
    "0.1",
    "0.30000000000000004",
    "340282346638528859811704183484516925440",
    "3.4028236e38",
    "1e39",
    "1e-50",
    "1e400",
    "-1e400",
    "1e-400",
    "4.9e-324",
    "1.17549435e-38",
    "1e-45",
    "inf",
    "-Infinity",
    "INFx",
    "nan",
    "nan(123)",
    "nan(",
    "",
    "-",
    ".",
    "+1",
    " 1",
    "e5",
    "00012.50",
    "7,5",
    "16777217",
    "9007199254740993",
    "123456789012345678901234567890",
    "1.000000059604644775390625",
    "1.00000005960464477539062500001",
};

// Both outputs start at 42, so where the standard parser fails and leaves its value alone, ours
// has to leave it alone too.
template <class T>
void ExpectSameAsStandard(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    T ours = T(42), standard = T(42);
    auto a = eng::FromChars(first, last, ours);
    auto b = std::from_chars(first, last, standard);
    SCOPED_TRACE("\"" + text + "\"");
    EXPECT_EQ(a.ec, b.ec);
    EXPECT_EQ(a.ptr - first, b.ptr - first);
    // A NaN has many bit patterns, so only being NaN is compared. All other values are compared by
    // their bytes, which tells -0 from 0 where == would not.
    if (std::isnan(standard)) {
        EXPECT_TRUE(std::isnan(ours));
    } else {
        EXPECT_EQ(std::memcmp(&ours, &standard, sizeof(T)), 0) << ours << " vs " << standard;
    }
}

TEST(FromCharsTest, ReadsFloatsAsTheStandardLibraryDoes) {
    for (const auto& text : kTexts) ExpectSameAsStandard<float>(text);
}

TEST(FromCharsTest, ReadsDoublesAsTheStandardLibraryDoes) {
    for (const auto& text : kTexts) ExpectSameAsStandard<double>(text);
}

// Writing back: the same shortest text as std::to_chars, so a stored balance reads the same.
TEST(FromCharsTest, WritesFloatsAsTheStandardLibraryDoes) {
    const std::vector<float> values = {
        0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.5f, 1.5f, 100.0f, 1234.5f, 1e10f, 1.5e10f,
        123456789.0f, 16777216.0f, 1e-5f, 0.001f, 3.14159265f, 1.17549435e-38f, 1e-45f,
        3.4028235e38f, 2.5e-3f, 999999.0f, 1e6f, 1e7f, 12345678.0f, 0.3f, 1.0f / 3.0f, 7e22f,
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float v : values) {
        char ours[64], standard[64];
        auto a = eng::ToChars(ours, ours + sizeof ours, v);
        auto b = std::to_chars(standard, standard + sizeof standard, v);
        ASSERT_EQ(a.ec, std::errc());
        // Neither writer ends its text with a zero byte, so the strings are built up to the
        // returned pointers.
        EXPECT_EQ(std::string(ours, a.ptr), std::string(standard, b.ptr)) << v;
    }
    // "1234.5" takes six characters and cannot fit in three.
    char tiny[3];
    EXPECT_EQ(eng::ToChars(tiny, tiny + sizeof tiny, 1234.5f).ec, std::errc::value_too_large);
}

// A locale with a decimal comma changes nothing: content files always use '.'.
TEST(FromCharsTest, IgnoresTheLocalesDecimalPoint) {
    // Copied at once, because a later setlocale call may overwrite the text behind the returned
    // pointer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    bool switched = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma installed";
    for (const std::string text : {"1.5", "-0.25e1", "7,5"}) {
        float ours = 0.0f, standard = 0.0f;
        auto a = eng::FromChars(text.data(), text.data() + text.size(), ours);
        auto b = std::from_chars(text.data(), text.data() + text.size(), standard);
        EXPECT_EQ(a.ptr, b.ptr) << text;
        EXPECT_EQ(ours, standard) << text;
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // loop uses EXPECT, not ASSERT, so a mismatch still gets here.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
