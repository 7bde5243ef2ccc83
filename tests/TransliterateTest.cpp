/*
 * Checks the spelling of Georgian text in Latin letters at each level where it is used: a bare
 * string, a parsed JSON document, a single file write and a whole content folder. The string rules
 * come from a table with one gtest case per row, while the document tests pass a file name that is
 * expected back at the front of error messages. The folder tests build a small content tree in a
 * temporary directory, then play RegenerateContent, which writes the Latin side, against
 * CheckContent, which lists what differs. Failure tests share one pattern: call, report a failure
 * if the call returns, otherwise search the exception text for a fragment.
 */
#include "tools/Transliterate.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

namespace {

using nlohmann::ordered_json;
using pelko::tools::TransliterateGeorgian;
using pelko::tools::TransliterationError;

// The name also becomes part of the gtest test name, so it must be unique in the table and made
// only of letters, digits and underscores. PrintTo is found by argument-dependent lookup and
// therefore has to stay in the same namespace as this type.
struct TextCase {
    const char* name;
    const char* georgian;
    const char* latin;
};

// The case's name in test listings instead of its bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

// A leading "1 " keeps the sentence capital off where the case is about the letters.
const TextCase kTextCases[] = {
    {"letters_a_to_p", "1 აბგდევზთიკლმნოპ", "1 abgdevztiklmnop"},
    {"letters_zh_to_h", "1 ჟრსტუფქ", "1 zhrstufq"},
    {"digraphs_and_the_rest", "1 ღყშჩცძწჭხჯჰ", "1 ghyshchcdzwchxjh"},
    {"digits_punctuation_emoji_placeholders", "2024 წელს: 50%, {0} — ok? 🙂 ← / T",
     "2024 wels: 50%, {0} — ok? 🙂 ← / T"},
    {"first_letter_and_each_sentence", "ეს მართალია. ეს ტყუილია! რატომ? „ასე“ ჩანს.\nახალი",
     "Es martalia. Es tyuilia! Ratom? „Ase“ chans.\nAxali"},
    {"digraph_capital", "შენ. ჭა! ძმა? ღამე. ჟურნალი", "Shen. Cha! Dzma? Ghame. Zhurnali"},
    {"no_sentence_without_space", "3.5 ლარი და ა.ბ", "3.5 lari da a.b"},
    {"closing_quote_after_the_mark", "თქვა: „კარგი.“ შემდეგ", "Tqva: „kargi.“ Shemdeg"},
    {"opening_quote_and_dash_skipped", "ჰო. — „არა“", "Ho. — „Ara“"},
    {"sentence_starting_with_latin_or_digit", "Wi-Fi ქსელი. 5 წუთი. ok ეს",
     "Wi-Fi qseli. 5 wuti. ok es"},
    {"mtavruli_all_caps", "ᲥᲐᲠᲗᲣᲚᲘ ᲨᲐᲨᲐ ᲰᲝ", "QARTULI SHASHA HO"},
    {"mtavruli_before_small_letters", "1 Შაშა Ჭიჭი Ა", "1 Shasha Chichi A"},
    {"old_letters_pass_through", "1 ჱ ჵ", "1 ჱ ჵ"},
    {"empty", "", ""},
};

class TransliterateTextTest : public ::testing::TestWithParam<TextCase> {};

// The table pins how a digraph is capitalised: a sentence start raises only its first letter
// ("შენ" gives "Shen"), an all-capitals word raises both ("ᲨᲐᲨᲐ" gives "SHASHA"), and one capital
// before small letters again raises only the first ("Შაშა" gives "Shasha"). The second letter's
// case therefore depends on the surrounding text, not on the letter alone.
TEST_P(TransliterateTextTest, GivesTheLatinSpelling) {
    EXPECT_EQ(TransliterateGeorgian(GetParam().georgian), GetParam().latin);
}

// The lambda replaces gtest's default numeric suffix, so a failing row shows up as
// Cases/TransliterateTextTest.GivesTheLatinSpelling/empty instead of by its index.
INSTANTIATE_TEST_SUITE_P(Cases, TransliterateTextTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Works byte by byte on its own copy, which is enough because the expected names are plain ASCII.
std::string Upper(std::string s) {
    // Taking the byte as unsigned char matters: std::toupper is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Ties the letter table to fixed upper-case names: "ჯანდაცვა" becomes "Jandacva" and then
// "JANDACVA". Changing the spelling of one letter, such as ც to c or ხ to x, would break these
// names as well as the text cases. The space in the last subject has to survive.
TEST(TransliterateTest, SubjectNamesReadAsTheirEnumerationNames) {
    const std::pair<const char*, const char*> subjects[] = {
        {"პოლიტიკა", "POLITIKA"},
        {"ისტორია", "ISTORIA"},
        {"მეცნიერება", "MECNIEREBA"},
        {"ამერიკები", "AMERIKEBI"},
        {"ევროპები", "EVROPEBI"},
        {"აბსურდი", "ABSURDI"},
        {"ეკონომიკა", "EKONOMIKA"},
        {"ჯანდაცვა", "JANDACVA"},
        {"კიბერ უსაფრთხოება", "KIBER USAFRTXOEBA"},
    };
    for (const auto& [georgian, name] : subjects)
        EXPECT_EQ(Upper(TransliterateGeorgian(georgian)), name) << georgian;
}

// The reported position is a zero-based byte offset to the start of the bad sequence, not a
// character index. In the second case "ა" takes three bytes, so the truncated sequence after it is
// at byte 3 although it is only the second character.
TEST(TransliterateTest, InvalidUtf8IsAnErrorNamingTheByte) {
    const std::pair<std::string, std::string> cases[] = {
        {"\xff", "byte 0"},
        {"ა\xe1\x83", "byte 3"},          // cut short
        {"ab\xc0\xaf", "byte 2"},         // overlong '/'
        {"\xed\xa0\x80", "byte 0"},       // surrogate
        {"x\xf4\x90\x80\x80", "byte 1"},  // above U+10FFFF
        {"\x83", "byte 0"},               // stray continuation byte
    };
    for (const auto& [input, where] : cases) {
        // ADD_FAILURE does not stop the test, so the remaining inputs still run when one is
        // wrongly accepted. An exception of another type is not caught here and fails the test
        // through gtest.
        try {
            TransliterateGeorgian(input);
            ADD_FAILURE() << "no error for " << where;
        } catch (const TransliterationError& e) {
            EXPECT_NE(std::string(e.what()).find("invalid UTF-8 at " + where), std::string::npos)
                << e.what();
        }
    }
}

// Only the text before the final T or F is respelled; the answer character stays as the last one.
// A space before the full stop is kept, and a bare "T" is valid: it is an answer with no text.
TEST(TransliterateTest, StatementsKeepTheirAnswerCharacter) {
    const ordered_json doc = {
        "საქართველოს დედაქალაქი თბილისია.T", "ტყუილია.F", "მართალი .T", "T"};
    const ordered_json want = {"Saqartvelos dedaqalaqi tbilisia.T", "Tyuilia.F", "Martali .T", "T"};
    EXPECT_EQ(pelko::tools::TransliterateStatements(doc, "POLITIKA.json"), want);
}

// Element numbers in the messages count from zero, which is why a good first statement followed by
// a bad one must report [1]. The answer has to be a capital Latin T or F already in the source: a
// small t is refused, and so is the Georgian ტ, even though it is itself spelled with a t.
TEST(TransliterateTest, FaultyStatementDocumentsNameFileAndElement) {
    const std::pair<ordered_json, std::string> cases[] = {
        {ordered_json::object(), "POLITIKA.json: expected an array"},
        {ordered_json{"კარგი.T", 5}, "POLITIKA.json: [1]: expected a string"},
        {ordered_json{"კარგი.T", ""}, "POLITIKA.json: [1]: empty statement"},
        {ordered_json{std::string("ა\xe1.T")}, "POLITIKA.json: [0]: invalid UTF-8"},
        // Without its answer the statement would be written (and read) as a false one.
        {ordered_json{"კარგი.T", "პასუხი აკლია"}, "POLITIKA.json: [1]: must end in its answer"},
        {ordered_json{"ეს t"}, "POLITIKA.json: [0]: must end in its answer"},
        {ordered_json{"სიტყვა ტ"}, "POLITIKA.json: [0]: must end in its answer"},
    };
    for (const auto& [doc, message] : cases) {
        try {
            pelko::tools::TransliterateStatements(doc, "POLITIKA.json");
            ADD_FAILURE() << "no error for " << message;
        } catch (const TransliterationError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// Each string is respelled separately, so every answer gets its own sentence capital: "შოთა
// რუსთაველმა" gives "Shota rustavelma". In the question only the first letter is raised, since the
// quoted title does not begin a sentence. The unrelated id member must pass through unchanged.
TEST(TransliterateTest, BossQuestionsKeepFourAnswersInOrderAndOtherMembers) {
    const ordered_json doc = ordered_json::parse(R"([
        {"text": "ვინ დაწერა „ვეფხისტყაოსანი“?",
         "answers": ["შოთა რუსთაველმა", "ილიამ", "აკაკიმ", "ვაჟამ"], "id": 7}
    ])");
    const ordered_json got = pelko::tools::TransliterateBossQuestions(doc, "ISTORIA_boss.json");
    // A fatal check, because indexing got[0] on a const document without that element is
    // undefined.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["text"], "Vin dawera „vefxistyaosani“?");
    // The outer parentheses are required: the preprocessor ignores braces, so the commas in the
    // list would otherwise split the macro's arguments.
    EXPECT_EQ(got[0]["answers"], (ordered_json{"Shota rustavelma", "Iliam", "Akakim", "Vazham"}));
    EXPECT_EQ(got[0]["id"], 7);
}

// The cases go down one level at a time: the question itself, a missing member, a member of the
// wrong type, then one wrong element inside answers. Each message must give the full path to the
// fault, so the number 2 in second place is reported as [0].answers[1].
TEST(TransliterateTest, FaultyBossDocumentsNameFileAndMember) {
    const std::pair<const char*, std::string> cases[] = {
        {R"([{"answers": ["ა", "ბ", "გ", "დ"]}])", "B.json: [0].text: missing"},
        {R"([{"text": "რა?"}])", "B.json: [0].answers: missing"},
        {R"([{"text": "რა?", "answers": "ა"}])", "B.json: [0].answers: expected an array"},
        {R"([{"text": "რა?", "answers": ["ა", 2, "გ", "დ"]}])",
         "B.json: [0].answers[1]: expected a string"},
        {R"(["რა?"])", "B.json: [0]: expected an object"},
    };
    for (const auto& [text, message] : cases) {
        try {
            pelko::tools::TransliterateBossQuestions(ordered_json::parse(text), "B.json");
            ADD_FAILURE() << "no error for " << message;
        } catch (const TransliterationError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// Each phrase stands for one merge rule. Start has no Latin entry and gains one; Stale has an
// outdated string that is replaced; WithFont gets new text but keeps its Latin font. LangGeorgian
// is marked manual and stays as it is, whereas "manual": false does not protect NotManual.
// TitleFont has no Georgian text, only a font, so there is nothing to respell.
TEST(TransliterateTest, LocaleFillsLatinAndKeepsFontsAndManualEntries) {
    const ordered_json table = ordered_json::parse(R"({
        "languages": ["Georgian", "Latin"],
        "phrases": {
            "Start": {"Georgian": "დაწყება"},
            "Stale": {"Georgian": "ახალი", "Latin": "dzveli"},
            "WithFont": {"Georgian": {"text": "ხმა", "font": "NotoSerifGeorgian"},
                         "Latin": {"text": "old", "font": "NotoSans"}},
            "LangGeorgian": {"Georgian": "ქართული",
                             "Latin": {"text": "ქართული", "manual": true, "font": "X"}},
            "NotManual": {"Georgian": "არა", "Latin": {"text": "x", "manual": false}},
            "TitleFont": {"Georgian": {"font": "NotoSansGeorgian"}, "Latin": {"font": "NotoSans"}}
        },
        "extra": 1
    })");
    const ordered_json got = pelko::tools::TransliterateLocale(table, "locale.json");
    // Refers into got, so it is valid only while got lives. Because the document is const,
    // operator[] cannot insert a missing key: each phrase looked up below has to exist.
    const ordered_json& p = got["phrases"];
    EXPECT_EQ(p["Start"]["Latin"], "Dawyeba");
    EXPECT_EQ(p["Stale"]["Latin"], "Axali");
    // A list of pairs that each begin with a string is built as a JSON object. ordered_json also
    // compares member order, so text has to come before font.
    EXPECT_EQ(p["WithFont"]["Latin"], (ordered_json{{"text", "Xma"}, {"font", "NotoSans"}}));
    EXPECT_EQ(p["LangGeorgian"], table["phrases"]["LangGeorgian"]);
    EXPECT_EQ(p["NotManual"]["Latin"]["text"], "Ara");
    EXPECT_EQ(p["TitleFont"], table["phrases"]["TitleFont"]);
    EXPECT_EQ(p["Start"]["Georgian"], "დაწყება");
    EXPECT_EQ(got["extra"], 1);
    // Already generated: nothing changes the second time.
    EXPECT_EQ(pelko::tools::TransliterateLocale(got, "locale.json"), got);
}

// Messages join nested member names with dots, as in phrases.A.Latin.manual. A manual flag of
// "yes" is an error instead of being read as true or false, because that flag decides whether an
// entry gets overwritten.
TEST(TransliterateTest, FaultyLocaleTablesNameTheMember) {
    const std::pair<const char*, std::string> cases[] = {
        {R"({"languages": ["Georgian"]})", "locale.json: languages: 'Latin' is not listed"},
        {R"({"phrases": {}})", "locale.json: languages: missing"},
        {R"({"languages": ["Georgian", "Latin"], "phrases": {"A": 3}})",
         "locale.json: phrases.A: expected an object"},
        {R"({"languages": ["Georgian", "Latin"],
             "phrases": {"A": {"Georgian": "ა", "Latin": {"manual": "yes"}}}})",
         "locale.json: phrases.A.Latin.manual: expected a boolean"},
        {R"({"languages": ["Georgian", "Latin"], "phrases": {"A": {"Georgian": {"text": 1}}}})",
         "locale.json: phrases.A.Georgian.text: expected a string"},
    };
    for (const auto& [text, message] : cases) {
        try {
            pelko::tools::TransliterateLocale(ordered_json::parse(text), "locale.json");
            ADD_FAILURE() << "no error for " << message;
        } catch (const TransliterationError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// A small content folder: one subject in Georgian and a locale table.
class TransliterateContentTest : public ::testing::Test {
protected:
    // Runs before every test of this fixture, so each one starts from fresh sources. No Latin
    // folder is made here, which means the first RegenerateContent has to work without one.
    void SetUp() override {
        std::filesystem::create_directories(Georgian());
        Write(Georgian() / "POLITIKA.json", R"(["ეს მართალია.T", "ეს ტყუილია.F"])");
        Write(Georgian() / "POLITIKA_boss.json",
              R"([{"text": "რა?", "answers": ["ა", "ბ", "გ", "დ"]}])");
        Write(dir_.Path() / "locale.json",
              R"({"languages": ["Georgian", "Latin"], "phrases": {"Yes": {"Georgian": "დიახ"}}})");
    }

    std::filesystem::path Georgian() const { return dir_.Path() / "questions" / "Georgian"; }
    std::filesystem::path Latin() const { return dir_.Path() / "questions" / "Latin"; }

    // Binary mode keeps the bytes as given on every platform. The stream is a temporary, so it is
    // closed, and the text is on file, before the function returns. The parent folder must already
    // exist, and existing content is replaced.
    static void Write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that cannot be opened yields an empty string instead of an error; a JSON parse of
    // that result then throws and fails the test.
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Lists files and folders below the root by relative path. Sorting is needed because directory
    // iteration has no defined order, and two listings are compared for equality.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.Path()))
            names.push_back(std::filesystem::relative(e.path(), dir_.Path()).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    pelko::test::TempDir dir_{"pelko-translit"};
};

TEST_F(TransliterateContentTest, RegenerateWritesLatinAndCheckThenFindsNoDrift) {
    const auto missing = pelko::tools::CheckContent(dir_.Path());
    EXPECT_EQ(missing.size(), 3u);  // two Latin documents and the locale table

    // The returned list holds only the files that had to be written, which is why a second run
    // over unchanged sources must return an empty one.
    const auto written = pelko::tools::RegenerateContent(dir_.Path());
    EXPECT_EQ(written.size(), 3u);
    EXPECT_EQ(ordered_json::parse(Read(Latin() / "POLITIKA.json")),
              (ordered_json{"Es martalia.T", "Es tyuilia.F"}));
    // Each one-letter answer is a text of its own and so gets a capital: "ა" becomes "A".
    EXPECT_EQ(ordered_json::parse(Read(Latin() / "POLITIKA_boss.json"))[0]["answers"],
              (ordered_json{"A", "B", "G", "D"}));
    EXPECT_EQ(ordered_json::parse(Read(dir_.Path() / "locale.json"))["phrases"]["Yes"]["Latin"],
              "Diax");
    EXPECT_TRUE(pelko::tools::CheckContent(dir_.Path()).empty());
    EXPECT_TRUE(pelko::tools::RegenerateContent(dir_.Path()).empty());  // nothing to do
}

// Covers two kinds of difference: a generated file changed by hand and a Latin file with no
// Georgian source. The boss file and the locale table still match, so two entries are expected.
// Their order is not alphabetical: the edited POLITIKA.json comes before the orphaned
// ISTORIA.json.
TEST_F(TransliterateContentTest, CheckListsEditedAndOrphanedLatinFiles) {
    pelko::tools::RegenerateContent(dir_.Path());
    Write(Latin() / "POLITIKA.json", R"(["Es martalia.T", "hand edited.F"])");
    Write(Latin() / "ISTORIA.json", R"([])");
    const auto differing = pelko::tools::CheckContent(dir_.Path());
    ASSERT_EQ(differing.size(), 2u);
    EXPECT_EQ(differing[0].filename(), "POLITIKA.json");
    EXPECT_EQ(differing[1].filename(), "ISTORIA.json");
}

// Puts a fault in two sources at once and expects both in the same exception, so processing must
// go on past the first one. The new first statement in POLITIKA.json is valid by itself, so an
// unchanged Latin file shows that output is held back until all sources have been processed.
TEST_F(TransliterateContentTest, AFaultySourceWritesNothingAndNamesTheFile) {
    pelko::tools::RegenerateContent(dir_.Path());
    const std::string before = Read(Latin() / "POLITIKA.json");
    Write(Georgian() / "POLITIKA.json", R"(["ახალი.T", ""])");
    Write(Georgian() / "ISTORIA_boss.json", R"([{"text": "რა?"])");
    // Taken after the faulty sources are in place, so any difference later can come only from
    // RegenerateContent.
    const auto listing = Listing();
    try {
        pelko::tools::RegenerateContent(dir_.Path());
        ADD_FAILURE() << "no error";
    } catch (const TransliterationError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("POLITIKA.json: [1]: empty statement"), std::string::npos) << what;
        EXPECT_NE(what.find("ISTORIA_boss.json: not valid JSON"), std::string::npos) << what;
    }
    EXPECT_EQ(Read(Latin() / "POLITIKA.json"), before);
    EXPECT_EQ(Listing(), listing);  // no temporary file left behind
}

// The second text is shorter than the first, so writing over the old bytes without truncation
// would leave "2\nrst\n". A missing parent folder must raise an error.
TEST(TransliterateTest, AtomicWriteReplacesWholeFileOrFailsCleanly) {
    pelko::test::TempDir dir("pelko-translit");
    const auto path = dir / "a.json";
    pelko::tools::WriteFileAtomically(path, "first\n");
    pelko::tools::WriteFileAtomically(path, "2\n");
    std::ifstream in(path);
    // The extra parentheses round the first argument stop this line from being parsed as a
    // function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "2\n");
    EXPECT_THROW(pelko::tools::WriteFileAtomically(dir / "no" / "such" / "a.json", "x"),
                 TransliterationError);
    // Counts directory entries: only a.json may remain, with neither a temporary file nor a newly
    // made "no" folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
