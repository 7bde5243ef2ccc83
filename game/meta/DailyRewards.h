#pragma once
// The daily-rewards screen: seven days of coins, today's reward and the time to the next.
// Its clock is the game's network time (GameManager::now()).
#include <array>
#include <chrono>
#include <functional>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/services/DailyRewards.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiText.h"
#include "game/core/SceneRoles.h"

namespace pelko {

// The calendar's state in its own preference key, written in one transaction with the coins
// it pays, so a day is paid exactly once.
class PrefsDailyRewardsStore : public eng::services::DailyRewardsStore {
public:
    static constexpr const char* Key = "DailyRewards.state";
    eng::services::DailyRewardState Load() override;
    bool Commit(const eng::services::DailyRewardState& state, std::int64_t newBalance) override;
};

struct DailyRewardCell {
    eng::Handle<eng::UiPanel> background;
    eng::Handle<eng::UiText> dayText;
    eng::Handle<eng::UiText> amountText;
    eng::Handle<eng::GameObject> claimedMark;
};

class DailyRewards : public GameFeature {
public:
    eng::Handle<eng::GameObject> panel;
    std::array<DailyRewardCell, 7> cells;
    eng::Handle<eng::UiText> todayText;
    eng::Handle<eng::UiText> nextText;
    eng::Handle<eng::UiButton> claimButton;
    // The clock; empty: GameManager::now(), else the device's.
    std::function<std::chrono::system_clock::time_point()> clock;
    // Local offset from UTC in seconds; empty: the device's.
    std::function<long(std::chrono::system_clock::time_point)> utcOffset;

    // Called by GameManager::Initialise(): reads the calendar and refreshes the screen.
    void InitialiseScreen();
    void OnGameInitialise() override { InitialiseScreen(); }
    void Open();
    // Pays today's reward; false when there is nothing to claim.
    bool Claim();
    eng::services::DailyRewardStatus Status() const;

    void Update() override;

private:
    std::chrono::system_clock::time_point Now() const;
    long Offset(std::chrono::system_clock::time_point t) const;
    eng::services::DailyRewardsStore& Store() const;
    void Refresh();
    eng::services::DailyRewardCalendar Calendar() const;
    mutable std::unique_ptr<PrefsDailyRewardsStore> ownStore_;
    double nextRefresh_ = 0.0;
};

// "HH:MM:SS" of a duration.
std::string FormatCountdown(std::chrono::seconds s);

}  // namespace pelko
