#pragma once
// The daily-reward calendar: seven days of rising coin rewards, one claim per calendar day
// (the player's local day), a missed day starts again at day 1, and a clock moved backwards
// never pays a day twice.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng::services {

struct DailyRewardState {
    std::int32_t lastClaimDay = -1;  // days since 1970-01-01 (local) of the last claim; -1 none
    std::int32_t streak = 0;         // calendar day (1..7) of the last claim; 0 none
};

struct DailyRewardStatus {
    bool canClaim = false;
    std::int32_t todayIndex = 0;  // 0..6: the calendar day claimable today (or next)
    std::int32_t todayReward = 0;
    std::int32_t claimedThrough = 0;  // days of the current run already claimed (0..7)
    std::chrono::seconds untilNext{0};
};

class DailyRewardCalendar {
public:
    explicit DailyRewardCalendar(std::vector<std::int32_t> rewards);
    const std::vector<std::int32_t>& rewards() const { return rewards_; }

    // Local calendar day number and seconds to the next local midnight.
    static std::int32_t DayNumber(std::chrono::system_clock::time_point t, long utcOffsetSeconds);
    static std::chrono::seconds UntilMidnight(std::chrono::system_clock::time_point t,
                                              long utcOffsetSeconds);
    static long LocalUtcOffset(std::chrono::system_clock::time_point t);

    DailyRewardStatus Status(const DailyRewardState& state,
                             std::chrono::system_clock::time_point now,
                             long utcOffsetSeconds) const;
    // Claims today's reward: the coins paid and the new state, or nothing when today was
    // already claimed (or the clock reads a day before the last claim).
    std::optional<std::pair<std::int32_t, DailyRewardState>> Claim(
        const DailyRewardState& state, std::chrono::system_clock::time_point now,
        long utcOffsetSeconds) const;

private:
    std::vector<std::int32_t> rewards_;
};

// Where the calendar's state lives. `Commit` stores the new state and the coins it paid as one
// write: both or neither.
class DailyRewardsStore {
public:
    virtual ~DailyRewardsStore() = default;
    virtual DailyRewardState Load() = 0;
    virtual bool Commit(const DailyRewardState& state, std::int64_t newBalance) = 0;
};

}  // namespace eng::services
