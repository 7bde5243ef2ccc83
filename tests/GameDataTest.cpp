/*
 * Checks how the game's JSON configuration becomes a GameData record, together with the enum names
 * and string constants used beside it. JSON enters through Load for files or FromJson for parsed
 * text, and the tests compare the resulting ordered maps, defaults and error messages with exact
 * expectations. Small helpers flatten ranges, template references and thrown errors into plain
 * values, so that a failed comparison prints readable text. The boss pick draws on the global
 * random generator, which that test seeds first. The last tests turn the Georgian greeting into
 * Latin letters to prove that both greetings carry the same text.
 */
#include "game/core/GameData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/core/Constants.h"
#include "game/core/GameSubjectType.h"

namespace {

using pelko::Constants;
using pelko::GameData;
using pelko::GameSubjectType;
using pelko::shopTabsTypes;
using pelko::TemplateRef;

const std::filesystem::path kFixtures = std::filesystem::path(PELKO_TEST_FIXTURES) / "gamedata";

// Copies a range in iteration order into a vector, so that EXPECT_EQ checks the order of the keys
// as well as their presence.
template <class Range>
auto ToVector(const Range& range) {
    // Dereferencing usually yields a const reference, which a vector cannot hold; decay strips it
    // down to the plain value type.
    std::vector<std::decay_t<decltype(*range.begin())>> out;
    for (const auto& x : range) out.push_back(x);
    return out;
}

// Reduces references to their names for comparison. A reference made from a JSON null shows up as
// an empty string and keeps its position.
std::vector<std::string> Names(const std::vector<TemplateRef>& refs) {
    std::vector<std::string> out;
    for (const TemplateRef& r : refs) out.push_back(r.name);
    return out;
}

// Returns the message of the JsonError raised while parsing or converting, or an empty string when
// the text loads. Since each expected message in the fault table is non-empty, a document that
// loads by mistake fails the comparison. Exceptions of other types pass through and fail the test.
std::string LoadError(const std::string& json) {
    try {
        GameData::FromJson(eng::ParseJsonText(json, "game_data.json"), "game_data.json");
    } catch (const eng::JsonError& e) {
        return e.what();
    }
    return "";
}

// These defaults are what a member missing from the JSON falls back to, so changing one changes
// the meaning of existing content files.
TEST(GameDataTest, FreshRecordsHaveTheirDefaults) {
    GameData data;
    EXPECT_EQ(data.startHealthAmount, 3);
    EXPECT_EQ(data.maxTklarwiCount, 30);
    EXPECT_EQ(data.questinTimerDuration, 30);
    EXPECT_EQ(data.bossQuestinTimerDuration, 30);
    EXPECT_EQ(data.roadMoveSpeed, 0.0f);
    EXPECT_EQ(data.delayBeforeBossFight, 0.0f);
    EXPECT_EQ(data.bossThrowDirection, glm::vec2(0, 0));
    EXPECT_FALSE(data.displayPreviousCombos);
    EXPECT_EQ(data.coinPerRightAnswer, 0);
    EXPECT_EQ(data.normalScoreData.minScoreForRightAnswer, 0);
    EXPECT_TRUE(data.tklarwiPrefab.Empty());
    EXPECT_TRUE(data.categories.empty());
    EXPECT_TRUE(data.comboData.empty());
    EXPECT_TRUE(data.shopItems.empty());

    GameData::CategoryData category;
    EXPECT_TRUE(category.useClouds);
    EXPECT_TRUE(category.Bosses.empty());
    // A null list means that no questions have been attached yet, which differs from an attached
    // list with no entries.
    EXPECT_EQ(category.categoryQuestins, nullptr);
    EXPECT_EQ(category.bossQuestins, nullptr);

    GameData::SingleComboData combo;
    EXPECT_EQ(combo.color, glm::vec4(1, 0, 0, 1));
    EXPECT_TRUE(combo.ComboText.empty());

    GameData::ShopItemData item;
    EXPECT_FALSE(item.unlocked);
    EXPECT_EQ(item.price, 0);

    // An empty document is a valid asset of defaults.
    GameData fromEmpty = GameData::FromJson(eng::ordered_json::object(), "empty.json");
    // 3 and 30 are non-zero defaults, so these two checks would notice a reader that overwrote
    // missing members with zero.
    EXPECT_EQ(fromEmpty.startHealthAmount, 3);
    EXPECT_EQ(fromEmpty.questinTimerDuration, 30);
}

TEST(GameDataTest, BundledContentLoadsWithEverySubjectComplete) {
    GameData data =
        GameData::Load(std::filesystem::path(PELKO_SOURCE_DIR) / "content" / "game_data.json");

    // Compares the sequence, not just the set: the bundled file must name the nine subjects in the
    // same order as kAllGameSubjectTypes.
    EXPECT_EQ(ToVector(data.categories.Keys()),
              std::vector<GameSubjectType>(pelko::kAllGameSubjectTypes.begin(),
                                           pelko::kAllGameSubjectTypes.end()));
    for (const auto& [subject, c] : data.categories) {
        // Adds the subject's name to failures inside the loop, which otherwise would not tell
        // which record was at fault.
        SCOPED_TRACE(pelko::ToString(subject));
        EXPECT_FALSE(c.MainPrefabs.empty());
        EXPECT_FALSE(c.LevelPrefabs.empty());
        EXPECT_FALSE(c.BossMainPrefabs.empty());
        EXPECT_FALSE(c.BossLevelPrefabs.empty());
        EXPECT_FALSE(c.Bosses.empty());
        EXPECT_FALSE(c.Backgrounds.empty());
        for (const char* language : {"Georgian", "Latin"}) {
            // Find gives a pointer that is null for an absent language, so the fatal assertion
            // below must come before the dereferences.
            const GameData::JsonData* urls = c.jsonData.Find(language);
            ASSERT_NE(urls, nullptr) << language;
            // Relative: resolved against the content base at run time.
            EXPECT_EQ(urls->JsonURL, std::string("questions/") + language + "/" +
                                         pelko::ToString(subject) + ".json");
            EXPECT_EQ(urls->BossJsonURL, std::string("questions/") + language + "/" +
                                             pelko::ToString(subject) + "_boss.json");
        }
        // Loading fills in the addresses only; the question lists stay null until a download
        // supplies them.
        EXPECT_EQ(c.categoryQuestins, nullptr);
    }

    EXPECT_GT(data.roadMoveSpeed, 0.0f);
    EXPECT_GT(data.delayBeforeBossFight, 0.0f);
    // 12 differs from the default of 30, so this also proves that the value came from the file.
    EXPECT_EQ(data.questinTimerDuration, 12);
    // Whoever shortens the question time must keep it above TickStartTime; with 12 here,
    // TickStartTime has to stay below 12.
    EXPECT_GT(data.questinTimerDuration, data.TickStartTime);
    EXPECT_GT(data.coinPerRightAnswer, 0);

    // Combo texts double as counter names, so they must be distinct.
    EXPECT_EQ(ToVector(data.comboData.Keys()), (std::vector<std::int32_t>{3, 5, 10, 20}));
    std::set<std::string> texts;
    for (const auto& combo : data.comboData.Values()) {
        EXPECT_FALSE(combo.ComboText.empty());
        texts.insert(combo.ComboText);
    }
    // The set drops repeated texts, so equal sizes mean that no two combos share one. With four
    // combos and one repeat it would hold 3 against 4.
    EXPECT_EQ(texts.size(), data.comboData.size());

    const GameData::ShopItemDataTab& characters = data.shopItems[shopTabsTypes::Character];
    // Fatal, because the next line indexes the first element.
    ASSERT_FALSE(characters.TabData.empty());
    const GameData::ShopItemData& pelko = characters.TabData[0];
    EXPECT_EQ(pelko.prefab.name, "Pelko");
    // The first character has to be usable from the start: unlocked and costing nothing.
    EXPECT_TRUE(pelko.unlocked);
    EXPECT_EQ(pelko.price, 0);
    EXPECT_EQ(pelko.MainMenuUIAnimName, Constants::PelkoWalkAnim);
    EXPECT_TRUE(pelko.displayNames.Contains("Georgian"));
    EXPECT_TRUE(pelko.displayNames.Contains("Latin"));
}

// The fixture leaves members out, holds nulls and lists its keys in an unsorted order, so one load
// covers all three reading rules.
TEST(GameDataTest, FixtureKeepsAuthoredOrderIgnoresUnknownAndDefaultsMissing) {
    GameData data = GameData::Load(kFixtures / "authored_order.json");

    // The numeric values of these subjects are 8, 5, 0 and 7. A container sorted by key would
    // return 0, 5, 7, 8, so the check fails if authored order is lost.
    EXPECT_EQ(
        ToVector(data.categories.Keys()),
        (std::vector<GameSubjectType>{GameSubjectType::KIBER_USAFRTXOEBA, GameSubjectType::ABSURDI,
                                      GameSubjectType::POLITIKA, GameSubjectType::JANDACVA}));
    const auto& kiber = data.categories[GameSubjectType::KIBER_USAFRTXOEBA];
    EXPECT_FALSE(kiber.useClouds);
    // Latin before Georgian is the reverse of alphabetical order, which again tells authored order
    // from sorted order.
    EXPECT_EQ(ToVector(kiber.jsonData.Keys()), (std::vector<std::string>{"Latin", "Georgian"}));
    EXPECT_EQ(kiber.jsonData["Georgian"].BossJsonURL, "geo/kiber_boss.json");

    const auto& absurdi = data.categories[GameSubjectType::ABSURDI];
    EXPECT_TRUE(absurdi.useClouds);  // missing: default
    EXPECT_EQ(Names(absurdi.Bosses), (std::vector<std::string>{"Smegol", "Alien"}));
    EXPECT_TRUE(absurdi.jsonData.empty());

    // A null element is "no template", a null entry a record of defaults.
    const auto& politika = data.categories[GameSubjectType::POLITIKA];
    // The null keeps its slot as a nameless reference instead of being skipped, so the indexes of
    // the array match the JSON.
    EXPECT_EQ(Names(politika.Backgrounds), (std::vector<std::string>{"Politika_Background_0", ""}));
    EXPECT_TRUE(data.categories[GameSubjectType::JANDACVA].useClouds);
    EXPECT_TRUE(data.categories[GameSubjectType::JANDACVA].Bosses.empty());

    EXPECT_EQ(data.roadMoveSpeed, 4.0f);
    EXPECT_EQ(data.questinTimerDuration, 15);
    // The question timer is set to 15 in the fixture while the boss timer is absent, so the two
    // must be defaulted independently of each other.
    EXPECT_EQ(data.bossQuestinTimerDuration, 30);
    EXPECT_EQ(data.startHealthAmount, 3);
    EXPECT_EQ(data.bossThrowDirection, glm::vec2(0.5f, 2.0f));

    // 10 comes before 3 as authored; sorting the integer keys would swap them.
    EXPECT_EQ(ToVector(data.comboData.Keys()), (std::vector<std::int32_t>{10, 3}));
    EXPECT_EQ(data.comboData[10].color, glm::vec4(0, 0, 1, 0.5f));
    EXPECT_EQ(data.comboData[10].Sound.name, "ten");
    EXPECT_EQ(data.comboData[3].color, glm::vec4(1, 0, 0, 1));  // missing: opaque red
    EXPECT_TRUE(data.comboData[3].font.Empty());

    // Consumable has the value 1 and Character 0, so this too is not numeric order.
    EXPECT_EQ(ToVector(data.shopItems.Keys()),
              (std::vector<shopTabsTypes>{shopTabsTypes::Consumable, shopTabsTypes::Character}));
    const auto& characters = data.shopItems[shopTabsTypes::Character].TabData;
    // Fatal, since both elements are indexed below.
    ASSERT_EQ(characters.size(), 2u);
    EXPECT_TRUE(characters[0].unlocked);
    EXPECT_EQ(characters[0].price, 0);
    EXPECT_FALSE(characters[1].unlocked);
    EXPECT_EQ(characters[1].price, 250);
    EXPECT_EQ(ToVector(characters[1].displayNames.Values()),
              (std::vector<std::string>{"meore", "მეორე"}));

    // The game manager keeps its own copy; order survives copying.
    GameData copy;
    // Assigns onto an already constructed record rather than copy-constructing, so the assignment
    // operator of the ordered maps is the one under test.
    copy = data;
    EXPECT_EQ(ToVector(copy.categories.Keys()), ToVector(data.categories.Keys()));
}

// Pins the shape of the messages that content authors see: file name, colon, member path with
// array indexes in brackets, colon, then what was expected and what was found.
TEST(GameDataTest, FaultsNameTheFileAndMemberPath) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Several rows pin edge cases of the integers. The keys "5" and "05" both parse to 5, so the
    // second counts as a duplicate. 99999999999 is above 2147483647 and is refused as a key.
    // 4294967296 is 2 to the power 32, which would become 0 if it were cut to 32 bits, so it has
    // to be reported instead. Array indexes count from zero: the bad second boss is Bosses[1].
    const Case cases[] = {
        {R"({"categories": {"POLITIKA": {"useClouds": "yes"}}})",
         "game_data.json: categories.POLITIKA.useClouds: expected a boolean, got a string"},
        {R"({"categories": {"POLITIKA": {"Bosses": "Smegol"}}})",
         "game_data.json: categories.POLITIKA.Bosses: expected an array, got a string"},
        {R"({"categories": {"POLITIKA": {"Bosses": ["Smegol", 4]}}})",
         "game_data.json: categories.POLITIKA.Bosses[1]: expected a name (a string), got a "
         "number"},
        {R"({"categories": {"POLITIKA": {"jsonData": {"Georgian": {"JsonURL": 1}}}}})",
         "game_data.json: categories.POLITIKA.jsonData.Georgian.JsonURL: expected a string, got "
         "a number (1)"},
        {R"({"categories": {"HISTORY": {}}})",
         "game_data.json: categories.HISTORY: unknown subject \"HISTORY\" (expected one of "
         "POLITIKA, ISTORIA, MECNIEREBA, AMERIKEBI, EVROPEBI, ABSURDI, EKONOMIKA, JANDACVA, "
         "KIBER_USAFRTXOEBA)"},
        {R"({"categories": ["POLITIKA"]})",
         "game_data.json: categories: expected an object, got an array"},
        {R"({"comboData": {"five": {}}})",
         "game_data.json: comboData.five: key \"five\" is not an integer"},
        {R"({"comboData": {"5.0": {}}})",
         "game_data.json: comboData.5.0: key \"5.0\" is not an integer"},
        {R"({"comboData": {"99999999999": {}}})",
         "game_data.json: comboData.99999999999: key \"99999999999\" is out of range for a "
         "32-bit integer"},
        {R"({"comboData": {"5": {}, "05": {}}})",
         "game_data.json: comboData.05: a second entry for the same key"},
        {R"({"comboData": {"5": {"color": [1, 0, 0]}}})",
         "game_data.json: comboData.5.color: expected an array of 4 numbers, got 3 elements"},
        {R"({"shopItems": {"Hats": {}}})",
         "game_data.json: shopItems.Hats: unknown shop tab \"Hats\" (expected one of Character, "
         "Consumable)"},
        {R"({"shopItems": {"Character": {"TabData": [{"price": 1.5}]}}})",
         "game_data.json: shopItems.Character.TabData[0].price: expected an integer, got 1.5"},
        {R"({"startHealthAmount": 4294967296})",
         "game_data.json: startHealthAmount: expected an integer from -2147483648 to 2147483647, "
         "got 4294967296"},
        {R"({"bossThrowDirection": "up"})",
         "game_data.json: bossThrowDirection: expected an array or an object, got a string"},
        {R"([1, 2])", "game_data.json: (root): expected an object, got an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Demands the whole text, so rewording a message in the loader means updating its row
        // here.
        EXPECT_EQ(LoadError(c.json), c.expected);
    }
}

TEST(GameDataTest, LoadReportsTheFileNameForTypeAndSyntaxFaults) {
    try {
        GameData::Load(kFixtures / "wrong_type.json");
        // Reached only when Load returns normally. Without it a load that wrongly succeeds would
        // skip the catch block and the test would pass.
        ADD_FAILURE() << "no throw";
    } catch (const eng::JsonError& e) {
        // The message starts with the bare file name although Load was given a full path.
        EXPECT_STREQ(e.what(),
                     "wrong_type.json: categories.POLITIKA.useClouds: expected a boolean, got a "
                     "string");
    }
    try {
        GameData::Load(kFixtures / "broken_syntax.json");
        ADD_FAILURE() << "no throw";
    } catch (const eng::JsonError& e) {
        // Searching backwards from position 0 can only match at the start, so a result of 0 means
        // "begins with". The column and the parser's own wording after it are left open.
        EXPECT_EQ(std::string(e.what()).rfind("broken_syntax.json: line 4, column ", 0), 0u)
            << e.what();
    }
    // An absent file is reported with the same exception type as bad content, so callers need a
    // single catch.
    EXPECT_THROW(GameData::Load(kFixtures / "no_such_file.json"), eng::JsonError);
}

// BossPrefab draws anew on each call. Code that needs the same boss twice has to keep the returned
// reference instead of reading again.
TEST(GameDataTest, BossPrefabIsAFreshRandomPickOnEveryRead) {
    GameData::CategoryData category;
    category.Bosses = {{"Smegol"}, {"Quorlin"}, {"Alien"}};
    // A fixed seed makes the sequence of picks repeatable, so the test cannot pass on one run and
    // fail on the next.
    eng::Random::Global().Seed(2024);
    std::set<std::string> picked;
    for (int i = 0; i < 60; ++i) {
        TemplateRef boss = category.BossPrefab();
        EXPECT_NE(std::find(category.Bosses.begin(), category.Bosses.end(), boss),
                  category.Bosses.end());
        picked.insert(boss.name);
    }
    // With uniform picks, the chance that 60 draws miss one of three bosses is about 3 times (2/3)
    // to the 60th, below one in a billion.
    EXPECT_EQ(picked.size(), 3u);

    // Content must give every subject a boss; without one the read fails loudly.
    GameData::CategoryData none;
    // An empty list throws rather than returning an empty reference that would only surface later.
    EXPECT_THROW(none.BossPrefab(), std::out_of_range);
}

// The names here stand in numeric order, so index i is both the position in the list and the
// enum's value, 0 to 8. Inserting a subject in the middle would shift the numbers of those after
// it.
TEST(GameSubjectTypeTest, NamesAndNumbersRoundTrip) {
    const std::vector<std::string> names{"POLITIKA",  "ISTORIA",  "MECNIEREBA",
                                         "AMERIKEBI", "EVROPEBI", "ABSURDI",
                                         "EKONOMIKA", "JANDACVA", "KIBER_USAFRTXOEBA"};
    ASSERT_EQ(pelko::kAllGameSubjectTypes.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        GameSubjectType s = pelko::kAllGameSubjectTypes[i];
        EXPECT_EQ(static_cast<int>(s), static_cast<int>(i));
        EXPECT_EQ(pelko::ToString(s), names[i]);
        GameSubjectType parsed{};
        EXPECT_TRUE(pelko::TryParse(names[i], parsed));
        EXPECT_EQ(parsed, s);
    }
    // ISTORIA is 1, not the zero value, so a failed parse that reset its output would be caught.
    // The lower-case spelling shows that matching is case-sensitive.
    GameSubjectType untouched = GameSubjectType::ISTORIA;
    EXPECT_FALSE(pelko::TryParse("politika", untouched));
    EXPECT_FALSE(pelko::TryParse("", untouched));
    EXPECT_EQ(untouched, GameSubjectType::ISTORIA);
    // 12 lies beyond the last subject; a value without a name is printed as its digits.
    EXPECT_EQ(pelko::ToString(static_cast<GameSubjectType>(12)), "12");
    EXPECT_EQ(pelko::TryParseGameSubjectType("JANDACVA"), GameSubjectType::JANDACVA);

    shopTabsTypes tab{};
    EXPECT_TRUE(pelko::TryParse("Consumable", tab));
    EXPECT_EQ(static_cast<int>(tab), 1);
    EXPECT_EQ(pelko::ToString(shopTabsTypes::Character), "Character");
}

TEST(ConstantsTest, NamesHaveTheirValues) {
    // The constant's actual value is the map key, so rows need distinct values: a map keeps just
    // one entry per key and would drop the second before comparing it.
    const std::map<std::string_view, std::string_view> strings{
        {Constants::UntaggedTag, "Untagged"},
        {Constants::FinishTag, "Finish"},
        {Constants::PlayerTag, "Player"},
        {Constants::MessageTag, "Message"},
        {Constants::BossTag, "Boss"},
        {Constants::CurrentLevelPrefsTag, "CurrentLevel"},
        {Constants::CurrentMoneyPrefsTag, "CurrentMoney"},
        {Constants::lastSelectedItemIndexPrefsTag, "lastSelectedItemIndex"},
        {Constants::ItemUnlockStatusPrefsTag, "ItemUnlockStatus"},
        {Constants::IsFirstRunPrefsTag, "FirstRun"},
        {Constants::SoundStatePrefsTag, "Sound"},
        {Constants::VibrationPrefsTag, "Vibration"},
        {Constants::ExtraHealthsCountPrefsTag, "ExtraHealths"},
        {Constants::CorrectAnswersCountPrefsTag, "CorrectAnswers"},
        {Constants::WrongAnswersCountPrefsTag, "WrongAnswers"},
        {Constants::CurrentLanguagePrefsTag, "CurrentLanguage"},
        {Constants::BossesDefeatedAchievementsPrefsTag, "BossesDefeated"},
        {Constants::ComboDataHeader, "ComboData_"},
        {Constants::UseAdsRemoteSetting, "UseAds"},
        {Constants::GeorgianLanguageName, "Georgian"},
        {Constants::PelkoDeathAnim, "turnover"},
        {Constants::PelkoSitDownAnim, "Sit_Down"},
        {Constants::LariFall, "Jamp"},
    };
    for (const auto& [actual, expected] : strings) EXPECT_EQ(actual, expected);

    const std::pair<int, int> layers[] = {
        {Constants::DefaultLayer, 0}, {Constants::IgnoreRaycastlayer, 2},
        {Constants::Waterlayer, 4},   {Constants::UIlayer, 5},
        {Constants::Headlayer, 8},    {Constants::Newslayer, 9},
        {Constants::Pelkolayer, 10},  {Constants::Roadlayer, 11},
    };
    for (const auto& [actual, expected] : layers) EXPECT_EQ(actual, expected);
}

// Latin letters of the Georgian alphabet as the subject names spell them.
std::string Transliterate(std::string_view georgian) {
    // The mapping runs one way. Two pairs of Georgian letters share a spelling ("t" and "ch"), so
    // the Latin text cannot be turned back, and the test compares in this direction.
    static const std::map<char32_t, const char*> letters{
        {U'ა', "a"},  {U'ბ', "b"},  {U'გ', "g"}, {U'დ', "d"},  {U'ე', "e"},  {U'ვ', "v"},
        {U'ზ', "z"},  {U'თ', "t"},  {U'ი', "i"}, {U'კ', "k"},  {U'ლ', "l"},  {U'მ', "m"},
        {U'ნ', "n"},  {U'ო', "o"},  {U'პ', "p"}, {U'ჟ', "zh"}, {U'რ', "r"},  {U'ს', "s"},
        {U'ტ', "t"},  {U'უ', "u"},  {U'ფ', "f"}, {U'ქ', "q"},  {U'ღ', "gh"}, {U'ყ', "y"},
        {U'შ', "sh"}, {U'ჩ', "ch"}, {U'ც', "c"}, {U'ძ', "dz"}, {U'წ', "w"},  {U'ჭ', "ch"},
        {U'ხ', "x"},  {U'ჯ', "j"},  {U'ჰ', "h"},
    };
    std::string out;
    for (std::size_t i = 0; i < georgian.size();) {
        // The cast matters where char is signed: a byte such as 0xE1 would be negative and pass
        // for ASCII in the test below.
        auto b = static_cast<unsigned char>(georgian[i]);
        // ASCII passes through unchanged, which keeps the {0} placeholder, spaces, punctuation and
        // line breaks in place.
        if (b < 0x80) {
            out += georgian[i++];
            continue;
        }
        // Georgian letters are three-byte sequences.
        char32_t cp =
            ((b & 0x0Fu) << 12) | ((georgian[i + 1] & 0x3Fu) << 6) | (georgian[i + 2] & 0x3Fu);
        // The code point joins 4, 6 and 6 payload bits. For the first letter, the bytes E1 83 90
        // give 0x1000 + 0xC0 + 0x10 = 0x10D0.
        auto it = letters.find(cp);
        // A character missing from the table becomes a question mark, so it shows up in the
        // comparison instead of vanishing.
        out += it == letters.end() ? "?" : it->second;
        // Input must hold nothing but ASCII and three-byte characters; the step and the two
        // look-ahead reads rely on it.
        i += 3;
    }
    return out;
}

// Counts characters of UTF-8 text by skipping continuation bytes, whose top two bits are 10. Three
// Georgian letters take nine bytes and count as 3.
std::size_t CodePoints(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(ConstantsTest, GreetingsAreOneTextInTwoScripts) {
    EXPECT_EQ(Constants::introTextGeorgian.rfind("ვაა {0},\n\n", 0), 0u);
    EXPECT_EQ(Constants::introTextLatin.rfind("vaa {0},\n\n", 0), 0u);
    for (std::string_view text : {Constants::introTextGeorgian, Constants::introTextLatin}) {
        // {0} is the only placeholder.
        EXPECT_EQ(text.find('{'), text.rfind('{'));
        // First and last position agree only if the brace occurs once or not at all, and the
        // prefix checks above have already found one.
        EXPECT_EQ(text.find('}'), text.rfind('}'));
        // Measured in characters, because Georgian letters take three bytes each and one byte
        // range could not fit both scripts.
        EXPECT_GT(CodePoints(text), 250u);
        EXPECT_LT(CodePoints(text), 320u);
    }
    EXPECT_EQ(Transliterate(Constants::introTextGeorgian), Constants::introTextLatin);
}

}  // namespace
