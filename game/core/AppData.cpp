/*
 * Reads and writes the player's stored values through the preferences store, with range and
 * fallback rules for many of them. Volumes and text sizes are rounded both when written and when
 * read, so a value stored by other means still comes out in step. Coins are kept as text, which
 * brings parsing and a rescue copy for text that cannot be read. Two process-wide hooks hold the
 * coins view and the achievement checker; the setters that concern them write first and call the
 * hook afterwards, so the callee reads the new value.
 */
#include "game/core/AppData.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "engine/core/FromChars.h"
#include "engine/core/Log.h"
#include "engine/platform/SystemPrefs.h"
#include "engine/prefs/Prefs.h"
#include "game/core/Constants.h"

namespace pelko {
namespace {

using eng::Prefs;

constexpr std::string_view kMasterSoundKey = "MasterSound";
constexpr std::string_view kMusicVolumeKey = "MusicVolume";
constexpr std::string_view kEffectsVolumeKey = "EffectsVolume";
constexpr std::string_view kTextSizeKey = "TextSize";
constexpr std::string_view kReducedMotionKey = "ReducedMotion";
constexpr std::string_view kHighContrastKey = "HighContrast";
constexpr std::string_view kLoginChoiceKey = "LoginChoice";
constexpr std::string_view kLoginNameKey = "LoginName";

// Holds a raw pointer it does not own, with an optional life token. Get returns null once a
// tracked token has expired. Without a token the pointer is handed out until Set replaces it, so
// such an owner must register null before it goes away.
template <typename T>
class Hook {
public:
    void Set(T* target, std::weak_ptr<void> life) {
        target_ = target;
        // A default token (no control block) means "not tracked"; an expired real one, "gone".
        const std::weak_ptr<void> none;
        // A default weak_ptr also reports expired(), so that alone cannot tell "no token" from
        // "token gone". Ownership order can: a token that is neither before nor after an empty one
        // has no control block. The test must come before the move, which empties life.
        tracked_ = life.owner_before(none) || none.owner_before(life);
        life_ = std::move(life);
    }
    T* Get() const {
        if (tracked_ && life_.expired()) return nullptr;
        return target_;
    }

private:
    T* target_ = nullptr;
    std::weak_ptr<void> life_;
    bool tracked_ = false;
};

Hook<ICoinsView>& CoinsHook() {
    // A function-local static is built on the first call, so registering works whatever the order
    // in which other statics start.
    static Hook<ICoinsView> hook;
    return hook;
}

Hook<IAchievementChecker>& CheckerHook() {
    static Hook<IAchievementChecker> hook;
    return hook;
}

void RefreshCoins() {
    if (ICoinsView* view = CoinsHook().Get()) view->RefreshCoinsUI();
}

void CheckAchievements() {
    if (IAchievementChecker* checker = CheckerHook().Get())
        checker->CheckIfUnlockedAnyAchievement();
}

std::string Key(std::string_view k) {
    return std::string(k);
}

// A stored text as it may safely appear in a log line.
std::string Quoted(std::string_view text) {
    constexpr size_t kMax = 64;
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < kMax; ++i) {
        // Where char is signed, a byte above 0x7f would be negative without this cast, pass as a
        // control character and print sign-extended, too long for buf. A newline comes out as
        // \x0a.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    if (text.size() > kMax) out += " (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// The stored balance as text, whatever kind of value holds the key; nothing when absent.
std::optional<std::string> StoredMoneyText() {
    const std::string_view key = Constants::CurrentMoneyPrefsTag;
    auto kind = Prefs::Store().KindOf(key);
    if (!kind) return std::nullopt;
    // An Int or Float under the key is turned into text so that one parser judges it. 250 reads as
    // 250 coins; 12.5 fails ParseCoins and counts as unreadable.
    switch (*kind) {
        case eng::PrefKind::Int:
            return std::to_string(Prefs::GetInt(key));
        case eng::PrefKind::Float: {
            char buf[32];
            auto r = eng::ToChars(buf, buf + sizeof buf, Prefs::GetFloat(key));
            return std::string(buf, r.ptr);
        }
        case eng::PrefKind::String:
            break;
    }
    return Prefs::GetString(key);
}

// Before an unreadable balance is overwritten, it is put where it can be recovered.
void KeepUnreadableMoney(const std::string& text) {
    const std::string backup = Key(AppData::UnreadableMoneyKey);
    const std::string prefix =
        Key(Constants::CurrentMoneyPrefsTag) + ": unreadable coin text " + Quoted(text);
    // The first unreadable text stays; a later one is logged but does not replace it.
    if (!Prefs::HasKey(backup)) {
        Prefs::SetString(backup, text);
        eng::Log::Error(prefix + " kept under \"" + backup + "\"");
    } else {
        eng::Log::Error(prefix + " overwritten; an earlier unreadable text stays under \"" +
                        backup + "\"");
    }
}

int ClampedCount(int value) {
    return std::max(value, 0);
}

}  // namespace

std::optional<std::int64_t> AppData::ParseCoins(std::string_view text) {
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // std::from_chars takes a minus but no plus, so a plus is removed here. The check after it
    // refuses "+-5", which would otherwise read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "12a" converts without an error but stops at the a, while
    // 9223372036854775808 is one too large for 64 bits and sets ec.
    if (ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

float AppData::Sound() {
    return Prefs::GetFloat(Constants::SoundStatePrefsTag, 1.0f);
}
void AppData::SetSound(float value) {
    Prefs::SetFloat(Constants::SoundStatePrefsTag, value);
}

bool AppData::Vibration() {
    // Compared with 1, unlike MasterSound, so a stored 2 reads as off here and as on there.
    return Prefs::GetInt(Constants::VibrationPrefsTag, 1) == 1;
}
void AppData::SetVibration(bool value) {
    Prefs::SetInt(Constants::VibrationPrefsTag, value ? 1 : 0);
}

bool AppData::MasterSound() {
    return Prefs::GetInt(kMasterSoundKey, 1) != 0;
}
void AppData::SetMasterSound(bool on) {
    Prefs::SetInt(kMasterSoundKey, on ? 1 : 0);
}

namespace {
// A level as the sliders step it: a stored 37 reads as 40, anything out of range as its end.
int Level(int percent) {
    // Adding half a step before the whole-number division rounds to the nearest step: 34 gives 39
    // / 10 = 3, so 30, and 35 gives 40. The inner clamp comes first so that a huge stored number
    // cannot overflow the sum. The outer one matters for a step that does not divide 100: 15 would
    // reach 105.
    const int step = AppData::kVolumeStep;
    return std::clamp((std::clamp(percent, 0, 100) + step / 2) / step * step, 0, 100);
}

int NearestTextSize(int percent) {
    // 112 is 12 away from 100 and 13 from 125, so it reads as 100, while 113 reads as 125. Values
    // past the ends take the nearest end: 300 gives 150.
    int best = AppData::kTextSizes[0];
    for (int size : AppData::kTextSizes)
        if (std::abs(size - percent) < std::abs(best - percent)) best = size;
    return best;
}
}  // namespace

int AppData::MusicVolume() {
    return Level(Prefs::GetInt(kMusicVolumeKey, 100));
}
void AppData::SetMusicVolume(int percent) {
    Prefs::SetInt(kMusicVolumeKey, Level(percent));
}
int AppData::EffectsVolume() {
    return Level(Prefs::GetInt(kEffectsVolumeKey, 100));
}
void AppData::SetEffectsVolume(int percent) {
    Prefs::SetInt(kEffectsVolumeKey, Level(percent));
}

int AppData::TextSize() {
    return NearestTextSize(Prefs::GetInt(kTextSizeKey, 100));
}
void AppData::SetTextSize(int percent) {
    Prefs::SetInt(kTextSizeKey, NearestTextSize(percent));
}

bool AppData::ReducedMotion() {
    if (ReducedMotionChosen()) return Prefs::GetInt(kReducedMotionKey, 0) != 0;
    return eng::platform::SystemReducedMotion();
}
bool AppData::ReducedMotionChosen() {
    return Prefs::HasKey(kReducedMotionKey);
}
void AppData::SetReducedMotion(bool on) {
    Prefs::SetInt(kReducedMotionKey, on ? 1 : 0);
}

bool AppData::HighContrast() {
    return Prefs::GetInt(kHighContrastKey, 0) != 0;
}
void AppData::SetHighContrast(bool on) {
    Prefs::SetInt(kHighContrastKey, on ? 1 : 0);
}

std::string AppData::LoginChoice() {
    return Prefs::GetString(kLoginChoiceKey, "");
}
std::string AppData::LoginName() {
    return Prefs::GetString(kLoginNameKey, "");
}
void AppData::SetLogin(std::string_view choice, std::string_view name) {
    eng::PrefsTransaction tx;  // the choice and its name go together
    Prefs::SetString(kLoginChoiceKey, choice);
    Prefs::SetString(kLoginNameKey, name);
    tx.Commit();
}

std::string AppData::CurrentLanguage() {
    return Prefs::GetString(Constants::CurrentLanguagePrefsTag, "");
}
void AppData::SetCurrentLanguage(std::string_view value) {
    Prefs::SetString(Constants::CurrentLanguagePrefsTag, value);
}

bool AppData::isFirstRun() {
    return Prefs::GetInt(Constants::IsFirstRunPrefsTag, 1) == 1;
}
void AppData::SetisFirstRun(bool value) {
    Prefs::SetInt(Constants::IsFirstRunPrefsTag, value ? 1 : 0);
}

int AppData::CorrectAnswers() {
    return Prefs::GetInt(Constants::CorrectAnswersCountPrefsTag, 0);
}
void AppData::SetCorrectAnswers(int value) {
    Prefs::SetInt(Constants::CorrectAnswersCountPrefsTag, value);
}

int AppData::WrongAnswers() {
    return Prefs::GetInt(Constants::WrongAnswersCountPrefsTag, 0);
}
void AppData::SetWrongAnswers(int value) {
    Prefs::SetInt(Constants::WrongAnswersCountPrefsTag, value);
}

int AppData::currentLevel() {
    return Prefs::GetInt(Constants::CurrentLevelPrefsTag, 1);
}
void AppData::SetcurrentLevel(int value) {
    Prefs::SetInt(Constants::CurrentLevelPrefsTag, value);
}

int AppData::extraHealthCount() {
    return Prefs::GetInt(Constants::ExtraHealthsCountPrefsTag, 0);
}
void AppData::SetextraHealthCount(int value) {
    // The game manager takes one away for a lost life even when none is stored, so this floor is
    // what stops the count from going below 0.
    Prefs::SetInt(Constants::ExtraHealthsCountPrefsTag, ClampedCount(value));
}

std::int64_t AppData::currentMoney() {
    std::optional<std::string> text = StoredMoneyText();
    if (!text) return 0;
    if (std::optional<std::int64_t> value = ParseCoins(*text)) return *value;
    // The game goes on with an empty purse; the text itself is kept by the next write.
    eng::Log::Error(Key(Constants::CurrentMoneyPrefsTag) + ": unreadable coin text " +
                    Quoted(*text) + ", reading 0");
    return 0;
}

void AppData::SetcurrentMoney(std::int64_t value) {
    // Must run before the write below, the last moment at which the old text exists. A readable or
    // missing balance leaves no backup.
    if (std::optional<std::string> old = StoredMoneyText(); old && !ParseCoins(*old))
        KeepUnreadableMoney(*old);
    Prefs::SetString(Constants::CurrentMoneyPrefsTag, std::to_string(value));
    RefreshCoins();
}

int AppData::bossesDefeated() {
    return Prefs::GetInt(Constants::BossesDefeatedAchievementsPrefsTag, 0);
}
void AppData::SetbossesDefeated(int value) {
    Prefs::SetInt(Constants::BossesDefeatedAchievementsPrefsTag, ClampedCount(value));
    CheckAchievements();
}

int AppData::GetComboCount(std::string_view id) {
    // The id is appended to a fixed header, so an id has a counter of its own; a renamed id starts
    // again at 0.
    return Prefs::GetInt(Key(Constants::ComboDataHeader) + std::string(id), 0);
}
void AppData::SetComboCount(std::string_view id, int value) {
    Prefs::SetInt(Key(Constants::ComboDataHeader) + std::string(id), ClampedCount(value));
    CheckAchievements();
}

void AppData::SetCoinsView(ICoinsView* view, std::weak_ptr<void> life) {
    CoinsHook().Set(view, std::move(life));
}
void AppData::SetAchievementChecker(IAchievementChecker* checker, std::weak_ptr<void> life) {
    CheckerHook().Set(checker, std::move(life));
}
ICoinsView* AppData::CoinsView() {
    return CoinsHook().Get();
}
IAchievementChecker* AppData::AchievementChecker() {
    return CheckerHook().Get();
}

}  // namespace pelko
