// What a screen reader is told: the texts and buttons of the screen on top, their places, a
// snapshot only when something changed, and presses of the listed buttons. Then a whole game
// played through the snapshots alone, as a blind player with a reader would.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Input.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiText.h"
#include "game/core/GameManager.h"
#include "game/ui/UIController.h"
#include "tests/support/QuizHarness.h"

namespace {

using eng::Accessibility;
using eng::AccessibleItem;
using eng::GameObject;
using eng::Rect;
using eng::UiAccessible;
using eng::UiButton;
using eng::UiPanel;
using eng::UiText;
using Kind = AccessibleItem::Kind;
using Json = nlohmann::json;

// Places an object by its lower-left corner in logical pixels (y up) inside its parent.
void PlaceAt(GameObject* obj, Rect r) {
    auto* rt = obj->GetComponent<eng::RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition({r.x, r.y});
    rt->SetSizeDelta({r.w, r.h});
}

class AccessibilityTest : public ::testing::Test {
protected:
    AccessibilityTest() {
        eng::Input::Reset();
        events = &engine.EmplaceSystem<eng::UiEventSystem>();
        a11y = &engine.EmplaceSystem<Accessibility>();
        canvas = eng::UiCanvas::Create(engine.GetScene(), "Canvas");
        // A quiz-like screen: a statement, a countdown, two answers and an icon button.
        screen = Panel(&canvas->gameObject(), "Screen", {0, 0, 540, 960});
        statement = Text(screen, "Statement", {40, 600, 460, 200}, "ქვა  წყალში\nიძირება");
        countdown = Text(screen, "Timer", {400, 860, 100, 60}, "9");
        countdown->gameObject().AddComponent<UiAccessible>()->role = UiAccessible::Role::Timer;
        yes = Button(screen, "TrueButton", {40, 100, 200, 100}, "მართალია", &yesClicks);
        no = Button(screen, "FalseButton", {300, 100, 200, 100}, "ტყუილია", nullptr);
        pause = Button(screen, "PauseButton", {20, 880, 60, 60}, "", nullptr);
        pause->gameObject().AddComponent<UiAccessible>()->label = "პაუზა";
        Text(screen, "Sparkle", {200, 400, 100, 40}, "✦")
            ->gameObject()
            .AddComponent<UiAccessible>()
            ->role = UiAccessible::Role::Hidden;
        engine.Step();
    }
    ~AccessibilityTest() override { eng::Input::Reset(); }

    GameObject* Panel(GameObject* parent, const std::string& name, Rect r) {
        auto* p = eng::CreateUi<UiPanel>(*parent, name);
        PlaceAt(&p->gameObject(), r);
        return &p->gameObject();
    }
    UiText* Text(GameObject* parent, const std::string& name, Rect r, const std::string& s) {
        auto* t = eng::CreateUi<UiText>(*parent, name);
        t->raycastTarget = false;
        t->SetText(s);
        PlaceAt(&t->gameObject(), r);
        return t;
    }
    UiButton* Button(GameObject* parent, const std::string& name, Rect r, const std::string& label,
                     int* clicks) {
        GameObject* o = Panel(parent, name, r);
        auto* b = o->AddComponent<UiButton>();
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        if (!label.empty()) Text(o, "Label", {0, 0, r.w, r.h}, label);
        return b;
    }
    // The (kind, text) pairs of the present screen.
    std::vector<std::pair<Kind, std::string>> Said() {
        std::vector<std::pair<Kind, std::string>> out;
        for (const AccessibleItem& i : a11y->Collect()) out.emplace_back(i.kind, i.text);
        return out;
    }
    std::optional<AccessibleItem> Find(const std::string& text) {
        for (const AccessibleItem& i : a11y->Collect())
            if (i.text == text) return i;
        return std::nullopt;
    }

    eng::Engine engine;
    eng::UiEventSystem* events = nullptr;
    Accessibility* a11y = nullptr;
    eng::UiCanvas* canvas = nullptr;
    GameObject* screen = nullptr;
    UiText* statement = nullptr;
    UiText* countdown = nullptr;
    UiButton* yes = nullptr;
    UiButton* no = nullptr;
    UiButton* pause = nullptr;
    int yesClicks = 0;
};

TEST_F(AccessibilityTest, TheScreenReadsTopToBottomWithButtonsByTheirLabels) {
    const std::vector<std::pair<Kind, std::string>> want = {
        {Kind::Button, "პაუზა"},
        {Kind::Text, "ქვა წყალში იძირება"},  // white space read as one space
        {Kind::Button, "მართალია"},
        {Kind::Button, "ტყუილია"},
    };
    EXPECT_EQ(Said(), want);

    // Rich tags are not read; an unlabelled icon button still has a name.
    statement->SetRich(true);
    statement->SetText("<color=#ff0>ოქრო</color> <b>მძიმეა</b>");
    pause->gameObject().GetComponent<UiAccessible>()->label.clear();
    engine.Step();
    EXPECT_TRUE(Find("ოქრო მძიმეა"));
    EXPECT_TRUE(Find("PauseButton"));
}

TEST_F(AccessibilityTest, WhatIsHiddenOrCoveredIsNotRead) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
    };
    GameObject* popup = nullptr;
    const Case cases[] = {
        {"inactive", [&] { statement->gameObject().SetActive(false); },
         [&] { statement->gameObject().SetActive(true); }},
        {"faded out", [&] { statement->SetAlpha(0.0f); }, [&] { statement->SetAlpha(1.0f); }},
        {"off the screen",
         [&] {
             PlaceAt(&statement->gameObject(), {600, 600, 460, 200});
         },
         [&] {
             PlaceAt(&statement->gameObject(), {40, 600, 460, 200});
         }},
        {"under a pop-up",
         [&] {
             popup = Panel(&canvas->gameObject(), "Popup", {20, 500, 500, 400});
         },
         [&] {
             popup->SetActive(false);
             popup = nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        engine.Step();
        EXPECT_FALSE(Find("ქვა წყალში იძირება"));
        c.undo();
        engine.Step();
        EXPECT_TRUE(Find("ქვა წყალში იძირება"));
    }
    // A pop-up with its own text and button: only what is over it or clear of it is read.
    popup = Panel(&canvas->gameObject(), "Popup", {20, 500, 500, 400});
    Text(popup, "Message", {20, 200, 460, 100}, "ინტერნეტი არ არის");
    Button(popup, "OkButton", {170, 40, 160, 80}, "კარგი", nullptr);
    engine.Step();
    const std::vector<std::pair<Kind, std::string>> want = {
        {Kind::Button, "პაუზა"},  // clear of the pop-up
        {Kind::Text, "ინტერნეტი არ არის"}, {Kind::Button, "კარგი"},
        {Kind::Button, "მართალია"},        {Kind::Button, "ტყუილია"},
    };
    EXPECT_EQ(Said(), want);
}

TEST_F(AccessibilityTest, TheCountdownIsReadOnlyAtItsLastSeconds) {
    const struct {
        const char* shown;
        bool read;
    } cases[] = {{"30", false}, {"6", false}, {"5", true}, {"1", true}, {"0", true}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        countdown->SetText(c.shown);
        engine.Step();
        auto item = Find(c.shown);
        EXPECT_EQ(item.has_value(), c.read);
        if (item) {
            EXPECT_EQ(item->kind, Kind::Timer);
        }
    }
}

TEST_F(AccessibilityTest, ASnapshotGoesOutWhenWordsChangeAndLaterWhenOnlyPlacesDo) {
    ASSERT_TRUE(a11y->Poll());
    EXPECT_FALSE(a11y->Poll()) << "nothing changed";

    statement->SetText("რკინა იჟანგება");
    engine.Step();
    auto json = a11y->Poll();
    ASSERT_TRUE(json);
    EXPECT_NE(json->find("რკინა იჟანგება"), std::string::npos);

    // A sliding panel: its new place goes out once the frames have passed, not every frame.
    a11y->placeChangeFrames = 5;
    PlaceAt(&statement->gameObject(), {40, 590, 460, 200});
    engine.Step();
    int polls = 1;
    while (!a11y->Poll()) {
        ++polls;
        ASSERT_LT(polls, 10);
    }
    EXPECT_EQ(polls, 5);
    EXPECT_FALSE(a11y->Poll());

    // The system hands changes to the page by itself once something listens.
    std::vector<std::string> told;
    a11y->onChange = [&](const std::string& j) { told.push_back(j); };
    engine.Step();
    EXPECT_TRUE(told.empty());
    statement->SetText("ხე ცურავს");
    engine.Step();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.back(), a11y->last());
}

TEST_F(AccessibilityTest, TheSnapshotIsJsonWithPlacesOnTheLogicalScreenAndInTheWindow) {
    // A phone-shaped window: the logical screen is fitted to its width, bars above and below.
    a11y->letterbox = [] { return eng::Letterbox::Fit(780.0f, 1688.0f); };
    statement->SetText(std::string("ბოლო \xff ბაიტი"));  // invalid UTF-8 must not break it
    engine.Step();
    auto json = a11y->Poll();
    ASSERT_TRUE(json);
    const Json doc = Json::parse(*json);
    EXPECT_EQ(doc["screen"], Json::array({540, 960}));
    const Json* button = nullptr;
    for (const Json& item : doc["items"])
        if (item["text"] == "მართალია") button = &item;
    ASSERT_TRUE(button);
    EXPECT_EQ((*button)["kind"], "button");
    EXPECT_EQ((*button)["id"], "Canvas/Screen/TrueButton");
    EXPECT_EQ((*button)["focused"], false);
    // Lower-left corner (40, 100) and 200 x 100 in logical pixels, y up: top edge at 760 y down.
    EXPECT_EQ((*button)["rect"], Json::array({40, 760, 200, 100}));
    const eng::Letterbox lb = eng::Letterbox::Fit(780.0f, 1688.0f);
    const auto& win = (*button)["win"];
    EXPECT_NEAR(win[0].get<float>(), lb.area.x + 40 * lb.scale, 0.1f);
    EXPECT_NEAR(win[1].get<float>(), lb.area.y + 760 * lb.scale, 0.1f);
    EXPECT_NEAR(win[2].get<float>(), 200 * lb.scale, 0.1f);
    EXPECT_NEAR(win[3].get<float>(), 100 * lb.scale, 0.1f);
}

TEST_F(AccessibilityTest, TheListedRectangleIsWhereATapPressesTheButton) {
    auto item = Find("მართალია");
    ASSERT_TRUE(item);
    const glm::vec2 centre{item->rect.x + item->rect.w / 2,
                           960.0f - (item->rect.y + item->rect.h / 2)};  // back to y up
    events->SimulateTap(centre);
    engine.Step();
    EXPECT_EQ(yesClicks, 1);
}

TEST_F(AccessibilityTest, PressClicksAListedButtonAtTheNextInputPhase) {
    ASSERT_TRUE(a11y->Poll());
    EXPECT_FALSE(a11y->Press("Canvas/Screen/NoSuchButton"));
    EXPECT_FALSE(a11y->Press("Canvas/Screen/Statement")) << "a text is not a button";
    ASSERT_TRUE(a11y->Press("Canvas/Screen/TrueButton"));
    EXPECT_EQ(yesClicks, 0) << "not between frames";
    engine.Step();
    EXPECT_EQ(yesClicks, 1);
    // The pressed button has the keyboard focus, and the next snapshot says so.
    EXPECT_EQ(events->focused(), yes);
    ASSERT_TRUE(a11y->Poll());
    EXPECT_TRUE(Find("მართალია")->focused);

    // The screen moved on between the listing and the frame: nothing is pressed.
    const struct {
        const char* name;
        std::function<void()> change;
    } stale[] = {
        {"hidden", [&] { yes->gameObject().SetActive(false); }},
        {"not interactable", [&] { yes->SetInteractable(false); }},
    };
    for (const auto& c : stale) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(a11y->Press("Canvas/Screen/TrueButton"));
        c.change();
        engine.Step();
        EXPECT_EQ(yesClicks, 1);
        yes->gameObject().SetActive(true);
        yes->SetInteractable(true);
    }
    ASSERT_TRUE(a11y->Press("Canvas/Screen/TrueButton"));
    engine.GetScene().Destroy(&yes->gameObject());
    engine.Step();
    engine.Step();
    EXPECT_EQ(yesClicks, 1) << "destroyed";
}

TEST_F(AccessibilityTest, TwoButtonsOnTheSamePathGetTheirOwnIds) {
    Button(screen, "TrueButton", {40, 300, 200, 100}, "ისევ მართალია", nullptr);
    engine.Step();
    ASSERT_TRUE(a11y->Poll());
    EXPECT_EQ(Find("ისევ მართალია")->id, "Canvas/Screen/TrueButton");
    EXPECT_EQ(Find("მართალია")->id, "Canvas/Screen/TrueButton#2");
    ASSERT_TRUE(a11y->Press("Canvas/Screen/TrueButton#2"));
    engine.Step();
    EXPECT_EQ(yesClicks, 1);
}

// ---- a whole game by the snapshots alone ----

class ScreenReaderPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        quiz = pelko::test::OpenFreshInstall();
        gm = quiz.gm;
        ui = quiz.ui;
        ASSERT_TRUE(gm && ui);
        a11y = &quiz.engine().EmplaceSystem<Accessibility>();
        a11y->onChange = [this](const std::string& j) { doc = Json::parse(j); };
        quiz.engine().RunSeconds(0.5f);
    }
    // The item whose id ends with `suffix` in the last snapshot, or null.
    const Json* Item(const std::string& suffix) const {
        for (const Json& i : doc["items"]) {
            const std::string id = i["id"];
            if (id.size() >= suffix.size() &&
                id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0)
                return &i;
        }
        return nullptr;
    }
    bool Says(const std::string& text) const {
        for (const Json& i : doc["items"])
            if (i["text"] == text) return true;
        return false;
    }
    bool Press(const std::string& suffix) {
        const Json* i = Item(suffix);
        if (!i || (*i)["kind"] != "button") return false;
        if (!a11y->Press((*i)["id"].get<std::string>())) return false;
        quiz.engine().RunSeconds(0.4f);
        return true;
    }
    bool Until(const std::function<bool()>& f, float s) { return quiz.engine().RunUntil(f, s); }
    // Language, start, a subject, by the listed buttons; the statement is read.
    void ToFirstStatement() {
        ASSERT_TRUE(Press("GeorgianButton"));
        ASSERT_TRUE(Until([this] { return !gm->downloading() && !gm->isInLaunchState(); }, 30));
        quiz.engine().RunSeconds(0.5f);
        EXPECT_EQ(doc["language"], "Georgian");
        // Icon buttons are read by what they stand for, in the player's language.
        ASSERT_TRUE(Item("ShopButton"));
        EXPECT_EQ((*Item("ShopButton"))["text"], "მაღაზია");
        ASSERT_TRUE(Press("StartButton"));
        ASSERT_TRUE(Press("Subject_ISTORIA"));
        ASSERT_TRUE(gm->gameActive());
        ASSERT_TRUE(Until([this] { return pelko::test::Active(ui->QuestionDisplayPanel); }, 30));
        quiz.engine().RunSeconds(0.5f);
        ASSERT_TRUE(gm->currentQuestion());
        EXPECT_TRUE(Says(gm->currentQuestion()->QuestionDescription)) << doc.dump();
    }

    pelko::test::Quiz quiz;
    pelko::GameManager* gm = nullptr;
    pelko::UIController* ui = nullptr;
    Accessibility* a11y = nullptr;
    Json doc;
};

TEST_F(ScreenReaderPlayTest, ABlindPlayerAnswersByTheReadStatementsUpToTheBoss) {
    ToFirstStatement();
    ASSERT_TRUE(Item("TrueButton") && Item("FalseButton"));
    EXPECT_FALSE(Item("TimerText")) << "the countdown is quiet at its start";

    // Right answers by their buttons until the boss: the score is read as it grows.
    ASSERT_TRUE(Until(
        [&] {
            if (pelko::test::Active(ui->QuestionDisplayPanel) && Item("TrueButton") &&
                gm->currentQuestion() && Says(gm->currentQuestion()->QuestionDescription))
                Press(gm->currentQuestion()->Answer ? "TrueButton" : "FalseButton");
            return pelko::test::Active(ui->BossQuestionDisplayPanel);
        },
        400))
        << doc.dump();
    EXPECT_GT(gm->score(), 0);
    EXPECT_TRUE(Says(std::to_string(gm->score()))) << doc.dump();

    // The boss question and its four answers, as buttons.
    quiz.engine().RunSeconds(1.0f);
    ASSERT_TRUE(ui->BossQuestionText);
    EXPECT_TRUE(Says(ui->BossQuestionText->text())) << doc.dump();
    for (const auto& slot : ui->BossQuestionAnswers) {
        ASSERT_TRUE(slot.Answer && slot.AnswerButton);
        bool read = false;
        for (const Json& i : doc["items"])
            read = read || (i["kind"] == "button" && i["text"].get<std::string>().find(
                                                         slot.Answer->text()) != std::string::npos);
        EXPECT_TRUE(read) << slot.Answer->text() << " in " << doc.dump();
    }
}

TEST_F(ScreenReaderPlayTest, AWrongAnswerIsFollowedByTheTruthAndTheLastSecondsAreCounted) {
    ToFirstStatement();
    const std::string first = gm->currentQuestion()->QuestionDescription;
    ASSERT_TRUE(Press(gm->currentQuestion()->Answer ? "FalseButton" : "TrueButton"));
    quiz.engine().RunSeconds(0.5f);
    bool truthRead = false;
    for (const Json& i : doc["items"])
        if (i["kind"] == "text" &&
            i["id"].get<std::string>().find("TruthPanel") != std::string::npos)
            truthRead = true;
    EXPECT_TRUE(truthRead) << doc.dump();

    // Left unanswered, the last seconds of a statement are read, and then why the game ended.
    ASSERT_TRUE(Until([this] { return Item("TimerText") != nullptr; }, 90)) << doc.dump();
    EXPECT_EQ((*Item("TimerText"))["kind"], "timer");
    EXPECT_LE(std::stoi((*Item("TimerText"))["text"].get<std::string>()), 5);
    ASSERT_TRUE(Until([this] { return Item("gameOverPanel/Card/Reason") != nullptr; }, 30))
        << doc.dump();
    EXPECT_TRUE(Item("gameOverPanel/Card/HomeButton"));
}

}  // namespace
