// The level-progress scene: Pelko runs through an authored level under a camera that follows
// him, with the mode's four panels over it.
#include <string>

#include "engine/anim/Armature.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/DataDir.h"
#include "engine/render/Camera.h"
#include "engine/render/Letterbox.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/text/AssetsDir.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInputHint.h"
#include "engine/ui/UiPressEvents.h"
#include "game/core/Constants.h"
#include "game/core/UiKit.h"
#include "game/scene/ModeScenes.h"
#include "game/world/CameraController.h"
#include "game/world/CameraSetter.h"
#include "game/world/GameManagerInfinitum.h"
#include "game/world/LevelContent.h"
#include "game/world/MatchWidth.h"
#include "game/world/ProgressLevel.h"
#include "game/world/ProgressRunner.h"
#include "game/world/SceneryTemplates.h"
#include "game/world/Ui_Manager.h"
#include "game/world/ViewPortSnapper.h"
#include "game/world/ViewportScreenData.h"

namespace pelko {
namespace {

using kit::Place;
namespace pal = kit::palette;

// Used twice below, once for the camera's first orthographic size and once for MatchWidth, so both
// work from the same width.
constexpr float kSceneWidth = 7.2f;  // world units across the screen, whatever its shape
// Pelko's start height and the level's groundY both come from this, so the place he lands and the
// ground he is given move together.
constexpr float kGroundY = -2.0f;
constexpr float kCameraLead = 1.9f;  // the camera looks this far ahead of Pelko
constexpr float kCameraY = 1.4f;

// Returns the number's text rather than the badge, because the text is what the caller keeps and
// changes. The corner radius is half the height, so only a square place gives a true circle: 52 by
// 52 gets radius 26. The "1" is a starting value.
eng::UiText* CircleNumber(eng::GameObject& parent, const std::string& name, const Place& place,
                          eng::Color fill) {
    eng::UiPanel* c = kit::Panel(parent, name + "Badge", place, fill, place.size.y * 0.5f);
    c->borderColor = pal::White;
    c->borderWidth = 3.0f;
    return kit::Text(c->gameObject(), name, Place::Fill(4), "1", 26, pal::White);
}

// Shared frame of the won and lost cards; the caller adds the rest to the returned panel. The
// height is nearly used up: the title ends 94 from the top, the icon fills 104 to 224, the coins
// row 236 to 300, and the upper button starts at 304 (500 - 112 - 84). A taller row or title needs
// a taller card.
eng::UiPanel* Card(eng::GameObject& cover, const char* title, const char* phrase,
                   eng::Color color) {
    eng::UiPanel* card =
        kit::Panel(cover, "Card", Place::Centered({0, 40}, {470, 500}), pal::Card, 30.0f);
    kit::Text(card->gameObject(), "Title", Place::TopStretch(30, 64, 20), title, 42, color, phrase)
        ->SetOutline(2, pal::White);
    return card;
}

// Both parts are anchored to the row's centre: the icon by its right edge at -8, the number by its
// left edge at 0, so the pair meets in the middle with a gap of 8. The new text is handed back
// through the handle reference, which lets callers pass a Ui_Manager field directly.
void CoinsRow(eng::GameObject& parent, const Place& place, eng::Handle<eng::UiText>& text) {
    eng::GameObject* row = kit::Node(parent, "CoinsRow", place);
    kit::Icon(*row, "CoinIcon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {-8, 0}, {56, 56}}, "coin");
    text = kit::Text(*row, "Coins", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {160, 60}}, "0",
                     40, pal::Ink, {}, false);
}

}  // namespace

// Builds the scene in dependency order: hero and camera first, because the runner needs the body,
// rig, bubble and viewport data; then the panels, which fill the Ui_Manager's fields; then the
// game manager and the level, which tie these together. Button listeners come last, since those
// that drive the run need the manager. Moving a block up can leave it wiring something that does
// not exist yet.
void BuildProgressScene(eng::Scene& scene, const ModeSceneOptions& options) {
    // An empty path in the options means "look it up"; a caller that passes a directory skips the
    // search.
    const std::filesystem::path assets =
        options.assetsDir.empty() ? eng::FindAssetsDir() : options.assetsDir;
    const std::filesystem::path content =
        options.contentDir.empty() ? eng::FindContentDir() : options.contentDir;
    eng::Engine* engine = eng::Engine::Current();
    // One template's name stands for the whole scenery set, so building the scene again with the
    // same engine does not register it twice. Without a current engine the registration is
    // skipped.
    if (engine && !engine->Templates().Contains("Istoria_Background_0"))
        RegisterSceneryTemplates(engine->Templates(), assets / "scenery");

    // A level file that fails to load does not stop the scene: the error is logged, the assignment
    // never happens, and the list stays empty. That empty list is what ProgressLevel then
    // receives, so code there has to cope with having no levels.
    std::vector<LevelData> levels;
    try {
        levels = LoadLevels(content / "levels" / "levels.json");
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("progress: ") + e.what());
    }

    // Pelko.
    eng::GameObject* hero = scene.CreateObject("Pelko");
    hero->SetTag(std::string(Constants::PlayerTag));
    // The object's origin is at Pelko's feet, so this starts him at y = -1.95, a little above the
    // ground at -2, rather than overlapping it.
    hero->transform().SetPosition({0.0f, kGroundY + 0.05f, 0.0f});
    hero->transform().SetLocalScale(glm::vec3(0.9f));
    auto* arm = hero->AddComponent<eng::Armature>();
    arm->sortingLayer = 5;
    // Play runs only if the rig loaded. Without it the hero still gets his body, collider and
    // runner.
    if (arm->LoadRig(assets / "rigs" / "pelko.json")) arm->Play("Idle", 0);
    auto* body = hero->AddComponent<eng::Rigidbody2D>();
    // Keeps him upright, since contacts with the level would otherwise be able to tip the box
    // over.
    body->SetFreezeRotation(true);
    // The scale is a multiplier on world gravity, so dividing by 9.81 turns the wanted
    // acceleration into that multiplier. With world gravity at 9.81, a kGravity of 19.62 would
    // give a scale of 2.
    body->SetGravityScale(JumpPhysics::kGravity / 9.81f);
    auto* box = hero->AddComponent<eng::BoxCollider2D>(glm::vec2(0.62f, 1.9f));
    // Half the box's height of 1.9, which puts its lower edge on the origin, at the feet. Change
    // the height and this offset together, or he will float or sink.
    box->SetOffset({0.0f, 0.95f});
    box->SetFriction(0.0f);
    eng::GameObject* bubble = scene.CreateObject("ShieldBubble", hero);
    bubble->transform().SetLocalPosition({0.05f, 1.05f, 0.0f});
    // The bubble is a child of the hero, so his scale of 0.9 applies as well: 4.6 becomes 4.14 in
    // the world.
    bubble->transform().SetLocalScale(glm::vec3(4.6f));
    auto* bubbleArt = bubble->AddComponent<eng::Armature>();
    bubbleArt->sortingLayer = 6;
    if (bubbleArt->LoadRig(assets / "rigs" / "progress_shield.json")) bubbleArt->Play("idle", 0);
    bubbleArt->color.a = 0.7f;
    // Hidden until needed; the runner is given this object below as its shieldBubble.
    bubble->SetActive(false);

    // The camera: the same world width on any screen, following Pelko along x.
    eng::GameObject* camObj = scene.CreateObject("Main Camera");
    // Kept inactive while the components are added and their fields set, and switched on once the
    // follower has its camera and target.
    camObj->SetActive(false);
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition({kCameraLead, kCameraY, -10.0f});
    auto* cam = camObj->AddComponent<eng::Camera>();
    // An orthographic size is half the view's height. For a 9:16 view, 7.2 units across means 12.8
    // high and a size of 6.4.
    cam->orthographicSize =
        MatchWidth::OrthographicSize(kSceneWidth, static_cast<float>(eng::kLogicalWidth),
                                     static_cast<float>(eng::kLogicalHeight));
    camObj->AddComponent<MatchWidth>()->sceneWidth = kSceneWidth;
    auto* follow = camObj->AddComponent<CameraController>();
    follow->mainCam = cam;
    follow->target = hero;
    // With y and z locked, the camera stays at kCameraY and -10 while Pelko jumps or falls; only x
    // follows him.
    follow->canMoveY = false;
    follow->canMoveZ = false;
    follow->followLerpValue = 0.25f;
    camObj->SetActive(true);
    // A sky behind everything, fixed to the view.
    eng::GameObject* sky = scene.CreateObject("Sky", camObj);
    auto* snap = sky->AddComponent<ViewPortSnapper>();
    // The position must be set before Snap, which is called at once to place the sky. The camera
    // is already configured and active by this point.
    snap->ViewPortPos = {0.5f, 0.5f, 30.0f};
    snap->Snap();
    auto* skyArt = sky->AddComponent<eng::ShapeRenderer>();
    skyArt->sortingLayer = -40;
    // Far larger than the 7.2 units the view is wide, so its edges stay out of sight.
    skyArt->Add(eng::Shape::Rect({0, 0}, {40, 40}, eng::Hex(0xf2a77a)));
    auto* viewport = camObj->AddComponent<ViewportScreenData>();
    viewport->PlayAreaBoundsOffset = -0.5f;  // a little below the view's edge before a fall counts

    // Added only now, although it belongs to the hero, because it needs the viewport data that
    // sits on the camera.
    auto* runner = hero->AddComponent<ProgressRunner>();
    runner->body = body;
    runner->animator = arm;
    runner->shieldBubble = bubble;
    runner->viewport = viewport;

    // Managers.
    eng::GameObject* managers = scene.CreateObject("Managers");
    AddSoundController(scene, managers);
    managers->AddComponent<ThemeOnStart>();

    // Interface.
    eng::UiCanvas* canvas = eng::UiCanvas::Create(scene, "Canvas", 100);
    canvas->sortingLayer = 100;
    canvas->gameObject().AddComponent<CameraSetter>();
    eng::GameObject& root = canvas->gameObject();
    eng::GameObject* uiObj = scene.CreateObject("Ui_Manager", managers);
    // Stays inactive while the code below fills in its panels, texts and images, and is switched
    // on only after the game manager holds it too.
    uiObj->SetActive(false);
    auto* ui = uiObj->AddComponent<Ui_Manager>();

    // In game: a tap anywhere jumps; the bar shows how far the level has come.
    eng::GameObject* inGame = kit::Node(root, "InGamePanel", Place::Fill());
    ui->inGamePanel = inGame;
    // An invisible image still receives presses because raycastTarget is on. It is the panel's
    // first child, so the bar and its home button, added later, lie over it.
    auto* jumpArea = kit::Node(*inGame, "JumpArea", Place::Fill())->AddComponent<eng::UiImage>();
    jumpArea->color = eng::colors::Clear;
    jumpArea->raycastTarget = true;
    // The listener keeps a handle instead of the raw pointer and tests it on each press, so a
    // press after the runner is gone does nothing. It listens for pointer down, so the jump is
    // requested on touch and not on release.
    eng::Handle<ProgressRunner> run = runner;
    jumpArea->gameObject().AddComponent<eng::UiPressEvents>()->onPointerDown.AddListener(
        [run](glm::vec2) {
            if (run) run->RequestJump();
        });
    eng::UiPanel* bar = kit::Panel(*inGame, "ProgressBar", Place::TopStretch(14, 76, 12),
                                   eng::Color{1, 1, 1, 0.92f}, 22.0f);
    eng::GameObject& b = bar->gameObject();
    eng::UiButton* pause =
        kit::Button(b, "HomeButton", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {56, 56}},
                    pal::Blue, {}, "home");
    // Every panel here marks its home button as the back button. This one restarts the mode, while
    // the other three return to the quiz.
    pause->isBackButton = true;
    ui->currentLevelText = CircleNumber(
        b, "CurrentLevelText", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {76, 0}, {52, 52}}, pal::True);
    // Anchored to both ends of the bar, so the width is relative: the bar's width minus 320,
    // leaving 160 at each end for the badges and icons. A 500-wide bar gives a 180-wide slider.
    ui->sliderBackground = kit::Icon(b, "SliderBackground",
                                     {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-320, 22}}, {});
    ui->sliderBackground->color = eng::Hex(0xd8dde5);
    ui->sliderBackground->radius = 11;
    ui->sliderBackground->preserveAspect = false;
    // Same place and radius as the background, so a full bar covers it exactly; change the two
    // together.
    ui->sliderFilller =
        kit::Icon(b, "SliderFilller", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-320, 22}}, {});
    ui->sliderFilller->color = pal::True;
    ui->sliderFilller->radius = 11;
    ui->sliderFilller->preserveAspect = false;
    // Progress is shown by filling the image horizontally, so its rectangle keeps its size.
    ui->sliderFilller->fillMethod = eng::UiImage::FillMethod::Horizontal;
    ui->nextLevelText = CircleNumber(
        b, "NextLevelText", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-112, 0}, {52, 52}}, pal::Muted);
    ui->nextLevelImage = kit::Icon(b, "NextLevelImage",
                                   {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-60, 2}, {46, 46}}, "levels");
    ui->currentArrowsText =
        kit::Text(b, "CheckpointsText", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-8, 0}, {52, 40}}, "0/0",
                  20, pal::Muted);
    eng::UiPanel* coinsBadge =
        kit::Panel(*inGame, "InGameCoins", {{1, 1}, {1, 1}, {1, 1}, {-14, -100}, {140, 52}},
                   eng::Color{1, 1, 1, 0.9f}, 26.0f);
    // Lets a tap on the badge through to the jump area behind it.
    coinsBadge->raycastTarget = false;
    kit::Icon(coinsBadge->gameObject(), "CoinIcon",
              {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8, 0}, {38, 38}}, "coin");
    ui->InGameCoinsText =
        kit::Text(coinsBadge->gameObject(), "InGameCoinsText",
                  {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-12, 0}, {80, 44}}, "0", 28, pal::Ink);

    // Before a run: the level, how to jump, the start.
    eng::GameObject* startPanel = kit::Node(root, "StartGamePanel", Place::Fill());
    ui->startGamePanel = startPanel;
    eng::UiPanel* top = kit::Panel(*startPanel, "TopBar", Place::TopStretch(12, 78, 12),
                                   eng::Color{1, 1, 1, 0.92f}, 22.0f);
    eng::UiButton* home =
        kit::Button(top->gameObject(), "HomeButton",
                    {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {58, 58}}, pal::Blue, {}, "home");
    home->isBackButton = true;
    home->onClick.AddListener([] { ReturnToQuiz(); });
    kit::Text(top->gameObject(), "Title",
              {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-10, 0}, {250, 50}}, "დონეები", 32,
              pal::Ink, "ProgressMode");
    eng::UiPanel* balance =
        kit::Panel(top->gameObject(), "CoinBalance",
                   {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-8, 0}, {150, 58}}, pal::Card, 26.0f, false);
    kit::Icon(balance->gameObject(), "CoinIcon",
              {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8, 0}, {40, 40}}, "coin");
    ui->MainCoinsText =
        kit::Text(balance->gameObject(), "MainCoinsText",
                  {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-12, 0}, {92, 46}}, "0", 28, pal::Ink);
    ui->MainCoinsText->SetAlignment(eng::TextHAlign::Right, eng::TextVAlign::Middle);
    // Sits on the managers object rather than on the start panel, so hiding that panel does not
    // deactivate it.
    auto* coinsLabel = managers->AddComponent<CoinsLabel>();
    coinsLabel->texts.push_back(ui->MainCoinsText);
    eng::UiPanel* card = kit::Panel(*startPanel, "LevelCard", Place::Top(110, {490, 300}),
                                    eng::Color{1, 1, 1, 0.95f}, 28.0f);
    // The label ends 6 left of the row's centre and the number starts 6 right of it. Right
    // alignment keeps the word next to the number however short its translation is.
    eng::GameObject* levelRow =
        kit::Node(card->gameObject(), "LevelRow", Place::Top(16, {400, 64}));
    kit::Text(*levelRow, "LevelLabel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {-6, 0}, {220, 60}},
              "დონე", 40, pal::Ink, "Level", false)
        ->SetAlignment(eng::TextHAlign::Right, eng::TextVAlign::Middle);
    eng::UiText* levelNumber = kit::Text(*levelRow, "LevelNumber",
                                         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {6, 0}, {160, 60}},
                                         "1", 44, pal::True, {}, false);
    eng::UiText* hint =
        kit::Text(card->gameObject(), "Hint", Place::TopStretch(86, 92, 24),
                  "პელკო თავად გარბის. შეეხე ეკრანს ან დააჭირე Space-ს, რომ გადახტეს!", 22,
                  pal::Ink, "ProgressHint");
    // The text may shrink to size 12, so a longer translation can still fit the fixed height of
    // 92.
    hint->SetBestFit(true, 12);
    // A pad player is told the pad's jump button instead.
    eng::UiText* padHint = kit::Text(card->gameObject(), "PadHint", Place::TopStretch(86, 92, 24),
                                     "პელკო თავად გარბის. დააჭირე A-ს, რომ გადახტეს!", 22, pal::Ink,
                                     "ProgressHintPad");
    padHint->SetBestFit(true, 12);
    // Both hints occupy the same place, so only one should show at a time. Pointer and keyboard
    // share a hint because its text names both the tap and Space.
    auto* jumpHint = card->gameObject().AddComponent<eng::UiInputHint>();
    jumpHint->pointer = jumpHint->keyboard = &hint->gameObject();
    jumpHint->gamepad = &padHint->gameObject();
    eng::UiButton* play = kit::Button(card->gameObject(), "StartButton",
                                      Place::Bottom(22, {300, 96}), pal::True, "Start", "play", 38);
    play->AddShortcut(SDLK_RETURN);
    // The card tells the player to press Space; a first press starts the run.
    play->AddShortcut(SDLK_SPACE);
    play->AddPadShortcut(SDL_CONTROLLER_BUTTON_A);  // the jump button, as Space

    // After a run.
    eng::UiPanel* won = kit::Cover(root, "GameWonPanel", eng::Color{0.04f, 0.08f, 0.06f, 0.6f});
    ui->gameWonPanel = &won->gameObject();
    eng::UiPanel* wonCard = Card(won->gameObject(), "დონე გავლილია!", "LevelComplete", pal::True);
    kit::Icon(wonCard->gameObject(), "Trophy", Place::Top(104, {120, 120}), "trophy");
    CoinsRow(wonCard->gameObject(), Place::Top(236, {300, 64}), ui->GameWonCoinsText);
    eng::UiButton* next =
        kit::Button(wonCard->gameObject(), "NextLevelButton", Place::Bottom(112, {340, 84}),
                    pal::True, "NextLevel", "play", 30);
    next->AddShortcut(SDLK_RETURN);
    eng::UiButton* wonHome =
        kit::Button(wonCard->gameObject(), "HomeButton", Place::Bottom(20, {340, 80}), pal::Blue,
                    "Home", "home", 28);
    wonHome->isBackButton = true;
    wonHome->onClick.AddListener([] { ReturnToQuiz(); });
    // Filled first, then hidden; the Ui_Manager already holds the object and can show it later.
    won->gameObject().SetActive(false);

    // Same layout as the won card, with a restart in place of the next level.
    eng::UiPanel* over = kit::Cover(root, "GameOverPanel", eng::Color{0.1f, 0.04f, 0.04f, 0.6f});
    ui->gameOverPanel = &over->gameObject();
    eng::UiPanel* overCard = Card(over->gameObject(), "ვერ მოახერხე!", "LevelFailed", pal::False);
    kit::Icon(overCard->gameObject(), "Icon", Place::Top(104, {120, 120}), "restart");
    CoinsRow(overCard->gameObject(), Place::Top(236, {300, 64}), ui->GameOverCoinsText);
    eng::UiButton* again =
        kit::Button(overCard->gameObject(), "RestartButton", Place::Bottom(112, {340, 84}),
                    pal::True, "Restart", "restart", 30);
    again->AddShortcut(SDLK_RETURN);
    eng::UiButton* overHome =
        kit::Button(overCard->gameObject(), "HomeButton", Place::Bottom(20, {340, 80}), pal::Blue,
                    "Home", "home", 28);
    overHome->isBackButton = true;
    overHome->onClick.AddListener([] { ReturnToQuiz(); });
    over->gameObject().SetActive(false);

    // The manager and the level.
    eng::GameObject* gmObj = scene.CreateObject("GameManagerInfinitum", managers);
    auto* gm = gmObj->AddComponent<GameManagerInfinitum>();
    gm->ui_Manager = ui;
    // By now the panel, text and image fields are set and the game manager has its reference, so
    // the Ui_Manager becomes active fully wired.
    uiObj->SetActive(true);
    auto* level = gmObj->AddComponent<ProgressLevel>();
    // The list is moved, not copied; the local one must not be used after this.
    level->levels = std::move(levels);
    level->runner = runner;
    level->ui = ui;
    level->cameraController = follow;
    level->manager = gm;
    level->groundY = kGroundY;
    // Called after the levels, runner, interface, camera, manager and ground height are set; a new
    // field that Connect relies on belongs above it.
    level->Connect();
    // The level number on the start card follows every reset.
    eng::Handle<eng::UiText> number = levelNumber;
    // The level is read when the event fires, not when the listener is added, so the card shows
    // the level current at that reset. Until the first one it shows the "1" it was built with.
    gm->OnManagerResetEvent.AddListener([number] {
        if (number) number->SetText(std::to_string(AppData::currentLevel()));
    });

    // The button listeners outlive this function, so each takes its own copy of the handle and
    // checks it before calling the manager.
    eng::Handle<GameManagerInfinitum> mode = gm;
    play->onClick.AddListener([mode] {
        if (mode) mode->StartGame();
    });
    next->onClick.AddListener([mode] {
        if (mode) mode->NextLevel();
    });
    again->onClick.AddListener([mode] {
        if (mode) mode->Restart();
    });
    // In a run, home gives it up and goes back to the start card.
    pause->onClick.AddListener([mode] {
        if (mode) mode->Restart();
    });
}

}  // namespace pelko
