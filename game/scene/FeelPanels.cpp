/*
 * Builds in code the panels that lie around the quiz: answer feedback, the level badge and its
 * announcement, the pause and quit covers, and the detail rows of the game-over card. The builders
 * create widgets through kit and store pointers to them in UIController, or in a component added
 * to the game panel, which is how later code reaches them. Widgets meant for a certain moment are
 * left inactive. Button listeners hold UIController by reference, so it has to outlive them. The
 * game panel must exist before BuildFeelPanels runs, and the order of the calls there decides
 * which cover lies on top.
 */
#include "game/scene/FeelPanels.h"

#include "engine/ui/UiCanvas.h"
#include "game/core/GameManager.h"
#include "game/scene/QuizTextBoxes.h"
#include "game/ui/AnswerFeedback.h"
#include "game/ui/LevelBanner.h"
#include "game/ui/UIController.h"

namespace pelko {
namespace {

using kit::Place;
namespace pal = kit::palette;

// Shared by the level badge and the announcement so that they match; the alpha of 0.88 lets a
// little of the scene show through.
constexpr eng::Color kSlate{0.07f, 0.1f, 0.16f, 0.88f};

// Top-left placement in the parent (y down from its top edge).
Place TopLeft(glm::vec2 position, glm::vec2 size) {
    // Both anchors sit on the parent's top-left corner, and the pivot is the middle of the box's
    // left edge. So position.y names the vertical centre: {12, 126} with a height of 52 spans 100
    // to 152 below the top. The sign flips because y grows upwards in a Place.
    return {{0, 1}, {0, 1}, {0, 0.5f}, {position.x, -position.y}, size};
}

// Adds the AnswerFeedback component to the game panel and hands it each widget it works with. The
// flash and the gains are children of the game panel, while the truth panel hangs on the root.
// Dereferences ui.GamePanel unchecked; BuildFeelPanels tests it first.
void BuildFeedback(eng::GameObject& root, UIController& ui) {
    eng::GameObject& game = *ui.GamePanel;
    auto* feedback = game.AddComponent<AnswerFeedback>();
    ui.answerFeedback = feedback;
    feedback->rightColor = pal::True;
    feedback->wrongColor = pal::False;

    eng::UiPanel* flash = kit::Panel(game, "AnswerFlash", Place::Fill(), pal::True, 0.0f, false);
    // The flash fills the whole game panel, so as a raycast target it would take the clicks meant
    // for the answer buttons beneath it.
    flash->raycastTarget = false;
    flash->gameObject().SetActive(false);
    feedback->flash = flash;
    // The bar has to be in the game panel already, under exactly this name; otherwise shakeTarget
    // keeps its default.
    if (eng::GameObject* bar = game.FindChild("TopBar")) feedback->shakeTarget = bar;

    // The gains appear under the bar, in the gap between the level badge (left) and the combo
    // badge (right), and rise into the bar; the timer is hidden once a question is answered.
    // Their texts fit their boxes, so larger text shrinks instead of reaching either badge.
    eng::GameObject* coin = kit::Node(game, "CoinFloat", TopLeft({222, 132}, {70, 44}));
    kit::Icon(*coin, "Icon", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {28, 28}}, "coin");
    // The text starts at 30, just past the 28-wide icon, and its 40 units end at 70, the full
    // width of the node.
    eng::UiText* coinText =
        kit::Text(*coin, "Text", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {30, 0}, {40, 40}}, "+0", 26,
                  pal::Accent, {}, false);
    coinText->SetOutline(3, pal::Ink);
    coinText->SetWrap(false);
    coinText->SetBestFit(true, 12);
    coin->SetActive(false);
    feedback->coinFloat = coin;
    feedback->coinText = coinText;
    // Starts 4 units right of the coin node, which ends at 222 + 70 = 292, and ends at 348. Moving
    // either one means checking both badges again.
    eng::UiText* points = kit::Text(game, "PointsFloat", TopLeft({296, 132}, {52, 44}), "+0", 30,
                                    pal::True, {}, false);
    points->SetOutline(3, pal::White);
    points->SetWrap(false);
    points->SetBestFit(true, 12);
    points->gameObject().SetActive(false);
    feedback->pointsText = points;

    // The truth of a missed statement, where the question card was.
    eng::GameObject* truth = kit::Node(root, "TruthPanel", Place::Fill());
    eng::UiPanel* card = kit::Panel(*truth, "Card", Place::Top(186, {500, 300}), pal::Card, 26.0f);
    card->borderColor = pal::False;
    card->borderWidth = 4.0f;
    eng::GameObject& c = card->gameObject();
    feedback->truthPanel = truth;
    feedback->truthCard = &c;
    feedback->truthTitle = kit::Text(c, "Title", Place::TopStretch(16, 48, 20), "არასწორია!", 34,
                                     pal::False, "WrongAnswer");
    // The statement's box and font limits come from QuizTextBoxes, not from here. On the 300-high
    // card the row at the foot begins at 300 - 24 - 60 = 216, so with its top at 70 the statement
    // has 146 units before it meets that row.
    const QuizTextBox box = TruthStatementTextBox();
    eng::UiText* statement =
        kit::Text(c, "Statement", Place::Top(70, box.size), "", box.fontSize, pal::Ink);
    statement->SetBestFit(true, box.minSize);
    feedback->truthStatement = statement;
    // The card and its statement grow together; the truth row stays at the card's foot.
    GrowWithLargerText(c, box);
    GrowWithLargerText(statement->gameObject(), box);
    eng::UiText* label =
        kit::Text(c, "RightAnswerLabel", {{0, 0}, {0, 0}, {0, 0}, {20, 24}, {216, 60}},
                  "სწორი პასუხი:", 22, pal::Muted, "RightAnswerIs", false);
    // Aligned right so the words end next to the stamp: the label stops at 20 + 216 = 236 and the
    // stamp starts at 500 - 22 - 226 = 252.
    label->SetAlignment(eng::TextHAlign::Right, eng::TextVAlign::Middle);
    label->SetWrap(false);
    label->SetBestFit(true, 14);
    eng::UiPanel* stamp =
        kit::Panel(c, "Stamp", {{1, 0}, {1, 0}, {1, 0}, {-22, 24}, {226, 60}}, pal::True, 30.0f);
    feedback->truthStamp = stamp;
    eng::UiText* word =
        kit::Text(stamp->gameObject(), "Word", Place::Fill(6), "მართალია", 30, pal::White, "True");
    word->SetWrap(false);
    word->SetBestFit(true, 16);
    feedback->truthWord = word;
    truth->SetActive(false);
}

// Works like BuildFeedback: the component goes on the game panel and receives the widgets. The
// badge stays active from the start, with empty texts; the announcement starts hidden.
void BuildLevelBanner(UIController& ui) {
    eng::GameObject& game = *ui.GamePanel;
    auto* banner = game.AddComponent<LevelBanner>();
    ui.levelBanner = banner;
    eng::UiPanel* badge =
        kit::Panel(game, "LevelBadge", TopLeft({12, 126}, {200, 52}), kSlate, 20.0f);
    badge->raycastTarget = false;
    banner->badge = badge;
    eng::GameObject& bg = badge->gameObject();
    // This subject's picture is a starting value; the pointer is kept in the banner so that the
    // icon can be changed.
    banner->badgeIcon = kit::Icon(bg, "Icon", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8, 0}, {38, 38}},
                                  "subject_POLITIKA");
    // Stretched across the badge with 58 taken off its width: 200 - 58 = 142, starting at 52, so
    // it ends 6 units before the right edge. The icon ends at 8 + 38 = 46, which leaves the same 6
    // units before the text.
    eng::UiText* level = kit::Text(bg, "Level", {{0, 1}, {1, 1}, {0, 1}, {52, -3}, {-58, 20}}, "",
                                   15, pal::Accent, {}, false);
    eng::UiText* text = kit::Text(bg, "Subject", {{0, 0}, {1, 0}, {0, 0}, {52, 4}, {-58, 28}}, "",
                                  19, pal::White, {}, false);
    // Subject names differ in length, so both lines stay unwrapped and shrink, down to 14, to fit
    // the badge.
    for (eng::UiText* t : {level, text}) {
        t->SetWrap(false);
        t->SetBestFit(true, 14);
    }
    banner->badgeLevel = level;
    banner->badgeText = text;

    eng::UiPanel* card =
        kit::Panel(game, "LevelAnnouncement", Place::Top(250, {420, 230}), kSlate, 28.0f);
    // The announcement lies over the game panel and must not catch presses while it shows.
    card->raycastTarget = false;
    eng::GameObject& c = card->gameObject();
    banner->announcement = &c;
    banner->announcementIcon = kit::Icon(c, "Icon", Place::Top(18, {96, 96}), "subject_POLITIKA");
    banner->announcementLevel =
        kit::Text(c, "Level", Place::TopStretch(118, 40, 20), "", 28, pal::Accent);
    eng::UiText* subject =
        kit::Text(c, "Subject", Place::TopStretch(160, 54, 20), "", 42, pal::White);
    subject->SetWrap(false);
    subject->SetBestFit(true, 20);
    subject->SetOutline(3, pal::Ink);
    banner->announcementSubject = subject;
    c.SetActive(false);
}

// The shared card of the pause and quit covers. Its name is part of the button paths in
// GameRecorder.cpp, such as "Card/ResumeButton", so renaming it stops those presses from being
// recorded and replayed.
eng::UiPanel* Card(eng::GameObject& cover, glm::vec2 size) {
    return kit::Panel(cover, "Card", Place::Centered({0, 40}, size), pal::Card, 30.0f);
}

// Builds the cover, keeps it in ui.PausePanel and leaves it hidden. ResumeButton and HomeButton
// are looked up by name when a game is recorded or replayed, so the names have to match the paths
// in RecordButton.
void BuildPause(eng::GameObject& root, UIController& ui) {
    eng::UiPanel* cover = kit::Cover(root, "PausePanel", eng::Color{0.04f, 0.06f, 0.1f, 0.78f});
    ui.PausePanel = &cover->gameObject();
    eng::GameObject& c = Card(cover->gameObject(), {420, 380})->gameObject();
    kit::Icon(c, "Icon", Place::Top(22, {72, 72}), "pause");
    kit::Text(c, "Title", Place::TopStretch(100, 60, 20), "პაუზა", 44, pal::Ink, "Paused");
    eng::UiButton* resume = kit::Button(c, "ResumeButton", Place::Bottom(118, {340, 92}), pal::True,
                                        "Resume", "play", 30);
    // Back means resume here: leaving the pause by the back key continues the game rather than
    // ending it. P, Return and the pad's Start do the same.
    resume->isBackButton = true;
    resume->AddShortcut(SDLK_p);
    resume->AddShortcut(SDLK_RETURN);
    resume->AddPadShortcut(SDL_CONTROLLER_BUTTON_START);
    resume->onClick.AddListener([&ui] { ui.ResumeButton(); });
    eng::UiButton* home =
        kit::Button(c, "HomeButton", Place::Bottom(20, {340, 84}), pal::Blue, "Home", "home", 28);
    home->onClick.AddListener([&ui] { ui.PauseHome(); });
    ui.PauseHomeButton = home;
    cover->gameObject().SetActive(false);
}

// Asks before quitting. Return confirms and the back key refuses, so the two keys must stay on
// different buttons.
void BuildQuit(eng::GameObject& root, UIController& ui) {
    eng::UiPanel* cover = kit::Cover(root, "QuitPanel", eng::Color{0.04f, 0.06f, 0.1f, 0.8f});
    ui.QuitPanel = &cover->gameObject();
    eng::GameObject& c = Card(cover->gameObject(), {440, 340})->gameObject();
    kit::Icon(c, "Icon", Place::Top(22, {72, 72}), "power");
    eng::UiText* title = kit::Text(c, "Title", Place::TopStretch(100, 96, 24), "გავიდე თამაშიდან?",
                                   34, pal::Ink, "QuitQuestion");
    title->SetBestFit(true, 18);
    // The two answers share the row of the 440-wide card: this one covers 24 to 210, the other 230
    // to 416, with 20 units between them.
    eng::UiButton* yes =
        kit::Button(c, "QuitYesButton", {{0, 0}, {0, 0}, {0, 0}, {24, 24}, {186, 88}}, pal::False,
                    "Yes", {}, 30);
    yes->AddShortcut(SDLK_RETURN);
    yes->onClick.AddListener([&ui] { ui.ConfirmQuit(); });
    eng::UiButton* no = kit::Button(
        c, "QuitNoButton", {{1, 0}, {1, 0}, {1, 0}, {-24, 24}, {186, 88}}, pal::Blue, "No", {}, 30);
    no->isBackButton = true;
    no->onClick.AddListener([&ui] { ui.CloseQuit(); });
    cover->gameObject().SetActive(false);
    // Escape with nothing else to close: on the start screen it asks to quit.
    if (auto* canvas = root.GetComponent<eng::UiCanvas>())
        canvas->onBack.AddListener([&ui] { ui.AskQuit(); });
}

}  // namespace

// BuildGameOverDetails places its rows by fixed offsets from the card's top. The lowest, the boss
// answer, ends at 366 + 62 = 428 of these 648 units, so a shorter card must still leave room for
// it and whatever lies below.
Place GameOverCardPlace() {
    return Place::Centered({0, 36}, {470, 648});
}

// Fills a card the caller has already made and registers the texts in ui. The rows are stacked by
// hand, so changing one height means moving the rows under it.
void BuildGameOverDetails(eng::GameObject& c, UIController& ui) {
    eng::UiText* reason =
        kit::Text(c, "Reason", Place::TopStretch(84, 40, 24), "", 25, pal::Ink, "GameOverNoHealth");
    reason->SetBestFit(true, 14);
    ui.GameOverReasonText = reason;
    kit::Text(c, "ScoreLabel", Place::TopStretch(132, 30, 20), "შენი ქულა", 22, pal::Muted,
              "YourScore");
    // Appended, not assigned: ScoreTexts is a list and this card's text is one entry of it, as
    // with ingameCoinTexts below. A second call would add a second entry.
    ui.ScoreTexts.push_back(
        kit::Text(c, "GameOverScoreText", Place::TopStretch(160, 74, 20), "0", 64, pal::Ink));
    eng::UiPanel* best =
        kit::Panel(c, "NewBestBadge", Place::Top(236, {220, 34}), pal::Accent, 17.0f, false);
    best->raycastTarget = false;
    eng::UiText* bestLabel = kit::Text(best->gameObject(), "Text", Place::Fill(2), "ახალი რეკორდი!",
                                       20, pal::Ink, "NewBestScore");
    bestLabel->SetWrap(false);
    bestLabel->SetBestFit(true, 12);
    ui.NewBestBadge = &best->gameObject();

    // Coins of this game on the left, the best score on the right.
    kit::Text(c, "CoinsLabel", {{0, 1}, {0.5f, 1}, {0.5f, 1}, {0, -284}, {-24, 26}},
              "ამ თამაშის მონეტები", 20, pal::Muted, "CoinsThisGame")
        ->SetBestFit(true, 12);
    // Icon and number meet at the quarter line, the middle of the left half: the icon's right edge
    // lies 4 units before it and the number's left edge 4 units after, both centred 330 below the
    // top.
    kit::Icon(c, "CoinIcon", {{0.25f, 1}, {0.25f, 1}, {1, 0.5f}, {-4, -330}, {40, 40}}, "coin");
    ui.ingameCoinTexts.push_back(
        kit::Text(c, "GameOverCoinsText", {{0.25f, 1}, {0.25f, 1}, {0, 0.5f}, {4, -330}, {104, 46}},
                  "0", 34, pal::Ink, {}, false));
    kit::Text(c, "BestLabel", {{0.5f, 1}, {1, 1}, {0.5f, 1}, {0, -284}, {-24, 26}}, "საუკეთესო", 20,
              pal::Muted, "BestScore")
        ->SetBestFit(true, 12);
    eng::UiText* bestScore =
        kit::Text(c, "BestScoreText", {{0.5f, 1}, {1, 1}, {0.5f, 0.5f}, {0, -330}, {-24, 46}}, "0",
                  34, pal::Ink);
    bestScore->SetBestFit(true, 16);
    ui.BestScoreText = bestScore;

    // After a lost boss fight: the answer that would have won it.
    eng::GameObject* boss = kit::Node(c, "BossAnswer", Place::TopStretch(366, 62, 20));
    kit::Text(*boss, "Label", Place::TopStretch(0, 24, 0), "სწორი პასუხი:", 19, pal::Muted,
              "RightAnswerIs")
        ->SetBestFit(true, 12);
    eng::UiText* answer =
        kit::Text(*boss, "Answer", Place::TopStretch(24, 38, 0), "", 26, pal::True);
    answer->SetWrap(false);
    answer->SetBestFit(true, 14);
    ui.BossAnswerText = answer;
    boss->SetActive(false);
    ui.BossAnswerGroup = boss;
}

void BuildFeelPanels(eng::GameObject& root, UIController& ui) {
    // Without a game panel nothing is built, pause and quit included. The later calls lie on top
    // of the earlier ones, so the quit question covers the pause panel and both cover the truth
    // panel.
    if (!ui.GamePanel) return;
    BuildFeedback(root, ui);
    BuildLevelBanner(ui);
    BuildPause(root, ui);
    BuildQuit(root, ui);
}

}  // namespace pelko
