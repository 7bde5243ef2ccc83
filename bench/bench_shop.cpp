// The shop and the achievements: the rebuild that runs at start-up and on every language
// change (the shop's cards, then the achievement list), and a drawn frame of their screens
// against one of the start screen.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/net/NetworkProbe.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Runtime.h"
#include "engine/ui/UiButton.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/meta/AchievementManager.h"
#include "game/meta/ShopManager.h"
#include "game/scene/QuizScene.h"
#include "game/ui/UIController.h"

namespace {

std::unique_ptr<eng::Runtime> MenuRuntime(bool draw) {
    eng::RuntimeOptions o = eng::HeadlessRuntimeOptions(draw);
    std::error_code ec;
    o.http.contentBase =
        "file://" + std::filesystem::weakly_canonical(eng::FindContentDir(), ec).string() + "/";
    o.localeFiles.push_back(eng::FindContentDir() / "locale.json");
    auto rt = std::make_unique<eng::Runtime>(o);
    pelko::AppData::SetCurrentLanguage("Georgian");
    pelko::AppData::SetcurrentMoney(480);
    pelko::QuizSceneOptions options;
    options.probe = std::make_shared<eng::ScriptedNetworkProbe>();
    rt->engine().SetSceneBuilder([options](eng::Scene& s) { pelko::BuildQuizScene(s, options); });
    rt->engine().LoadScene();
    rt->engine().RunUntil(
        [] {
            pelko::GameManager* gm = pelko::FindGameManager();
            return gm && !gm->downloading() && !gm->isInLaunchState();
        },
        60.0f);
    return rt;
}

// Steps 1 and 3 of Initialise: every card and list entry destroyed and built again.
void BM_RefillAndRefreshAchievements(benchmark::State& state) {
    auto rt = MenuRuntime(false);
    pelko::GameManager* gm = pelko::FindGameManager();
    pelko::AchievementManager* achievements = pelko::AchievementManager::Instance();
    for (auto _ : state) {
        gm->shopManager.As<pelko::ShopManager>()->Refill();
        achievements->RefreshAchievementsUI();
        state.PauseTiming();
        rt->engine().Step();  // the old cards go at the end of the frame
        state.ResumeTiming();
    }
    state.counters["cards"] = static_cast<double>(
        gm->shopManager.As<pelko::ShopManager>()->FindTab(pelko::shopTabsTypes::Character)->ItemUIs.size());
}
BENCHMARK(BM_RefillAndRefreshAchievements)->Unit(benchmark::kMicrosecond);

// A drawn frame: 0 the start screen, 1 the shop's characters, 2 the achievements list.
void BM_MetaScreenFrame(benchmark::State& state) {
    auto rt = MenuRuntime(true);
    pelko::UIController* ui = pelko::FindUIController();
    const char* buttons[] = {nullptr, "ShopButton", "AchievementsButton"};
    if (const char* b = buttons[state.range(0)])
        ui->StartTheGamePanel->FindChild(b)->GetComponent<eng::UiButton>()->Click();
    rt->engine().RunSeconds(1.0f);
    for (auto _ : state) rt->engine().Step();
}
BENCHMARK(BM_MetaScreenFrame)->DenseRange(0, 2)->ArgName("screen")->Unit(benchmark::kMicrosecond);

}  // namespace
