// The two modes beside the quiz, headless: one frame of a level-progress run (Pelko running and
// jumping through an authored level) and of a relax game being tapped, each update only and
// drawn by the software renderer. Compare with BM_GameFrame of the same run.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/DataDir.h"
#include "engine/platform/Runtime.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiImage.h"
#include "game/core/AppData.h"
#include "game/scene/ModeScenes.h"
#include "game/ui/RelaxModeHead.h"
#include "game/ui/RelaxModeManager.h"
#include "game/world/GameManagerInfinitum.h"
#include "game/world/ProgressLevel.h"
#include "game/world/ProgressRunner.h"

namespace {

// Returns a runtime with the named mode loaded and two frames already run, so callers can look up
// the scene's objects straight away. The caller owns the runtime and has to keep it alive while it
// uses pointers found in the scene.
std::unique_ptr<eng::Runtime> OpenMode(const char* sceneName, bool draw) {
    eng::RuntimeOptions o = eng::HeadlessRuntimeOptions(draw);
    o.localeFiles.push_back(eng::FindContentDir() / "locale.json");
    auto rt = std::make_unique<eng::Runtime>(o);
    rt->localization().SetCurrentLanguage("Georgian");
    // The default scene gets an empty builder, so the first LoadScene adds no quiz objects and the
    // mode is measured without them.
    rt->engine().SetSceneBuilder([](eng::Scene&) {});
    pelko::RegisterModeScenes(rt->engine());
    rt->engine().LoadScene();
    rt->engine().LoadScene(sceneName);
    rt->engine().RunFrames(2);
    return rt;
}

// Arg: 0 update only, 1 drawn.
void BM_ProgressFrame(benchmark::State& state) {
    // Set before OpenMode, so the level number is already in place when the scene is built.
    pelko::AppData::SetcurrentLevel(3);
    auto rt = OpenMode(pelko::kProgressSceneName, state.range(0) != 0);
    eng::Engine& engine = rt->engine();
    auto* gm = pelko::GameManagerInfinitum::Instance();
    auto* level = engine.GetScene().FindObjectOfType<pelko::ProgressLevel>();
    pelko::ProgressRunner* runner = level->runner.Get();
    auto* events = eng::UiEventSystem::Current();
    gm->StartGame();
    // Half a second of play at 60 frames a second goes by before timing starts.
    engine.RunFrames(30);
    long runs = 1;
    for (auto _ : state) {
        // A run can end while the benchmark is still going. The next one is started with the clock
        // paused, so restarts do not count towards the frame time.
        if (!gm->gameActive) {
            state.PauseTiming();
            gm->Restart();
            gm->StartGame();
            ++runs;
            state.ResumeTiming();
        }
        // The tap is sent before Step, in the same iteration that found the runner on the ground
        // and the level asking for a jump.
        if (runner->grounded() &&
            pelko::ProgressLevel::JumpNow(level->current(), runner->transform().Position().x))
            events->SimulateTap({270.0f, 400.0f});
        engine.Step();
    }
    state.counters["objects"] = static_cast<double>(engine.GetScene().ObjectCount());
    // Starts at 1 for the StartGame before the loop, so a value of 3 means two restarts.
    state.counters["runs"] = static_cast<double>(runs);
    if (rt->render())
        state.counters["triangles"] = static_cast<double>(rt->render()->lastFrame().triangles);
}
BENCHMARK(BM_ProgressFrame)->Arg(0)->Arg(1)->ArgName("drawn")->Unit(benchmark::kMicrosecond);

void BM_RelaxFrame(benchmark::State& state) {
    auto rt = OpenMode(pelko::kRelaxSceneName, state.range(0) != 0);
    eng::Engine& engine = rt->engine();
    auto* relax = engine.GetScene().FindObjectOfType<pelko::RelaxModeManager>();
    // Raised before StartGame so that the round does not run out of time while it is being
    // measured.
    relax->timerDuration = 1e9f;
    relax->StartGame();
    // The centre of the head's image is read once, and every tap goes to that point.
    glm::vec2 at = relax->head->gameObject().GetComponent<eng::UiImage>()->rect().Center();
    auto* events = eng::UiEventSystem::Current();
    long frame = 0;
    for (auto _ : state) {
        if (++frame % 6 == 0) events->SimulateTap(at);  // ten taps a second
        engine.Step();
    }
}
BENCHMARK(BM_RelaxFrame)->Arg(0)->Arg(1)->ArgName("drawn")->Unit(benchmark::kMicrosecond);

}  // namespace
