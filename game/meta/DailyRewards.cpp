/*
 * Shows seven days of coin rewards, pays the one that is due and counts down to the next. The
 * calendar object does the date arithmetic; this code feeds it the stored state, the time and the
 * local offset, and draws what it answers. Claim commits the new state together with the new
 * balance, then redraws from the store, so the screen follows what was saved. While the panel is
 * visible, Update redraws it about once a second.
 */
#include "game/meta/DailyRewards.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/loc/Localization.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/ServiceRegistry.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/meta/OnlineText.h"

namespace pelko {
namespace {

// The fallback serves when there is no localization or when it lacks the phrase.
std::string Phrase(const char* name, const char* fallback) {
    eng::Localization* loc = eng::Localization::Current();
    return loc && loc->HasPhrase(name) ? loc->Translation(name) : std::string(fallback);
}

}  // namespace

std::string FormatCountdown(std::chrono::seconds s) {
    // A negative duration counts as zero. Hours don't wrap at a day: 90061 seconds give
    // "25:01:01".
    long long t = s.count() < 0 ? 0 : s.count();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", t / 3600, (t / 60) % 60, t % 60);
    return buf;
}

// ---------------------------------------------------------------- the store

eng::services::DailyRewardState PrefsDailyRewardsStore::Load() {
    eng::services::DailyRewardState s;
    std::string text = eng::Prefs::GetString(Key, "");
    if (text.empty()) return s;
    // With exceptions turned off, bad text yields a discarded value, which the next test turns
    // into a fresh calendar.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        eng::Log::Warning("daily rewards: the stored calendar cannot be read; it starts again");
        return s;
    }
    // A missing day reads as -1 and a missing streak as 0.
    s.lastClaimDay = j.value("day", -1);
    s.streak = j.value("streak", 0);
    // A streak outside 0 to 7 starts again at 0, while the day is kept.
    if (s.streak < 0 || s.streak > 7) s.streak = 0;
    return s;
}

bool PrefsDailyRewardsStore::Commit(const eng::services::DailyRewardState& state,
                                    std::int64_t newBalance) {
    // The day and the coins it paid are one write: both or neither.
    eng::PrefsTransaction tx;
    nlohmann::json j = {{"day", state.lastClaimDay}, {"streak", state.streak}};
    eng::Prefs::SetString(Key, j.dump());
    AppData::SetcurrentMoney(newBalance);
    // Both writes must stay between the opening of the transaction and this commit, or the day and
    // its coins could be saved apart.
    if (!tx.Commit()) {
        eng::Log::Error("daily rewards: the claim could not be stored; nothing was paid");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the screen

eng::services::DailyRewardsStore& DailyRewards::Store() const {
    // A store in the registry goes first. The own one is made on first use, which is why the
    // member is mutable in a const method.
    auto* reg = eng::services::ServiceRegistry::Current();
    if (reg && reg->dailyRewards) return *reg->dailyRewards;
    if (!ownStore_) ownStore_ = std::make_unique<PrefsDailyRewardsStore>();
    return *ownStore_;
}

eng::services::DailyRewardCalendar DailyRewards::Calendar() const {
    // Built anew from the current settings on each call; without a registry the default settings
    // apply.
    auto* reg = eng::services::ServiceRegistry::Current();
    return eng::services::DailyRewardCalendar(reg ? reg->settings.dailyRewards
                                                  : eng::services::ServiceSettings{}.dailyRewards);
}

std::chrono::system_clock::time_point DailyRewards::Now() const {
    // An injected clock wins over the game's time, and the device's clock is the last resort.
    if (clock) return clock();
    if (GameManager* gm = GameManager::Instance()) return gm->now();
    return std::chrono::system_clock::now();
}

long DailyRewards::Offset(std::chrono::system_clock::time_point t) const {
    return utcOffset ? utcOffset(t) : eng::services::DailyRewardCalendar::LocalUtcOffset(t);
}

eng::services::DailyRewardStatus DailyRewards::Status() const {
    // The time is read once, so the status and the offset describe the same instant, even around a
    // change of summer time.
    auto now = Now();
    return Calendar().Status(Store().Load(), now, Offset(now));
}

void DailyRewards::InitialiseScreen() {
    Refresh();
}

void DailyRewards::Open() {
    if (panel) panel->SetActive(true);
    Refresh();
}

bool DailyRewards::Claim() {
    auto now = Now();
    auto claim = Calendar().Claim(Store().Load(), now, Offset(now));
    if (!claim) {
        Refresh();
        return false;
    }
    // The claim pairs the coins with the state to store. With 120 coins and a reward of 50, the
    // balance committed is 170, a total and not a difference.
    std::int64_t balance = AppData::currentMoney() + claim->first;
    if (!Store().Commit(claim->second, balance)) {
        // Redrawn after a failure as well, so the button again shows what the store allows.
        Refresh();
        return false;
    }
    eng::Log::Info("daily rewards: day " + std::to_string(claim->second.streak) + " paid " +
                   std::to_string(claim->first) + " coins");
    Refresh();
    return true;
}

void DailyRewards::Refresh() {
    eng::services::DailyRewardCalendar cal = Calendar();
    auto st = Status();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        DailyRewardCell& c = cells[i];
        const int day = static_cast<int>(i);
        // claimedThrough is an exclusive bound. With claimedThrough and todayIndex both 2 and a
        // claim open, cells 0 and 1 are marked, and cell 2, labelled as day 3, is highlighted.
        const bool claimed = day < st.claimedThrough;
        const bool today = st.canClaim && day == st.todayIndex;
        if (c.dayText)
            c.dayText->SetText(
                FormatPhrase(Phrase("DailyRewardDay", "{0}"), std::to_string(day + 1)));
        if (c.amountText) c.amountText->SetText(std::to_string(cal.rewards()[i]));
        if (c.claimedMark) c.claimedMark->SetActive(claimed);
        if (c.background)
            c.background->color = today     ? eng::Hex(0xffb703)
                                  : claimed ? eng::Hex(0xbfe3c9)
                                            : eng::Hex(0xfffaf0);
    }
    if (todayText)
        todayText->SetText(st.canClaim ? FormatPhrase(Phrase("DailyRewardToday", "{0}"),
                                                      std::to_string(st.todayReward))
                                       : Phrase("DailyRewardTaken", ""));
    if (nextText)
        nextText->SetText(
            FormatPhrase(Phrase("DailyRewardNext", "{0}"),
                         FormatCountdown(st.canClaim ? std::chrono::seconds(0) : st.untilNext)));
    // The countdown is hidden while a reward waits; its text is then just zero.
    if (nextText) nextText->gameObject().SetActive(!st.canClaim);
    if (claimButton) claimButton->SetInteractable(st.canClaim);
    // Each redraw, whoever asked for it, puts the next timed one a second later.
    nextRefresh_ = eng::Time::RealTimeExact() + 1.0;
}

// nextRefresh_ starts at 0, so the first frame with a visible panel is normally due at once. Each
// redraw loads the stored state again, hence the limit.
void DailyRewards::Update() {
    // The countdown ticks while the screen is open.
    if (panel && panel->activeInHierarchy() && eng::Time::RealTimeExact() >= nextRefresh_)
        Refresh();
}

}  // namespace pelko
