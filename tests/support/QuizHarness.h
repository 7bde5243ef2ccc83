#pragma once
// The whole quiz scene on the headless platform, as the scenario tests drive it.
//
//   QuizOptions o;                      // bundled content, Georgian stored
//   auto quiz = OpenQuiz(o);            // runtime, scene, first frame
//   ASSERT_TRUE(quiz.WaitForContent());
//   quiz.ui->GamePlayStart(0);
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/platform/Runtime.h"
#include "game/core/GameData.h"

namespace pelko {
class GameManager;
class UIController;
}  // namespace pelko

namespace pelko::test {

class LoopbackServer;

bool Active(const eng::Handle<eng::GameObject>& o);
std::string ReadFile(const std::filesystem::path& path);
// "file:///…/content/": the bundled documents.
std::string BundledContentBase();
// Serves the files of `dir` at the server's root; a missing file is a 404.
void ServeFolder(LoopbackServer& server, const std::filesystem::path& dir);

struct QuizOptions {
    std::string contentBase;            // empty: the bundled content
    std::string language = "Georgian";  // stored before the scene starts ("" a fresh install)
    std::filesystem::path contentDir;   // the configuration's folder; empty: the bundled one
    std::shared_ptr<GameData> gameData;
    float frameTime = 1.0f / 60.0f;
    std::uint64_t seed = 1;  // the engine's (and so the game's) random seed
    std::filesystem::path dataDir;  // the player data's folder; empty: in memory
    // Runs on the new engine before the scene is built (outside services, for instance).
    std::function<void(eng::Engine&)> beforeScene;
    bool loginAtStart = false;  // the login panel comes up once the language is applied
};

struct Quiz {
    std::unique_ptr<eng::Runtime> runtime;
    GameManager* gm = nullptr;
    UIController* ui = nullptr;

    eng::Engine& engine() { return runtime->engine(); }
    // Steps until the questions are in; a server answers in wall-clock time, so each frame
    // also gives it a moment.
    bool WaitForContent(int maxFrames = 20000);
};

// A tap at the centre of the laid-out button, as a finger or the mouse would, then `settle`
// seconds of play.
void TapCentre(Quiz& quiz, eng::GameObject* button, float settle);

Quiz OpenQuiz(const QuizOptions& options = {});
// A fresh installation (no language stored), half a second in: at the language choice.
Quiz OpenFreshInstall();

}  // namespace pelko::test
