#pragma once
// The game's one configuration asset: every tunable value, the quiz subjects, the combo
// milestones and the shop records, loaded from content/game_data.json. Read-only at run time
// except the subjects' question lists, which each successful download replaces whole.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/json/Json.h"
#include "game/core/GameSubjectType.h"
#include "game/core/OrderedMap.h"
#include "game/core/Questions.h"

namespace pelko {

// Engine resources are referenced by name; an empty name means none.
struct TemplateRef {
    std::string name;
    bool Empty() const { return name.empty(); }
    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};
struct SpriteRef {
    std::string name;
    bool Empty() const { return name.empty(); }
    friend bool operator==(const SpriteRef&, const SpriteRef&) = default;
};
struct FontRef {
    std::string name;
    bool Empty() const { return name.empty(); }
    friend bool operator==(const FontRef&, const FontRef&) = default;
};
struct AudioClipRef {
    std::string name;
    bool Empty() const { return name.empty(); }
    friend bool operator==(const AudioClipRef&, const AudioClipRef&) = default;
};

// r, g, b, a
using Color = glm::vec4;

// The shop's categories.
enum class shopTabsTypes : std::int32_t {
    Character = 0,   // playable characters; the selected one is the hero
    Consumable = 1,  // consumable goods
};
std::string ToString(shopTabsTypes tab);  // "Character"; a stray value gives its number
bool TryParse(std::string_view name, shopTabsTypes& out);

// One localized text.
struct Description {
    std::string text;
};
using DescriptionDictionary = OrderedMap<std::string, Description>;

class GameData {
public:
    // The addresses of one subject's question documents in one language.
    struct JsonData {
        std::string JsonURL;
        std::string BossJsonURL;
    };
    // Language name -> addresses.
    using LocalisedJsonData = OrderedMap<std::string, JsonData>;

    struct CategoryData {
        std::vector<TemplateRef> MainPrefabs;
        std::vector<TemplateRef> LevelPrefabs;
        std::vector<TemplateRef> BossMainPrefabs;
        std::vector<TemplateRef> BossLevelPrefabs;
        // Boss template name -> arenas of that boss alone (the saucer's open sky); a boss
        // without an entry fights in BossMainPrefabs.
        OrderedMap<std::string, std::vector<TemplateRef>> BossArenas;
        std::vector<TemplateRef> Bosses;
        bool useClouds = true;
        std::vector<TemplateRef> Backgrounds;
        LocalisedJsonData jsonData;
        // Filled at run time by the question download; none until then.
        std::shared_ptr<LevelQuestions> categoryQuestins;
        std::shared_ptr<BossQuestions> bossQuestins;

        // A fresh random boss on every read. Bosses must not be empty.
        TemplateRef BossPrefab() const;
        // The arenas the boss `boss` (a template name) may fight in.
        const std::vector<TemplateRef>& BossMainPrefabsFor(const std::string& boss) const;
    };
    using Categories = OrderedMap<GameSubjectType, CategoryData>;

    struct SingleComboData {
        std::string ComboText;  // also names the milestone's counter in the player data
        FontRef font;
        Color color{1.0f, 0.0f, 0.0f, 1.0f};
        AudioClipRef Sound;
    };
    // Combo count -> milestone.
    using ComboData = OrderedMap<std::int32_t, SingleComboData>;

    struct scoringData {
        std::int32_t scorePenaltyPerWrongAnswer = 0;
        std::int32_t minScoreForRightAnswer = 0;
    };

    struct ShopItemData {
        std::string name;
        OrderedMap<std::string, std::string> displayNames;  // language name -> display name
        TemplateRef prefab;
        std::string MainMenuUIAnimName;
        SpriteRef UI_Icon;
        bool unlocked = false;
        std::int32_t price = 0;
    };

    struct ShopItemDataTab {
        std::string DisplayName;
        std::vector<ShopItemData> TabData;  // display order; the position is the item's index
    };
    using ShopItemDataDictionary = OrderedMap<shopTabsTypes, ShopItemDataTab>;

    float roadMoveSpeed = 0.0f;
    float cloudsMoveSpeed = 0.0f;
    float envMoveSpeed = 0.0f;
    float delayBeforeBossFight = 0.0f;
    float extraBossAppearDelay = 0.0f;
    std::int32_t startHealthAmount = 3;
    float pelkoHitDuration = 0.0f;
    glm::vec2 bossThrowDirection{0.0f, 0.0f};
    float bossThrowstrenght = 0.0f;
    float delayBeforeCameraMovement = 0.0f;
    float delayAfterCameraMovement = 0.0f;
    std::int32_t maxTklarwiCount = 30;
    TemplateRef tklarwiPrefab;
    ComboData comboData;
    bool displayPreviousCombos = false;
    Categories categories;
    std::int32_t questinTimerDuration = 30;
    std::int32_t bossQuestinTimerDuration = 30;
    float TickStartTime = 0.0f;
    float sitStartTime = 0.0f;
    float DelayBeforeTicks = 0.0f;
    scoringData normalScoreData;
    scoringData bossScoreData;
    std::int32_t coinPerRightAnswer = 0;
    std::int32_t extraHealthPrice = 0;
    ShopItemDataDictionary shopItems;
    // Seconds the truth of a missed or timed-out statement stays on screen before the game goes
    // on or ends; 0 goes on at once.
    float truthRevealDuration = 0.0f;
    // Once the boss arena is laid, the world hurries so that the arena arrives within this many
    // seconds, never faster than bossArenaMaxSpeedScale times its usual pace; 0 keeps the pace.
    float bossArenaApproachDuration = 0.0f;
    float bossArenaMaxSpeedScale = 1.0f;
    // The hosts the game contacts besides its content server; empty: the content server itself
    // (its host for the connectivity probe, its Date header for the time), or no one for the
    // bundled content.
    std::string connectivityHost;   // "host" or "host:port"
    std::string networkTimeSource;  // an http(s) address whose answers carry a Date header

    // Throws eng::JsonError naming the file and member path of the first fault. Member names
    // are the field names; unknown members are ignored and missing ones keep their defaults.
    static GameData Load(const std::filesystem::path& file);
    static GameData FromJson(const eng::ordered_json& json, std::string sourceName);
};

using Categories = GameData::Categories;
using ComboData = GameData::ComboData;
using LocalisedJsonData = GameData::LocalisedJsonData;
using ShopItemDataDictionary = GameData::ShopItemDataDictionary;

// Readers of the records, found by eng::JsonReader next to the types.
void ReadJson(const eng::JsonReader& r, TemplateRef& out);
void ReadJson(const eng::JsonReader& r, SpriteRef& out);
void ReadJson(const eng::JsonReader& r, FontRef& out);
void ReadJson(const eng::JsonReader& r, AudioClipRef& out);
void ReadJson(const eng::JsonReader& r, Description& out);
void ReadJson(const eng::JsonReader& r, GameData::JsonData& out);
void ReadJson(const eng::JsonReader& r, GameData::CategoryData& out);
void ReadJson(const eng::JsonReader& r, GameData::SingleComboData& out);
void ReadJson(const eng::JsonReader& r, GameData::scoringData& out);
void ReadJson(const eng::JsonReader& r, GameData::ShopItemData& out);
void ReadJson(const eng::JsonReader& r, GameData::ShopItemDataTab& out);
void ReadJson(const eng::JsonReader& r, GameData& out);

// Dictionary keys as JSON member names; a name that is no valid key fails at `at`.
void ParseKey(const eng::JsonReader& at, const std::string& name, std::string& out);
void ParseKey(const eng::JsonReader& at, const std::string& name, std::int32_t& out);
void ParseKey(const eng::JsonReader& at, const std::string& name, GameSubjectType& out);
void ParseKey(const eng::JsonReader& at, const std::string& name, shopTabsTypes& out);

// A dictionary is a JSON object in authored order; reading replaces the whole map.
template <class K, class V, class H, class E>
void ReadJson(const eng::JsonReader& r, OrderedMap<K, V, H, E>& out) {
    OrderedMap<K, V, H, E> result;
    r.ForEachMember([&](const std::string& name, const eng::JsonReader& value) {
        K key{};
        ParseKey(value, name, key);
        // "5" and "05" are the same combo count.
        if (result.Contains(key)) value.Fail("a second entry for the same key");
        V item{};
        if (!value.Value().is_null()) value.ReadValue(item);
        result.Insert(key, std::move(item));
    });
    out = std::move(result);
}

}  // namespace pelko
