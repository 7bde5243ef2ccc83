// The content validator: the bundled content passes; each kind of fault is named with its file
// and member path.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/json/Json.h"
#include "engine/platform/DataDir.h"
#include "engine/text/AssetsDir.h"
#include "game/scene/ContentValidator.h"
#include "support/TempDir.h"

namespace {

using pelko::CheckBossDocument;
using pelko::CheckStatementsDocument;

// Stops at the first fault containing the text, so it says nothing of how many there are or what
// else was found.
bool Mentions(const std::vector<std::string>& faults, const std::string& text) {
    for (const auto& f : faults)
        if (f.find(text) != std::string::npos) return true;
    return false;
}

std::string Joined(const std::vector<std::string>& faults) {
    std::string s;
    for (const auto& f : faults) s += f + "\n";
    return s;
}

// Reads the shipped content in place. The 36 documents work out at four for each of the 9
// subjects, so a new subject changes both counts.
TEST(ContentValidator, TheBundledContentHasNoFault) {
    auto report = pelko::ValidateContent(eng::FindContentDir(), eng::FindAssetsDir());
    EXPECT_TRUE(report.faults.empty()) << Joined(report.faults);
    EXPECT_EQ(report.subjects, 9);
    EXPECT_EQ(report.documents, 36);
}

TEST(ContentValidator, StatementDocumentFaults) {
    struct Case {
        const char* doc;
        const char* fault;  // null: none
    };
    // A statement ends in T or F with no space before it. The answer letter is left out when
    // statements are compared, so same.T and same.F are one statement twice.
    const Case cases[] = {
        {R"(["თბილისი დედაქალაქია.T", "მთვარე ყველიდანაა.F"])", nullptr},
        {R"(["no answer."])", "must end in its answer character"},
        {R"(["spaced answer. T"])", "a space stands before"},
        {R"(["x"])", "needs a statement and its answer"},
        {R"([12])", "[0]: must be a string"},
        {R"(["same.T", "same.F"])", "the same statement comes twice"},
        {R"({"questions": []})", "must be a JSON array"},
        {R"([])", "has no statement"},
        {R"(["broken")", "doc.json"},
    };
    // A null fault demands an empty list; otherwise the named fault must be there, and others
    // beside it are let through.
    for (const Case& c : cases) {
        auto faults = CheckStatementsDocument(c.doc, "doc.json");
        if (!c.fault)
            EXPECT_TRUE(faults.empty()) << c.doc << "\n" << Joined(faults);
        else
            EXPECT_TRUE(Mentions(faults, c.fault)) << c.doc << "\n" << Joined(faults);
    }
}

TEST(ContentValidator, BossDocumentFaults) {
    struct Case {
        const char* doc;
        const char* fault;
    };
    // Exactly four answers are asked for, so three and five both fail. Of two equal answers the
    // later one is named, here answers[1].
    const Case cases[] = {
        {R"([{"text": "q?", "answers": ["a", "b", "c", "d"]}])", nullptr},
        {R"([{"text": "q?", "answers": ["a", "b", "c"]}])", "must hold four answers"},
        {R"([{"text": "q?", "answers": ["a", "b", "c", "d", "e"]}])", "must hold four answers"},
        {R"([{"answers": ["a", "b", "c", "d"]}])", "[0].text"},
        {R"([{"text": "q?", "answers": ["a", "a", "c", "d"]}])", "answers[1]: the same answer"},
        {R"([{"text": "q?", "answers": ["a", "", "c", "d"]}])", "answers[1]: must be a text"},
        {R"(["q?"])", "must be an object"},
    };
    for (const Case& c : cases) {
        auto faults = CheckBossDocument(c.doc, "boss.json");
        if (!c.fault)
            EXPECT_TRUE(faults.empty()) << c.doc << "\n" << Joined(faults);
        else
            EXPECT_TRUE(Mentions(faults, c.fault)) << c.doc << "\n" << Joined(faults);
    }
}

// The rules designers' documents are held to, each broken once; without rules (the game's
// own reading of a download) none of them is a fault.
TEST(ContentValidator, ContentRulesRefuseWhatThePanelsCannotShow) {
    // The true statements come first, then the false ones. The length is in bytes, and a Georgian
    // letter takes three in UTF-8: the prefix for 0 is 18 bytes, so a length of 60 adds 42 x and
    // gives 50 characters before the answer letter.
    auto statements = [](int trueCount, int falseCount, std::size_t length) {
        eng::ordered_json doc = eng::ordered_json::array();
        for (int i = 0; i < trueCount + falseCount; ++i) {
            // The number keeps the statements distinct, or the check for repeats would fail them
            // too.
            std::string s = "ფაქტი " + std::to_string(i) + " ";
            while (s.size() < length) s += "x";
            // The length must exceed the prefix: without at least one x after it, the prefix's
            // last space would stand before the answer letter, which is a fault of its own.
            doc.push_back(s + (i < trueCount ? "T" : "F"));
        }
        return doc.dump();
    };
    // The right answer of question 0 already takes 20 bytes, so a length of 10 adds nothing, while
    // 60 adds 40 y and gives 48 characters.
    auto boss = [](int questions, std::size_t answerLength) {
        eng::ordered_json doc = eng::ordered_json::array();
        for (int i = 0; i < questions; ++i) {
            std::string right = "პასუხი " + std::to_string(i);
            while (right.size() < answerLength) right += "y";
            doc.push_back({{"text", "კითხვა " + std::to_string(i) + "?"},
                           {"answers", {right, "b", "c", "d"}}});
        }
        return doc.dump();
    };
    const pelko::ContentRules& rules = pelko::ShippedContentRules();
    struct Case {
        const char* name;
        std::string doc;
        bool isBoss;
        const char* fault;  // null: none
    };
    // The numbers keep the rules apart: 10 + 150 statements pass the least count of 150 and fail
    // on balance, and 45 boss questions pass the 40 needed and fail on answer length. Exactly
    // minBossQuestions is enough.
    const Case cases[] = {
        {"a balanced document", statements(80, 80, 60), false, nullptr},
        {"a 200-character statement", statements(80, 80, 200), false, "at most 140 fit"},
        {"cut to ten true statements", statements(10, 0, 60), false, "at least 150 are needed"},
        {"ten true statements among many", statements(10, 150, 60), false, "10 of 160 statements"},
        {"almost all true", statements(150, 10, 60), false, "150 of 160 statements"},
        {"enough boss questions", boss(rules.minBossQuestions, 10), true, nullptr},
        {"too few boss questions", boss(3, 10), true, "at least 40 are needed"},
        {"an answer too long for its slot", boss(45, 60), true, "fit an answer slot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto faults = c.isBoss ? CheckBossDocument(c.doc, "doc.json", nullptr, &rules)
                               : CheckStatementsDocument(c.doc, "doc.json", nullptr, &rules);
        if (!c.fault)
            EXPECT_TRUE(faults.empty()) << Joined(faults);
        else
            EXPECT_TRUE(Mentions(faults, c.fault)) << Joined(faults);
        // A fault here would mean that the built document is malformed in itself, and that the
        // rules are not what refused it.
        auto plain = c.isBoss ? CheckBossDocument(c.doc, "doc.json")
                              : CheckStatementsDocument(c.doc, "doc.json");
        EXPECT_TRUE(plain.empty()) << Joined(plain);
    }
}

// Values that would overflow the game's sums are refused by name.
TEST(ContentValidator, ConfiguredValuesOutsideTheirBoundsAreFaults) {
    pelko::test::TempDir dir("pelko-content");
    eng::ordered_json data = eng::ParseJsonFile(eng::FindContentDir() / "game_data.json");
    data["coinPerRightAnswer"] = 2147483647;
    data["normalScoreData"]["minScoreForRightAnswer"] = 2147483647;
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the lowest value
    // has no int literal of its own.
    data["bossScoreData"]["scorePenaltyPerWrongAnswer"] = -2147483647 - 1;
    data["startHealthAmount"] = 1000000;
    std::ofstream(dir / "game_data.json") << data.dump(2);
    // The remaining content is copied unchanged, so the faults found come from the four values
    // above.
    std::filesystem::copy_file(eng::FindContentDir() / "locale.json", dir / "locale.json");
    std::filesystem::copy_file(eng::FindContentDir() / "achievements.json",
                               dir / "achievements.json");
    std::filesystem::copy(eng::FindContentDir() / "questions", dir.Path() / "questions",
                          std::filesystem::copy_options::recursive);
    auto f = pelko::ValidateContent(dir.Path(), eng::FindAssetsDir()).faults;
    for (const char* member :
         {"coinPerRightAnswer: 2147483647 is outside", "normalScoreData.minScoreForRightAnswer",
          "bossScoreData.scorePenaltyPerWrongAnswer", "startHealthAmount: 1000000"})
        EXPECT_TRUE(Mentions(f, member)) << member << "\n" << Joined(f);
    // Four values changed, four faults: none is missed, and none draws a second fault after it.
    EXPECT_EQ(f.size(), 4u) << Joined(f);
}

// A copy of the real configuration with one fault of each kind the configuration can have.
TEST(ContentValidator, ConfigurationFaultsNameTheirPath) {
    pelko::test::TempDir dir("pelko-content");
    eng::ordered_json data = eng::ParseJsonFile(eng::FindContentDir() / "game_data.json");
    // The limits differ: this speed may not be 0, the approach duration may be 0 but not less, and
    // the speed scale may not go below 1.
    data["envMoveSpeed"] = 0;
    data["bossArenaApproachDuration"] = -1;
    data["bossArenaMaxSpeedScale"] = 0.5;
    data["comboData"] = eng::ordered_json::object();
    data["categories"].erase("JANDACVA");
    data["categories"]["POLITIKA"]["Bosses"] = eng::ordered_json::array({"Nobody"});
    data["categories"]["ISTORIA"]["LevelPrefabs"] = eng::ordered_json::array();
    // This name belongs to a template that exists but is no boss arena, so it meets another check
    // than the unknown "Nobody" above.
    data["categories"]["ISTORIA"]["BossMainPrefabs"] =
        eng::ordered_json::array({"Istoria_Level_0"});
    data["categories"]["ABSURDI"]["jsonData"].erase("Latin");
    std::ofstream(dir / "game_data.json") << data.dump(2);
    std::filesystem::copy_file(eng::FindContentDir() / "locale.json", dir / "locale.json");
    std::filesystem::copy_file(eng::FindContentDir() / "achievements.json",
                               dir / "achievements.json");
    std::filesystem::create_directories(dir.Path() / "questions");
    std::filesystem::copy(eng::FindContentDir() / "questions", dir.Path() / "questions",
                          std::filesystem::copy_options::recursive);
    // Written after the copy, because a copy without an overwrite option fails on a file that is
    // already there. The second statement ends in r, not T or F, so the fault names [1].
    std::ofstream(dir.Path() / "questions/Georgian/EKONOMIKA.json") << R"(["ok.T", "lost answer"])";

    auto report = pelko::ValidateContent(dir.Path(), eng::FindAssetsDir());
    const auto& f = report.faults;
    // Only the presence of each fault is checked, with no total, so further faults from the same
    // edits do not fail the test.
    EXPECT_TRUE(Mentions(f, "game_data.json: envMoveSpeed: must be above 0")) << Joined(f);
    EXPECT_TRUE(Mentions(f, "bossArenaApproachDuration: must not be negative")) << Joined(f);
    EXPECT_TRUE(Mentions(f, "bossArenaMaxSpeedScale: must be 1 or more")) << Joined(f);
    EXPECT_TRUE(Mentions(f, "comboData: must hold a milestone")) << Joined(f);
    EXPECT_TRUE(Mentions(f, "categories.JANDACVA: the subject is missing")) << Joined(f);
    EXPECT_TRUE(Mentions(f, "categories.POLITIKA.Bosses[0]: no template \"Nobody\"")) << Joined(f);
    EXPECT_TRUE(Mentions(f, "categories.ISTORIA.LevelPrefabs: must not be empty")) << Joined(f);
    EXPECT_TRUE(Mentions(f,
                         "categories.ISTORIA.BossMainPrefabs[0]: \"Istoria_Level_0\" is not "
                         "marked as the boss arena"))
        << Joined(f);
    EXPECT_TRUE(Mentions(f, "categories.ABSURDI.jsonData.Latin: no document addresses"))
        << Joined(f);
    EXPECT_TRUE(Mentions(f, "questions/Georgian/EKONOMIKA.json: [1]: must end in its answer"))
        << Joined(f);
}

TEST(ContentValidator, AnUnreadableConfigurationIsOneFault) {
    pelko::test::TempDir dir("pelko-content");
    // The speed is text where a number is needed, and no other file is written. Expecting a single
    // fault means the check ends at the configuration and does not go on to report the absent
    // locale or questions.
    std::ofstream(dir / "game_data.json") << R"({"envMoveSpeed": "fast"})";
    auto report = pelko::ValidateContent(dir.Path(), eng::FindAssetsDir());
    ASSERT_EQ(report.faults.size(), 1u);
    EXPECT_NE(report.faults[0].find("envMoveSpeed"), std::string::npos) << report.faults[0];
}

}  // namespace
