#pragma once
// Achievement records: an id (its storage key), a name per language and tiers, each needing a
// counter to reach a number. The stored value is the index of the last unlocked tier (-1 none).
// Three kinds watch three counters: beaten bosses, a combo milestone per tier, owned characters.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/GameData.h"

namespace pelko {

class AchievementData {
public:
    struct AchievementTier {
        std::string Name;  // a designer's label
        DescriptionDictionary descriptions;
        SpriteRef displayImage;
        bool hasConditionCount = true;
        std::int32_t ConditionCount = 1;
    };

    virtual ~AchievementData() = default;

    std::string id;
    DescriptionDictionary displayNames;
    std::vector<AchievementTier> achievements;

    virtual int GetUnlockStatus() const;
    virtual void CheckIfUnlocked();
    virtual std::string GetDescription(const std::string& language) const;
    // The counter against the next tier's count; 1 once every tier is unlocked.
    virtual float GetProgress() const = 0;
    // The count toward the next tier as the list shows it ("2 / 5"); empty once every tier is
    // unlocked.
    std::string ProgressText() const;

    // The kind's name as the content writes it.
    virtual std::string_view Kind() const = 0;
    // The tier being worked on: status + 1, no further than the last.
    int CurrentTier() const;
    int TierCount() const { return static_cast<int>(achievements.size()); }
    // A text of a dictionary in `language`, else in its first language.
    static std::string TextIn(const DescriptionDictionary& d, const std::string& language);

protected:
    virtual void Unlock();
    // Progress toward tier t of a counter.
    float ProgressOf(float counter) const;
    // What counts toward the next tier.
    virtual int Counter() const = 0;
};

// Beaten bosses.
class Warrior : public AchievementData {
public:
    float GetProgress() const override;
    std::string_view Kind() const override { return "Warrior"; }

protected:
    int Counter() const override;
};

// How often the combo milestone of each tier was reached.
class ComboAchievement : public AchievementData {
public:
    std::vector<std::string> combosToLookAt;  // one combo text per tier
    float GetProgress() const override;
    std::string_view Kind() const override { return "ComboAchievement"; }

protected:
    int Counter() const override;
};

// Owned characters among the Character tab's items 1 and on (Pelko is not counted).
class Chameleon : public AchievementData {
public:
    float GetProgress() const override;
    std::string_view Kind() const override { return "Chameleon"; }
    // Read from the configuration the game manager holds.
    static int OwnedCharacters();

protected:
    int Counter() const override { return OwnedCharacters(); }
};

using AchievementList = std::vector<std::shared_ptr<AchievementData>>;

// The faults of one record that would make it index out of range or divide by zero; empty
// when it is sound. `languages` are those every text must have; `combos` the configured
// milestone texts.
std::vector<std::string> AchievementFaults(const AchievementData& a,
                                           const std::vector<std::string>& languages,
                                           const std::vector<std::string>& combos);

// Reads content/achievements.json: {"achievements": [{"kind": ..., ...}, ...]} in authored
// order. Throws eng::JsonError for a file that cannot be read as records.
AchievementList ParseAchievements(const eng::ordered_json& doc, const std::string& source);
AchievementList LoadAchievementsFile(const std::filesystem::path& file);

}  // namespace pelko
