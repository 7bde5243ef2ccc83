// The relax and level-progress modes' screens for `--screenshot`: each opens the quiz, goes into
// the mode's scene the way its start-screen button does, and plays it to the state it shows.
#include <cctype>
#include <string>

#include "Screens.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/NetworkProbe.h"
#include "engine/render/Input.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiImage.h"
#include "game/core/AppData.h"
#include "game/scene/ModeScenes.h"
#include "game/scene/QuizScene.h"
#include "game/ui/RelaxModeHead.h"
#include "game/ui/RelaxModeManager.h"
#include "game/world/GameManagerInfinitum.h"
#include "game/world/ProgressLevel.h"
#include "game/world/ProgressRunner.h"
#include "game/world/Ui_Manager.h"

namespace pelko {
namespace {

// The mode's scene with `language` current, the quiz registered as the scene to go back to.
bool OpenMode(ScreenContext& ctx, const char* sceneName) {
    // An empty language means Georgian. A name the localization does not accept ends the screen
    // with an error instead of showing it in some other language.
    std::string language = ctx.language.empty() ? std::string("Georgian") : ctx.language;
    if (!ctx.runtime.localization().SetCurrentLanguage(language)) {
        eng::Log::Error("screens: unknown language '" + language + "'");
        return false;
    }
    // The choice is stored in the game's own data as well, so the localization and the game agree
    // on the language before a scene is built.
    AppData::SetCurrentLanguage(language);
    eng::Engine& engine = ctx.runtime.engine();
    QuizSceneOptions options;
    // The probe is scripted, so the quiz scene does not depend on whether this machine is online.
    options.probe = std::make_shared<eng::ScriptedNetworkProbe>();
    // The builder is kept by the engine and can run after this function has returned, so it holds
    // its own copy of the options; a reference would be left dangling.
    engine.SetSceneBuilder([options](eng::Scene& scene) { BuildQuizScene(scene, options); });
    RegisterModeScenes(engine);
    if (!engine.LoadScene(sceneName)) return false;
    // Two frames run before the name is compared, so a scene that sends the player elsewhere as it
    // starts is reported as a failure and not photographed as the wrong screen.
    engine.Step();
    engine.Step();
    return engine.CurrentSceneName() == sceneName;
}

// Searches the current scene on each call, so the pointer belongs to the scene that is loaded now;
// fetch it again after a scene change.
RelaxModeManager* Relax(ScreenContext& ctx) {
    return ctx.runtime.engine().GetScene().FindObjectOfType<RelaxModeManager>();
}

// Starts a relax game with the start button and taps the head `taps` times.
bool PlayRelax(ScreenContext& ctx, int taps, float secondsAfter) {
    if (!OpenMode(ctx, kRelaxSceneName)) return false;
    eng::Engine& engine = ctx.runtime.engine();
    eng::Scene& scene = engine.GetScene();
    auto* start = scene.Find("StartButton");
    RelaxModeManager* relax = Relax(ctx);
    // The pieces are checked before the first click, so a scene that lacks one fails this screen
    // cleanly.
    if (!start || !relax || !relax->head) return false;
    start->GetComponent<eng::UiButton>()->Click();
    auto* events = eng::UiEventSystem::Current();
    glm::vec2 at = relax->head->gameObject().GetComponent<eng::UiImage>()->rect().Center();
    for (int i = 0; i < taps; ++i) {
        // The taps move about the centre: x goes through -40, 0, 40 and y alternates between 0 and
        // 30, which gives six different spots before the pattern repeats. The first three are
        // (-40, 0), (0, 30) and (40, 0).
        events->SimulateTap(at + glm::vec2((i % 3 - 1) * 40.0f, (i % 2) * 30.0f));
        // A few frames between taps let each one be handled by itself and give what it set off
        // time to move before the next.
        engine.RunFrames(4);
    }
    engine.RunSeconds(secondsAfter);
    // Either state proves that the start button worked. A long series of taps may use up the
    // timer, so a game that is already over counts too.
    return relax->gameRunning() || relax->gameOverPanel->activeSelf();
}

ProgressLevel* Level(ScreenContext& ctx) {
    return ctx.runtime.engine().GetScene().FindObjectOfType<ProgressLevel>();
}

// Starts the stored level with its start button and plays it with taps on the screen; with
// `toTheEnd` false it stops `seconds` in, else when the run is over. `crash` lets the first
// obstacle through.
bool PlayLevel(ScreenContext& ctx, float seconds, bool toTheEnd, bool crash, float untilX = -1.0f) {
    // One of three goals ends the run: a position when untilX is not negative, else the end of the
    // run when toTheEnd is set, else the given seconds. The result is false when the goal is not
    // reached within the time limit.
    if (!OpenMode(ctx, kProgressSceneName)) return false;
    eng::Engine& engine = ctx.runtime.engine();
    ProgressLevel* level = Level(ctx);
    GameManagerInfinitum* gm = GameManagerInfinitum::Instance();
    if (!level || !gm || !level->runner) return false;
    engine.GetScene().Find("StartButton")->GetComponent<eng::UiButton>()->Click();
    // The click has to take effect before the polling below starts. With gameActive still false, a
    // run to the end would be taken for finished at the first check.
    engine.Step();
    ProgressRunner* runner = level->runner.Get();
    auto* events = eng::UiEventSystem::Current();
    bool ok = engine.RunUntil(
        [&] {
            // An inactive game is the goal of a run to the end. For the other goals it means the
            // run ended too early, so the condition stays false until the limit makes the screen
            // fail.
            if (!gm->gameActive) return toTheEnd;
            const float x = runner->transform().Position().x;
            // Plays as a careful player would: it taps only on the ground and only where the level
            // says a jump is due. With crash set no tap is made, so the runner meets the first
            // obstacle.
            if (!crash && runner->grounded() && ProgressLevel::JumpNow(level->current(), x))
                events->SimulateTap({270, 420});
            // A position takes precedence over the seconds, so a caller that gives untilX can pass
            // 0 for them.
            if (untilX >= 0.0f) return x >= untilX;
            return !toTheEnd && eng::Time::GameTimeExact() > seconds;
        },
        toTheEnd || untilX >= 0.0f ? 200.0f : seconds + 1.0f);
    return ok;
}

}  // namespace

void AddModeScreens(std::vector<ScreenDef>& screens) {
    screens.push_back({"relax-start", "the relax mode before a game: the head and its blobs",
                       [](ScreenContext& ctx) { return OpenMode(ctx, kRelaxSceneName); }, 0.5f});
    // The head in the look of each character a player can wear.
    for (const char* skin : {"Nino", "Fekhburteli", "Babua", "Mecnieri", "Roboti", "Astronavti"}) {
        std::string name = std::string("relax-") + skin;
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char can hold.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        screens.push_back({name, std::string("the relax head of a player who wears ") + skin,
                           [skin](ScreenContext& ctx) {
                               // The character is put on before the scene opens, so the head is
                               // built with it. Capturing the bare pointer is fine because it
                               // points to a string literal, which lives as long as the program.
                               return WearCharacter(std::string("Pelko_") + skin) &&
                                      OpenMode(ctx, kRelaxSceneName);
                           },
                           0.5f});
    }
    screens.push_back({"relax", "a relax game under way: blobs flying off the tapped head",
                       [](ScreenContext& ctx) { return PlayRelax(ctx, 12, 0.0f); }, 0.15f});
    screens.push_back({"relax-over", "the relax game-over panel with the coins earned",
                       [](ScreenContext& ctx) {
                           if (!PlayRelax(ctx, 17, 0.0f)) return false;
                           RelaxModeManager* relax = Relax(ctx);
                           // Waits out the game's own timer with two seconds to spare, so a
                           // changed timerDuration needs no change here.
                           return ctx.runtime.engine().RunUntil(
                               [relax] { return relax->gameOverPanel->activeSelf(); },
                               relax->timerDuration + 2.0f);
                       },
                       0.6f});
    screens.push_back({"progress-start", "the level-progress mode before a run: the level card",
                       [](ScreenContext& ctx) { return OpenMode(ctx, kProgressSceneName); }, 0.6f});
    // What the cards say after a controller was used: the pad's button, not a tap or Space.
    screens.push_back({"relax-start-pad", "the relax mode's card for a game-controller player",
                       [](ScreenContext& ctx) {
                           // Set before the scene opens, so the card already finds the gamepad as
                           // the last device when it writes its hint.
                           eng::Input::SetLastDevice(eng::InputDevice::Gamepad);
                           return OpenMode(ctx, kRelaxSceneName);
                       },
                       0.5f});
    screens.push_back({"progress-start-pad", "the level card for a game-controller player",
                       [](ScreenContext& ctx) {
                           eng::Input::SetLastDevice(eng::InputDevice::Gamepad);
                           return OpenMode(ctx, kProgressSceneName);
                       },
                       0.6f});
    screens.push_back({"progress-play", "a level under way: Pelko jumping, the progress bar",
                       [](ScreenContext& ctx) {
                           // The level is stored before PlayLevel, which opens the scene and
                           // starts whichever level is stored.
                           AppData::SetcurrentLevel(3);
                           return PlayLevel(ctx, 7.3f, false, false);
                       },
                       0.0f});
    screens.push_back({"progress-pit", "a level under way: Pelko leaping over a pit",
                       [](ScreenContext& ctx) {
                           AppData::SetcurrentLevel(1);
                           // Stops by position, not time: the shot is taken at the first check
                           // where the runner's x is 29.6 or more, and the 0 seconds are not used.
                           return PlayLevel(ctx, 0.0f, false, false, 29.6f);
                       },
                       0.0f});
    screens.push_back({"progress-won", "a level won: the coins it paid and the next level",
                       [](ScreenContext& ctx) {
                           // A true result from PlayLevel says only that the run ended; the
                           // runner's crashed flag tells a win from a collision.
                           return PlayLevel(ctx, 0.0f, true, false) &&
                                  Level(ctx)->runner->crashed() == false;
                       },
                       0.8f});
    screens.push_back({"progress-over", "a run ended by an obstacle",
                       [](ScreenContext& ctx) { return PlayLevel(ctx, 0.0f, true, true); }, 1.2f});
}

}  // namespace pelko
