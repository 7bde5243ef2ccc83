/*
 * Builds the whole quiz scene in code: camera, scrolling world, sound, canvas and managers, with
 * no scene file behind it. BuildQuizScene registers the templates and loads the game data first,
 * then creates objects, and last hands their pointers to the game manager. The panel builders take
 * the canvas root and the UIController, store what the controller must reach in its fields, and
 * hide the panels that are not shown at once. Their button listeners hold the controller by
 * reference, so it must live as long as the buttons do. Build order matters: the list of covers
 * that hide the start figure is read from controller fields that earlier builders filled. The two
 * URL helpers at the end choose the hosts for the connection probe and the network time.
 */
#include "game/scene/QuizScene.h"

#include "game/scene/ReplaySession.h"

#include <string>
#include <vector>

#include "engine/anim/Armature.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/loc/Localization.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/SystemPrefs.h"
#include "engine/render/Camera.h"
#include "engine/text/AssetsDir.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiInputHint.h"
#include "game/audio/SoundController.h"
#include "game/characters/CharacterTemplates.h"
#include "game/characters/PlayableCharacters.h"
#include "game/core/Constants.h"
#include "game/core/GameManager.h"
#include "game/core/SystemLanguage.h"
#include "game/core/UiKit.h"
#include "game/meta/ConnectionChecker.h"
#include "game/meta/DailyRewards.h"
#include "game/meta/LoginManager.h"
#include "game/scene/FeelPanels.h"
#include "game/scene/LearnPanels.h"
#include "game/scene/MetaScreens.h"
#include "game/scene/ModeScenes.h"
#include "game/scene/OnlinePanels.h"
#include "game/scene/QuizTextBoxes.h"
#include "game/ui/ComboPanel.h"
#include "game/ui/GrowWithTextSize.h"
#include "game/ui/HighContrastLook.h"
#include "game/ui/StoreNotice.h"
#include "game/ui/TextChangingAnimation.h"
#include "game/ui/UIController.h"
#include "game/world/NewsController.h"
#include "game/world/ObjectsFlyAround.h"
#include "game/world/SceneryTemplates.h"
#include "game/world/Scroller.h"

namespace pelko {
namespace {

using kit::Place;
namespace pal = kit::palette;

// World layout (units; the camera sees 10 high, 5.625 wide, 96 px per unit).
// The boss answers, top to bottom, on a pad: as the keys 1 to 4, in the buttons' letter order.
constexpr SDL_GameControllerButton kBossAnswerPadButtons[] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y};

// An answer's hint on its top edge: the arrow key after the keyboard, the pad's face button and
// D-pad arm after a controller, nothing after the mouse or a finger (the button says it all).
void AnswerHint(eng::UiButton& button, SDL_Keycode key, SDL_GameControllerButton face,
                SDL_GameControllerButton dpad) {
    // Anchored to the middle of the button's top edge with a centred pivot and raised by 4, so the
    // glyphs straddle the edge and leave the label in the middle of the button free.
    eng::GameObject* holder = kit::Node(button.gameObject(), "InputHint",
                                        {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 4}, {120, 48}});
    auto* hint = holder->AddComponent<eng::UiInputHint>();
    // Only the keyboard and gamepad slots are filled. The pointer slot stays unset, unlike on the
    // boss answers, which put their number there.
    hint->keyboard = kit::KeyGlyph(*holder, "Key", Place::Centered({0, 0}, {52, 44}), key);
    eng::GameObject* pad = kit::Node(*holder, "Pad", Place::Fill());
    // The two glyphs share the 120-wide holder: the face button spans -52 to -4 and the D-pad arm
    // 6 to 50, which leaves a gap of 10 between them.
    kit::PadGlyph(*pad, "Face", Place::Centered({-28, 0}, {48, 48}), face);
    kit::PadGlyph(*pad, "DPad", Place::Centered({28, 0}, {44, 44}), dpad);
    hint->gamepad = pad;
}

// The hero, the boss, the bounds, the road and the news sign all take their y from this one value,
// so the ground can be moved here without pulling them apart.
constexpr float kGround = -2.0f;
constexpr glm::vec3 kHeroStart{-1.4f, kGround, 0.0f};
constexpr glm::vec3 kBossEnd{1.2f, kGround, 0.0f};
// With the camera at x = 0 and a view 5.625 wide, the right edge lies at about 2.81. The boss is
// parented at 4.6, out of sight, and kBossEnd at 1.2 is inside the view.
constexpr glm::vec3 kBossParent{4.6f, kGround, 0.0f};
// The bounds lie about 0.79 beyond the view's edges (3.6 against 2.81), so something that reaches
// one is already past the edge of the picture.
constexpr float kLeftBound = -3.6f;
constexpr float kRightBound = 3.6f;

// An empty object that carries nothing but a position. Controllers get these as reference points,
// so a place is changed by moving the marker and not by editing the controller.
eng::GameObject* Marker(eng::Scene& scene, const std::string& name, glm::vec3 pos,
                        eng::GameObject* parent = nullptr) {
    eng::GameObject* o = scene.CreateObject(name, parent);
    o->transform().SetPosition(pos);
    return o;
}

// Makes a root with two children, the start marker and an empty holder for the pieces, and points
// the Scroller at both. It sets no prefabs: the caller must fill them in, or turn on the main part
// as the environment strip does.
Scroller* Strip(eng::Scene& scene, const std::string& name, glm::vec3 start, int count) {
    eng::GameObject* root = scene.CreateObject(name);
    eng::GameObject* startPos = Marker(scene, name + " Start", start, root);
    eng::GameObject* parts = scene.CreateObject(name + " Parts", root);
    auto* s = root->AddComponent<Scroller>();
    s->startPos = startPos;
    s->partsParent = parts;
    s->partsCount = count;
    return s;
}

// Keeps the order of the names. Each must match a registered template name letter for letter, as
// in Road_0.
std::vector<TemplateRef> Refs(std::initializer_list<const char*> names) {
    std::vector<TemplateRef> out;
    for (const char* n : names) out.push_back(TemplateRef{n});
    return out;
}

// ---- the interface ----

// The figure on the start button is drawn by the renderer, not by the canvas, so it would show
// through the covers laid over the start screen; it hides while one of them is up.
class StartFigureVisibility : public eng::Component {
public:
    // Set from the controller's startButtonAnimation once the start screen has been built. While
    // it is unset, LateUpdate does nothing.
    eng::Handle<eng::Armature> figure;
    // An empty entry counts as not covering, so a panel that was never made can stand in the list.
    // A new full-screen panel has to be added here, or the figure shows through it.
    std::vector<eng::Handle<eng::GameObject>> covers;
    // Polls the covers instead of being told about changes, so a panel can be shown or hidden with
    // a plain SetActive. It asks activeInHierarchy, so a cover under a hidden parent does not hide
    // the figure. Only the armature component is switched, not its object.
    void LateUpdate() override {
        if (!figure) return;
        bool covered = false;
        for (const auto& c : covers) covered = covered || (c && c->activeInHierarchy());
        figure->SetEnabled(!covered);
    }
};

struct Screens {
    UIController* ui = nullptr;
    eng::GameObject* noConnection = nullptr;
};

// Puts the bar, the countdown, the combo badge and the boss banner under one GamePanel, so hiding
// that panel hides them all. The last three start inactive, while GamePanel itself is left active
// here.
void BuildHud(eng::GameObject& root, UIController& ui) {
    eng::GameObject* game = kit::Node(root, "GamePanel", Place::Fill());
    ui.GamePanel = game;
    eng::UiPanel* bar = kit::Panel(*game, "TopBar", Place::TopStretch(12, 78, 12),
                                   eng::Color{1, 1, 1, 0.92f}, 22.0f);
    eng::GameObject& b = bar->gameObject();
    kit::Icon(b, "HealthIcon", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {14, 0}, {44, 44}}, "heart");
    ui.HealthAmountText =
        kit::Text(b, "HealthAmountText", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {62, 0}, {40, 50}}, "3",
                  34, pal::Ink, {}, false);
    // The coins won in this game (the wallet is the start screen's and the shop's), labelled
    // like the score beside them.
    kit::Text(b, "CoinsLabel", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {106, 24}, {124, 26}},
              "ამ თამაშში", 20, pal::Muted, "CoinsInThisGame", false)
        ->SetBestFit(true, 10);
    kit::Icon(b, "CoinIcon", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {106, -9}, {30, 30}}, "coin");
    eng::UiText* coins =
        kit::Text(b, "IngameCoinsText", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {140, -9}, {90, 36}}, "0",
                  32, pal::Ink, {}, false);
    coins->SetBestFit(true, 14);
    // Added to a list and not assigned to a field, so the same count can be shown in more than one
    // place. The score text below works the same way.
    ui.ingameCoinTexts.push_back(coins);
    // The score label is as readable as the numbers beside it.
    kit::Text(b, "ScoreLabel", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {238, 24}, {136, 26}}, "ქულა", 22,
              pal::Muted, "Score", false)
        ->SetBestFit(true, 10);
    eng::UiText* score =
        kit::Text(b, "ScoreText", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {238, -9}, {136, 36}}, "0", 32,
                  pal::Ink, {}, false);
    score->SetBestFit(true, 14);
    ui.ScoreTexts.push_back(score);
    // Buttons are placed from the bar's right edge: pause spans 134 to 76 from it and home 68 to
    // 10, with 8 between them. A wider button needs the other one moved too.
    eng::UiButton* pause =
        kit::Button(b, "PauseButton", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-76, 0}, {58, 58}},
                    pal::Blue, {}, "pause");
    pause->AddShortcut(SDLK_p);
    pause->AddPadShortcut(SDL_CONTROLLER_BUTTON_START);
    {
        // Beside the pause button, in the bar: the key or the pad's Start that pauses.
        eng::GameObject* holder = kit::Node(pause->gameObject(), "InputHint",
                                            {{0, 0.5f}, {0, 0.5f}, {1, 0.5f}, {-3, 0}, {36, 28}});
        // The hint's right side is pinned 3 to the left of the pause button. It names P and the
        // pad's Start, so it must change together with the two shortcuts bound above.
        auto* hint = holder->AddComponent<eng::UiInputHint>();
        hint->keyboard = kit::KeyGlyph(*holder, "Key", Place::Centered({0, 0}, {26, 26}), SDLK_p);
        hint->gamepad = kit::PadGlyph(*holder, "Pad", Place::Centered({0, 0}, {24, 24}),
                                      SDL_CONTROLLER_BUTTON_START);
    }
    pause->onClick.AddListener([&ui] { ui.PauseButton(); });
    eng::UiButton* home =
        kit::Button(b, "HomeButton", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {58, 58}},
                    pal::Blue, {}, "home");
    // Marks the button that Escape presses; during play that leads home.
    home->isBackButton = true;
    home->onClick.AddListener([&ui] { ui.HomeButton(); });

    // The countdown badge under the bar.
    eng::UiPanel* timer =
        kit::Panel(*game, "TimerObj", Place::Top(102, {110, 64}), pal::Ink, 32.0f);
    ui.TimerObj = &timer->gameObject();
    kit::Icon(timer->gameObject(), "TimerIcon",
              {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {40, 40}}, "timer");
    ui.TimerText =
        kit::Text(timer->gameObject(), "TimerText",
                  {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-12, 0}, {56, 50}}, "30", 34, pal::White);
    // A screen reader hears the count only when time is nearly up.
    ui.TimerText->gameObject().AddComponent<eng::UiAccessible>()->role =
        eng::UiAccessible::Role::Timer;
    // At a larger text size the bar's numbers grow as far as their places allow, and never
    // below the size they were made at, so none is cut.
    for (eng::UiText* t : {ui.HealthAmountText.Get(), coins, score, ui.TimerText.Get()}) {
        t->SetWrap(false);
        // Passing the present size as the minimum replaces the floor of 14 given to coins and
        // score above. The floors become 34 for health and the timer and 32 for coins and score.
        t->SetBestFit(true, t->fontSize());
    }
    // The label was not kept in a variable, so it is looked up by name; the string must stay equal
    // to the one it was created with.
    if (auto* label = b.FindChild("ScoreLabel")->GetComponent<eng::UiText>()) {
        label->SetWrap(false);
        label->SetBestFit(true, label->fontSize());
    }
    ui.TimerObj->SetActive(false);

    // The combo badge.
    eng::UiPanel* combo =
        kit::Panel(*game, "ComboPanel", {{1, 1}, {1, 1}, {1, 1}, {-14, -104}, {170, 84}},
                   eng::Color{0.07f, 0.1f, 0.16f, 0.85f}, 20.0f);
    // The component sits on the badge it controls, and its text fields have to be filled here
    // because it is added bare.
    auto* cp = combo->gameObject().AddComponent<ComboPanel>();
    cp->comboText = kit::Text(combo->gameObject(), "ComboText", Place::TopStretch(6, 36, 8), "", 24,
                              pal::Accent);
    // Rich text is on for both combo texts, so markup inside them is read as styling and not shown
    // as letters.
    cp->comboText->SetRich(true);
    cp->comboText->SetBestFit(true, 16);  // "შესანიშნავია!" is wider than the badge at 24 px
    cp->comboCounterText = kit::Text(combo->gameObject(), "ComboCounterText",
                                     Place::BottomStretch(4, 40, 8), "X3", 30, pal::Accent);
    cp->comboCounterText->SetRich(true);
    ui.comboPanel = cp;
    combo->gameObject().SetActive(false);

    // The boss-warning banner.
    ui.bossFightIncomingText =
        kit::Text(*game, "BossFightIncomingText", Place::Centered({0, 150}, {500, 90}),
                  "ბოსი მოდის!", 56, pal::False, "BossIncoming");
    ui.bossFightIncomingText->SetOutline(4, pal::White);
    ui.bossFightIncomingText->gameObject().SetActive(false);
}

// Makes two full-size panels, one for true or false and one for the four-answer boss question, and
// leaves both hidden. Their question cards start at the same height, 186 from the top, so only one
// panel should be active at a time.
void BuildQuestionPanels(eng::GameObject& root, UIController& ui) {
    // True / false.
    eng::GameObject* q = kit::Node(root, "QuestionDisplayPanel", Place::Fill());
    ui.QuestionDisplayPanel = q;
    eng::UiPanel* card = kit::Panel(*q, "Card", Place::Top(186, {500, 300}), pal::Card, 26.0f);
    kit::Icon(card->gameObject(), "NewsIcon",
              {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {64, 64}}, "info");
    // The font size, the smallest size and the growth of the card all come from this one
    // description. Text and card therefore agree on the measures, and a size should be changed
    // there and not here.
    const QuizTextBox statement = StatementTextBox();
    ui.QuestionText =
        kit::Text(card->gameObject(), "QuestionText", Place::Fill(26), "", statement.fontSize);
    ui.QuestionText->SetBestFit(true, statement.minSize);
    // The two answers hang from opposite bottom corners, 24 from the sides and 236 wide. On a
    // 540-wide canvas that leaves 540 - 48 - 472 = 20 between them.
    eng::UiButton* yes =
        kit::Button(*q, "TrueButton", {{0, 0}, {0, 0}, {0, 0}, {24, 30}, {236, 112}}, pal::True,
                    "True", "check", 32);
    yes->AddShortcut(SDLK_LEFT);
    yes->AddShortcut(SDLK_t);
    // A pad's green A and red B are the green and red answers; the D-pad points at them.
    yes->AddPadShortcut(SDL_CONTROLLER_BUTTON_A);
    yes->AddPadShortcut(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    // The argument is what the player answered, not whether it was right. Click, keys and pad all
    // end in this listener.
    yes->onClick.AddListener([&ui] { ui.AnswerQuestionGM(true); });
    eng::UiButton* no =
        kit::Button(*q, "FalseButton", {{1, 0}, {1, 0}, {1, 0}, {-24, 30}, {236, 112}}, pal::False,
                    "False", "cross", 32);
    no->AddShortcut(SDLK_RIGHT);
    no->AddShortcut(SDLK_f);
    no->AddPadShortcut(SDL_CONTROLLER_BUTTON_B);
    no->AddPadShortcut(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    no->onClick.AddListener([&ui] { ui.AnswerQuestionGM(false); });
    AddHighContrastLook(*card, contrast::StatementCard());
    GrowWithLargerText(card->gameObject(), statement);
    AddHighContrastLook(*yes->gameObject().GetComponent<eng::UiPanel>(), contrast::TrueButton());
    AddHighContrastLook(*no->gameObject().GetComponent<eng::UiPanel>(), contrast::FalseButton());
    // A hint shows the arrow key only, though T and F answer as well. The keys and pad buttons
    // named here must match the shortcuts bound to the same button above.
    AnswerHint(*yes, SDLK_LEFT, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    AnswerHint(*no, SDLK_RIGHT, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    q->SetActive(false);

    // The four-answer boss question.
    eng::GameObject* b = kit::Node(root, "BossQuestionDisplayPanel", Place::Fill());
    ui.BossQuestionDisplayPanel = b;
    eng::UiPanel* bcard =
        kit::Panel(*b, "Card", Place::Top(186, {500, 230}), eng::Hex(0x2b1d3d), 26.0f);
    kit::Text(bcard->gameObject(), "Title", Place::TopStretch(12, 30, 20), "ბოსის კითხვა", 22,
              pal::Accent, "BossQuestionTitle");
    const QuizTextBox bossText = BossQuestionTextBox();
    // Stretched over the card, 64 shorter than it and moved down 16. On the 230-high card the text
    // box is 166 high, 48 from the top and 16 from the bottom, so it starts 6 below the title,
    // which ends at 42.
    ui.BossQuestionText = kit::Text(bcard->gameObject(), "BossQuestionText",
                                    {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -16}, {-44, -64}}, "",
                                    bossText.fontSize, pal::White);
    ui.BossQuestionText->SetBestFit(true, bossText.minSize);
    const QuizTextBox answer = BossAnswerTextBox();
    for (int i = 0; i < 4; ++i) {
        // Counts up from the bottom, so answer 0 ends on top: i = 0 gives 30 + 3 * 96 = 318 and i
        // = 3 gives 30. With buttons 84 high, the step of 96 leaves a gap of 12.
        float y = 30 + (3 - i) * 96.0f;
        static const char* names[] = {"Answer0", "Answer1", "Answer2", "Answer3"};
        eng::UiButton* btn = kit::Button(*b, names[i], Place::BottomStretch(y, 84, 24), pal::Violet,
                                         {}, {}, answer.fontSize, " ");
        // SDL gives the digit keys consecutive codes, so i = 2 yields the 3 key. The same holds
        // for the keypad's 1 to 9 in the next line; 0 would not fit this sum, as it comes after 9
        // there.
        btn->AddShortcut(static_cast<SDL_Keycode>(SDLK_1 + i));
        btn->AddShortcut(static_cast<SDL_Keycode>(SDLK_KP_1 + i));
        // The index must stay the same for the shortcut here and the glyph below, or the button
        // shown would give another answer.
        btn->AddPadShortcut(kBossAnswerPadButtons[static_cast<std::size_t>(i)]);
        // The number is the key; a pad player sees the pad's button in its place.
        eng::GameObject* holder = kit::Node(btn->gameObject(), "InputHint",
                                            {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {14, 0}, {44, 50}});
        eng::UiText* number =
            kit::Text(*holder, "Number", Place::Fill(), std::to_string(i + 1), 26, pal::Accent);
        auto* hint = holder->AddComponent<eng::UiInputHint>();
        hint->pointer = hint->keyboard = &number->gameObject();
        hint->gamepad = kit::PadGlyph(*holder, "PadButton", Place::Centered({0, 0}, {42, 42}),
                                      kBossAnswerPadButtons[static_cast<std::size_t>(i)]);
        // The hint's number is a UiText under the same button too, so this search counts on the
        // button's own label being found before it.
        eng::UiText* label = btn->gameObject().GetComponentInChildren<eng::UiText>();
        // The answer keeps right of its number and may take two lines.
        if (label) {
            auto& rt = label->rectTransform();
            // Both anchors and the pivot sit at the left middle, so the size set below is the
            // label's real size and does not stretch with the button.
            rt.SetAnchorMin({0, 0.5f});
            rt.SetAnchorMax({0, 0.5f});
            rt.SetPivot({0, 0.5f});
            // The number's holder covers 14 to 58, so the answer starts 6 to the right of it.
            rt.SetAnchoredPosition({64, 0});
            rt.SetSizeDelta(answer.size);
            label->SetWrap(answer.wrap);
            label->SetBestFit(true, answer.minSize);
        }
        // Slot i holds the answer labelled i + 1. No click listener is added here, unlike on True
        // and False; the controller gets the button together with its label.
        ui.BossQuestionAnswers[static_cast<std::size_t>(i)] = AnswerGroup{label, btn};
        AddHighContrastLook(*btn->gameObject().GetComponent<eng::UiPanel>(),
                            contrast::BossAnswer());
    }
    AddHighContrastLook(*bcard, contrast::BossCard());
    GrowWithLargerText(bcard->gameObject(), bossText);
    b->SetActive(false);
}

// Nothing here hides this panel, so it is the screen left in view once the covers above it are
// gone. Besides storing the panel in the controller, the function returns it.
eng::GameObject* BuildStart(eng::GameObject& root, UIController& ui) {
    eng::GameObject* start = kit::Node(root, "StartTheGamePanel", Place::Fill());
    ui.StartTheGamePanel = start;
    kit::Text(*start, "Title", Place::Top(70, {500, 110}), "პელკო", 92, pal::White, "GameTitle")
        ->SetOutline(5, pal::Ink);
    kit::Text(*start, "Subtitle", Place::Top(182, {480, 60}), "სიმართლე თუ ტყუილი?", 30, pal::White,
              "GameSubtitle")
        ->SetOutline(3, pal::Ink);
    eng::UiPanel* coins =
        kit::Panel(*start, "CoinBalance", {{1, 1}, {1, 1}, {1, 1}, {-16, -16}, {170, 60}},
                   eng::Color{1, 1, 1, 0.9f}, 30.0f);
    kit::Icon(coins->gameObject(), "CoinIcon", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {42, 42}},
              "coin");
    ui.menuCoinTexts.push_back(kit::Text(coins->gameObject(), "MenuCoinsText",
                                         {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {104, 46}},
                                         "0", 30, pal::Ink, {}, false));

    eng::UiButton* play = kit::Button(*start, "StartButton", Place::Bottom(330, {300, 110}),
                                      pal::True, "Start", {}, 44);
    // Return is also bound on the restart, retry and suggested-language buttons. Each belongs to
    // another panel, so keep in mind which panels can be up together before binding it again.
    play->AddShortcut(SDLK_RETURN);
    play->AddPadShortcut(SDL_CONTROLLER_BUTTON_START);
    play->onClick.AddListener([&ui] { ui.GameSelect(); });
    // The selected character walks on the start button.
    eng::GameObject* figure = start->scene().CreateObject("StartButtonFigure", &play->gameObject());
    // His shoes rest on the top edge of the button, clear of its label.
    figure->transform().SetLocalPosition({0, 86, 0});
    // The rig is drawn in screen space, so the scale is what brings it to button size: one unit of
    // the rig becomes 62 on the screen.
    figure->transform().SetLocalScale({62, 62, 1});
    auto* arm = figure->AddComponent<eng::Armature>();
    arm->renderSpace = eng::RenderSpace::Screen;
    // One above the canvas's sorting layer of 100, which puts the figure in front of the button.
    // The same choice puts it in front of the covers, which is why StartFigureVisibility exists.
    // Change the two layers together.
    arm->sortingLayer = 101;
    arm->LoadRig(eng::FindAssetsDir() / "rigs" / "pelko.json");
    ui.startButtonAnimation = arm;

    struct Small {
        const char* name;
        const char* icon;
        float x;
    };
    // The x values are offsets from the middle, 100 apart. At 84 wide the buttons have 16 between
    // them.
    const Small row[] = {{"StatsButton", "brain", -150},
                         {"LanguageButton", "language", -50},
                         {"MuteButton", "sound_on", 50},
                         {"AboutButton", "info", 150}};
    for (const Small& s : row) {
        eng::UiButton* btn =
            kit::Button(*start, s.name, Place::Bottom(200, {84, 84}, s.x), pal::Blue, {}, s.icon);
        // The name decides which listener a button gets, so a row renamed in the table above
        // without its comparison below makes a button that does nothing.
        std::string n = s.name;
        if (n == "LanguageButton") btn->onClick.AddListener([&ui] { ui.LanguageToggle(); });
        if (n == "MuteButton") {
            btn->onClick.AddListener([&ui] { ui.ToggleAudioListener(); });
            // The controller keeps the icon so that it can swap it between the muted and unmuted
            // sprites, which BuildQuizScene sets.
            if (auto* img = btn->gameObject().GetComponentInChildren<eng::UiImage>())
                ui.MuteButtonImgs.push_back(img);
            btn->AddShortcut(SDLK_m);
        }
        if (n == "StatsButton")
            btn->onClick.AddListener([&ui] {
                // The panel is read when the button is pressed, not while it is built:
                // BuildStatistics and BuildAbout run after this function, so both fields are still
                // empty at this point.
                if (ui.BrainScorePanel) ui.BrainScorePanel->SetActive(true);
            });
        if (n == "AboutButton")
            btn->onClick.AddListener([&ui] {
                if (ui.AboutPanel) ui.AboutPanel->SetActive(true);
            });
    }
    AddModeButtons(*start);
    return start;
}

// Makes one button for each entry of kAllGameSubjectTypes, so a new subject appears here without a
// change to this function, though it needs an icon and a phrase of its own.
void BuildSubjects(eng::GameObject& root, UIController& ui, const std::string& assets) {
    (void)assets;
    eng::UiPanel* panel =
        kit::Cover(root, "SelectSubjectPanel", eng::Color{0.05f, 0.09f, 0.16f, 0.9f});
    ui.SelectSubjectPanel = &panel->gameObject();
    kit::Text(panel->gameObject(), "Title", Place::Top(40, {500, 70}), "აირჩიე თემა", 40,
              pal::White, "ChooseSubject");
    eng::GameObject* grid = kit::Node(panel->gameObject(), "Grid", Place::Top(130, {516, 660}));
    auto* layout = grid->AddComponent<eng::UiGridLayout>();
    // Three columns fill the grid exactly: 3 * 164 + 2 * 12 = 516, its width. Three rows take 3 *
    // 206 + 2 * 12 = 642 of its 660, so a tenth subject would run past the grid's foot.
    layout->cellSize = {164, 206};
    layout->spacing = {12, 12};
    layout->constraint = eng::UiGridLayout::Constraint::FixedColumnCount;
    layout->constraintCount = 3;
    layout->childAlignment = eng::UiGridLayout::Alignment::UpperCenter;
    for (GameSubjectType subject : kAllGameSubjectTypes) {
        // This one string names the button, the icon file and the phrase, so the result of
        // ToString has to match all three.
        std::string name = ToString(subject);
        eng::UiButton* btn =
            kit::Button(*grid, "Subject_" + name, Place::Centered({0, 0}, {164, 206}), pal::Card,
                        {}, {}, 20, " ");
        kit::Icon(btn->gameObject(), "Icon",
                  {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -14}, {116, 116}}, "subject_" + name);
        eng::UiText* label = btn->gameObject().GetComponentInChildren<eng::UiText>();
        if (label) {
            // A name too long for one line at the others' size has a two-line label of its own.
            eng::Localization* loc = eng::Localization::Current();
            // Prefers the SubjectLabel_ phrase if there is one. With no such phrase, or with no
            // localization present yet, the plain Subject_ phrase is used.
            std::string phrase = loc && loc->HasPhrase("SubjectLabel_" + name)
                                     ? "SubjectLabel_" + name
                                     : "Subject_" + name;
            label->gameObject().AddComponent<eng::LocalizedText>()->SetPhrase(phrase);
            label->color = pal::Ink;
            label->SetShadow({0, 0}, eng::colors::Clear);
            auto& rt = label->rectTransform();
            // Pinned to the button's bottom edge and as wide as the button less 12. The label
            // covers 10 to 72 from the bottom, so its top is 134 below the button's top, and the
            // icon ends at 14 + 116 = 130.
            rt.SetAnchorMin({0, 0});
            rt.SetAnchorMax({1, 0});
            rt.SetPivot({0.5f, 0});
            rt.SetAnchoredPosition({0, 10});
            rt.SetSizeDelta({-12, 62});
            label->SetBestFit(true, 12);
        }
        AddSubjectProgressRing(btn->gameObject(), subject);
        // The number is copied into the listener, because the loop variable is gone by the time
        // the button is pressed.
        int number = static_cast<int>(subject);
        btn->onClick.AddListener([&ui, number] { ui.GamePlayStart(number); });
    }
    AddProgressLegend(panel->gameObject());
    eng::UiButton* back = kit::Button(panel->gameObject(), "BackButton",
                                      Place::Bottom(40, {220, 84}), pal::Muted, "Back", "back", 28);
    back->isBackButton = true;
    back->onClick.AddListener([&ui] {
        if (ui.SelectSubjectPanel) ui.SelectSubjectPanel->SetActive(false);
    });
    panel->gameObject().SetActive(false);
}

// Only makes the panel and its buttons; the result details and the review come from their own
// builders. The cover is hidden after both have run, so all of it starts out of sight.
void BuildGameOver(eng::GameObject& root, UIController& ui) {
    eng::UiPanel* cover = kit::Cover(root, "gameOverPanel", eng::Color{0.04f, 0.06f, 0.1f, 0.72f});
    ui.gameOverPanel = &cover->gameObject();
    eng::UiPanel* card =
        kit::Panel(cover->gameObject(), "Card", GameOverCardPlace(), pal::Card, 30.0f);
    eng::GameObject& c = card->gameObject();
    // Clear of the share button in the card's corner (16 from the edge, 64 wide) by a margin on
    // both sides, so the centred title keeps its middle; best fit shrinks a longer one.
    eng::UiText* title = kit::Text(c, "Title", Place::TopStretch(22, 62, 100), "თამაში დასრულდა",
                                   40, pal::False, "GameOver");
    title->SetWrap(false);
    title->SetBestFit(true, 18);
    BuildGameOverDetails(c, ui);
    eng::UiButton* restart = kit::Button(c, "RestartButton", Place::Bottom(118, {380, 92}),
                                         pal::True, "Restart", "restart", 30);
    restart->AddShortcut(SDLK_RETURN);
    restart->AddShortcut(SDLK_r);
    restart->onClick.AddListener([&ui] {
        // Back to the menu first: a game lost to a boss must not start the next one inside
        // the boss fight.
        if (GameManager* gm = GameManager::Instance()) gm->ResetManager();
        // The -1 is passed where the subject buttons pass the number of their subject. This call
        // is made even when there is no manager to reset.
        ui.GamePlayStart(-1);
    });
    eng::UiButton* home =
        kit::Button(c, "HomeButton", Place::Bottom(20, {380, 84}), pal::Blue, "Home", "home", 30);
    home->isBackButton = true;
    home->onClick.AddListener([&ui] { ui.HomeButton(); });
    BuildReview(root, cover->gameObject(), ui);
    cover->gameObject().SetActive(false);
}

// Makes the two win banners with one shared recipe. Both take the same place at the top, so
// showing them together would lay one over the other.
void BuildBanners(eng::GameObject& root, UIController& ui) {
    auto banner = [&root](const std::string& name, const std::string& title,
                          const std::string& titlePhrase, const std::string& line,
                          const std::string& linePhrase, eng::Color color) {
        eng::UiPanel* p = kit::Panel(root, name, Place::Top(200, {470, 200}), color, 28.0f);
        // The panel takes no taps, so the banner's background does not block what lies beneath it.
        p->raycastTarget = false;
        kit::Icon(p->gameObject(), "Trophy", {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {84, 84}},
                  "trophy");
        kit::Text(p->gameObject(), "Title", Place::TopStretch(46, 64, 16), title, 46, pal::White,
                  titlePhrase)
            ->SetOutline(3, pal::Ink);
        kit::Text(p->gameObject(), "Line", Place::BottomStretch(18, 60, 20), line, 22, pal::White,
                  linePhrase);
        p->gameObject().SetActive(false);
        return &p->gameObject();
    };
    ui.victoryPanel = banner("victoryPanel", "გამარჯვება!", "Victory",
                             "ბოსი დამარცხდა — შემდეგი დონე!", "VictorySubtitle", pal::True);
    ui.DaunViDictatePanel = banner("DaunViDictatePanel", "გამარჯვება!", "Victory",
                                   "დაუნ ვი დიქტატ!", "DaunViDictate", pal::Violet);
}

// The close button at the foot of a card; it (and Escape) hides the whole cover.
void AddCloseButton(eng::GameObject& card, eng::GameObject& cover) {
    eng::UiButton* close = kit::Button(card, "CloseButton", Place::Bottom(22, {220, 70}), pal::Blue,
                                       "Close", "close", 26);
    close->isBackButton = true;
    // The listener holds a handle and not a reference, and tests it, so pressing the button after
    // the cover is gone does nothing.
    eng::Handle<eng::GameObject> self = &cover;
    close->onClick.AddListener([self] {
        if (self) self->SetActive(false);
    });
    // The cover is hidden here, as a side effect of adding its button. Callers such as
    // BuildStatistics count on this and do not hide it themselves.
    cover.SetActive(false);
}

// Lays out the card and hands its parts to two components on it, BrainPanel for the numbers and
// WatchBestGame for the replay button. Both get their fields by assignment here, so a new text
// needs a line of wiring as well.
void BuildStatistics(eng::GameObject& root, UIController& ui) {
    eng::UiPanel* cover = kit::Cover(root, "BrainScorePanel", eng::Color{0.04f, 0.06f, 0.1f, 0.8f});
    ui.BrainScorePanel = &cover->gameObject();
    eng::UiPanel* card = kit::Panel(cover->gameObject(), "Card",
                                    Place::Centered({0, 30}, {470, 650}), pal::Card, 30.0f);
    eng::GameObject& c = card->gameObject();
    kit::Text(c, "Title", Place::TopStretch(26, 56, 20), "სტატისტიკა", 38, pal::Ink, "Statistics");
    kit::Icon(c, "Brain", Place::Top(96, {120, 120}), "brain");
    auto* brain = c.AddComponent<BrainPanel>();
    // The bar: green for right, a red fill from the right for wrong.
    eng::UiImage* bg = kit::Icon(c, "RightBar", Place::Top(244, {400, 40}), {});
    bg->color = pal::True;
    bg->radius = 20;
    bg->preserveAspect = false;
    // Same place and size as the green bar, and made after it so that it lies on top. Filling from
    // the right leaves green showing on the left: a fill of 0.25 would cover the last 100 of the
    // 400.
    eng::UiImage* red = kit::Icon(c, "RedSlider", Place::Top(244, {400, 40}), {});
    red->color = pal::False;
    red->radius = 20;
    red->preserveAspect = false;
    red->fillMethod = eng::UiImage::FillMethod::Horizontal;
    red->fillOrigin = eng::UiImage::FillOrigin::Right;
    brain->redSlider = red;
    brain->rightBar = bg;
    brain->rightColor = pal::True;
    // One line each under its end of the bar; a long label shrinks rather than wrapping onto
    // the percentage.
    eng::UiText* rightLabel =
        kit::Text(c, "RightLabel", {{0, 1}, {0, 1}, {0, 1}, {36, -300}, {195, 30}}, "სწორი", 22,
                  pal::True, "RightAnswers", false);
    eng::UiText* wrongLabel =
        kit::Text(c, "WrongLabel", {{1, 1}, {1, 1}, {1, 1}, {-36, -300}, {195, 30}}, "არასწორი", 22,
                  pal::False, "WrongAnswers", false);
    for (eng::UiText* label : {rightLabel, wrongLabel}) {
        label->SetWrap(false);
        label->SetBestFit(true, 12);
    }
    wrongLabel->SetAlignment(eng::TextHAlign::Right, eng::TextVAlign::Middle);
    // The rows are stacked by fixed offsets from the card's top: the bar from 244 to 284, the
    // labels from 300 to 330, the percentages from 334 to 384. Making one taller means moving
    // those below it.
    brain->rightPercentText =
        kit::Text(c, "RightPercentText", {{0, 1}, {0, 1}, {0, 1}, {36, -334}, {195, 50}}, "0%", 40,
                  pal::True, {}, false);
    brain->wrongPercentText =
        kit::Text(c, "WrongPercentText", {{1, 1}, {1, 1}, {1, 1}, {-36, -334}, {195, 50}}, "0%", 40,
                  pal::False, {}, false);
    brain->wrongPercentText->SetAlignment(eng::TextHAlign::Right, eng::TextVAlign::Middle);
    // The best game played again; greyed, with the reason under it, until there is one.
    auto* watch = c.AddComponent<WatchBestGame>();
    // Measured from the card's foot, the close button ends at 92, the reason text covers 100 to
    // 144 and this button starts at 150, so the three stay clear of each other.
    eng::UiButton* watchButton = kit::Button(c, "WatchBestButton", Place::Bottom(150, {400, 80}),
                                             pal::True, "WatchBestGame", "play", 26);
    watch->button = watchButton;
    watch->reason = kit::Text(c, "WatchBestReason", Place::BottomStretch(100, 44, 30),
                              "საუკეთესო თამაში ჯერ არ გაქვს.", 20, pal::Muted, "WatchBestNone");
    watch->reason->SetBestFit(true, 12);
    AddCloseButton(c, cover->gameObject());
}

void BuildAbout(eng::GameObject& root, UIController& ui) {
    eng::UiPanel* cover = kit::Cover(root, "AboutPanel", eng::Color{0.04f, 0.06f, 0.1f, 0.8f});
    ui.AboutPanel = &cover->gameObject();
    eng::UiPanel* card = kit::Panel(cover->gameObject(), "Card",
                                    Place::Centered({0, 30}, {470, 520}), pal::Card, 30.0f);
    kit::Text(card->gameObject(), "Title", Place::TopStretch(26, 56, 20), "თამაშის შესახებ", 34,
              pal::Ink, "About");
    // Stretched over the 470 by 520 card, less 60 and 200, and raised by 10. The text is 410 by
    // 320, 8 below the title and 18 above the close button; best fit then shrinks a longer
    // translation to no less than 14.
    kit::Text(card->gameObject(), "Body", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 10}, {-60, -200}},
              "პელკო სწავლობს სიმართლის ტყუილისგან გარჩევას.", 24, pal::Ink, "AboutText")
        ->SetBestFit(true, 14);
    AddCloseButton(card->gameObject(), cover->gameObject());
}

// Gives the keyboard focus to a button each time its screen shows (the suggested choice).
class FocusOnShow : public eng::Component {
public:
    eng::Handle<eng::UiButton> button;
    // Runs at each showing and not once, so focus returns to the suggested button if the panel is
    // opened again. Without an event system or a button, the focus stays where it was.
    void OnEnable() override {
        if (eng::UiEventSystem* events = eng::UiEventSystem::Current())
            if (button) events->SetFocus(button.Get());
    }
};

// Offers the two forms of the language. The order, the colours and the focus are settled once,
// when the scene is built, from the locales the system reports at that moment.
void BuildLanguageChoice(eng::GameObject& root, UIController& ui) {
    eng::UiPanel* cover = kit::Cover(root, "LanguageChangePanel", eng::Hex(0x14213d));
    ui.LanguageChangePanel = &cover->gameObject();
    kit::Icon(cover->gameObject(), "Globe", Place::Top(170, {140, 140}), "language");
    kit::Text(cover->gameObject(), "Title", Place::Top(330, {500, 60}), "ენა · Ena", 40,
              pal::White);
    // The system's language comes first, green and focused: Enter takes it, a tap takes either.
    const bool georgianFirst =
        SuggestedLanguage(eng::platform::PreferredLocales()) == Constants::GeorgianLanguageName;
    // Only the places are swapped, not the buttons. They are 120 apart and 100 high, which leaves
    // 20 between them.
    const Place first = Place::Centered({0, -20}, {380, 100});
    const Place second = Place::Centered({0, -140}, {380, 100});
    eng::UiButton* ka =
        kit::Button(cover->gameObject(), "GeorgianButton", georgianFirst ? first : second,
                    georgianFirst ? pal::True : pal::Blue, {}, {}, 36, "ქართული");
    // Key 1 stays with this language and key 2 with the other, even when this button is placed
    // second.
    ka->AddShortcut(SDLK_1);
    ka->onClick.AddListener(
        [&ui] { ui.OnLanguageChange(std::string(Constants::GeorgianLanguageName)); });
    eng::UiButton* lat =
        kit::Button(cover->gameObject(), "LatinButton", georgianFirst ? second : first,
                    georgianFirst ? pal::Blue : pal::True, {}, {}, 36, "Qartuli (Latinurad)");
    lat->AddShortcut(SDLK_2);
    lat->onClick.AddListener([&ui] { ui.OnLanguageChange(std::string(kLatinLanguageName)); });
    eng::UiButton* suggested = georgianFirst ? ka : lat;
    // Return is bound to the suggested button as well as the focus, so it works even after the
    // focus has moved away.
    suggested->AddShortcut(SDLK_RETURN);
    cover->gameObject().AddComponent<FocusOnShow>()->button = suggested;
    // Hidden for now. BuildQuizScene shows it again after the other panels exist, and that showing
    // is what lets FocusOnShow give the focus.
    cover->gameObject().SetActive(false);
}

void BuildLoading(eng::GameObject& root, UIController& ui) {
    eng::UiPanel* cover = kit::Cover(root, "LoadingScreen", kLoadingCoverColor);
    ui.LoadingScreen = &cover->gameObject();
    kit::Icon(cover->gameObject(), "Brain", Place::Centered({0, 90}, {150, 150}), "brain");
    eng::UiText* t =
        kit::Text(cover->gameObject(), "LoadingText", Place::Centered({0, -40}, {440, 60}),
                  "იტვირთება", 34, pal::White, {}, true);
    // Sits on the cover itself, so the animation belongs to the loading screen and is switched on
    // and off with it.
    auto* anim = cover->gameObject().AddComponent<TextChangingAnimation>();
    anim->textToAnimate = t;
    anim->Delay = 0.35f;
    // The four texts differ only in their dots. The {0} is the slot for the translated word named
    // by loaderTextPhrase, so the dots need no translation of their own.
    anim->TextsToDisplay = {"{0}", "{0}.", "{0}..", "{0}..."};
    anim->loaderTextPhrase = "Loading";
    cover->gameObject().SetActive(false);
}

// Returned and not stored in the controller, because the ConnectionChecker is what shows it.
// BuildQuizScene also lists it among the covers of the start figure.
eng::GameObject* BuildNoConnection(eng::GameObject& root) {
    eng::UiPanel* cover =
        kit::Cover(root, "NoConnectionPanel", eng::Color{0.04f, 0.06f, 0.1f, 0.92f});
    eng::UiPanel* card = kit::Panel(cover->gameObject(), "Card",
                                    Place::Centered({0, 20}, {460, 440}), pal::Card, 30.0f);
    kit::Icon(card->gameObject(), "Icon", Place::Top(28, {110, 110}), "no_connection");
    kit::Text(card->gameObject(), "Title", Place::TopStretch(150, 50, 20), "კავშირი არ არის", 32,
              pal::False, "NoConnection");
    kit::Text(card->gameObject(), "Body", Place::TopStretch(206, 110, 30),
              "შეამოწმე ინტერნეტი და სცადე ხელახლა.", 22, pal::Ink, "NoConnectionText")
        ->SetBestFit(true, 12);
    eng::UiButton* retry =
        kit::Button(card->gameObject(), "RetryButton", Place::Bottom(26, {300, 86}), pal::Blue,
                    "Retry", "restart", 30);
    retry->AddShortcut(SDLK_RETURN);
    // The manager is looked up at the press and nothing is captured, so the button can be made
    // before there is a manager, as happens here. With none, the press does nothing.
    retry->onClick.AddListener([] {
        if (GameManager* gm = GameManager::Instance()) gm->ReloadScene();
    });
    cover->gameObject().SetActive(false);
    return &cover->gameObject();
}

// Store trouble, told once a session at the top of the screen: over the menus, out of the
// way of the answer buttons, gone on a tap or after a while.
void BuildStoreNotice(eng::GameObject& root, eng::GameObject& managers) {
    eng::UiPanel* card =
        kit::Panel(root, "StoreNotice", Place::Top(16, {508, 236}), eng::Hex(0xfff3d6), 22.0f);
    eng::GameObject& c = card->gameObject();
    // The component lives on the managers object and not on the card: the card starts inactive,
    // and a component on it would be inactive too.
    auto* notice = managers.AddComponent<StoreNotice>();
    notice->card = &c;
    notice->title = kit::Text(c, "Title", Place::TopStretch(12, 40, 20), {}, 26, pal::False);
    notice->title->SetBestFit(true, 14);
    notice->body = kit::Text(c, "Body", Place::TopStretch(54, 118, 22), {}, 19, pal::Ink);
    notice->body->SetBestFit(true, 11);
    eng::UiButton* close =
        kit::Button(c, "CloseButton", Place::Bottom(10, {180, 50}), pal::Blue, "Close", {}, 22);
    eng::Handle<StoreNotice> self = notice;
    // Closes through the notice's own Hide and not by switching off the card, so the component
    // knows that it was dismissed.
    close->onClick.AddListener([self] {
        if (self) self->Hide();
    });
    c.SetActive(false);
}

}  // namespace

// Gives null when no manager exists, so test the result before use.
GameManager* FindGameManager() {
    return GameManager::Instance();
}

// Reaches the controller through the manager. The result is null both before a manager exists and
// while its ui_Manager is unset.
UIController* FindUIController() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->ui_Manager ? gm->ui_Manager.As<UIController>() : nullptr;
}

// Fills an empty scene in a fixed order: templates, data, world, sound, interface, then the
// manager that ties them together. Templates must come first, because the world is made by
// Instantiate from their names. A folder left empty in the options is searched for instead.
void BuildQuizScene(eng::Scene& scene, const QuizSceneOptions& options) {
    std::filesystem::path content =
        options.contentDir.empty() ? eng::FindContentDir() : options.contentDir;
    std::filesystem::path assets =
        options.assetsDir.empty() ? eng::FindAssetsDir() : options.assetsDir;
    eng::Engine* engine = eng::Engine::Current();
    // Templates and mode scenes belong to the engine and not to the scene, so without a running
    // engine this step is skipped.
    if (engine) {
        RegisterCharacterTemplates(engine->Templates(), assets / "rigs");
        RegisterPlayableCharacters(engine->Templates(), assets / "rigs");
        RegisterMetaTemplates(engine->Templates());
        RegisterSceneryTemplates(engine->Templates(), assets / "scenery");
        RegisterModeScenes(*engine, {content, assets});
    }
    std::shared_ptr<GameData> data = options.gameData;
    // Data given in the options is shared as it is and no file is read. Otherwise it is loaded
    // from the content folder.
    if (!data) {
        try {
            data = std::make_shared<GameData>(GameData::Load(content / "game_data.json"));
        } catch (const std::exception& e) {
            eng::Log::Error(e.what());
            // A file that cannot be loaded is logged, and the scene is still built, with default
            // data. The pointer is therefore set from here on, which the lookup of the network
            // hosts below relies on.
            data = std::make_shared<GameData>();
        }
    }

    // A bird that crosses the sky now and then.
    if (engine && !engine->Templates().Contains("Bird")) {
        // Reached only when no Bird is registered yet. The registry outlives a scene, so building
        // the scene again must not register the template a second time.
        eng::Template bird;
        bird.name = "Bird";
        bird.scale = glm::vec3(0.8f);
        std::filesystem::path rig = assets / "rigs" / "bird.json";
        // The path is captured by value, because the builder runs whenever a bird is made, long
        // after this function has returned.
        bird.build = [rig](eng::GameObject& root) {
            auto* arm = root.AddComponent<eng::Armature>();
            arm->sortingLayer = -12;
            // The animation is started only if the rig loaded, so a missing file gives a bird that
            // is not seen and not an error at play.
            if (arm->LoadRig(rig)) arm->Play("idle", 0);
        };
        engine->Templates().Register(std::move(bird));
    }

    // Camera.
    eng::GameObject* cam = scene.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    // This is half the height of the view: 5 gives the 10 units that the world layout above
    // assumes. The markers, strips and flight paths are all placed for it.
    cam->AddComponent<eng::Camera>()->orthographicSize = 5.0f;

    // Markers and world.
    eng::GameObject* pelkoStartPos = Marker(scene, "pelkoStartPos", kHeroStart);
    eng::GameObject* bossParent = Marker(scene, "bossParent", kBossParent);
    eng::GameObject* bossEndPos = Marker(scene, "bossEndPos", kBossEnd);
    eng::GameObject* leftBound = Marker(scene, "leftBound", {kLeftBound, kGround, 0});
    eng::GameObject* rightBound = Marker(scene, "rightBound", {kRightBound, kGround, 0});
    // Behind the menus: a calm street under the history sky. Created first, so every level's
    // own backdrop draws over it.
    eng::GameObject* menuBackdrop = scene.CreateObject("MenuBackdrop");
    // These two names must be among the templates registered above. The road piece is the same one
    // the road strip uses.
    scene.Instantiate("Istoria_Background_0", menuBackdrop);
    scene.Instantiate("Road_0", glm::vec3(0.0f, kGround, 0.0f), glm::quat(1, 0, 0, 0),
                      menuBackdrop);
    // Left empty here; the manager receives it as the parent for backgrounds.
    eng::GameObject* backgroundParent = scene.CreateObject("BackgroundParent");
    // Three pieces cover the view with one to spare; a fourth only lengthened the boss arena's
    // way in (it is laid at the far end of the row).
    Scroller* environment = Strip(scene, "Environment", {-3.2f, kGround, 0}, 3);
    // This strip gets a main part where the other two get a list of prefabs. Index 2 is the last
    // of its three pieces, so the piece count and the index must be changed together.
    environment->useMainPart = true;
    environment->mainPartInitIndex = 2;
    // The strips start at -3.2, a little beyond the view's left edge at about -2.81, so their
    // first piece begins out of sight.
    Scroller* road = Strip(scene, "Road", {-3.2f, kGround, 0}, 4);
    road->prefabs = Refs({"Road_0", "Road_1"});
    Scroller* clouds = Strip(scene, "Clouds", {-3.2f, 3.3f, 0}, 4);
    clouds->prefabs = Refs({"Cloud_0", "Cloud_1", "Cloud_2"});
    eng::GameObject* newsObj =
        scene.Instantiate("NewsSign", glm::vec3(5.6f, kGround, 0), glm::quat(1, 0, 0, 0), nullptr);
    // The sign waits at 5.6, past the right edge. If the template gave no object or no controller,
    // null is passed on to the manager.
    NewsController* news = newsObj ? newsObj->GetComponent<NewsController>() : nullptr;
    eng::GameObject* flyersObj = scene.CreateObject("Flyers");
    auto* flyers = flyersObj->AddComponent<ObjectsFlyAround>();
    flyers->speedMinMax = {0.6f, 1.3f};
    flyers->objectsPreafabs = Refs({"Bird"});
    for (float y : {2.7f, 1.7f}) {
        Pathways p;
        // Each path climbs by 0.3 from left to right: the first goes from y = 2.7 to 3.0, the
        // second from 1.7 to 2.0. Both ends, at 3.9 to either side, are outside the view, so a
        // flyer does not appear or vanish in plain sight.
        p.left = Marker(scene, "FlyLeft", {-3.9f, y, 0}, flyersObj);
        p.right = Marker(scene, "FlyRight", {3.9f, y + 0.3f, 0}, flyersObj);
        flyers->pathways.push_back(p);
    }

    // Managers.
    eng::GameObject* managers = scene.CreateObject("Managers");
    eng::GameObject* soundObj = scene.CreateObject("SoundController", managers);
    auto* sound = soundObj->AddComponent<SoundController>();
    // Four sources, so single sounds, a looped sound and the two themes each keep their own clip,
    // volume and loop setting and need not cut each other off.
    sound->OneShotAudioSourse = soundObj->AddComponent<eng::AudioSource>();
    sound->LoopAudioSource = soundObj->AddComponent<eng::AudioSource>();
    sound->LoopAudioSource->SetLoop(true);
    sound->MainThemeAudioSourse = soundObj->AddComponent<eng::AudioSource>();
    sound->MainThemeAudioSourse->SetLoop(true);
    sound->MainThemeAudioSourse->SetVolume(0.55f);
    sound->SecondMainThemeAudioSourse = soundObj->AddComponent<eng::AudioSource>();
    sound->SecondMainThemeAudioSourse->SetLoop(true);
    sound->LoadClipsFromLibrary();

    // Interface.
    eng::UiCanvas* canvas = eng::UiCanvas::Create(scene, "Canvas", 100);
    canvas->sortingLayer = 100;
    eng::GameObject& root = canvas->gameObject();
    eng::GameObject* uiObj = scene.CreateObject("UIController", managers);
    auto* ui = uiObj->AddComponent<UIController>();
    // The builders fill fields of the controller that later steps read. Covers are made after the
    // screens they have to lie over, so keep that order when adding a panel.
    BuildHud(root, *ui);
    BuildQuestionPanels(root, *ui);
    BuildStart(root, *ui);
    BuildSubjects(root, *ui, assets.string());
    BuildBanners(root, *ui);
    BuildGameOver(root, *ui);
    BuildFeelPanels(root, *ui);
    BuildStatistics(root, *ui);
    BuildAbout(root, *ui);
    BuildLoading(root, *ui);
    BuildLanguageChoice(root, *ui);
    eng::GameObject* noConnection = BuildNoConnection(root);
    // Login and daily rewards need the managers object as well as the canvas. The result is used
    // three times below: for its covers, its login manager and its daily rewards.
    OnlinePanels online = BuildOnlinePanels(root, *managers, *ui, options.loginAtStart);
    // The mute button's two sprites. File and name are set together for each state, so a new icon
    // means changing both.
    ui->OnMuteSpite.file = kit::IconPath("sound_off");
    ui->OnMuteSpite.name = "sound_off";
    ui->OnUnmuteSpite.file = kit::IconPath("sound_on");
    ui->OnUnmuteSpite.name = "sound_on";

    // The covers are copied out of the controller at this moment, so the panels must exist by now.
    // Panels made later have to be appended, as is done for the login covers just below and for
    // the shop and settings screens near the end.
    auto* figure = uiObj->AddComponent<StartFigureVisibility>();
    figure->figure = ui->startButtonAnimation;
    figure->covers = {ui->SelectSubjectPanel, ui->LanguageChangePanel, ui->LoadingScreen,
                      ui->BrainScorePanel,    ui->AboutPanel,          noConnection,
                      ui->QuitPanel};
    figure->covers.insert(figure->covers.end(), online.covers.begin(), online.covers.end());

    eng::GameObject* checkerObj = scene.CreateObject("ConnectionChecker", managers);
    auto* checker = checkerObj->AddComponent<ConnectionChecker>();
    checker->NoNetworkPanel = noConnection;
    checker->probe = options.probe;
    // Worked out once for two users: the probe host goes to the checker here and the time source
    // to the manager below.
    const NetworkHosts hosts = ResolveNetworkHosts(options, *data);
    checker->ipToCheck = hosts.probeHost;

    // The language choice waits for a first-time player; the manager hides it once a
    // stored language is applied.
    ui->LanguageChangePanel->SetActive(true);

    eng::GameObject* gmObj = scene.CreateObject("GameManager", managers);
    auto* gm = gmObj->AddComponent<GameManager>();
    // These fields are set after AddComponent has returned, so code that runs while the component
    // is being added still finds them empty.
    gm->ui_Manager = ui;
    gm->gameData = data;
    gm->pelkoStartPos = pelkoStartPos;
    gm->bossParent = bossParent;
    gm->bossEndPos = bossEndPos;
    gm->leftBound = leftBound;
    gm->rightBound = rightBound;
    gm->road = road;
    gm->clouds = clouds;
    gm->environment = environment;
    gm->BackgroundParent = backgroundParent;
    gm->news = news;
    gm->connectionChecker = checker;
    // Taken from the search and not from the content variable above, so it stays on the found
    // folder even when the options name another one.
    gm->bundledContent = eng::FindContentDir();
    // Shop, achievements and settings, with their buttons on the start screen.
    for (eng::GameObject* cover : BuildMetaScreens(root, *managers, *ui, *gm, content))
        figure->covers.emplace_back(cover);
    gm->loginManager = online.login;
    gm->dailyRewards = online.dailyRewards;
    gm->networkTimeSource = hosts.timeSource;
    // Built after the other panels, so its card comes last under the canvas root and lies over the
    // menus.
    BuildStoreNotice(root, *managers);
}

// Cuts a URL down to host and port, adding the scheme's usual port if none is given: the scheme
// HTTPS with the authority user@host and any path gives host:443, while host:8080 is kept as it
// is. An empty result means that the URL could not be used.
std::string HostAndPortOf(const std::string& url) {
    auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return {};
    std::string scheme = url.substr(0, schemeEnd);
    // Schemes are compared without regard to case. The cast to unsigned char is needed because
    // std::tolower is undefined for negative values, which a plain char can hold.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Any scheme other than https and http leaves the port null and ends in an empty result.
    const char* port = scheme == "https" ? "443" : (scheme == "http" ? "80" : nullptr);
    if (!port) return {};
    std::string authority = url.substr(schemeEnd + 3);
    // Ends the authority at the first slash, question mark or hash. With none of them the search
    // gives npos, and substr then keeps the whole rest.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // Drops a user name and password before the host. The last @ is taken, so one inside the
    // password does not cut the host short.
    if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    if (authority.empty()) return {};
    // An IPv6 host stands in square brackets and has colons of its own, so there a colon alone
    // does not prove that a port was given.
    const bool bracketed = authority.front() == '[';
    const auto close = authority.find(']');
    // With brackets, there is a port only if something follows the closing one: [a:b] has it at
    // index 4 of 5 characters, so the default port is added, while [a:b]:8080 goes on after it and
    // is kept. Without brackets, a colon is enough.
    const bool hasPort = bracketed ? (close != std::string::npos && close + 1 < authority.size())
                                   : authority.find(':') != std::string::npos;
    return hasPort ? authority : authority + ":" + port;
}

// Both hosts follow the same order: the options win, then the game data, then the content server.
// Each is chosen separately, so one may come from the options and the other from the data.
NetworkHosts ResolveNetworkHosts(const QuizSceneOptions& options, const GameData& data) {
    NetworkHosts out;
    const std::string server = HostAndPortOf(options.contentBase);
    // The last fallback may itself be empty, when there is no usable content address; the probe
    // host is then empty too.
    out.probeHost = !options.probeHost.empty()       ? options.probeHost
                    : !data.connectivityHost.empty() ? data.connectivityHost
                                                     : server;
    // Falls back to the full content address and not to its host and port. The server string
    // serves only as a test here: if the address has no http or https scheme, server is empty and
    // so is the time source.
    out.timeSource = !options.networkTimeSource.empty() ? options.networkTimeSource
                     : !data.networkTimeSource.empty()  ? data.networkTimeSource
                     : !server.empty()                  ? options.contentBase
                                                        : std::string();
    return out;
}

}  // namespace pelko
