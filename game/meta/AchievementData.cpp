/*
 * Tracks tiered achievements and reads their definitions from JSON. Each achievement stores one
 * number under its id, the index of the highest tier unlocked, or -1 for none; the tier being
 * worked on is the one after it. Subclasses supply the count, ProgressOf divides it by that tier's
 * ConditionCount, and CheckIfUnlocked moves the stored index on once the ratio reaches 1. Parsing
 * checks the document's shape, while AchievementFaults checks the content of a loaded record.
 */
#include "game/meta/AchievementData.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/meta/AchievementManager.h"
#include "game/meta/ShopManager.h"

namespace pelko {

int AchievementData::GetUnlockStatus() const {
    return eng::Prefs::GetInt(id, -1);
}

// The tier to describe: with three tiers a status of -1 gives 0, 0 gives 1, and 2 stays at 2, so a
// finished achievement keeps showing its last tier. The inner max keeps the clamp's bounds in
// order when there are no tiers.
int AchievementData::CurrentTier() const {
    return std::clamp(GetUnlockStatus() + 1, 0, std::max(0, TierCount() - 1));
}

// A language without a text falls back to the dictionary's first entry, and an empty dictionary
// gives an empty string.
std::string AchievementData::TextIn(const DescriptionDictionary& d, const std::string& language) {
    if (const Description* text = d.Find(language)) return text->text;
    return d.empty() ? std::string() : d.begin()->second.text;
}

// Unlocks at most one tier per call, so a counter that has passed two targets needs two calls. The
// status test is needed because progress also reads 1 when every tier is held; without it the last
// tier would be announced again on each check.
void AchievementData::CheckIfUnlocked() {
    if (achievements.empty()) return;
    if (GetProgress() >= 1.0f && GetUnlockStatus() < TierCount() - 1) Unlock();
}

// Needs at least one tier, which CheckIfUnlocked makes sure of, since the clamp's upper bound
// would otherwise be -1. The status is stored before the message, so it is kept even when no
// manager exists to show it.
void AchievementData::Unlock() {
    const int next = std::clamp(GetUnlockStatus() + 1, 0, TierCount() - 1);
    eng::Prefs::SetInt(id, next);
    if (AchievementManager* m = AchievementManager::Instance()) m->DisplayAchievementMessage(this);
}

std::string AchievementData::GetDescription(const std::string& language) const {
    if (achievements.empty()) return {};
    return TextIn(achievements[static_cast<std::size_t>(CurrentTier())].descriptions, language);
}

// The ratio is not capped: 12 of 10 gives 1.2, which still passes the test for 1. ConditionCount
// is the divisor and must be above 0, a rule AchievementFaults checks.
float AchievementData::ProgressOf(float counter) const {
    const int status = GetUnlockStatus();
    if (achievements.empty() || status >= TierCount() - 1) return 1.0f;
    // The max guards the index against a stored status below -1.
    const int t = std::max(0, status + 1);
    return counter / static_cast<float>(achievements[static_cast<std::size_t>(t)].ConditionCount);
}

std::string AchievementData::ProgressText() const {
    const int status = GetUnlockStatus();
    if (achievements.empty() || status >= TierCount() - 1) return {};
    const int t = std::max(0, status + 1);
    const int target = achievements[static_cast<std::size_t>(t)].ConditionCount;
    // Capped for display, so 25 towards a target of 10 reads "10 / 10".
    return std::to_string(std::clamp(Counter(), 0, target)) + " / " + std::to_string(target);
}

int Warrior::Counter() const {
    return AppData::bossesDefeated();
}

// Each tier watches its own combo text, so the count starts from a different counter when a tier
// is unlocked. A tier without a text counts 0.
int ComboAchievement::Counter() const {
    const auto t = static_cast<std::size_t>(std::max(0, GetUnlockStatus() + 1));
    return t < combosToLookAt.size() ? AppData::GetComboCount(combosToLookAt[t]) : 0;
}

float Warrior::GetProgress() const {
    return ProgressOf(static_cast<float>(AppData::bossesDefeated()));
}

float ComboAchievement::GetProgress() const {
    const int status = GetUnlockStatus();
    // Has to come before the index test: with three tiers and three texts a finished achievement
    // has t = 3, past the end, and would otherwise report 0 and not 1.
    if (achievements.empty() || status >= TierCount() - 1) return 1.0f;
    const auto t = static_cast<std::size_t>(std::max(0, status + 1));
    // The loader refuses records with too few texts; nothing counts without one.
    if (t >= combosToLookAt.size()) return 0.0f;
    return ProgressOf(static_cast<float>(AppData::GetComboCount(combosToLookAt[t])));
}

int Chameleon::OwnedCharacters() {
    GameManager* gm = GameManager::Instance();
    const GameData::ShopItemDataTab* tab =
        gm && gm->gameData ? gm->gameData->shopItems.Find(shopTabsTypes::Character) : nullptr;
    if (!tab) return 0;
    int owned = 0;
    // Starts at 1, so the first character is never counted: a tab of five gives at most 4, and
    // ConditionCount has to be set with that in mind.
    for (std::size_t i = 1; i < tab->TabData.size(); ++i)
        if (ShopManager::GetShopItemUnlockStatus(0, static_cast<int>(i))) ++owned;
    return owned;
}

float Chameleon::GetProgress() const {
    return ProgressOf(static_cast<float>(OwnedCharacters()));
}

// Gathers all the faults of a record and does not stop at the first, so one run reports
// everything; an empty result means none was found.
std::vector<std::string> AchievementFaults(const AchievementData& a,
                                           const std::vector<std::string>& languages,
                                           const std::vector<std::string>& combos) {
    std::vector<std::string> faults;
    if (a.id.empty()) faults.push_back("no id");
    if (a.achievements.empty()) faults.push_back("no tiers");
    for (const std::string& language : languages)
        if (!a.displayNames.Contains(language)) faults.push_back("no name in " + language);
    for (std::size_t t = 0; t < a.achievements.size(); ++t) {
        const AchievementData::AchievementTier& tier = a.achievements[t];
        std::string at = "tier " + std::to_string(t);
        if (tier.ConditionCount <= 0)
            faults.push_back(at + ": the condition count must be above 0, not " +
                             std::to_string(tier.ConditionCount));
        for (const std::string& language : languages)
            if (!tier.descriptions.Contains(language))
                faults.push_back(at + ": no description in " + language);
    }
    if (const auto* combo = dynamic_cast<const ComboAchievement*>(&a)) {
        // Only too few texts are a fault; extra ones pass. Three tiers with two texts give "3
        // tiers but 2 combo texts".
        if (combo->combosToLookAt.size() < a.achievements.size())
            faults.push_back(std::to_string(a.achievements.size()) + " tiers but " +
                             std::to_string(combo->combosToLookAt.size()) + " combo texts");
        // An empty combos list turns this check off, for callers that have no milestones at hand.
        for (const std::string& text : combo->combosToLookAt)
            if (!combos.empty() && std::find(combos.begin(), combos.end(), text) == combos.end())
                faults.push_back("\"" + text + "\" is no configured combo milestone");
    }
    return faults;
}

namespace {

void ReadTier(const eng::JsonReader& r, AchievementData::AchievementTier& out) {
    r.ExpectObject();
    r.Read("Name", out.Name);
    r.Read("descriptions", out.descriptions);
    r.Read("displayImage", out.displayImage);
    r.Read("hasConditionCount", out.hasConditionCount);
    r.ReadRequired("ConditionCount", out.ConditionCount);
}

}  // namespace

AchievementList ParseAchievements(const eng::ordered_json& doc, const std::string& source) {
    eng::JsonReader r(doc, source);
    r.ExpectObject();
    AchievementList out;
    eng::JsonReader list = r.Child("achievements");
    list.ExpectArray();
    list.ForEachElement([&](std::size_t, const eng::JsonReader& e) {
        e.ExpectObject();
        std::string kind;
        // The kind is read first because it decides which class receives the remaining fields.
        e.ReadRequired("kind", kind);
        std::shared_ptr<AchievementData> a;
        if (kind == "Warrior") {
            a = std::make_shared<Warrior>();
        } else if (kind == "ComboAchievement") {
            auto combo = std::make_shared<ComboAchievement>();
            // Read while the pointer still has the subclass type, as the base class has no
            // combosToLookAt.
            e.Read("combosToLookAt", combo->combosToLookAt);
            a = combo;
        } else if (kind == "Chameleon") {
            a = std::make_shared<Chameleon>();
        } else {
            // The code below relies on Fail not returning, because no object has been made for an
            // unknown kind.
            e.Child("kind").Fail("unknown kind \"" + kind +
                                 "\" (Warrior, ComboAchievement or Chameleon)");
        }
        e.ReadRequired("id", a->id);
        e.Read("displayNames", a->displayNames);
        // A record without tiers still parses here; AchievementFaults then reports it as "no
        // tiers".
        if (auto tiers = e.TryChild("achievements")) {
            tiers->ExpectArray();
            tiers->ForEachElement([&](std::size_t, const eng::JsonReader& t) {
                AchievementData::AchievementTier tier;
                ReadTier(t, tier);
                a->achievements.push_back(std::move(tier));
            });
        }
        out.push_back(std::move(a));
    });
    return out;
}

AchievementList LoadAchievementsFile(const std::filesystem::path& file) {
    return ParseAchievements(eng::ParseJsonFile(file), file.string());
}

}  // namespace pelko
