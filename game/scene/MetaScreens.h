#pragma once
// The screens around the quiz: the shop, the achievements list with its unlock message, and
// the settings, with their buttons on the start screen.
#include <filesystem>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace pelko {

class GameManager;
class UIController;

// The card and dot templates of the shop and the achievement list.
void RegisterMetaTemplates(eng::TemplateLibrary& lib);

// Builds the screens on the canvas `root` and their managers under `managers`, wires them to
// the game manager and adds their buttons to the start screen. Returns the panels that cover
// the start screen while open.
// The achievements come from `contentDir`/achievements.json.
std::vector<eng::GameObject*> BuildMetaScreens(eng::GameObject& root, eng::GameObject& managers,
                                               UIController& ui, GameManager& gm,
                                               const std::filesystem::path& contentDir);

}  // namespace pelko
