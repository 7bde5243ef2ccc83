#pragma once
// The two modes beside the quiz, each a scene of its own: the relax tapping mode and the
// level-progress mode. The quiz scene registers them; their home buttons load the quiz again.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiText.h"
#include "game/core/AppData.h"

namespace pelko {

inline constexpr const char* kRelaxSceneName = "relax";
inline constexpr const char* kProgressSceneName = "progress";

struct ModeSceneOptions {
    std::filesystem::path contentDir;  // content/levels; empty: the bundled content/
    std::filesystem::path assetsDir;   // rigs, scenery, icons; empty: the bundled assets/
};

// Adds both scenes to the engine (again: the builders are replaced).
void RegisterModeScenes(eng::Engine& engine, const ModeSceneOptions& options = {});

void BuildRelaxScene(eng::Scene& scene, const ModeSceneOptions& options = {});
void BuildProgressScene(eng::Scene& scene, const ModeSceneOptions& options = {});

// The start screen's buttons into the two modes, along the foot of the quiz's start panel.
void AddModeButtons(eng::GameObject& startPanel);

// Back to the quiz's menu at the end of this frame.
void ReturnToQuiz();

// Shows the stored coin balance in its texts and keeps them fresh while it lives.
class CoinsLabel : public eng::Component, public ICoinsView {
public:
    std::vector<eng::Handle<eng::UiText>> texts;
    void Awake() override;
    void Start() override { RefreshCoinsUI(); }
    void OnDestroy() override;
    void RefreshCoinsUI() override;
};

// Starts the scene's background theme when the scene starts.
class ThemeOnStart : public eng::Component {
public:
    std::string clip = "mainThemeDefault";
    void Start() override;
};

// The sound controller of a mode's scene, with its four sources and every clip.
void AddSoundController(eng::Scene& scene, eng::GameObject* parent);

}  // namespace pelko
