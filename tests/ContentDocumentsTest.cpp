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
#include "tools/Transliterate.h"

namespace {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

const fs::path kContent = fs::path(PELKO_SOURCE_DIR) / "content";

size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

struct Documents {
    std::string subject;
    std::string language;
    fs::path statements;
    fs::path boss;
};

// Every (subject, language) pair of game_data.json with its two document paths.
std::vector<Documents> AllDocuments() {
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
    EXPECT_EQ(categories.size(), 9u);
    for (const auto& [subject, record] : categories.items()) {
        const auto& jsonData = record.at("jsonData");
        EXPECT_TRUE(jsonData.contains("Georgian")) << subject;
        EXPECT_TRUE(jsonData.contains("Latin")) << subject;
    }
    for (const Documents& d : AllDocuments()) {
        EXPECT_TRUE(fs::is_regular_file(d.statements)) << d.statements;
        EXPECT_TRUE(fs::is_regular_file(d.boss)) << d.boss;
    }
}

TEST(ContentDocumentsTest, StatementDocumentsAreWellFormedAndBalanced) {
    for (const Documents& d : AllDocuments()) {
        SCOPED_TRACE(d.statements.string());
        const ordered_json doc = pelko::tools::ReadJsonFile(d.statements);
        ASSERT_TRUE(doc.is_array());
        EXPECT_GE(doc.size(), 40u);
        size_t trueCount = 0;
        std::set<std::string> seen;
        for (const auto& item : doc) {
            ASSERT_TRUE(item.is_string());
            const std::string s = item.get<std::string>();
            ASSERT_GE(s.size(), 2u) << "needs a statement and its answer";
            const char answer = s.back();
            EXPECT_TRUE(answer == 'T' || answer == 'F') << s;
            EXPECT_NE(s[s.size() - 2], ' ') << "space before the answer: " << s;
            const std::string statement = s.substr(0, s.size() - 1);
            EXPECT_LE(CodePoints(statement), 140u) << s;
            EXPECT_TRUE(seen.insert(statement).second) << "twice: " << s;
            if (answer == 'T') ++trueCount;
        }
        const double share = doc.empty() ? 0.0 : static_cast<double>(trueCount) / doc.size();
        EXPECT_GE(share, 0.35) << trueCount << " of " << doc.size() << " true";
        EXPECT_LE(share, 0.65) << trueCount << " of " << doc.size() << " true";
    }
}

TEST(ContentDocumentsTest, BossDocumentsHaveFourDistinctAnswers) {
    for (const Documents& d : AllDocuments()) {
        SCOPED_TRACE(d.boss.string());
        const ordered_json doc = pelko::tools::ReadJsonFile(d.boss);
        ASSERT_TRUE(doc.is_array());
        EXPECT_GE(doc.size(), 10u);
        std::set<std::string> questions;
        for (const auto& q : doc) {
            ASSERT_TRUE(q.is_object());
            ASSERT_TRUE(q.contains("text") && q["text"].is_string());
            const std::string text = q["text"].get<std::string>();
            EXPECT_FALSE(text.empty());
            EXPECT_LE(CodePoints(text), 140u) << text;
            EXPECT_TRUE(questions.insert(text).second) << "twice: " << text;
            ASSERT_TRUE(q.contains("answers") && q["answers"].is_array()) << text;
            const auto& answers = q["answers"];
            EXPECT_EQ(answers.size(), 4u) << text;
            std::set<std::string> distinct;
            for (const auto& a : answers) {
                ASSERT_TRUE(a.is_string()) << text;
                EXPECT_FALSE(a.get<std::string>().empty()) << text;
                distinct.insert(a.get<std::string>());
            }
            EXPECT_EQ(distinct.size(), answers.size()) << "repeated answer: " << text;
        }
    }
}

TEST(ContentDocumentsTest, LatinDocumentsAreTheTransliterationOfTheGeorgian) {
    std::map<std::string, Documents> georgian;
    for (const Documents& d : AllDocuments())
        if (d.language == "Georgian") georgian[d.subject] = d;
    for (const Documents& d : AllDocuments()) {
        if (d.language != "Latin") continue;
        SCOPED_TRACE(d.subject);
        ASSERT_TRUE(georgian.count(d.subject));
        const Documents& g = georgian[d.subject];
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
    EXPECT_EQ(loc.Languages(), (std::vector<std::string>{"Georgian", "Latin"}));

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
            const ordered_json entry = table.at("phrases")
                                           .value(phrase, ordered_json::object())
                                           .value(language, ordered_json());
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
            const std::string font = loc.Font(phrase, language);
            EXPECT_TRUE(fonts.HasChain(font)) << phrase << "." << language << ": '" << font << "'";
        }
    }
}

}  // namespace
