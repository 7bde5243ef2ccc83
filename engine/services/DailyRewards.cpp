/*
 * Decides which of seven rewards can be taken today, from the last claim and the local day number.
 * Time is first shifted by the UTC offset and cut into whole days; Status compares that day with
 * the last claim, and Claim builds on Status to give the coins and the next state. Nothing is
 * stored here: the caller must keep the returned state, or the same day can be claimed again.
 */
#include "engine/services/DailyRewards.h"

#include <ctime>

namespace eng::services {
namespace {
constexpr std::int64_t kDay = 86400;

std::int64_t LocalSeconds(std::chrono::system_clock::time_point t, long offset) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count() + offset;
}

// Rounds down for negative a too, where plain division rounds towards zero: -1 second gives day
// -1, not day 0. b must be positive.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
}  // namespace

DailyRewardCalendar::DailyRewardCalendar(std::vector<std::int32_t> rewards)
    : rewards_(std::move(rewards)) {
    // A short list repeats its last reward, a long one is cut, an empty one becomes seven zeros:
    // {10, 20} gives 10 and then six times 20.
    if (rewards_.size() != 7) rewards_.resize(7, rewards_.empty() ? 0 : rewards_.back());
}

std::int32_t DailyRewardCalendar::DayNumber(std::chrono::system_clock::time_point t, long offset) {
    return static_cast<std::int32_t>(FloorDiv(LocalSeconds(t, offset), kDay));
}

std::chrono::seconds DailyRewardCalendar::UntilMidnight(std::chrono::system_clock::time_point t,
                                                        long offset) {
    std::int64_t s = LocalSeconds(t, offset);
    // Ranges from 1 to 86400: exactly at midnight the answer is a full day, not 0.
    return std::chrono::seconds((FloorDiv(s, kDay) + 1) * kDay - s);
}

long DailyRewardCalendar::LocalUtcOffset(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    if (!localtime_r(&tt, &local)) return 0;
    return local.tm_gmtoff;
}

DailyRewardStatus DailyRewardCalendar::Status(const DailyRewardState& state,
                                              std::chrono::system_clock::time_point now,
                                              long offset) const {
    DailyRewardStatus st;
    const std::int32_t today = DayNumber(now, offset);
    st.untilNext = UntilMidnight(now, offset);
    const bool hasClaim = state.lastClaimDay >= 0 && state.streak > 0;
    if (hasClaim && today <= state.lastClaimDay) {
        // Claimed today, or the clock reads a day before the last claim: nothing to take.
        // A clock moved back waits for the day after the last claim.
        st.canClaim = false;
        st.claimedThrough = state.streak;
        st.todayIndex = state.streak % 7;
        // With the last claim on day 100 and the clock on day 98, two days are added to the time
        // left in day 98, which ends at the start of day 101.
        if (today < state.lastClaimDay)
            st.untilNext +=
                std::chrono::seconds(static_cast<std::int64_t>(state.lastClaimDay - today) * kDay);
    } else if (hasClaim && today == state.lastClaimDay + 1) {
        st.canClaim = true;
        st.claimedThrough = state.streak % 7;  // after day 7 a new week begins
        st.todayIndex = state.streak % 7;
        st.untilNext = std::chrono::seconds(0);
    } else {
        st.canClaim = true;  // first claim ever, or a missed day: back to day 1
        st.claimedThrough = 0;
        st.todayIndex = 0;
        st.untilNext = std::chrono::seconds(0);
    }
    st.todayReward = rewards_[static_cast<std::size_t>(st.todayIndex)];
    return st;
}

std::optional<std::pair<std::int32_t, DailyRewardState>> DailyRewardCalendar::Claim(
    const DailyRewardState& state, std::chrono::system_clock::time_point now, long offset) const {
    DailyRewardStatus st = Status(state, now, offset);
    if (!st.canClaim) return std::nullopt;
    DailyRewardState next;
    next.lastClaimDay = DayNumber(now, offset);
    // Stays in 1..7: after a streak of 7, index 0 gives 1 again.
    next.streak = st.todayIndex + 1;
    return std::make_pair(st.todayReward, next);
}

}  // namespace eng::services
