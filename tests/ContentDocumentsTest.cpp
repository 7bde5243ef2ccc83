// The shipped question documents and locale table: present for every subject and language,
// well formed, and the Latin ones exactly what the transliteration tool makes of the Georgian.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/loc/Localization.h"
#include "engine/text/FontLibrary.h"
#include "game/scene/ContentValidator.h"
#include "tools/Transliterate.h"

namespace {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

// Content is read from the source tree named by the PELKO_SOURCE_DIR macro, so the tests judge the
// files as they stand there.
const fs::path kContent = fs::path(PELKO_SOURCE_DIR) / "content";

// Binary mode keeps the bytes as stored, line ends included. A file that cannot be opened gives an
// empty string, not an error, so its absence has to show in what the caller checks.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Documents {
    std::string subject;
    std::string language;
    fs::path statements;
    fs::path boss;
};

// Every (subject, language) pair of game_data.json with its two document paths.
std::vector<Documents> AllDocuments() {
    // Kept in a named local because items() below walks it by reference. A missing key makes at()
    // throw, which fails the calling test instead of quietly shortening the list.
    const ordered_json data = pelko::tools::ReadJsonFile(kContent / "game_data.json");
    std::vector<Documents> all;
    for (const auto& [subject, record] : data.at("categories").items())
        for (const auto& [language, urls] : record.at("jsonData").items())
            all.push_back({subject, language, kContent / urls.at("JsonURL").get<std::string>(),
                           kContent / urls.at("BossJsonURL").get<std::string>()});
    return all;
}

TEST(ContentDocumentsTest, EverySubjectHasBothDocumentsInBothLanguages) {
    const ordered_json data = pelko::tools::ReadJsonFile(kContent / "game_data.json");
    const auto& categories = data.at("categories");
    // Pins the number of subjects: with an empty table the loops here would check nothing and
    // pass. Adding or dropping a subject means changing this number.
    EXPECT_EQ(categories.size(), 9u);
    for (const auto& [subject, record] : categories.items()) {
        const auto& jsonData = record.at("jsonData");
        // AllDocuments lists just the languages a subject has, so a missing one has to be caught
        // here; the file loop below would not notice it.
        EXPECT_TRUE(jsonData.contains("Georgian")) << subject;
        EXPECT_TRUE(jsonData.contains("Latin")) << subject;
    }
    for (const Documents& d : AllDocuments()) {
        EXPECT_TRUE(fs::is_regular_file(d.statements)) << d.statements;
        EXPECT_TRUE(fs::is_regular_file(d.boss)) << d.boss;
    }
}

// The shipped documents meet the same rules `pelko --validate-content` holds designers to.
TEST(ContentDocumentsTest, StatementDocumentsMeetTheContentRules) {
    for (const Documents& d : AllDocuments()) {
        SCOPED_TRACE(d.statements.string());
        int count = 0;
        const auto faults =
            pelko::CheckStatementsDocument(ReadText(d.statements), d.statements.filename().string(),
                                           &count, &pelko::ShippedContentRules());
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        // An empty fault list does not by itself show that statements were found, so the count the
        // checker reported is held to the minimum as well.
        EXPECT_GE(count, pelko::ShippedContentRules().minStatements);
    }
}

TEST(ContentDocumentsTest, BossDocumentsMeetTheContentRules) {
    for (const Documents& d : AllDocuments()) {
        SCOPED_TRACE(d.boss.string());
        int count = 0;
        const auto faults = pelko::CheckBossDocument(ReadText(d.boss), d.boss.filename().string(),
                                                     &count, &pelko::ShippedContentRules());
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        EXPECT_GE(count, pelko::ShippedContentRules().minBossQuestions);
    }
}

TEST(ContentDocumentsTest, LatinDocumentsAreTheTransliterationOfTheGeorgian) {
    std::map<std::string, Documents> georgian;
    // Georgian entries are collected in a pass of their own, so a Latin entry finds its
    // counterpart whatever the order of languages in game_data.json.
    for (const Documents& d : AllDocuments())
        if (d.language == "Georgian") georgian[d.subject] = d;
    for (const Documents& d : AllDocuments()) {
        if (d.language != "Latin") continue;
        SCOPED_TRACE(d.subject);
        // Must stop the test here: operator[] below would insert an empty Documents for an absent
        // subject, and its empty path would be read as the source.
        ASSERT_TRUE(georgian.count(d.subject));
        const Documents& g = georgian[d.subject];
        // The files are compared as parsed JSON, so white space does not count, but ordered_json
        // also compares the order of keys: the same members in another order are a difference.
        EXPECT_EQ(pelko::tools::ReadJsonFile(d.statements),
                  pelko::tools::TransliterateStatements(pelko::tools::ReadJsonFile(g.statements)))
            << "run pelko_translit --all content";
        EXPECT_EQ(pelko::tools::ReadJsonFile(d.boss),
                  pelko::tools::TransliterateBossQuestions(pelko::tools::ReadJsonFile(g.boss)))
            << "run pelko_translit --all content";
    }
    // The same check as `pelko_translit --check`, which also covers the locale table.
    std::vector<std::string> differing;
    for (const fs::path& p : pelko::tools::CheckContent(kContent)) differing.push_back(p.string());
    EXPECT_TRUE(differing.empty()) << ::testing::PrintToString(differing);
}

TEST(ContentDocumentsTest, LocaleTableLoadsWithTextAndFontsForBothLanguages) {
    eng::Localization loc;
    ASSERT_NO_THROW(loc.LoadFile(kContent / "locale.json"));
    // Vector equality, so both the set of languages and their order are fixed.
    EXPECT_EQ(loc.Languages(), (std::vector<std::string>{"Georgian", "Latin"}));

    // The raw table is read beside the loaded one because HasPhrase is asked without a language;
    // the table shows whether each language has an entry of its own.
    const ordered_json table = pelko::tools::ReadJsonFile(kContent / "locale.json");
    const ordered_json data = pelko::tools::ReadJsonFile(kContent / "game_data.json");
    std::vector<std::string> texts = {"LangGeorgian", "LangLatin",    "Loading",
                                      "True",         "False",        "IntroText",
                                      "GuestName",    "BossIncoming", "Victory"};
    for (const auto& [subject, record] : data.at("categories").items())
        texts.push_back("Subject_" + subject);
    for (const std::string& phrase : texts) {
        EXPECT_TRUE(loc.HasPhrase(phrase)) << phrase;
        for (const char* language : {"Georgian", "Latin"}) {
            // The defaults turn a missing phrase into an empty object and a missing language into
            // null, which the check below rejects with a message naming both, where at() would
            // throw.
            const ordered_json entry = table.at("phrases")
                                           .value(phrase, ordered_json::object())
                                           .value(language, ordered_json());
            // Two forms count as text: a plain string, or an object with a text member.
            EXPECT_TRUE(entry.is_string() || (entry.is_object() && entry.contains("text")))
                << phrase << " has no " << language << " text";
        }
    }
    EXPECT_NE(loc.Translation("IntroText", "Latin").find("{0}"), std::string::npos);

    const eng::FontLibrary fonts(fs::path(PELKO_SOURCE_DIR) / "assets" / "fonts");
    for (const char* phrase :
         {"GeoSwappedLatinTTF", "CustomGeorgianTTF", "Geo1TTF", "geoBauhausTTF", "AlkLifeTTF",
          "GeoSwappedLatinRich", "GeoPlusLatinRich", "CustomGeorgianRich", "Geo1NormalRich",
          "AlkLifeRich"}) {
        for (const char* language : {"Georgian", "Latin"}) {
            // Font names are looked up like phrases, by name and language, and the result must be
            // a chain the font library has.
            const std::string font = loc.Font(phrase, language);
            EXPECT_TRUE(fonts.HasChain(font)) << phrase << "." << language << ": '" << font << "'";
        }
    }
}

}  // namespace
