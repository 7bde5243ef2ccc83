/*
 * Checks the saved game state that AppData keeps in the Prefs key-value store: defaults, key
 * names, clamping, and how the coin balance is parsed and rescued. Each test gets its own store
 * file in a temporary directory, writes through one of the two interfaces and reads back through
 * the other, often after closing and reopening the store. Two spies registered as hooks read
 * AppData from inside the callback, so they show that a value was already written when the hook
 * ran. The hooks are static, so they are cleared after each test.
 */
#include "game/core/AppData.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include "support/TempDir.h"

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

using eng::LogCapture;
using eng::LogLevel;
using eng::Prefs;
using pelko::AppData;

namespace fs = std::filesystem;

namespace {

using TempDir = pelko::test::TempDir;

// Records what the stored balance was each time the screens were asked to refresh.
class CoinsViewSpy : public pelko::ICoinsView {
public:
    void RefreshCoinsUI() override { seen.push_back(AppData::currentMoney()); }
    std::vector<std::int64_t> seen;
};

// Counts the achievement checks and lets a test run its own code inside each one. An empty onCheck
// is skipped, because calling an empty std::function would throw.
class CheckerSpy : public pelko::IAchievementChecker {
public:
    std::function<void()> onCheck;
    int calls = 0;
    void CheckIfUnlockedAnyAchievement() override {
        ++calls;
        if (onCheck) onCheck();
    }
    void RefreshAchievementsUI() override {}
};

}  // namespace

class AppDataTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::Open(file); }
    void TearDown() override {
        // The spies are locals of the test bodies while the hooks are static, so a pointer left
        // registered would carry over into the next test.
        AppData::SetCoinsView(nullptr);
        AppData::SetAchievementChecker(nullptr);
        Prefs::Close();
    }
    // Closing and opening the same file makes the reads that follow depend on what was really
    // saved.
    void Reopen() {
        Prefs::Close();
        Prefs::Open(file);
    }

    // Must stay declared before file: members are initialized in declaration order, and file is
    // built from dir.Path().
    TempDir dir;
    fs::path file = dir.Path() / "prefs.db";
};

TEST_F(AppDataTest, FreshInstallationReadsTheDefaults) {
    struct Case {
        const char* member;
        std::function<double()> get;
        double expected;
    };
    // The getters return different types, so each is cast to double to share one table. The
    // language is text and is checked separately below.
    const Case cases[] = {
        {"currentMoney", [] { return double(AppData::currentMoney()); }, 0},
        {"Sound", [] { return double(AppData::Sound()); }, 1},
        {"Vibration", [] { return double(AppData::Vibration()); }, 1},
        {"isFirstRun", [] { return double(AppData::isFirstRun()); }, 1},
        {"currentLevel", [] { return double(AppData::currentLevel()); }, 1},
        {"CorrectAnswers", [] { return double(AppData::CorrectAnswers()); }, 0},
        {"WrongAnswers", [] { return double(AppData::WrongAnswers()); }, 0},
        {"extraHealthCount", [] { return double(AppData::extraHealthCount()); }, 0},
        {"bossesDefeated", [] { return double(AppData::bossesDefeated()); }, 0},
        {"GetComboCount", [] { return double(AppData::GetComboCount("Super!")); }, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.get(), c.expected) << c.member;
    EXPECT_EQ(AppData::CurrentLanguage(), "");
}

TEST_F(AppDataTest, ValuesGoToTheirKeysAsStated) {
    AppData::SetSound(-1.0f);  // sound switched off by negation
    AppData::SetVibration(false);
    AppData::SetisFirstRun(false);
    AppData::SetCurrentLanguage("Georgian");
    AppData::SetCorrectAnswers(7);
    AppData::SetWrongAnswers(3);
    AppData::SetcurrentLevel(4);
    Reopen();
    EXPECT_EQ(Prefs::GetFloat("Sound"), -1.0f);
    // The fallback of -5 differs from the expected 0, so a key that was never written fails here
    // instead of passing as "off".
    EXPECT_EQ(Prefs::GetInt("Vibration", -5), 0);
    EXPECT_EQ(Prefs::GetInt("FirstRun", -5), 0);
    EXPECT_EQ(Prefs::GetString("CurrentLanguage"), "Georgian");
    EXPECT_EQ(Prefs::GetInt("CorrectAnswers"), 7);
    EXPECT_EQ(Prefs::GetInt("WrongAnswers"), 3);
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 4);
    EXPECT_EQ(AppData::Sound(), -1.0f);
    // A switch reads true only for exactly 1.
    Prefs::SetInt("Vibration", 2);
    EXPECT_FALSE(AppData::Vibration());
    Prefs::SetInt("Vibration", 1);
    EXPECT_TRUE(AppData::Vibration());
}

TEST_F(AppDataTest, CountersAreNeverStoredBelowZero) {
    struct Case {
        const char* key;
        std::function<void(int)> set;
        std::function<int()> get;
    };
    // The combo accessors also take the combo text, so lambdas bind it to "x" to fit the same
    // signatures as the plain counters.
    const Case cases[] = {
        {"ExtraHealths", AppData::SetextraHealthCount, AppData::extraHealthCount},
        {"BossesDefeated", AppData::SetbossesDefeated, AppData::bossesDefeated},
        {"ComboData_x", [](int v) { AppData::SetComboCount("x", v); },
         [] { return AppData::GetComboCount("x"); }},
    };
    // Pairs of value set and value stored. Both -1 and INT_MIN become 0, while INT_MAX must pass
    // through unchanged.
    const std::pair<int, int> values[] = {
        {-1, 0}, {INT_MIN, 0}, {0, 0}, {5, 5}, {INT_MAX, INT_MAX}};
    for (const Case& c : cases)
        for (auto [in, stored] : values) {
            c.set(in);
            // Reading the raw key proves that the clamp happens on the write. A getter that merely
            // hid a stored -1 would pass the next check but not this one.
            EXPECT_EQ(Prefs::GetInt(c.key, -99), stored) << c.key << " set to " << in;
            EXPECT_EQ(c.get(), stored) << c.key;
        }
}

TEST_F(AppDataTest, LargeBalanceSurvivesReopeningTheStoreExactly) {
    // The first value is one more than a 32-bit int can hold. Unlike the counters, the balance is
    // not clamped, so -5 and INT64_MIN must come back as they are.
    const std::int64_t values[] = {2147483648LL, 9000000000123LL, INT64_MAX, -5, INT64_MIN};
    for (std::int64_t v : values) {
        AppData::SetcurrentMoney(v);
        Reopen();
        EXPECT_EQ(AppData::currentMoney(), v);
        // The balance is stored as decimal text, which keeps all 64 bits exact.
        EXPECT_EQ(Prefs::GetString("CurrentMoney"), std::to_string(v));
    }
}

TEST_F(AppDataTest, EveryMoneyChangeRefreshesTheCoinsViewAtOnce) {
    AppData::SetcurrentMoney(10);  // nobody registered: nothing to call
    CoinsViewSpy view;
    AppData::SetCoinsView(&view);
    AppData::SetcurrentMoney(AppData::currentMoney() + 1);
    AppData::SetcurrentMoney(AppData::currentMoney() - 11);
    AppData::SetcurrentMoney(0);  // unchanged value: still refreshed
    // From 10, the writes give 11, then 0, then 0 again. The spy reads the balance during the
    // callback, so a refresh sent before the write would have recorded 10 first.
    EXPECT_EQ(view.seen, (std::vector<std::int64_t>{11, 0, 0}));
    AppData::SetbossesDefeated(1);
    AppData::SetCorrectAnswers(1);
    // Other setters leave the coins view alone, so the count stays at three.
    EXPECT_EQ(view.seen.size(), 3u);
}

TEST_F(AppDataTest, HookWithALifeTokenForgetsItsTargetWhenTheTokenEnds) {
    auto life = std::make_shared<char>(0);
    CoinsViewSpy view;
    AppData::SetCoinsView(&view, life);
    AppData::SetcurrentMoney(1);
    // This drops the test's only reference. The hook must not own the token: if it held a strong
    // copy, the write of 2 would still reach the view.
    life.reset();
    AppData::SetcurrentMoney(2);
    EXPECT_EQ(view.seen, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(AppData::CoinsView(), nullptr);
}

TEST_F(AppDataTest, RaisingBossesOrCombosChecksAchievementsRightAfterTheWrite) {
    CheckerSpy checker;
    AppData::SetAchievementChecker(&checker);
    std::vector<int> seen;
    checker.onCheck = [&] { seen.push_back(AppData::bossesDefeated()); };
    AppData::SetbossesDefeated(AppData::bossesDefeated() + 1);
    AppData::SetbossesDefeated(AppData::bossesDefeated() + 1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));

    seen.clear();
    checker.onCheck = [&] { seen.push_back(AppData::GetComboCount("Wow!")); };
    AppData::SetComboCount("Wow!", AppData::GetComboCount("Wow!") + 1);
    EXPECT_EQ(seen, (std::vector<int>{1}));

    // Only the difference counts from here, since the boss and combo writes above have already
    // raised the total.
    int before = checker.calls;
    AppData::SetcurrentMoney(5);
    AppData::SetextraHealthCount(1);
    EXPECT_EQ(checker.calls, before);
}

TEST_F(AppDataTest, ComboKeyIsThePrefixFollowedByExactlyTheText) {
    AppData::SetComboCount("Super Combo!", 3);
    AppData::SetComboCount("სუპერ", 2);
    EXPECT_EQ(Prefs::GetInt("ComboData_Super Combo!"), 3);
    EXPECT_EQ(Prefs::GetInt("ComboData_სუპერ"), 2);
    // The text is neither lowercased nor has its spaces replaced, so texts that differ only in
    // case are separate counters.
    EXPECT_FALSE(Prefs::HasKey("ComboData_super combo!"));
    EXPECT_FALSE(Prefs::HasKey("ComboData_Super_Combo!"));
    EXPECT_EQ(AppData::GetComboCount("super combo!"), 0);
}

TEST_F(AppDataTest, CoinTextsAreReadAsWholeNumbersOrReportedAsUnreadable) {
    struct Case {
        std::string text;
        std::int64_t value;  // when readable
        bool readable;
        const char* logged;  // how the bad text shows in the error line
    };
    // Surrounding whitespace and a single sign are accepted. One step past either 64-bit limit is
    // unreadable, not clamped. The last text is built from characters because in a literal "\x019"
    // the escape would swallow the 9; its control byte must appear escaped in the log.
    const Case cases[] = {
        {" 42 ", 42, true, ""},
        {"\t-7\n", -7, true, ""},
        {"+5", 5, true, ""},
        {"9223372036854775807", INT64_MAX, true, ""},
        {"-9223372036854775808", INT64_MIN, true, ""},
        {"12abc", 0, false, "\"12abc\""},
        {"", 0, false, "\"\""},
        {"   ", 0, false, "\"   \""},
        {"1.5", 0, false, "\"1.5\""},
        {"0x10", 0, false, "\"0x10\""},
        {"+-3", 0, false, "\"+-3\""},
        {"9223372036854775808", 0, false, "\"9223372036854775808\""},
        {"-9223372036854775809", 0, false, "\"-9223372036854775809\""},
        {std::string{'\x01', '9'}, 0, false, "\"\\x019\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text: " + c.text);
        Prefs::SetString("CurrentMoney", c.text);
        LogCapture capture;
        EXPECT_EQ(AppData::currentMoney(), c.value);
        // The optional tells an unreadable text from a real zero, which currentMoney() alone
        // cannot do, as it returns 0 for both.
        EXPECT_EQ(AppData::ParseCoins(c.text).has_value(), c.readable);
        if (c.readable) {
            EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
        } else {
            EXPECT_TRUE(capture.Contains("CurrentMoney", LogLevel::Error));
            EXPECT_TRUE(capture.Contains(c.logged, LogLevel::Error));
        }
        EXPECT_EQ(Prefs::GetString("CurrentMoney"), c.text) << "a read never changes the store";
    }
}

TEST_F(AppDataTest, UnreadableBalanceIsKeptAsideBeforeTheFirstWriteOverIt) {
    Prefs::SetString("CurrentMoney", "12abc");
    LogCapture capture;
    // The read yields 0 for "12abc", so 10 is written. The setter has to look at the old text
    // itself, since the number passed in says nothing about it.
    AppData::SetcurrentMoney(AppData::currentMoney() + 10);  // the game goes on from 0
    EXPECT_EQ(AppData::currentMoney(), 10);
    EXPECT_EQ(Prefs::GetString("CurrentMoney.unreadable"), "12abc");
    EXPECT_TRUE(capture.Contains("CurrentMoney.unreadable", LogLevel::Error));

    // A later bad text is named in the log, but the first one kept is never overwritten.
    Prefs::SetString("CurrentMoney", "zz");
    // Drops the earlier lines, so the match on "zz" below can only come from the next write.
    capture.Clear();
    AppData::SetcurrentMoney(3);
    EXPECT_EQ(Prefs::GetString("CurrentMoney.unreadable"), "12abc");
    EXPECT_TRUE(capture.Contains("\"zz\"", LogLevel::Error));
    // A readable balance is simply replaced.
    capture.Clear();
    AppData::SetcurrentMoney(4);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
    Reopen();
    EXPECT_EQ(AppData::currentMoney(), 4);
    EXPECT_EQ(Prefs::GetString("CurrentMoney.unreadable"), "12abc");
}

TEST_F(AppDataTest, BalanceStoredAsAnotherKindIsNotLost) {
    // An integer under the balance key still reads as 77, and the next write turns it into the
    // text "78". As it was readable, nothing is set aside.
    Prefs::SetInt("CurrentMoney", 77);
    EXPECT_EQ(AppData::currentMoney(), 77);
    AppData::SetcurrentMoney(AppData::currentMoney() + 1);
    EXPECT_EQ(Prefs::GetString("CurrentMoney"), "78");
    EXPECT_FALSE(Prefs::HasKey("CurrentMoney.unreadable"));

    // A float of 1.5 is not a whole number, so it is treated like bad text: it reads as 0, and its
    // text form is kept aside on the next write.
    Prefs::SetFloat("CurrentMoney", 1.5f);
    LogCapture capture;
    EXPECT_EQ(AppData::currentMoney(), 0);
    AppData::SetcurrentMoney(1);
    EXPECT_EQ(Prefs::GetString("CurrentMoney.unreadable"), "1.5");
}
