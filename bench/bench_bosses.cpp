// One frame of each boss's fight (its question open) and of its ending (from the wrong answer
// to the game-over screen), update only and update plus the software render at 540 x 960 (read
// back, the same for every boss; the way there is not drawn). The fight of Smegol is the
// yardstick the others are read against.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/net/NetworkProbe.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Runtime.h"
#include "engine/render/RenderSystem.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/scene/QuizScene.h"
#include "game/ui/UIController.h"

namespace {

struct BenchBoss {
    const char* name;
    pelko::GameSubjectType subject;
};

constexpr BenchBoss kBosses[] = {
    {"Smegol", pelko::GameSubjectType::ABSURDI},
    {"Alien", pelko::GameSubjectType::MECNIEREBA},
    {"Corona", pelko::GameSubjectType::JANDACVA},
    {"DrEvil", pelko::GameSubjectType::AMERIKEBI},
    {"Terminator", pelko::GameSubjectType::KIBER_USAFRTXOEBA},
    {"Brakov", pelko::GameSubjectType::ISTORIA},
    {"Zemlar", pelko::GameSubjectType::EVROPEBI},
    {"Gorvat", pelko::GameSubjectType::POLITIKA},
    {"Quorlin", pelko::GameSubjectType::EKONOMIKA},
};

bool Active(const eng::Handle<eng::GameObject>& o) {
    return o && o->activeInHierarchy();
}

class BossFight {
public:
    BossFight(const BenchBoss& boss, bool draw) : boss_(boss), draw_(draw) {
        eng::RuntimeOptions o = eng::HeadlessRuntimeOptions(false);
        std::error_code ec;
        o.http.contentBase =
            "file://" + std::filesystem::weakly_canonical(eng::FindContentDir(), ec).string() + "/";
        o.localeFiles.push_back(eng::FindContentDir() / "locale.json");
        rt_ = std::make_unique<eng::Runtime>(o);
        pelko::AppData::SetCurrentLanguage("Georgian");
        pelko::QuizSceneOptions options;
        options.probe = std::make_shared<eng::ScriptedNetworkProbe>();
        rt_->engine().SetSceneBuilder(
            [options](eng::Scene& s) { pelko::BuildQuizScene(s, options); });
        rt_->engine().LoadScene();
        rt_->engine().RunUntil(
            [] {
                auto* gm = pelko::FindGameManager();
                return gm && !gm->downloading() && !gm->isInLaunchState();
            },
            60.0f);
        gm_ = pelko::FindGameManager();
        ui_ = pelko::FindUIController();
        // The boss early, its question open for as long as the measurement takes.
        gm_->gameData->delayBeforeBossFight = 5.0f;
        gm_->gameData->bossQuestinTimerDuration = 1000000;
        gm_->gameData->categories.At(boss.subject).Bosses = {pelko::TemplateRef{boss.name}};
    }

    // A new game up to the boss's question.
    bool ToQuestion() {
        if (Active(ui_->gameOverPanel) || gm_->gameActive()) gm_->ResetManager();
        ui_->GameSelect();
        ui_->GamePlayStart(static_cast<int>(boss_.subject));
        return rt_->engine().RunUntil(
            [this] {
                if (Active(ui_->QuestionDisplayPanel) && gm_->currentQuestion())
                    ui_->AnswerQuestionGM(gm_->currentQuestion()->Answer);
                return Active(ui_->BossQuestionDisplayPanel) &&
                       ui_->BossQuestionAnswers[0].AnswerButton->interactable();
            },
            400.0f);
    }
    void AnswerWrongly() {
        for (std::size_t i = 0; i < 4; ++i)
            if (ui_->answerOrder()[i] != 0) {
                ui_->BossQuestionAnswers[i].AnswerButton->Click();
                return;
            }
    }
    bool Over() const { return Active(ui_->gameOverPanel); }
    void Step() {
        rt_->engine().Step();
        if (draw_ && rt_->render()) benchmark::DoNotOptimize(rt_->render()->RenderToSurface());
    }
    // Undrawn frames, so that the few drawn ones a slow render allows sample the whole ending.
    void Skip(int frames) {
        for (int i = 0; i < frames && !Over(); ++i) rt_->engine().Step();
    }
    bool drawn() const { return draw_; }

private:
    BenchBoss boss_;
    bool draw_ = false;
    std::unique_ptr<eng::Runtime> rt_;
    pelko::GameManager* gm_ = nullptr;
    pelko::UIController* ui_ = nullptr;
};

// Args: boss (kBosses index), phase (0 the fight, 1 the ending), drawn (0, 1).
void BM_BossFrame(benchmark::State& state) {
    const BenchBoss& boss = kBosses[state.range(0)];
    const bool ending = state.range(1) != 0;
    BossFight fight(boss, state.range(2) != 0);
    if (!fight.ToQuestion()) {
        state.SkipWithError("the boss never asked its question");
        return;
    }
    if (ending) fight.AnswerWrongly();
    for (auto _ : state) {
        fight.Step();
        if (fight.drawn()) {
            state.PauseTiming();
            fight.Skip(12);
            state.ResumeTiming();
        }
        if (ending && fight.Over()) {
            // Again from the question: only the ending's frames count.
            state.PauseTiming();
            if (!fight.ToQuestion()) {
                state.SkipWithError("the boss never asked its question again");
                return;
            }
            fight.AnswerWrongly();
            state.ResumeTiming();
        }
    }
    state.SetLabel(std::string(boss.name) + (ending ? " ending" : " fight"));
}
BENCHMARK(BM_BossFrame)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1}, {0, 1}})
    ->ArgNames({"boss", "ending", "drawn"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
