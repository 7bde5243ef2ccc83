/*
 * Builds a headless quiz scene for a test, feeds it content from disk or from a loopback server,
 * and drives it with simulated taps and stepped frames. OpenQuiz sets up the runtime, the language
 * and the scene options in that order and steps one frame before it looks up the two controllers.
 * WaitForContent and TapCentre then advance that same engine.
 */
#include "tests/support/QuizHarness.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/net/NetworkProbe.h"
#include "engine/platform/DataDir.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiEventSystem.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/scene/QuizScene.h"
#include "game/ui/UIController.h"
#include "tests/support/LoopbackServer.h"

namespace pelko::test {

bool Active(const eng::Handle<eng::GameObject>& o) {
    return o && o->activeInHierarchy();
}

// A failed ASSERT returns from this function only, so the calling test carries on unless it checks
// for a fatal failure itself.
void TapCentre(Quiz& quiz, eng::GameObject* button, float settle) {
    ASSERT_TRUE(button) << "no such button";
    auto* el = button->GetComponent<eng::UiElement>();
    ASSERT_TRUE(el);
    auto* input = eng::UiEventSystem::Current();
    ASSERT_TRUE(input);
    input->SimulateTap(el->rect().Center());
    quiz.engine().RunSeconds(settle);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string BundledContentBase() {
    std::error_code ec;
    return "file://" + std::filesystem::weakly_canonical(eng::FindContentDir(), ec).string() + "/";
}

void ServeFolder(LoopbackServer& server, const std::filesystem::path& dir) {
    // matches[1] has no leading slash, so "/questions/a.json" becomes dir / "questions/a.json"; an
    // absolute right-hand side would replace dir. The handler outlives this call, hence the copy
    // of dir.
    server.Get(R"(/(.+))", [dir](const httplib::Request& req, httplib::Response& res) {
        std::filesystem::path file = dir / req.matches[1].str();
        if (!std::filesystem::is_regular_file(file)) {
            res.status = 404;
            return;
        }
        res.set_content(ReadFile(file), "application/json");
    });
}

// With the default 20000 frames the 200 microsecond sleeps alone add up to at least 4 seconds
// before this gives up with false.
bool Quiz::WaitForContent(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (!gm->downloading() && !gm->isInLaunchState()) return true;
        runtime->engine().Step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

Quiz OpenQuiz(const QuizOptions& options) {
    eng::RuntimeOptions o = eng::HeadlessRuntimeOptions();
    o.engine.fixedFrameTime = options.frameTime;
    o.engine.seed = options.seed;
    o.dataDir = options.dataDir;
    o.http.contentBase = options.contentBase.empty() ? BundledContentBase() : options.contentBase;
    o.localeFiles.push_back(eng::FindContentDir() / "locale.json");
    Quiz quiz;
    quiz.runtime = std::make_unique<eng::Runtime>(o);
    AppData::SetCurrentLanguage(options.language);
    QuizSceneOptions scene;
    scene.contentDir = options.contentDir;
    scene.gameData = options.gameData;
    scene.probe = std::make_shared<eng::ScriptedNetworkProbe>();
    scene.loginAtStart = options.loginAtStart;
    if (options.beforeScene) options.beforeScene(quiz.runtime->engine());
    // The builder gets its own copy of the scene options, so it holds nothing that dies with this
    // function.
    quiz.runtime->engine().SetSceneBuilder([scene](eng::Scene& s) { BuildQuizScene(s, scene); });
    quiz.runtime->engine().LoadScene();
    quiz.runtime->engine().Step();
    quiz.gm = FindGameManager();
    quiz.ui = FindUIController();
    return quiz;
}

Quiz OpenFreshInstall() {
    QuizOptions o;
    o.language = "";
    Quiz quiz = OpenQuiz(o);
    // About 30 frames at the default step of 1/60 s.
    quiz.engine().RunSeconds(0.5f);
    return quiz;
}

}  // namespace pelko::test
