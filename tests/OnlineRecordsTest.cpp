// The records of the online side: the local PelkoLD board in SQLite, the daily-reward
// calendar over days, its store's one-claim-one-payment rule, and the names made safe.
#include <gtest/gtest.h>

#include "engine/platform/Runtime.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Doubles.h"
#include "engine/services/Leaderboards.h"
#include "engine/services/ServiceRegistry.h"
#include "game/core/AppData.h"
#include "game/meta/DailyRewards.h"
#include "game/meta/OnlineText.h"
#include "support/TempDir.h"

namespace {

namespace svc = eng::services;
using std::chrono::hours;

TEST(LocalLeaderboard, OneRowPerPlayerWithTheirBestKeptAcrossRestartsOnlyWhenSignedIn) {
    pelko::test::TempDir dir;
    const auto file = dir / "prefs.db";
    {
        svc::LocalLeaderboard lb(std::make_shared<svc::ServiceDb>(file), "nino\x01  b\xff");
        EXPECT_EQ(lb.PlayerName(), "nino b");
        lb.ReportScore(50, "PelkoLD");  // not signed in yet: nothing kept
        lb.Init();
        lb.Tick();
        ASSERT_TRUE(lb.IsInitialized());
        lb.SetPlayerName("giorgi");
        lb.ReportScore(120, "PelkoLD");
        lb.SetPlayerName("nino");
        // Games of one player: a lost game of 0 points and the out-of-range ones are not kept.
        for (std::int64_t s : {std::int64_t{120}, std::int64_t{300}, std::int64_t{0},
                               std::int64_t{5}, std::int64_t{-1}, svc::kMaxScore + 1})
            lb.ReportScore(s, "PelkoLD");
        lb.SetPlayerName("dato");
        lb.ReportScore(0, "PelkoLD");  // a player whose only game scored nothing has no row
        lb.SetPlayerName("tamar");
        lb.ReportScore(120, "PelkoLD");
        lb.ReportScore(999, "Other");
    }
    struct Row {
        std::string player;
        std::int64_t score;
    };
    // Best first; giorgi's 120 came before tamar's.
    const Row expected[] = {{"nino", 300}, {"giorgi", 120}, {"tamar", 120}};
    svc::LocalLeaderboard again(std::make_shared<svc::ServiceDb>(file), "nino");
    svc::ScoreBoard b = again.Read("PelkoLD", 10);
    ASSERT_EQ(b.entries.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(b.entries[i].player, expected[i].player) << i;
        EXPECT_EQ(b.entries[i].score, expected[i].score) << i;
        EXPECT_EQ(b.entries[i].rank, static_cast<int>(i) + 1);
        // The player's own row is their best, whichever game came last.
        EXPECT_EQ(b.entries[i].mine, i == 0) << i;
    }
    EXPECT_EQ(again.Read("PelkoLD", 2).entries.size(), 2u);
    // A lesser game after a restart leaves the best where it is.
    again.Init();
    again.Tick();
    again.ReportScore(40, "PelkoLD");
    EXPECT_EQ(again.Read("PelkoLD", 10).entries.front().score, 300);
}

TEST(PlayerNames, NetworkNamesAreCappedPlainText) {
    struct Case {
        std::string in;
        bool rich;
        std::string out;
    };
    // A tab or a direction override is removed, not turned into a space, so "a\tb" becomes "ab".
    // For rich text a zero-width space follows each <, which stops the tag from being read as
    // markup while the name looks the same. A lone lead byte leaves an empty name.
    const Case cases[] = {
        {"Nino", false, "Nino"},
        {"  a\tb\u202e c  ", false, "ab c"},
        {"<b>x</b>", true, "<\u200bb>x<\u200b/b>"},
        {"\xc3", false, ""},
        {std::string(40, 'x'), false, std::string(24, 'x')},
        {"ნინო" + std::string(30 * 3, '\0'), false, "ნინო"},
    };
    for (const Case& c : cases) EXPECT_EQ(pelko::DisplayName(c.in, c.rich), c.out) << c.in;
    // The name is 4 + 30 = 34 letters of three bytes each. Keeping 24 leaves the first four and 20
    // more; a limit in bytes would have kept only eight.
    std::string longName = "ნინო", capped = "ნინო";
    for (int i = 0; i < 30; ++i) longName += "ა";
    for (int i = 0; i < 20; ++i) capped += "ა";
    EXPECT_EQ(pelko::DisplayName(longName, false), capped);  // 24 letters, not 24 bytes
    EXPECT_EQ(pelko::ScoreShareText("https://p", 120),
              "https://p\nმე ავაგროვე 120 ქულა პელკოში! მოდი და შემეჯიბრე!");
    EXPECT_EQ(pelko::BalanceShareText(0), "მე მაქვს 0 ქულა პელკოში! მოდი და შემეჯიბრე!");
}

TEST(DailyRewardCalendar, ADayAtATimeRisingOverAWeek) {
    // One amount for each day of the streak, from day 1 to day 7.
    svc::DailyRewardCalendar cal({10, 15, 20, 30, 40, 60, 100});
    // A whole number of days since the epoch, so hour 0 of the steps falls exactly on a UTC
    // midnight.
    const auto day0 = std::chrono::system_clock::time_point(std::chrono::seconds(20000 * 86400LL));
    struct Step {
        double atHours;  // since day0's midnight (UTC, offset 0)
        bool pays;
        int coins;
    };
    const Step steps[] = {
        {9, true, 10},                            // first claim ever: day 1
        {23, false, 0},                           // twice in a day
        {24 + 1, true, 15},                       // the next day: day 2
        {48 + 12, true, 20},                      // day 3
        {48 + 13, false, 0}, {24 + 5, false, 0},  // the clock moved back a day: nothing twice
        {96 + 8, true, 10},                       // a missed day: back to day 1
        {120, true, 15},     {144, true, 20},    {168, true, 30},
        {192, true, 40},     {216, true, 60},    {240, true, 100},  // day 7
        {264, true, 10},                                            // then a new week
    };
    svc::DailyRewardState state;
    for (const Step& s : steps) {
        auto now = day0 + std::chrono::seconds(static_cast<long long>(s.atHours * 3600));
        // Claim leaves the state passed to it alone and returns the coins with the new state. The
        // caller has to store that state, or the same day would pay again.
        auto claim = cal.Claim(state, now, 0);
        ASSERT_EQ(claim.has_value(), s.pays) << "at hour " << s.atHours;
        if (claim) {
            EXPECT_EQ(claim->first, s.coins) << "at hour " << s.atHours;
            state = claim->second;
        }
        auto st = cal.Status(state, now, 0);
        // Holds after paying and refusing steps alike: either the day was claimed just now, or the
        // last claim is on this day or a later one.
        EXPECT_FALSE(st.canClaim);
    }
    // The countdown runs to the next local midnight; a clock set back also waits the days.
    auto noon = day0 + hours(264 + 12);
    // The last claim was at hour 264 and it is now noon of that day, so 12 hours remain.
    EXPECT_EQ(cal.Status(state, noon, 0).untilNext, std::chrono::seconds(12 * 3600));
    // An offset of 3600 seconds makes it 13:00 local time, one hour nearer to midnight.
    EXPECT_EQ(cal.Status(state, noon, 3600).untilNext, std::chrono::seconds(11 * 3600));
    // The clock reads hour 252, the day before the last claim. The next claim opens at hour 288,
    // the midnight after the claimed day, so 288 - 252 = 36 hours remain.
    EXPECT_EQ(cal.Status(state, day0 + hours(240 + 12), 0).untilNext,
              std::chrono::seconds(36 * 3600));
}

TEST(DailyRewardsStore, TheDayAndItsCoinsAreOneWrite) {
    eng::Runtime runtime(eng::RuntimeOptions{});
    pelko::AppData::SetcurrentMoney(100);
    pelko::PrefsDailyRewardsStore store;
    EXPECT_EQ(store.Load().streak, 0);
    // The second argument is the new balance, not an amount to add: the money goes from 100 to
    // 135.
    ASSERT_TRUE(store.Commit({6, 3}, 135));
    EXPECT_EQ(pelko::AppData::currentMoney(), 135);
    EXPECT_EQ(store.Load().streak, 3);
    EXPECT_EQ(store.Load().lastClaimDay, 6);
    eng::Prefs::SetString(pelko::PrefsDailyRewardsStore::Key, "{broken");
    EXPECT_EQ(store.Load().streak, 0);  // read as no claim, with a warning
}

TEST(DailyRewardsScreen, ClaimingPaysTheCoinsAndShowsTheCountdown) {
    eng::Runtime runtime(eng::RuntimeOptions{});
    pelko::AppData::SetcurrentMoney(7);
    auto* dr = runtime.engine().GetScene().CreateObject("dr")->AddComponent<pelko::DailyRewards>();
    auto now = std::chrono::system_clock::time_point(std::chrono::seconds(20000 * 86400LL + 3600));
    // Holds now by reference, so moving the variable forward below moves the screen's time as
    // well.
    dr->clock = [&now] { return now; };
    // A fixed offset of zero keeps midnight, and with it the countdown, independent of the
    // machine's time zone.
    dr->utcOffset = [](auto) { return 0L; };
    dr->InitialiseScreen();
    EXPECT_TRUE(dr->Status().canClaim);
    EXPECT_TRUE(dr->Claim());
    // 7 + 10 for day 1.
    EXPECT_EQ(pelko::AppData::currentMoney(), 17);
    EXPECT_FALSE(dr->Claim());
    EXPECT_EQ(pelko::AppData::currentMoney(), 17);
    // The clock stands at 01:00, so 23 hours are left until midnight.
    EXPECT_EQ(pelko::FormatCountdown(dr->Status().untilNext), "23:00:00");
    now += hours(24);
    EXPECT_TRUE(dr->Claim());
    // The next day continues the streak and pays the second amount: 17 + 15.
    EXPECT_EQ(pelko::AppData::currentMoney(), 32);
}

}  // namespace
