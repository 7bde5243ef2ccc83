/*
 * Fills a GameData from parsed JSON: Load reads the file, FromJson starts one reader at the root,
 * and the ReadJson overloads take over for the nested records, lists and dictionaries. Dictionary
 * member names go through the ParseKey overload that fits the key type, and a bad name or a wrong
 * value type ends in the reader's Fail. The shop tab conversions share one table of names, which
 * also feeds their error text.
 */
#include "game/core/GameData.h"

#include <charconv>

#include "game/core/ListExtensions.h"

namespace pelko {
namespace {

// Indexed by the enum's value: ToString and TryParse cast straight between position and
// shopTabsTypes, so the order must follow the enum, Character at 0 and Consumable at 1.
constexpr std::string_view kShopTabNames[] = {"Character", "Consumable"};

// Serves the four reference types alike because each keeps its text in a member called name. An
// empty string passes and means no resource; a number, object or null arriving here fails.
template <class Ref>
void ReadRef(const eng::JsonReader& r, Ref& out) {
    // A reference is just the resource's name.
    if (!r.Value().is_string())
        r.Fail("expected a name (a string), got " + eng::DescribeJsonType(r.Value()));
    out.name = r.Value().get<std::string>();
}

}  // namespace

// The signed value is tested at both ends before it indexes the table, so a stray 7 or -1 comes
// back as "7" or "-1" instead of reading outside it.
std::string ToString(shopTabsTypes tab) {
    auto n = static_cast<std::int32_t>(tab);
    if (n >= 0 && n < static_cast<std::int32_t>(std::size(kShopTabNames))) {
        return std::string(kShopTabNames[n]);
    }
    return std::to_string(n);
}

// Matches the exact spelling, case included, and leaves out untouched when nothing fits.
// "Consumable" is found at position 1 and becomes that value; the digits ToString gives for a
// stray value are not accepted back.
bool TryParse(std::string_view name, shopTabsTypes& out) {
    for (std::size_t i = 0; i < std::size(kShopTabNames); ++i) {
        if (kShopTabNames[i] == name) {
            out = static_cast<shopTabsTypes>(i);
            return true;
        }
    }
    return false;
}

TemplateRef GameData::CategoryData::BossPrefab() const {
    return ListExtensions::GetRandomElement(Bosses);
}

// A missing entry and an empty list both fall back to BossMainPrefabs. The reference points into
// this record, so it must not be kept beyond the record's life.
const std::vector<TemplateRef>& GameData::CategoryData::BossMainPrefabsFor(
    const std::string& boss) const {
    const std::vector<TemplateRef>* own = BossArenas.Find(boss);
    return own && !own->empty() ? *own : BossMainPrefabs;
}

void ReadJson(const eng::JsonReader& r, TemplateRef& out) {
    ReadRef(r, out);
}
void ReadJson(const eng::JsonReader& r, SpriteRef& out) {
    ReadRef(r, out);
}
void ReadJson(const eng::JsonReader& r, FontRef& out) {
    ReadRef(r, out);
}
void ReadJson(const eng::JsonReader& r, AudioClipRef& out) {
    ReadRef(r, out);
}

void ReadJson(const eng::JsonReader& r, Description& out) {
    r.Read("text", out.text);
}

void ReadJson(const eng::JsonReader& r, GameData::JsonData& out) {
    r.Read("JsonURL", out.JsonURL);
    r.Read("BossJsonURL", out.BossJsonURL);
}

void ReadJson(const eng::JsonReader& r, GameData::CategoryData& out) {
    r.Read("MainPrefabs", out.MainPrefabs);
    r.Read("LevelPrefabs", out.LevelPrefabs);
    r.Read("BossMainPrefabs", out.BossMainPrefabs);
    r.Read("BossLevelPrefabs", out.BossLevelPrefabs);
    r.Read("BossArenas", out.BossArenas);
    r.Read("Bosses", out.Bosses);
    r.Read("useClouds", out.useClouds);
    r.Read("Backgrounds", out.Backgrounds);
    r.Read("jsonData", out.jsonData);
    // The question lists come from the download, never from the asset.
}

void ReadJson(const eng::JsonReader& r, GameData::SingleComboData& out) {
    r.Read("ComboText", out.ComboText);
    r.Read("font", out.font);
    r.Read("color", out.color);
    r.Read("Sound", out.Sound);
}

void ReadJson(const eng::JsonReader& r, GameData::scoringData& out) {
    r.Read("scorePenaltyPerWrongAnswer", out.scorePenaltyPerWrongAnswer);
    r.Read("minScoreForRightAnswer", out.minScoreForRightAnswer);
}

void ReadJson(const eng::JsonReader& r, GameData::ShopItemData& out) {
    r.Read("name", out.name);
    r.Read("displayNames", out.displayNames);
    r.Read("prefab", out.prefab);
    r.Read("MainMenuUIAnimName", out.MainMenuUIAnimName);
    r.Read("UI_Icon", out.UI_Icon);
    r.Read("unlocked", out.unlocked);
    r.Read("price", out.price);
}

void ReadJson(const eng::JsonReader& r, GameData::ShopItemDataTab& out) {
    r.Read("DisplayName", out.DisplayName);
    // A stored character selection is a position in this list, so reordering the asset's entries
    // changes which character it brings up.
    r.Read("TabData", out.TabData);
}

// The strings are the asset's member names, odd spellings included. Changing one here alone makes
// its field keep the default without an error, since missing members are allowed.
void ReadJson(const eng::JsonReader& r, GameData& out) {
    r.Read("roadMoveSpeed", out.roadMoveSpeed);
    r.Read("cloudsMoveSpeed", out.cloudsMoveSpeed);
    r.Read("envMoveSpeed", out.envMoveSpeed);
    r.Read("delayBeforeBossFight", out.delayBeforeBossFight);
    r.Read("extraBossAppearDelay", out.extraBossAppearDelay);
    r.Read("startHealthAmount", out.startHealthAmount);
    r.Read("pelkoHitDuration", out.pelkoHitDuration);
    r.Read("bossThrowDirection", out.bossThrowDirection);
    r.Read("bossThrowstrenght", out.bossThrowstrenght);
    r.Read("delayBeforeCameraMovement", out.delayBeforeCameraMovement);
    r.Read("delayAfterCameraMovement", out.delayAfterCameraMovement);
    r.Read("maxTklarwiCount", out.maxTklarwiCount);
    r.Read("tklarwiPrefab", out.tklarwiPrefab);
    r.Read("comboData", out.comboData);
    r.Read("displayPreviousCombos", out.displayPreviousCombos);
    r.Read("categories", out.categories);
    r.Read("questinTimerDuration", out.questinTimerDuration);
    r.Read("bossQuestinTimerDuration", out.bossQuestinTimerDuration);
    r.Read("TickStartTime", out.TickStartTime);
    r.Read("sitStartTime", out.sitStartTime);
    r.Read("DelayBeforeTicks", out.DelayBeforeTicks);
    r.Read("normalScoreData", out.normalScoreData);
    r.Read("bossScoreData", out.bossScoreData);
    r.Read("coinPerRightAnswer", out.coinPerRightAnswer);
    r.Read("extraHealthPrice", out.extraHealthPrice);
    r.Read("connectivityHost", out.connectivityHost);
    r.Read("networkTimeSource", out.networkTimeSource);
    r.Read("shopItems", out.shopItems);
    r.Read("truthRevealDuration", out.truthRevealDuration);
    r.Read("bossArenaApproachDuration", out.bossArenaApproachDuration);
    r.Read("bossArenaMaxSpeedScale", out.bossArenaMaxSpeedScale);
}

void ParseKey(const eng::JsonReader&, const std::string& name, std::string& out) {
    out = name;
}

// Takes a whole decimal integer and nothing around it: "-5" and "05" pass, while "", "+5", " 5"
// and "12x" fail, the last because parsing stops before the x.
void ParseKey(const eng::JsonReader& at, const std::string& name, std::int32_t& out) {
    std::int32_t value = 0;
    const char* first = name.data();
    const char* last = name.data() + name.size();
    auto [end, ec] = std::from_chars(first, last, value);
    // Tested first, because an overflow such as "3000000000" also sets ec and would otherwise be
    // reported as no integer.
    if (ec == std::errc::result_out_of_range) {
        at.Fail("key \"" + name + "\" is out of range for a 32-bit integer");
    }
    if (name.empty() || ec != std::errc() || end != last) {
        at.Fail("key \"" + name + "\" is not an integer");
    }
    out = value;
}

void ParseKey(const eng::JsonReader& at, const std::string& name, GameSubjectType& out) {
    if (TryParse(name, out)) return;
    std::string known;
    for (GameSubjectType s : kAllGameSubjectTypes) {
        if (!known.empty()) known += ", ";
        known += ToString(s);
    }
    at.Fail("unknown subject \"" + name + "\" (expected one of " + known + ")");
}

void ParseKey(const eng::JsonReader& at, const std::string& name, shopTabsTypes& out) {
    if (TryParse(name, out)) return;
    std::string known;
    for (std::string_view n : kShopTabNames) {
        if (!known.empty()) known += ", ";
        known += n;
    }
    at.Fail("unknown shop tab \"" + name + "\" (expected one of " + known + ")");
}

GameData GameData::Load(const std::filesystem::path& file) {
    // Just the file name, without its folders, goes into error messages.
    std::string source = file.filename().string();
    return FromJson(eng::ParseJsonFile(file, source), source);
}

GameData GameData::FromJson(const eng::ordered_json& json, std::string sourceName) {
    GameData data;
    eng::JsonReader(json, std::move(sourceName)).ReadValue(data);
    return data;
}

}  // namespace pelko
