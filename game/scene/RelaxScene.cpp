// The relax scene: the big head with its mud blobs, a timer and a score, the start panel and
// the game-over panel, over the calm street of the menu.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/text/AssetsDir.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInputHint.h"
#include "game/characters/PlayableCharacters.h"
#include "game/core/GameData.h"
#include "game/core/UiKit.h"
#include "game/scene/ModeScenes.h"
#include "game/ui/RelaxModeHead.h"
#include "game/ui/RelaxModeManager.h"
#include "game/ui/UI_Tylarwi.h"
#include "game/world/SceneryTemplates.h"

namespace pelko {
namespace {

using kit::Place;
namespace pal = kit::palette;

// The blobs are made once, when the scene is built, and named Tylarwi_0 to Tylarwi_7 under the
// head's "Tylarwis" node. The count is used only by that loop, so it can be changed here alone.
constexpr int kBlobCount = 8;

// Makes the camera and hangs the sky and the road under one "Backdrop" object. With no current
// engine the registration is skipped, but the templates are still instantiated by name.
void Backdrop(eng::Scene& scene, const std::filesystem::path& assets) {
    eng::Engine* engine = eng::Engine::Current();
    // One template name stands for the whole scenery set. The templates belong to the engine and
    // not to this scene, so a scene built earlier may have registered them already, and then they
    // are not registered again.
    if (engine && !engine->Templates().Contains("Istoria_Background_0"))
        RegisterSceneryTemplates(engine->Templates(), assets / "scenery");
    eng::GameObject* cam = scene.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<eng::Camera>()->orthographicSize = 5.0f;
    eng::GameObject* backdrop = scene.CreateObject("Backdrop");
    scene.Instantiate("Istoria_Background_0", backdrop);
    // The road sits two world units below the centre. glm::quat takes w first, so (1, 0, 0, 0) is
    // the identity, no rotation.
    scene.Instantiate("Road_0", glm::vec3(0.0f, -2.0f, 0.0f), glm::quat(1, 0, 0, 0), backdrop);
}

// The head is the player's own: the character they wear, in its skin of the head's rig.
std::string WornSkin(const std::filesystem::path& content) {
    // Loading the configuration, finding the worn character and finding its skin share one try, so
    // a failure in any of them costs only the skin: a warning is logged, the name comes back empty
    // and the scene is still built.
    try {
        return SkinOfTemplate(WornCharacterTemplate(GameData::Load(content / "game_data.json")));
    } catch (const std::exception& e) {
        eng::Log::Warning(std::string("relax: who the player wears is unknown: ") + e.what());
        return {};
    }
}

}  // namespace

// The manager is made before the interface so that each text and panel can be handed to it as it
// is built, and the listeners come last, when both panels exist. Nothing here starts a game: the
// scene opens with the start panel up and the game-over panel hidden, and the Start button's
// listener calls StartGame.
void BuildRelaxScene(eng::Scene& scene, const ModeSceneOptions& options) {
    const std::filesystem::path assets =
        options.assetsDir.empty() ? eng::FindAssetsDir() : options.assetsDir;
    Backdrop(scene, assets);

    eng::GameObject* managers = scene.CreateObject("Managers");
    AddSoundController(scene, managers);
    managers->AddComponent<ThemeOnStart>();

    eng::UiCanvas* canvas = eng::UiCanvas::Create(scene, "Canvas", 100);
    canvas->sortingLayer = 100;
    eng::GameObject& root = canvas->gameObject();

    eng::GameObject* managerObj = scene.CreateObject("RelaxModeManager", managers);
    auto* relax = managerObj->AddComponent<RelaxModeManager>();
    // Seconds for one game. Set before the timer text is built, because that text takes its first
    // value from this field; a length set later would leave the old time on the label.
    relax->timerDuration = 30.0f;

    // The top bar: home, title, coins.
    eng::UiPanel* bar = kit::Panel(root, "TopBar", Place::TopStretch(12, 78, 12),
                                   eng::Color{1, 1, 1, 0.92f}, 22.0f);
    eng::GameObject& b = bar->gameObject();
    eng::UiButton* home =
        kit::Button(b, "HomeButton", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {58, 58}},
                    pal::Blue, {}, "home");
    home->isBackButton = true;
    kit::Text(b, "Title", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-10, 0}, {250, 50}},
              "რელაქსი", 32, pal::Ink, "RelaxMode");
    eng::UiPanel* coins =
        kit::Panel(b, "CoinBalance", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-8, 0}, {150, 58}},
                   pal::Card, 26.0f, false);
    kit::Icon(coins->gameObject(), "CoinIcon", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8, 0}, {40, 40}},
              "coin");
    auto* coinsLabel = managers->AddComponent<CoinsLabel>();
    coinsLabel->texts.push_back(kit::Text(coins->gameObject(), "CoinsText",
                                          {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-12, 0}, {92, 46}},
                                          "0", 28, pal::Ink, {}, false));
    // The box is anchored by its right edge, so with right alignment the last digit stays in place
    // while a longer balance grows to the left.
    coinsLabel->texts.back()->SetAlignment(eng::TextHAlign::Right, eng::TextVAlign::Middle);

    // Time left and taps of this game.
    eng::UiPanel* timer = kit::Panel(
        root, "TimerPanel", {{0, 1}, {0, 1}, {0, 1}, {24, -108}, {200, 70}}, pal::Ink, 30.0f);
    kit::Icon(timer->gameObject(), "TimerIcon",
              {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {12, 0}, {44, 44}}, "timer");
    // The icon spans 12 to 56 of the 200 pixel panel. The text is 130 wide and ends 14 from the
    // right, so it starts at 200 - 14 - 130 = 56, just where the icon ends.
    relax->timerText = kit::Text(
        timer->gameObject(), "TimerText", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {130, 56}},
        RelaxModeManager::FormatTime(relax->timerDuration), 40, pal::White);
    eng::UiPanel* score = kit::Panel(
        root, "ScorePanel", {{1, 1}, {1, 1}, {1, 1}, {-24, -108}, {200, 70}}, pal::Ink, 30.0f);
    kit::Text(score->gameObject(), "ScoreLabel",
              {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {14, 0}, {70, 40}}, "ქულა", 20, pal::Accent,
              "Score", false)
        ->SetBestFit(true, 10);
    relax->scoreText =
        kit::Text(score->gameObject(), "ScoreText",
                  {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {110, 56}}, "0000", 40, pal::White);

    // The head, built asleep so that its blobs and fields are there when it wakes.
    eng::GameObject* headObj = kit::Node(root, "Head", Place::Centered({0, 30}, {470, 470}));
    headObj->SetActive(false);
    auto* headImage = headObj->AddComponent<eng::UiImage>();
    const std::filesystem::path content =
        options.contentDir.empty() ? eng::FindContentDir() : options.contentDir;
    // The same skin name goes to the idle picture and to the head component below, so both show
    // one character. It is empty when the configuration could not be read.
    const std::string look = WornSkin(content);
    headImage->SetDrawer(RigPicture(assets / "rigs" / "relax_head.json", "idle", look));
    headImage->raycastTarget = true;
    eng::GameObject* area = kit::Node(*headObj, "Tylarwis", Place::Centered({0, -14}, {300, 300}));
    auto blobPicture = assets / "rigs" / "tklarwi.json";
    for (int i = 0; i < kBlobCount; ++i) {
        eng::GameObject* blob =
            kit::Node(*area, "Tylarwi_" + std::to_string(i), Place::Centered({0, 0}, {64, 64}));
        auto* img = blob->AddComponent<eng::UiImage>();
        img->SetDrawer(RigPicture(blobPicture, "idle"));
        // A blob takes no press itself, so a press on one reaches the head beneath it, which is
        // the raycast target.
        img->raycastTarget = false;
        blob->AddComponent<UI_Tylarwi>();
    }
    // Added while the object is still asleep, so the skin, the manager and the blobs' parent are
    // all set before SetActive(true) wakes it. The manager and the head point at each other; both
    // links are made before the wake.
    auto* head = headObj->AddComponent<RelaxModeHead>();
    head->look = look;
    head->relaxMode = relax;
    head->trylarwiParent = area;
    relax->head = head;
    headObj->SetActive(true);

    // Before a game: what to do, and the start.
    eng::UiPanel* start = kit::Panel(root, "RelaxStartPanel", Place::Bottom(36, {490, 210}),
                                     eng::Color{1, 1, 1, 0.94f}, 28.0f);
    eng::UiText* hint = kit::Text(start->gameObject(), "Hint", Place::TopStretch(16, 76, 22),
                                  "შეეხე თავს რაც შეიძლება სწრაფად: ყოველი შეხება ერთი მონეტაა!",
                                  22, pal::Ink, "RelaxHint");
    hint->SetBestFit(true, 12);
    // A pad player taps with A.
    eng::UiText* padHint =
        kit::Text(start->gameObject(), "PadHint", Place::TopStretch(16, 76, 22),
                  "დააჭირე A-ს რაც შეიძლება სწრაფად: ყოველი დაჭერა ერთი მონეტაა!", 22, pal::Ink,
                  "RelaxHintPad");
    padHint->SetBestFit(true, 12);
    // The two hints fill the same rectangle and would be drawn over each other if both showed.
    // Mouse, touch and keyboard share the first text; a gamepad gets the second.
    auto* tapHint = start->gameObject().AddComponent<eng::UiInputHint>();
    tapHint->pointer = tapHint->keyboard = &hint->gameObject();
    tapHint->gamepad = &padHint->gameObject();
    eng::UiButton* play = kit::Button(start->gameObject(), "StartButton",
                                      Place::Bottom(20, {300, 96}), pal::True, "Start", "play", 38);
    play->AddShortcut(SDLK_RETURN);
    play->AddShortcut(SDLK_SPACE);  // the key that taps the head starts the game too
    play->AddPadShortcut(SDL_CONTROLLER_BUTTON_A);

    // After a game: the coins it paid.
    eng::UiPanel* over =
        kit::Cover(root, "RelaxGameOverPanel", eng::Color{0.04f, 0.06f, 0.1f, 0.78f});
    // The manager gets the panel here, before it is hidden at the end of this block. No code in
    // this function shows it again; that goes through this field.
    relax->gameOverPanel = &over->gameObject();
    eng::UiPanel* card = kit::Panel(over->gameObject(), "Card",
                                    Place::Centered({0, 20}, {470, 470}), pal::Card, 30.0f);
    eng::GameObject& c = card->gameObject();
    kit::Text(c, "Title", Place::TopStretch(28, 60, 20), "დრო ამოიწურა!", 40, pal::Ink,
              "RelaxTimeUp");
    kit::Icon(c, "Coin", Place::Top(100, {110, 110}), "coin");
    relax->gameOverVictoryText =
        kit::Text(c, "GameOverVictoryText", Place::TopStretch(222, 60, 24), "", 28, pal::Ink);
    relax->gameOverVictoryText->SetBestFit(true, 14);
    eng::UiButton* again = kit::Button(c, "RestartButton", Place::Bottom(112, {340, 84}), pal::True,
                                       "Restart", "restart", 30);
    // Return only. Space also taps the head, so a player still hammering it when the time runs out
    // does not press Restart with it.
    again->AddShortcut(SDLK_RETURN);
    eng::UiButton* back =
        kit::Button(c, "BackButton", Place::Bottom(20, {340, 80}), pal::Blue, "Back", "back", 28);
    back->isBackButton = true;
    // Hidden only after its card, texts and buttons are in place, so the whole panel is ready when
    // it is first shown.
    over->gameObject().SetActive(false);

    // Wiring, as the scene's buttons call the manager.
    eng::Handle<RelaxModeManager> mode = relax;
    // The listeners hold handles, not raw pointers, and test them before use, so a click that
    // comes after the manager or the panel is gone does nothing to it.
    eng::Handle<eng::GameObject> startPanel = &start->gameObject();
    play->onClick.AddListener([mode, startPanel] {
        if (!mode) return;
        if (startPanel) startPanel->SetActive(false);
        mode->StartGame();
    });
    // The start panel needs no hiding here: it went away when Start was pressed, and only toStart
    // brings it back.
    again->onClick.AddListener([mode] {
        if (mode) mode->Restart();
    });
    // Shared by the game-over panel's Back and by home. The game is ended first and the start
    // panel shown after it, so the player is back at the state the scene opened in, ready for
    // another Start.
    auto toStart = [mode, startPanel] {
        if (!mode) return;
        mode->EndGame();
        if (startPanel) startPanel->SetActive(true);
    };
    back->onClick.AddListener(toStart);
    // The start panel's own active flag tells the two cases apart. For example, home pressed
    // during a game finds the panel hidden, ends the game and shows it; a second press finds it
    // shown and returns to the quiz. From the game-over panel it also takes two presses.
    home->onClick.AddListener([mode, startPanel, toStart] {
        // In a game, home ends it; at the start panel it leaves the mode.
        if (startPanel && startPanel->activeSelf())
            ReturnToQuiz();
        else
            toStart();
    });
}

}  // namespace pelko
