// Text that always fits its box: it keeps its size when it fits, shrinks down to its floor when
// it must, and past the floor is cut with an ellipsis, never drawn outside the box; and the
// validator reports every downloaded text that would be cut, with its file and path.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/text/AssetsDir.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextBlock.h"
#include "game/scene/ContentTextFit.h"
#include "game/scene/QuizTextBoxes.h"

namespace {

using eng::TextLayout;
using eng::TextStyle;

std::string Repeat(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

std::string AllText(const TextLayout& l) {
    std::string s;
    for (const auto& line : l.lines)
        for (const auto& p : line.pieces) s += p.text;
    return s;
}

bool EndsWithEllipsis(const std::string& s) {
    const std::string e = "\xE2\x80\xA6";
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

const std::string kWords = "სიმართლე თუ ტყუილი, ეს არის კითხვა. ";

class TextFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        fonts = std::make_shared<eng::FontLibrary>(eng::FindAssetsDir() / "fonts");
        ASSERT_TRUE(fonts->Ready());
    }
    std::shared_ptr<eng::FontLibrary> fonts;
};

TEST_F(TextFitTest, FitsShrinksThenCutsWithAnEllipsis) {
    enum class Expect { Fits, Shrinks, Cut };
    struct Case {
        const char* name;
        std::string text;
        bool wrap;
        Expect expect;
    } cases[] = {
        {"a word", "ქულა", true, Expect::Fits},
        {"two lines' worth", Repeat(kWords, 1), true, Expect::Fits},
        {"a paragraph", Repeat(kWords, 4), true, Expect::Shrinks},
        {"a downloaded essay", Repeat(kWords, 85), true, Expect::Cut},  // ~3000 characters
        {"one long line", Repeat(kWords, 3), false, Expect::Cut},
        {"one long word", Repeat("უსაფრთხოება", 6), false, Expect::Cut},
    };
    const glm::vec2 box{360, 150};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextStyle style;
        style.size = 32;
        style.bestFit = true;
        style.minSize = 16;
        style.wrap = c.wrap;
        const TextLayout l = eng::LayoutText(*fonts, c.text, false, style, box);
        // Whatever happens, nothing is drawn outside the box.
        EXPECT_LE(l.width, box.x);
        EXPECT_LE(l.height, box.y);
        for (const auto& line : l.lines)
            for (const auto& p : line.pieces) {
                EXPECT_GE(p.x, 0.0f);
                EXPECT_LE(p.x + p.width, box.x + 0.5f);
            }
        switch (c.expect) {
            case Expect::Fits:
                EXPECT_EQ(l.fontSize, 32);
                EXPECT_TRUE(l.fits);
                EXPECT_FALSE(l.clipped);
                break;
            case Expect::Shrinks:
                EXPECT_LT(l.fontSize, 32);
                EXPECT_GE(l.fontSize, 16);
                EXPECT_TRUE(l.fits);
                EXPECT_FALSE(l.clipped);
                break;
            case Expect::Cut:
                EXPECT_EQ(l.fontSize, 16) << "shrinks to its floor before it cuts";
                EXPECT_TRUE(l.clipped);
                EXPECT_TRUE(EndsWithEllipsis(AllText(l))) << AllText(l);
                EXPECT_GT(AllText(l).size(), 12u) << "keeps as much as fits";
                break;
        }
    }
}

TEST_F(TextFitTest, WithoutClippingATextKeepsItsOverflow) {
    TextStyle style;
    style.size = 32;
    style.clip = false;
    const TextLayout l = eng::LayoutText(*fonts, Repeat(kWords, 20), false, style, {300, 100});
    EXPECT_FALSE(l.clipped);
    EXPECT_GT(l.height, 100.0f);
    // A box too low for even one line keeps that line whole rather than showing nothing.
    style.clip = true;
    const TextLayout one = eng::LayoutText(*fonts, "ქულა", false, style, {300, 10});
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_EQ(AllText(one), "ქულა");
}

TEST_F(TextFitTest, TheValidatorReportsEachTextThatWouldBeCutWithItsPath) {
    const std::string essay = Repeat(kWords, 85);
    const std::string statements =
        "[\"" + kWords + "T\", \"" + essay + "F\", \"მოკლე განცხადება.T\"]";
    auto faults = pelko::CheckTextFit(statements, "questions/Georgian/X.json", false);
    // The essay, in the question card and in the truth card; nothing else.
    ASSERT_EQ(faults.size(), 2u);
    for (const auto& f : faults) {
        EXPECT_EQ(f.rfind("questions/Georgian/X.json: [1]: does not fit", 0), 0u) << f;
        EXPECT_NE(f.find("px"), std::string::npos) << f;
    }
    EXPECT_NE(faults[0].find(pelko::StatementTextBox().name), std::string::npos);

    const std::string longAnswer = Repeat("ეკონომიკური ", 12);
    const std::string boss =
        "[{\"text\": \"" + essay + "\", \"answers\": [\"ერთი\", \"ორი\", \"" + longAnswer +
        "\", \"ოთხი\"]}, {\"text\": \"რა?\", \"answers\": " + "[\"ა\", \"ბ\", \"გ\", \"დ\"]}]";
    faults = pelko::CheckTextFit(boss, "X_boss.json", true);
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0].rfind("X_boss.json: [0].text: does not fit", 0), 0u) << faults[0];
    EXPECT_EQ(faults[1].rfind("X_boss.json: [0].answers[2]: does not fit", 0), 0u) << faults[1];

    // The longest texts the content rules allow fit their boxes in both scripts.
    const std::string statement140 =
        "საქართველოს ეროვნული ბიბლიოთეკის უძველესი ხელნაწერები "
        "ციფრულ ფორმატში ყველასთვის ხელმისაწვდომია და მათი ნახვა "
        "ნებისმიერ ადამიანს შეუძლია დღეს.";
    EXPECT_TRUE(pelko::CheckTextFit("[\"" + statement140 + "T\"]", "s.json", false).empty());
    const std::string answer40 = "ევროპის რეკონსტრუქციისა და განვითარებ";
    EXPECT_TRUE(pelko::CheckTextFit("[{\"text\": \"" + statement140 + "\", \"answers\": [\"" +
                                        answer40 + "\", \"ბ\", \"გ\", \"დ\"]}]",
                                    "b.json", true)
                    .empty());
    // A document that is not one is left to the document checks.
    EXPECT_TRUE(pelko::CheckTextFit("{not json", "bad.json", false).empty());
}

}  // namespace
