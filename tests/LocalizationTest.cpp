/*
 * Checks the translation table: loading it, switching language, looking up texts and fonts, and
 * reporting bad tables. Most tests share a fixture that loads locale.json first, so they start
 * with Georgian current and Latin as the other language. Lookups use the current language unless
 * one is passed. A change of language fires an event, and a load that fails must leave both the
 * table and the current language as they were.
 */
#include "engine/loc/Localization.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

using eng::Localization;
using eng::LocalizationError;
using eng::LogCapture;
using eng::LogLevel;
using nlohmann::ordered_json;

namespace {

// Ends in a slash, so a file name can be appended directly.
const std::string kFixtures = std::string(PELKO_TEST_FIXTURES) + "/loc/";

// gtest builds a new fixture for each test, so languages, listeners and loaded tables never carry
// over from one test to the next.
class LocalizationTest : public ::testing::Test {
protected:
    LocalizationTest() { loc.LoadFile(kFixtures + "locale.json"); }
    Localization loc;
};

TEST_F(LocalizationTest, LanguagesKeepTheirOrderAndTheFirstStartsCurrent) {
    EXPECT_EQ(loc.Languages(), (std::vector<std::string>{"Georgian", "Latin"}));
    EXPECT_EQ(loc.CurrentLanguage(), "Georgian");
    EXPECT_TRUE(loc.HasLanguage("Latin"));
    // Names are matched with case, so "latin" is not "Latin".
    EXPECT_FALSE(loc.HasLanguage("latin"));
    EXPECT_FALSE(loc.HasLanguage(""));
    EXPECT_EQ(Localization::Current(), &loc);
}

TEST_F(LocalizationTest, SwitchingFiresOncePerActualChangeAndRefusesUnknownLanguages) {
    int fired = 0;
    std::string seen;
    // The listener looks up a text without naming a language. It gets the Latin one only if the
    // switch is complete before the event fires.
    loc.OnLanguageChanged().AddListener([&] {
        ++fired;
        seen = loc.Translation("Start");  // texts refresh from inside the event
    });
    EXPECT_TRUE(loc.SetCurrentLanguage("Latin"));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(seen, "dawyeba");
    // Choosing the language that is already current succeeds but fires nothing, so listeners do
    // not refresh for no reason.
    EXPECT_TRUE(loc.SetCurrentLanguage("Latin"));
    EXPECT_EQ(fired, 1);

    LogCapture log;
    // A refused name returns false, keeps Latin current and stays silent. The count of 1 after the
    // loop covers all three names.
    for (const char* bad : {"Armenian", "", "latin"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(loc.SetCurrentLanguage(bad));
        EXPECT_EQ(loc.CurrentLanguage(), "Latin");
    }
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(loc.SetCurrentLanguage("Georgian"));
    EXPECT_EQ(fired, 2);
}

TEST_F(LocalizationTest, TranslationsAndFontsFollowTheLanguage) {
    struct Case {
        const char* phrase;
        const char* language;
        std::string text;
        std::string font;
    };
    // The GeoSwappedLatinTTF rows have the same text in both languages, so only the font tells
    // them apart. The {0} in Coins comes back as it is: a lookup does not fill placeholders.
    const Case cases[] = {
        {"Start", "Georgian", "დაწყება", "NotoSansGeorgian"},
        {"Start", "Latin", "dawyeba", "NotoSans"},
        {"Coins", "Latin", "miighe {0} moneta", ""},  // plain string: no font
        {"GeoSwappedLatinTTF", "Georgian", "GeoSwappedLatinTTF", "NotoSerifGeorgian"},
        {"GeoSwappedLatinTTF", "Latin", "GeoSwappedLatinTTF", "NotoSans"},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.phrase) + "/" + c.language);
        // The language is passed before it is made current. In the second row Georgian is still
        // current while Latin is asked for, so an explicit language must win over the current one.
        EXPECT_EQ(loc.Translation(c.phrase, c.language), c.text);
        EXPECT_EQ(loc.Font(c.phrase, c.language), c.font);
        ASSERT_TRUE(loc.SetCurrentLanguage(c.language));
        EXPECT_EQ(loc.Translation(c.phrase), c.text);
        EXPECT_EQ(loc.Font(c.phrase), c.font);
    }
}

TEST_F(LocalizationTest, MissingPhrasesAndTranslationsFallBack) {
    LogCapture log;
    // Latin is second in the table. Were Georgian current, falling back to the first language
    // could not be told from an ordinary lookup.
    ASSERT_TRUE(loc.SetCurrentLanguage("Latin"));
    // No Latin text: the first language's text, and no font of its own.
    EXPECT_EQ(loc.Translation("Shop"), "მაღაზია");
    EXPECT_EQ(loc.Font("Shop"), "");
    // No such phrase: its own name, one warning however often it is asked for.
    EXPECT_FALSE(loc.HasPhrase("NoSuchPhrase"));
    // Three texts and three fonts are asked for, six lookups in all, and they may produce only one
    // warning together.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loc.Translation("NoSuchPhrase"), "NoSuchPhrase");
        EXPECT_EQ(loc.Font("NoSuchPhrase"), "");
    }
    // Entries are filtered by level and phrase, so anything logged about other phrases does not
    // disturb the count.
    size_t warnings = 0;
    for (const auto& e : log.Entries())
        if (e.level == LogLevel::Warning && e.text.find("NoSuchPhrase") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1u);
}

TEST_F(LocalizationTest, ReloadKeepsTheCurrentLanguageWhenItStillExists) {
    ASSERT_TRUE(loc.SetCurrentLanguage("Latin"));
    int fired = 0;
    loc.OnLanguageChanged().AddListener([&] { ++fired; });
    // Armenian is now listed first, yet Latin stays current because the choice is kept by name.
    // The table has no phrases member, which is accepted.
    loc.LoadFromJson(ordered_json::parse(R"({"languages": ["Armenian", "Latin"]})"));
    EXPECT_EQ(loc.CurrentLanguage(), "Latin");
    EXPECT_EQ(fired, 0);
    // Latin is gone, so the first listed language takes over. That is a real change and fires the
    // event; the listener has survived both reloads.
    loc.LoadFromJson(ordered_json::parse(R"({"languages": ["Armenian"], "phrases": {}})"));
    EXPECT_EQ(loc.CurrentLanguage(), "Armenian");
    EXPECT_EQ(fired, 1);
}

TEST_F(LocalizationTest, MalformedTablesNameTheMemberAndKeepTheLoadedTable) {
    struct Case {
        const char* json;
        const char* expected;  // part of the message after the source name
    };
    // Every row is valid JSON with the wrong shape, so the errors come from checking the table and
    // not from the parser. Each message begins with the path of the offending member, such as
    // languages[1] for the second name.
    const Case cases[] = {
        {R"([1, 2])", "expected an object at the top, got an array"},
        {R"({"phrases": {}})", "languages: missing (the list of language names is required)"},
        {R"({"languages": "Georgian"})", "languages: expected an array, got a string"},
        {R"({"languages": []})", "languages: needs at least one language"},
        {R"({"languages": ["Georgian", 3]})", "languages[1]: expected a string, got a number"},
        {R"({"languages": ["Georgian", ""]})", "languages[1]: a language name must not be empty"},
        {R"({"languages": ["Latin", "Latin"]})", "languages[1]: 'Latin' is listed twice"},
        {R"({"languages": ["Latin"], "phrases": []})", "phrases: expected an object, got an array"},
        {R"({"languages": ["Latin"], "phrases": {"Start": "x"}})",
         "phrases.Start: expected an object of translations by language, got a string"},
        {R"({"languages": ["Latin"], "phrases": {"Start": {"Latn": "x"}}})",
         "phrases.Start.Latn: 'Latn' is not in languages"},
        {R"({"languages": ["Latin"], "phrases": {"Start": {"Latin": 5}}})",
         "phrases.Start.Latin: expected a string or an object with text and font, got a number"},
        {R"({"languages": ["Latin"], "phrases": {"Start": {"Latin": {"font": true}}}})",
         "phrases.Start.Latin.font: expected a string, got a boolean"},
        {R"({"languages": ["Latin"], "phrases": {"Start": {"Latin": {"text": ["a"]}}}})",
         "phrases.Start.Latin.text: expected a string, got an array"},
    };
    // A language other than the first is chosen, so a failed load that reset the current language
    // to the first would show up below.
    ASSERT_TRUE(loc.SetCurrentLanguage("Latin"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            loc.LoadFromJson(ordered_json::parse(c.json), "table.json");
            // Reached only when the load succeeds. Without this line a table that was wrongly
            // accepted would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const LocalizationError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("table.json: ") + c.expected);
        }
        // Checked after every row: a table must be validated in full before it replaces the old
        // one, or an error halfway through would leave a mixture.
        EXPECT_EQ(loc.Languages(), (std::vector<std::string>{"Georgian", "Latin"}));
        EXPECT_EQ(loc.CurrentLanguage(), "Latin");
        EXPECT_EQ(loc.Translation("Start"), "dawyeba");
    }
}

TEST_F(LocalizationTest, UnreadableFilesGiveAClearError) {
    struct Case {
        std::string file;
        const char* expected;
    };
    const Case cases[] = {
        {"broken.json", "not valid JSON: parse error at line 4"},
        {"no-such-file.json", "cannot read the file"},
        {"", "is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = kFixtures + c.file;
        try {
            loc.LoadFile(path);
            ADD_FAILURE() << "no error";
        } catch (const LocalizationError& e) {
            std::string what = e.what();
            // The full path leads the message, so a user can find the file whatever the reason
            // that follows.
            EXPECT_TRUE(what.starts_with(path + ": ")) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
        // The table loaded by the fixture is still in use after each failed load.
        EXPECT_EQ(loc.Translation("Start", "Georgian"), "დაწყება");
    }
}

TEST(LocalizationCurrent, NestedInstancesRestoreThePreviousOne) {
    Localization outer;
    {
        // Constructing an instance is enough to make it current; no table has to be loaded first.
        Localization inner;
        EXPECT_EQ(Localization::Current(), &inner);
        EXPECT_EQ(inner.CurrentLanguage(), "");
        LogCapture log;
        EXPECT_EQ(inner.Translation("Start"), "Start");  // nothing loaded: the name itself
    }
    // The inner instance has been destroyed at the closing brace, and that must hand the role back
    // to the outer one instead of leaving a dangling pointer.
    EXPECT_EQ(Localization::Current(), &outer);
}

}  // namespace
