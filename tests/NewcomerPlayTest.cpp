// What a newcomer meets on the screens around the quiz, played through taps and keys in the real
// scene: panels whose controls and texts must stay apart, and controls that must answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Letterbox.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiText.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/meta/DailyRewards.h"
#include "game/ui/UIController.h"
#include "tests/support/QuizHarness.h"

namespace {

using pelko::test::Active;

// Each test opens its own quiz and starts once the content is there; a failed assertion in SetUp
// keeps the test body from running.
class NewcomerPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        quiz = pelko::test::OpenQuiz();
        ASSERT_TRUE(quiz.WaitForContent());
    }
    void Tap(eng::GameObject* button) { pelko::test::TapCentre(quiz, button, 0.4f); }
    // Every shown control and text placed directly on `card` keeps clear of the others.
    static void ExpectNothingOverlaps(eng::GameObject& card) {
        std::vector<eng::UiElement*> shown;
        // Only direct children are compared: a label inside a button lies on that button by design
        // and would count as an overlap.
        for (eng::Transform* t : card.transform().Children()) {
            eng::GameObject& child = t->gameObject();
            if (child.activeInHierarchy())
                if (auto* el = child.GetComponent<eng::UiElement>()) shown.push_back(el);
        }
        // Guards against passing with next to nothing to compare. A failure here leaves only this
        // helper; the calling test goes on.
        ASSERT_GT(shown.size(), 2u);
        // Starting j after i takes each pair once and never an element with itself: three elements
        // give 0-1, 0-2 and 1-2.
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->rect().Overlaps(shown[j]->rect()))
                    << shown[i]->gameObject().name() << " overlaps "
                    << shown[j]->gameObject().name();
    }

    pelko::test::Quiz quiz;
};

// The card is checked twice because claiming changes what it shows: first with the reward waiting,
// then with the countdown text up. The claim must really pay, or the second check would look at
// the same state as the first.
TEST_F(NewcomerPlayTest, TheDailyRewardCountdownKeepsClearOfTheClaimButton) {
    auto* dr = quiz.engine().GetScene().FindObjectOfType<pelko::DailyRewards>(true);
    ASSERT_TRUE(dr && dr->panel);
    Tap(quiz.ui->StartTheGamePanel->FindChild("DailyRewardsButton"));
    ASSERT_TRUE(dr->panel->activeInHierarchy());
    eng::GameObject* card = dr->panel->FindChild("Card");
    ASSERT_TRUE(card);
    ExpectNothingOverlaps(*card);
    const int before = pelko::AppData::currentMoney();
    Tap(card->FindChild("ClaimButton"));
    EXPECT_GT(pelko::AppData::currentMoney(), before);
    ASSERT_TRUE(dr->nextText && dr->nextText->gameObject().activeInHierarchy());
    ExpectNothingOverlaps(*card);
}

// ------------------------------------------------------------------ layouts that keep apart

// What a text really covers: its laid-out lines inside its rectangle, as aligned there, with
// the outline around them.
eng::Rect Ink(eng::UiText& text) {
    const eng::TextLayout& layout = text.Layout();
    const eng::Rect r = text.rect();
    const float outline = static_cast<float>(text.style().outline);
    // Text larger than its rectangle is counted only up to the rectangle's size, then the outline
    // is added on both sides: a 300 wide layout in a 200 wide rectangle with outline 2 gives 204.
    const glm::vec2 size{std::min(layout.width, r.w) + 2 * outline,
                         std::min(layout.height, r.h) + 2 * outline};
    // Centred unless the style says left or right. For a rectangle from x 100 to 300, a 50 wide
    // text and outline 2, the size is 54 and x is 173 centred, 98 left and 248 right, so the
    // outline passes the edge by 2 on the aligned side.
    float x = r.Center().x - size.x * 0.5f;
    if (text.style().hAlign == eng::TextHAlign::Left) x = r.x - outline;
    if (text.style().hAlign == eng::TextHAlign::Right) x = r.x + r.w - size.x + outline;
    // Vertically the ink is always placed around the rectangle's centre.
    return {x, r.Center().y - size.y * 0.5f, size.x, size.y};
}

// Moves each side outwards by `by`, so width and height grow by twice that. Growing one of two
// rectangles is enough to demand a gap between them.
eng::Rect Grown(const eng::Rect& r, float by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

// The windows a player meets: a phone held upright and a wide desktop window. The layout is
// the logical screen's; each window shows it scaled in its letterbox.
struct Window {
    const char* name;
    float w, h;
};
constexpr Window kWindows[] = {{"phone", 1080, 2340}, {"wide", 1920, 1080}};

eng::Rect InWindow(const eng::Letterbox& box, const eng::Rect& r) {
    // The mapped corners are sorted again by min and max, so the result is a proper rectangle even
    // if the mapping flips an axis.
    glm::vec2 a = box.LogicalToWindow(r.Min()), b = box.LogicalToWindow(r.Max());
    return eng::Rect::FromMinMax(glm::min(a, b), glm::max(a, b));
}

// `a` and `b` keep at least `gap` logical pixels apart in every window.
void ExpectApart(const eng::Rect& a, const eng::Rect& b, float gap, const std::string& what) {
    for (const Window& w : kWindows) {
        const eng::Letterbox box = eng::Letterbox::Fit(w.w, w.h);
        // The gap is added before the mapping, so it is measured in logical pixels and scales with
        // the window like the layout itself.
        EXPECT_FALSE(InWindow(box, Grown(a, gap)).Overlaps(InWindow(box, b)))
            << what << " in the " << w.name << " window";
    }
}

// The parameter is the language the quiz opens in, so each layout is checked with the texts of
// both.
class LayoutTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        pelko::test::QuizOptions o;
        o.language = GetParam();
        quiz = pelko::test::OpenQuiz(o);
        ASSERT_TRUE(quiz.WaitForContent());
    }
    pelko::test::Quiz quiz;
};

TEST_P(LayoutTest, TheGameOverTitleKeepsClearOfTheShareButton) {
    // The game-over panel is raised directly, without playing a game to its end.
    quiz.ui->GameOver();
    quiz.engine().RunSeconds(0.5f);
    eng::GameObject* card = quiz.ui->gameOverPanel->FindChild("Card");
    ASSERT_TRUE(card && card->activeInHierarchy());
    auto* title = card->FindChild("Title")->GetComponent<eng::UiText>();
    auto* share = card->FindChild("ShareScoreButton")->GetComponent<eng::UiElement>();
    ASSERT_TRUE(title && share);
    ExpectApart(Ink(*title), share->rect(), 8.0f, "the title and the share button");
    // Ink stops at the title's rectangle, so a title too long for it could still pass the distance
    // check; clipping is therefore checked on its own.
    EXPECT_FALSE(title->Layout().clipped) << title->text();
}

TEST_P(LayoutTest, TheGainsRiseClearOfTheLevelBadgeTheComboAndEachOther) {
    eng::Engine& e = quiz.engine();
    quiz.ui->GamePlayStart(0);
    eng::GameObject* game = quiz.ui->GamePanel.Get();
    auto* badge = game->FindChild("LevelBadge")->GetComponent<eng::UiElement>();
    auto* points = game->FindChild("PointsFloat")->GetComponent<eng::UiText>();
    auto* coinText = game->FindChild("CoinFloat/Text")->GetComponent<eng::UiText>();
    auto* coinIcon = game->FindChild("CoinFloat/Icon")->GetComponent<eng::UiElement>();
    ASSERT_TRUE(badge && points && coinText && coinIcon);
    // Counts the frames in which the points were on screen, so that the test cannot pass without
    // having compared anything.
    int risen = 0;
    // Four right answers: the last ones with the combo badge up beside the gains.
    for (int answer = 0; answer < 4; ++answer) {
        ASSERT_TRUE(e.RunUntil([&] { return Active(quiz.ui->QuestionDisplayPanel); }, 30));
        ASSERT_TRUE(quiz.gm->currentQuestion());
        // T answers true and F answers false, so the key follows the statement's truth and every
        // answer is right, which the combo needs.
        eng::UiEventSystem::Current()->SimulateKey(quiz.gm->currentQuestion()->Answer ? SDLK_t
                                                                                      : SDLK_f);
        // The gains move while they are shown, so the distances are measured after every one of
        // the 60 frames and not just at the end.
        for (int frame = 0; frame < 60; ++frame) {
            e.Step();
            if (!points->gameObject().activeInHierarchy()) continue;
            ++risen;
            // The coin gain is one box around its text and icon: ink from x 100 to 160 and an icon
            // from 60 to 95 give 60 to 160.
            const eng::Rect coin =
                eng::Rect::FromMinMax(glm::min(Ink(*coinText).Min(), coinIcon->rect().Min()),
                                      glm::max(Ink(*coinText).Max(), coinIcon->rect().Max()));
            std::vector<std::pair<std::string, eng::Rect>> others = {
                {"the level badge", badge->rect()}};
            // Looked up anew each frame, since these may appear or go while the gains rise; hidden
            // ones are left out.
            for (const char* name : {"ComboPanel", "TimerObj"})
                if (eng::GameObject* o = game->FindChild(name); o && o->activeInHierarchy())
                    others.emplace_back(name, o->GetComponent<eng::UiElement>()->rect());
            for (const auto& [name, r] : others) {
                ExpectApart(Ink(*points), r, 2.0f, "the points and " + name);
                ExpectApart(coin, r, 2.0f, "the coin gain and " + name);
            }
            ExpectApart(Ink(*points), coin, 2.0f, "the points and the coin gain");
            // Stops at the first bad frame, as the following ones would mostly repeat the same
            // message.
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(risen, 0) << "no gain was shown";
}

TEST_P(LayoutTest, TheGameCoinCounterSaysItCountsThisGame) {
    quiz.ui->GamePlayStart(0);
    quiz.engine().RunSeconds(0.5f);
    eng::GameObject* bar = quiz.ui->GamePanel->FindChild("TopBar");
    ASSERT_TRUE(bar);
    auto* label = bar->FindChild("CoinsLabel")->GetComponent<eng::UiText>();
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->text().empty());
    EXPECT_FALSE(label->Layout().clipped) << label->text();
    // Label, icon and count stand apart from each other and from the other counters.
    std::vector<eng::UiElement*> shown;
    for (eng::Transform* t : bar->transform().Children())
        if (auto* el = t->gameObject().GetComponent<eng::UiElement>();
            el && t->gameObject().activeInHierarchy())
            shown.push_back(el);
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            auto* ti = dynamic_cast<eng::UiText*>(shown[i]);
            auto* tj = dynamic_cast<eng::UiText*>(shown[j]);
            // Texts are compared by their ink, since a text's rectangle may be wider than its
            // letters; icons and other elements by their rectangle. The gap of 0 asks only that
            // they do not overlap.
            ExpectApart(ti ? Ink(*ti) : shown[i]->rect(), tj ? Ink(*tj) : shown[j]->rect(), 0.0f,
                        shown[i]->gameObject().name() + " and " + shown[j]->gameObject().name());
        }
}

// Three layout tests in two languages make six runs.
INSTANTIATE_TEST_SUITE_P(BothLanguages, LayoutTest, ::testing::Values("Georgian", "Latin"));

}  // namespace
