// The quiz itself, headless: start-up, content download, frames while walking and in a boss
// fight, the bot's speed and the memory a game takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Time.h"
#include "engine/net/NetworkProbe.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Runtime.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/scene/AutoplayBot.h"
#include "game/scene/QuizScene.h"
#include "game/ui/UIController.h"
#include "tests/support/LoopbackServer.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string BundledBase() {
    std::error_code ec;
    return "file://" + std::filesystem::weakly_canonical(eng::FindContentDir(), ec).string() + "/";
}

std::unique_ptr<eng::Runtime> MakeRuntime(const std::string& base, bool draw) {
    eng::RuntimeOptions o = eng::HeadlessRuntimeOptions(draw);
    o.http.contentBase = base;
    o.localeFiles.push_back(eng::FindContentDir() / "locale.json");
    return std::make_unique<eng::Runtime>(o);
}

void LoadQuiz(eng::Runtime& rt, const std::string& language, bool withBot = false) {
    pelko::AppData::SetCurrentLanguage(language);
    pelko::QuizSceneOptions options;
    options.probe = std::make_shared<eng::ScriptedNetworkProbe>();
    rt.engine().SetSceneBuilder([options, withBot](eng::Scene& s) {
        pelko::BuildQuizScene(s, options);
        if (withBot) {
            auto* bot = s.CreateObject("bot")->AddComponent<pelko::AutoplayBot>();
            bot->settings.games = 3;
            bot->settings.accuracy = 0.85;
            bot->settings.maxLevels = 2;
        }
    });
    rt.engine().LoadScene();
}

bool Ready(pelko::GameManager* gm) {
    return gm && !gm->downloading() && !gm->isInLaunchState();
}

// Process start to the first drawn frame of the menu (a player with a stored language).
void BM_ColdStartToMenuFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto rt = MakeRuntime(BundledBase(), true);
        LoadQuiz(*rt, "Georgian");
        rt->engine().Step();
        benchmark::DoNotOptimize(pelko::FindGameManager());
    }
}
BENCHMARK(BM_ColdStartToMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// One drawn frame of the start screen once the questions are in (what a launch shows first).
void BM_MenuFrame(benchmark::State& state) {
    auto rt = MakeRuntime(BundledBase(), true);
    LoadQuiz(*rt, "Georgian");
    rt->engine().RunUntil([] { return Ready(pelko::FindGameManager()); }, 60.0f);
    rt->engine().RunSeconds(1.0f);
    for (auto _ : state) rt->engine().Step();
    state.counters["triangles"] = static_cast<double>(rt->render()->lastFrame().triangles);
    state.counters["draw_calls"] = static_cast<double>(rt->render()->lastFrame().drawCalls);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// From choosing a language to every document parsed and in place (18 requests).
void ContentReady(benchmark::State& state, const std::string& base) {
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = MakeRuntime(base, false);
        LoadQuiz(*rt, "");
        rt->engine().Step();
        pelko::UIController* ui = pelko::FindUIController();
        state.ResumeTiming();
        ui->OnLanguageChange("Georgian");
        // Bounded by the clock, not by frames: headless frames take microseconds, and a server
        // answers in its own time.
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        int n = 0;
        while (!Ready(pelko::FindGameManager()) && Clock::now() < deadline) {
            rt->engine().Step();
            ++n;
        }
        frames += n;
        if (!Ready(pelko::FindGameManager())) {
            state.SkipWithError("the questions never arrived");
            return;
        }
    }
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
}
void BM_LanguageToContentBundled(benchmark::State& state) {
    ContentReady(state, BundledBase());
}
BENCHMARK(BM_LanguageToContentBundled)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LanguageToContentLoopback(benchmark::State& state) {
    pelko::test::LoopbackServer server;
    server.Mount("/content", eng::FindContentDir().string());
    if (!server.Start()) {
        state.SkipWithError("no loopback server");
        return;
    }
    ContentReady(state, server.Url("/content/"));
}
BENCHMARK(BM_LanguageToContentLoopback)->Unit(benchmark::kMillisecond)->Iterations(5);

// One frame of play: arg 0 walking, 1 in the boss fight; second arg 0 update only, 1 drawn.
void BM_GameFrame(benchmark::State& state) {
    const bool boss = state.range(0) != 0;
    const bool draw = state.range(1) != 0;
    auto rt = MakeRuntime(BundledBase(), draw);
    LoadQuiz(*rt, "Georgian");
    rt->engine().RunUntil([] { return Ready(pelko::FindGameManager()); }, 60.0f);
    pelko::GameManager* gm = pelko::FindGameManager();
    pelko::UIController* ui = pelko::FindUIController();
    // The boss comes early here: the frames before it are not what is measured. Walking, it
    // never comes, however many frames the measurement takes.
    gm->gameData->delayBeforeBossFight = boss ? 5.0f : 1e9f;
    ui->GameSelect();
    ui->GamePlayStart(1);
    auto answer = [gm, ui] {
        if (ui->QuestionDisplayPanel && ui->QuestionDisplayPanel->activeInHierarchy())
            ui->AnswerQuestionGM(gm->currentQuestion()->Answer);
    };
    if (boss)
        rt->engine().RunUntil(
            [&] {
                answer();
                return gm->isBossFight();
            },
            400.0f);
    else
        rt->engine().RunSeconds(1.0f);
    for (auto _ : state) {
        answer();
        rt->engine().Step();
    }
    state.counters["boss_fight"] = gm->isBossFight() ? 1 : 0;
    if (draw)
        state.counters["triangles"] = static_cast<double>(rt->render()->lastFrame().triangles);
}
BENCHMARK(BM_GameFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"boss", "drawn"})
    ->Unit(benchmark::kMicrosecond);

long PeakRssKb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmHWM:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

// The bot through three games: simulated seconds per wall second, and the memory peak.
void BM_AutoplaySpeed(benchmark::State& state) {
    double sim = 0, wall = 0;
    for (auto _ : state) {
        auto rt = MakeRuntime(BundledBase(), false);
        LoadQuiz(*rt, "Georgian", true);
        auto start = Clock::now();
        pelko::AutoplayBot* bot = nullptr;
        while (!(bot && bot->done()) && eng::Time::GameTimeExact() < 20000.0) {
            rt->engine().Step();
            if (!bot) bot = rt->engine().GetScene().FindObjectOfType<pelko::AutoplayBot>();
        }
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        sim += bot ? bot->totals().simSeconds : 0.0;
    }
    state.counters["sim_per_wall_second"] = wall > 0 ? sim / wall : 0;
    state.counters["peak_rss_mb"] = static_cast<double>(PeakRssKb()) / 1024.0;
}
BENCHMARK(BM_AutoplaySpeed)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
