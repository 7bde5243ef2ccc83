// Whether the wording gives the answer away: cue-word shares per subject and per word, the
// held-out word classifier, the boss answers' length ranks, and the configuration's word lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "game/scene/ContentCues.h"
#include "game/scene/ContentRepeats.h"

namespace {

using pelko::CueCheck;
using pelko::CueFamily;

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

bool Mentions(const std::vector<std::string>& lines, const std::string& a,
              const std::string& b = "") {
    for (const auto& l : lines)
        if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
}

// `n` statements "<word> fact i." of which `trueOnes` are true.
std::string Doc(const std::string& word, int n, int trueOnes, const std::string& tail = "") {
    eng::ordered_json doc = eng::ordered_json::array();
    for (int i = 0; i < n; ++i)
        doc.push_back(word + " ფაქტი ნომერი " + std::to_string(i) + tail + "." +
                      (i < trueOnes ? "T" : "F"));
    return doc.dump();
}

std::vector<CueFamily> Families() {
    return {{"absolute", {"ყოველთვის", "ყველა*", "როგორც წესი"}},
            {"hedge", {"ხშირად", "დაახლოებით"}}};
}

// Two subjects: in LEANING "always" is false nine times in ten, in EVEN it is true half the
// time. Only the first warns, per subject and per word, with its counts.
TEST(ContentCues, ASubjectBeyondTheBandWarnsAndOneWithinDoesNot) {
    CueCheck check(Families());
    check.AddStatements("LEANING", "questions/Georgian/LEANING.json", Doc("ყოველთვის", 10, 1));
    check.AddStatements("EVEN", "questions/Georgian/EVEN.json", Doc("ყოველთვის", 12, 6, " ხშირად"));
    auto w = check.Warnings();
    EXPECT_TRUE(Mentions(w, "LEANING", "with a absolute word: 1 of 10 true (10 %)")) << Joined(w);
    EXPECT_TRUE(Mentions(w, "LEANING", "\"ყოველთვის\": 1 of 10 true")) << Joined(w);
    EXPECT_FALSE(Mentions(w, "EVEN: statements")) << Joined(w);
    // Over all subjects: 7 of 22 is 32 %, beyond the band.
    EXPECT_TRUE(Mentions(w, "all subjects", "with a absolute word: 7 of 22 true")) << Joined(w);

    EXPECT_EQ(check.FamilyShare("EVEN", "hedge").count, 12);
    EXPECT_EQ(check.FamilyShare("EVEN", "hedge").trueOnes, 6);
    EXPECT_EQ(check.FamilyShare("LEANING", "hedge").count, 0);
    EXPECT_EQ(check.EntryShare("", "ყოველთვის").count, 22);
    auto table = check.Table();
    EXPECT_TRUE(Mentions(table, "cues Georgian LEANING: absolute 10 (10 % true)")) << Joined(table);
    EXPECT_TRUE(Mentions(table, "ყოველთვის 1/10")) << Joined(table);
}

TEST(ContentCues, FewerThanTenStatementsNeverWarn) {
    CueCheck check(Families());
    check.AddStatements("SMALL", "s.json", Doc("ყოველთვის", 9, 0));
    EXPECT_FALSE(Mentions(check.Warnings(), "absolute")) << Joined(check.Warnings());
}

TEST(ContentCues, EntriesMatchWholeWordsPrefixesAndPhrases) {
    struct Case {
        const char* statement;
        const char* entry;  // null: no entry of either family
    };
    const Case cases[] = {
        {"ყოველთვის ასეა.T", "ყოველთვის"},
        {"„ყოველთვის“ ასეა.T", "ყოველთვის"},     // quotes are not part of the word
        {"ყოველთვისო ასეა.T", nullptr},          // a whole word, not its beginning
        {"ყველას უყვარს.T", "ყველა*"},           // a beginning
        {"როგორც წესი, ასეა.T", "როგორც წესი"},  // a phrase
        {"როგორც ყოველთვის წესი.T", "ყოველთვის"},
        {"წესი როგორც არის.T", nullptr},                  // a phrase's words in another order
        {"ᲮᲨᲘᲠᲐᲓ ასეა.T", "ხშირად"},  // Mtavruli capitals
    };
    for (const Case& c : cases) {
        CueCheck check(Families());
        check.AddStatements("S", "s.json", eng::ordered_json::array({c.statement}).dump());
        int families =
            check.FamilyShare("S", "absolute").count + check.FamilyShare("S", "hedge").count;
        if (!c.entry) {
            EXPECT_EQ(families, 0) << c.statement;
            EXPECT_EQ(check.FamilyShare("S", "").count, 1) << c.statement;  // neither
        } else {
            EXPECT_EQ(check.EntryShare("S", c.entry).count, 1) << c.statement;
        }
    }
}

// A word that always goes with one answer lets a classifier trained on the other half guess;
// statements whose words say nothing leave it at chance.
TEST(ContentCues, TheHeldOutClassifierSeesTellingWords) {
    eng::ordered_json telling = eng::ordered_json::array();
    eng::ordered_json neutral = eng::ordered_json::array();
    for (int i = 0; i < 60; ++i) {
        bool t = i % 4 < 2;  // not the halves' own parity
        std::string n = std::to_string(i);
        telling.push_back(std::string(t ? "სიმართლე" : "ტყუილი") + " სიტყვა" + n + "." +
                          (t ? "T" : "F"));
        neutral.push_back(std::string("ერთი და იგივე ამბავი.") + (t ? "T" : "F"));
    }
    CueCheck a(Families());
    a.AddStatements("TELLING", "t.json", telling.dump());
    auto g = a.HeldOutGuess("TELLING");
    EXPECT_EQ(g.count, 60);
    EXPECT_EQ(g.right, 60);
    EXPECT_TRUE(Mentions(a.Warnings(), "TELLING", "words alone guess 60 of 60"))
        << Joined(a.Warnings());

    CueCheck b(Families());
    b.AddStatements("NEUTRAL", "n.json", neutral.dump());
    auto h = b.HeldOutGuess("NEUTRAL");
    EXPECT_LE(h.right, h.majority);
    EXPECT_FALSE(Mentions(b.Warnings(), "words alone")) << Joined(b.Warnings());
}

// In LONG the right answer (first) is the longest option in every question; in FAIR it takes
// each rank in turn. Only LONG warns, and the shortest rank is checked as well.
TEST(ContentCues, BossAnswersThatStandOutByLengthWarn) {
    eng::ordered_json longDoc = eng::ordered_json::array(), fair = eng::ordered_json::array();
    const std::vector<std::string> options = {"ა", "ბბ", "გგგ", "დდდდ"};
    for (int i = 0; i < 20; ++i) {
        longDoc.push_back({{"text", "კითხვა " + std::to_string(i) + "?"},
                           {"answers", {"ყველაზე გრძელი", "ა", "ბბ", "გგგ"}}});
        std::vector<std::string> answers = options;
        std::rotate(answers.begin(), answers.begin() + i % 4, answers.end());
        fair.push_back({{"text", "კითხვა " + std::to_string(i) + "?"}, {"answers", answers}});
    }
    CueCheck check(Families());
    check.AddBoss("LONG", "long_boss.json", longDoc.dump());
    check.AddBoss("FAIR", "fair_boss.json", fair.dump());
    EXPECT_EQ(check.LongestIsRight("LONG").right, 20);
    EXPECT_EQ(check.LongestIsRight("FAIR").right, 5);
    EXPECT_EQ(check.ShortestIsRight("FAIR").right, 5);
    auto w = check.Warnings();
    EXPECT_TRUE(Mentions(w, "LONG", "uniquely longest option in 20 of 20 questions, chance is 5.0"))
        << Joined(w);
    EXPECT_TRUE(Mentions(w, "LONG", "uniquely shortest option in 0 of 20")) << Joined(w);
    EXPECT_FALSE(Mentions(w, "FAIR")) << Joined(w);

    // Ties leave a question out: no unique longest option, nothing to give away.
    CueCheck ties(Families());
    ties.AddBoss("TIES", "t.json", R"([{"text": "q?", "answers": ["აა", "ბბ", "გგ", "დდ"]}])");
    EXPECT_EQ(ties.LongestIsRight("TIES").candidates, 0);
}

TEST(ContentCues, WordListsComeFromTheConfigurationPerLanguage) {
    auto config = eng::ordered_json::parse(R"({"contentCues": {
        "absolute": {"Georgian": ["ყოველთვის", "ყველა*"], "Latin": ["yoveltvis"]},
        "hedge": {"Georgian": ["ხშირად"], "Latin": [12, "xshirad"]}}})");
    std::vector<std::string> faults;
    auto families = pelko::ReadCueFamilies(config, "game_data.json", faults);
    ASSERT_EQ(families.size(), 2u);
    ASSERT_EQ(families["Georgian"].size(), 2u);
    EXPECT_EQ(families["Georgian"][0].name, "absolute");
    EXPECT_EQ(families["Georgian"][0].entries.size(), 2u);
    EXPECT_EQ(families["Latin"][1].entries, std::vector<std::string>{"xshirad"});
    EXPECT_TRUE(Mentions(faults, "game_data.json: contentCues.hedge.Latin[0]: must be a word"))
        << Joined(faults);

    faults.clear();
    pelko::ReadCueFamilies(eng::ordered_json::parse(R"({"contentCues": ["x"]})"), "g.json", faults);
    EXPECT_TRUE(Mentions(faults, "g.json: contentCues: must be an object")) << Joined(faults);
    faults.clear();
    EXPECT_TRUE(pelko::ReadCueFamilies(eng::ordered_json::object(), "g.json", faults).empty());
    EXPECT_TRUE(faults.empty());
}

// One fact stated both ways is caught at a lower likeness than two statements with one answer.
TEST(ContentCues, OneFactWithOppositeAnswersIsANearDuplicateSooner) {
    const std::string a = "ვიკიპედიის სტატიების რედაქტირება თითქმის ნებისმიერ მსურველს შეუძლია.";
    const std::string b = "ვიკიპედიის სტატიების რედაქტირება მხოლოდ მის თანამშრომლებს შეუძლიათ.";
    double sim = pelko::RepeatCheck::Similarity(a, b);
    ASSERT_GE(sim, pelko::RepeatCheck::kNearDuplicateOppositeLabels);
    ASSERT_LT(sim, pelko::RepeatCheck::kNearDuplicate);
    struct Case {
        char second;
        bool warns;
    };
    for (Case c : {Case{'F', true}, Case{'T', false}}) {
        pelko::RepeatCheck repeats;
        repeats.AddStatements("POLITIKA", "p.json", eng::ordered_json::array({a + "T"}).dump());
        repeats.AddStatements("KIBER", "k.json", eng::ordered_json::array({b + c.second}).dump());
        auto w = repeats.Warnings();
        EXPECT_EQ(Mentions(w, "p.json [0] and k.json [0]", "one true and one false"), c.warns)
            << c.second << "\n"
            << Joined(w);
    }
}

}  // namespace
