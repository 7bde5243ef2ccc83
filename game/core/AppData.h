#pragma once
// The player's data: coins, extra health, answer statistics, beaten bosses, combo milestones,
// sound, vibration, volume, text size, motion and contrast settings and the chosen language.
// Nothing is cached: every get reads the preferences store and every set writes it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelko {

// Whatever shows the coin balance on the screens.
class ICoinsView {
public:
    virtual ~ICoinsView() = default;
    virtual void RefreshCoinsUI() = 0;
};

// Whatever unlocks achievements from the stored counters.
class IAchievementChecker {
public:
    virtual ~IAchievementChecker() = default;
    virtual void CheckIfUnlockedAnyAchievement() = 0;
    // The achievement screen shows the stored state again (when the game manager initialises).
    virtual void RefreshAchievementsUI() = 0;
};

class AppData {
public:
    AppData() = delete;

    // Sound is on while this is above 0; the settings toggle stores the negated value.
    static float Sound();
    static void SetSound(float value);
    static bool Vibration();
    static void SetVibration(bool value);
    // The start screen's master switch: everything silent while off. Kept like the other
    // settings, so a muted game stays muted over a mode's visit and the next launch.
    static bool MasterSound();
    static void SetMasterSound(bool on);
    // The player's levels in percent (0..100 in steps of kVolumeStep, default 100): the music
    // (the themes) and the effects (every other sound). The master switch stays above both.
    static constexpr int kVolumeStep = 10;
    static int MusicVolume();
    static void SetMusicVolume(int percent);
    static int EffectsVolume();
    static void SetEffectsVolume(int percent);
    // The text size in percent: 100, 125 or 150 (a stored value in between reads as the
    // nearest of them).
    static constexpr int kTextSizes[] = {100, 125, 150};
    static int TextSize();
    static void SetTextSize(int percent);
    // Less motion: no shakes or flashes, fades instead of moves, no hurry before a boss. The
    // player's choice once made; until then what the system asks for (SystemReducedMotion).
    static bool ReducedMotion();
    static bool ReducedMotionChosen();
    static void SetReducedMotion(bool on);
    // Strong colours and thick outlines on the answer buttons and the cards.
    static bool HighContrast();
    static void SetHighContrast(bool on);
    // How the player chose to play ("guest", "facebook", "apple"; empty: not yet). A player who
    // has chosen is not asked again; `LoginName` is the name the boards know them by.
    static std::string LoginChoice();
    static std::string LoginName();
    static void SetLogin(std::string_view choice, std::string_view name);
    static std::string CurrentLanguage();
    static void SetCurrentLanguage(std::string_view value);
    static bool isFirstRun();
    static void SetisFirstRun(bool value);
    static int CorrectAnswers();
    static void SetCorrectAnswers(int value);
    static int WrongAnswers();
    static void SetWrongAnswers(int value);
    static int currentLevel();
    static void SetcurrentLevel(int value);
    // Stored no lower than 0.
    static int extraHealthCount();
    static void SetextraHealthCount(int value);

    // Kept as decimal text: the one 64-bit value. A text that is not a whole number reads as 0
    // with an error; the first write over it keeps the old text under UnreadableMoneyKey.
    static std::int64_t currentMoney();
    static void SetcurrentMoney(std::int64_t value);  // then refreshes the coins view

    // Stored no lower than 0, then the achievements are checked.
    static int bossesDefeated();
    static void SetbossesDefeated(int value);
    static int GetComboCount(std::string_view id);
    static void SetComboCount(std::string_view id, int value);

    // The screen and the achievement registry register themselves; null means nobody to call.
    // With a life token the hook forgets the target once the token expires.
    static void SetCoinsView(ICoinsView* view, std::weak_ptr<void> life = {});
    static void SetAchievementChecker(IAchievementChecker* checker, std::weak_ptr<void> life = {});
    static ICoinsView* CoinsView();
    static IAchievementChecker* AchievementChecker();

    // A coin text as the store holds it: digits with an optional sign, surrounding whitespace
    // allowed; nothing when it is not a number or beyond 64 bits.
    static std::optional<std::int64_t> ParseCoins(std::string_view text);

    static constexpr std::string_view UnreadableMoneyKey = "CurrentMoney.unreadable";
};

}  // namespace pelko
