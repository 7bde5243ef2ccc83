// The repeat warnings of the content validator: near-duplicate statements within and across
// subjects, boss answers that a statement gives away, and each subject's counts.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/json/Json.h"
#include "engine/platform/DataDir.h"
#include "engine/text/AssetsDir.h"
#include "game/scene/ContentRepeats.h"
#include "game/scene/ContentValidator.h"
#include "support/TempDir.h"

namespace {

using pelko::RepeatCheck;

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Counts the lines that hold the text, not its occurrences, so an expected 1 also fails when the
// same warning is issued twice.
int CountMentions(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

TEST(ContentRepeats, SimilarityIgnoresCasePunctuationAndTheAnswer) {
    struct Case {
        const char* a;
        const char* b;
        bool alike;
    };
    const Case cases[] = {
        {"ვაქცინები აუტიზმს იწვევს.", "„ვაქცინები“ აუტიზმს — იწვევს!", true},
        {"The Moon is made of cheese.", "the moon is made of CHEESE", true},
        {"ᲗᲑᲘᲚᲘᲡᲘ დედაქალაქია.", "თბილისი დედაქალაქია",
         true},  // Mtavruli capitals
        // A true/false twin of one fact.
        {"ინფლაცია ფასების საერთო დონის ზრდაა.", "დეფლაცია ფასების საერთო დონის ზრდას ნიშნავს.",
         true},
        // Different facts in the same frame are not repeats.
        {"ესპანეთის დედაქალაქი მადრიდია.", "თურქეთის დედაქალაქი სტამბოლია.", false},
        {"ბგერა ვაკუუმში ვერ ვრცელდება.", "ბგერა წყალში ჰაერზე სწრაფად ვრცელდება.", false},
        {"რვაფეხას სამი გული აქვს.", "ლარი ასი თეთრისგან შედგება.", false},
    };
    for (const Case& c : cases) {
        double sim = RepeatCheck::Similarity(c.a, c.b);
        if (c.alike)
            EXPECT_GE(sim, RepeatCheck::kNearDuplicate) << c.a << " | " << c.b;
        else
            EXPECT_LT(sim, RepeatCheck::kNearDuplicate) << c.a << " | " << c.b;
    }
    // Once punctuation is ignored both texts are the same two one-letter words, and even so short
    // a pair must score exactly 1.
    EXPECT_DOUBLE_EQ(RepeatCheck::Similarity("ა ბ.", "ა ბ!"), 1.0);
}

// Two subjects: a near-duplicate pair inside one, one statement repeated word for word in the
// other, and one boss question each, the first given away by a statement.
TEST(ContentRepeats, WarnsOfEachRepeatWithFileAndIndex) {
    RepeatCheck check;
    // The last letter of each statement is its answer, T or F, and indexes in warnings count from
    // 0. Two of these four end in T, which gives the 50 % in the counts below.
    check.AddStatements("ZOO", "zoo.json", R"([
        "რვაფეხას სამი გული და ლურჯი სისხლი აქვს.T",
        "ვომბატის ექსკრემენტს კუბის ფორმა აქვს.T",
        "ვომბატის ექსკრემენტს სფეროს ფორმა აქვს.F",
        "სტრაუსი საფრთხის დროს თავს ქვიშაში მალავს.F"])");
    // The first answer is the right one, and it is the one the warning below quotes. The second
    // question returns unchanged in money_boss.json, and no warning is expected for that.
    check.AddBoss("ZOO", "zoo_boss.json", R"([
        {"text": "რა ფერის სისხლი აქვს რვაფეხას?", "answers": ["ლურჯი", "მწვანე", "შავი", "წითელი"]},
        {"text": "რომელი ფრინველია ყველაზე დიდი?", "answers": ["სტრაუსი", "არწივი", "კივი", "ბუ"]}])");
    // The second statement differs from zoo.json [3] only in its final mark, so it is expected as
    // the same statement, not as a near-duplicate.
    check.AddStatements("MONEY", "money.json", R"([
        "ლარი ასი თეთრისგან შედგება.T",
        "სტრაუსი საფრთხის დროს თავს ქვიშაში მალავს!F"])");
    check.AddBoss("MONEY", "money_boss.json", R"([
        {"text": "რომელი ფრინველია ყველაზე დიდი?", "answers": ["სტრაუსი", "არწივი", "კივი", "ბუ"]}])");
    auto warnings = check.Warnings();
    SCOPED_TRACE(Joined(warnings));

    EXPECT_EQ(CountMentions(warnings, "zoo.json [1] and zoo.json [2]: near-duplicate"), 1);
    EXPECT_EQ(CountMentions(warnings, "zoo.json [3] and money.json [1]: the same statement"), 1);
    // "ლურჯი" and "რვაფეხა" are both in zoo.json [0].
    EXPECT_EQ(CountMentions(warnings,
                            "zoo_boss.json [0]: the right answer \"ლურჯი\" is given "
                            "away by zoo.json [0]"),
              1);
    // The ostrich is named in a statement, but not as the largest bird; and money's statements
    // do not count for zoo's boss.
    EXPECT_EQ(CountMentions(warnings, "zoo_boss.json [1]"), 0);
    // Statement [1] of money.json does name the ostrich, the right answer here, but shares no word
    // with the question about the largest bird, and the answer alone is not enough.
    EXPECT_EQ(CountMentions(warnings, "money_boss.json"), 0);
    // The total rules out extra warnings, such as a pair reported again in reverse order, which
    // the text searches above would not notice.
    EXPECT_EQ(warnings.size(), 3u);

    // Subjects are listed in the order they were first added, not by name.
    EXPECT_EQ(check.Counts(),
              (std::vector<std::string>{"ZOO: 4 statements (50 % true), 2 boss questions",
                                        "MONEY: 2 statements (50 % true), 1 boss questions"}));
}

TEST(ContentRepeats, AGivenAwayAnswerIsFoundInItsOtherForms) {
    RepeatCheck check;
    check.AddStatements("S", "s.json", R"([
        "ალექსანდრე ფლემინგმა პენიცილინი 1928 წელს აღმოაჩინა.T",
        "ბოტანიკის თვალსაზრისით ბანანი კენკრაა.T"])");
    // The name in the second question and the fruit in the third carry other Georgian case endings
    // than in the statements, so a plain search for the answer would miss them. The 1928 of the
    // first question matches as it stands.
    check.AddBoss("S", "b.json", R"([
        {"text": "რომელ წელს აღმოაჩინეს პენიცილინი?", "answers": ["1928", "1895", "1955", "1812"]},
        {"text": "ვინ აღმოაჩინა პენიცილინი?", "answers": ["ალექსანდრე ფლემინგი", "პასტერი", "კოხი", "ჯენერი"]},
        {"text": "რომელ ხილს მიიჩნევს ბოტანიკა კენკრად?", "answers": ["ბანანს", "მარწყვს", "ჟოლოს", "ალუბალს"]},
        {"text": "რომელ წელს აღმოაჩინეს ინსულინი?", "answers": ["1921", "1928", "1955", "1812"]}])");
    auto warnings = check.Warnings();
    SCOPED_TRACE(Joined(warnings));
    EXPECT_EQ(CountMentions(warnings, "b.json [0]: the right answer"), 1);
    EXPECT_EQ(CountMentions(warnings, "b.json [1]: the right answer"), 1);
    EXPECT_EQ(CountMentions(warnings, "b.json [2]: the right answer"), 1);
    EXPECT_EQ(CountMentions(warnings, "b.json [3]"), 0);  // 1928 is a wrong answer there
}

TEST(ContentRepeats, ACleanSetWarnsNothingAndBrokenDocumentsAreSkipped) {
    RepeatCheck check;
    check.AddStatements("A", "a.json", R"([
        "ბოტანიკის თვალსაზრისით ბანანი კენკრაა.T",
        "ზღვის ვარსკვლავს ტვინი არ აქვს.T",
        "კატა ნებისმიერი სიმაღლიდან უვნებლად ჩამოხტება.F"])");
    // The right answer shares the word for "of the sea" with the starfish statement, and one
    // shared word must not be enough for a warning.
    check.AddBoss("A", "a_boss.json", R"([
        {"text": "რომელი ცხოველის მამრი აჩენს შვილებს?", "answers": ["ზღვის ცხენის", "პინგვინის", "დელფინის", "ბაყაყის"]}])");
    // Only the first item is counted, and the bad ones after it do not cost the document its good
    // one. A lone character cannot hold both a statement and its answer.
    check.AddStatements("B", "b.json", R"(["ლარი ასი თეთრისგან შედგება.T", 7, "", "x"])");
    check.AddStatements("C", "c.json", R"(["not closed")");
    check.AddBoss("C", "c_boss.json", R"({"text": "not an array"})");
    // The 2 boss questions expected for C match the two objects here, neither with a usable text;
    // the bare string between them is not counted.
    check.AddBoss("C", "c_boss.json", R"([{"text": 1, "answers": []}, "q", {"answers": [2]}])");
    EXPECT_TRUE(check.Warnings().empty()) << Joined(check.Warnings());
    auto counts = check.Counts();
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0], "A: 3 statements (67 % true), 1 boss questions");
    EXPECT_EQ(counts[1], "B: 1 statements (100 % true), 0 boss questions");
    // A subject without statements must give 0 %, not a division by zero.
    EXPECT_EQ(counts[2], "C: 0 statements (0 % true), 2 boss questions");
}

// Through the validator: a statement copied into another subject is a warning, not a fault.
TEST(ContentRepeats, TheValidatorWarnsWithoutFailing) {
    pelko::test::TempDir dir("pelko-repeats");
    std::filesystem::copy(eng::FindContentDir(), dir.Path(),
                          std::filesystem::copy_options::recursive);
    const auto absurdi = dir.Path() / "questions/Georgian/ABSURDI.json";
    const auto ekonomika = dir.Path() / "questions/Georgian/EKONOMIKA.json";
    eng::ordered_json from = eng::ParseJsonFile(absurdi);
    eng::ordered_json to = eng::ParseJsonFile(ekonomika);
    to.push_back(from[0]);
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // validator reads it.
    std::ofstream(ekonomika) << to.dump(2);

    auto report = pelko::ValidateContent(dir.Path(), eng::FindAssetsDir());
    EXPECT_TRUE(report.faults.empty()) << Joined(report.faults);
    // The copy was appended, so its index is the new size less one: a document of 160 statements
    // would grow to 161 and hold it at [160].
    std::string copy =
        "questions/Georgian/ABSURDI.json [0] and questions/Georgian/EKONOMIKA.json [" +
        std::to_string(to.size() - 1) + "]: the same statement";
    EXPECT_EQ(CountMentions(report.warnings, copy), 1) << Joined(report.warnings);
    // Only the hand-written documents are compared, not their generated transliterations.
    EXPECT_EQ(CountMentions(report.warnings, "questions/Latin/"), 0) << Joined(report.warnings);
    EXPECT_EQ(report.subjectCounts.size(), 9u) << Joined(report.subjectCounts);
}

}  // namespace
