#pragma once
// The screens `pelko --screenshot FILE --screen NAME` can render: each builds its scene in a
// running runtime and drives it to the state it shows.
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Runtime.h"
#include "game/scene/QuizScene.h"

namespace pelko {

struct ScreenContext {
    eng::Runtime& runtime;
    std::string language;  // "" the screen's default
};

struct ScreenDef {
    std::string name;
    std::string description;
    // Builds and drives the scene; false (with the reason logged) when the screen cannot be
    // reached.
    std::function<bool(ScreenContext&)> show;
    // Seconds of game time to run afterwards so tweens and animations settle.
    float settleSeconds = 1.0f;
};

const std::vector<ScreenDef>& AllScreens();
const ScreenDef* FindScreen(const std::string& name);

void AddQuizScreens(std::vector<ScreenDef>& screens);

// The language a screen is shown in: the one asked for, else Georgian.
std::string ScreenLanguage(const ScreenContext& ctx);
// Starts the quiz scene with `language` stored ("" a fresh installation) and, unless `options`
// names one, a connectivity probe that always answers; false for an unknown language.
bool OpenQuiz(ScreenContext& ctx, const std::string& language, QuizSceneOptions options = {});
// The quiz's start screen in the screen's language, run until every document is in.
bool OpenMenu(ScreenContext& ctx, QuizSceneOptions options = {});
void AddShopScreens(std::vector<ScreenDef>& screens);
void AddOnlineScreens(std::vector<ScreenDef>& screens);
void AddBossScreens(std::vector<ScreenDef>& screens);
void AddFeelScreens(std::vector<ScreenDef>& screens);
void AddModeScreens(std::vector<ScreenDef>& screens);

// Stores `templateName` (a shop character, "Pelko_Nino") as bought and worn, as the shop would;
// false when the bundled shop has no such character.
bool WearCharacter(const std::string& templateName);

// The runtime's own showcase: text, widgets, a rig in motion, vector shapes.
void BuildGalleryScene(eng::Scene& scene);

}  // namespace pelko
