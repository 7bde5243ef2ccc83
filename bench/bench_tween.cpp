#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"

namespace {

using eng::Engine;
using eng::GameObject;
using eng::LoopType;
using eng::TweenManager;

// One tween step over N active move tweens (endless yoyo, so none ends during the run).
void BM_TweenStepMoves(benchmark::State& state) {
    Engine engine;
    auto& tweens = engine.EmplaceSystem<TweenManager>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* o = engine.GetScene().CreateObject("o");
        eng::Tweens::Move(o, glm::vec3(static_cast<float>(i), 5.0f, 0.0f), 1.0f)
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) tweens.Advance(1.0f / 60.0f, 1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenStepMoves)->Arg(1000);

// Starting one move tween with an ease and a completion callback.
void BM_TweenStart(benchmark::State& state) {
    Engine engine;
    auto& tweens = engine.EmplaceSystem<TweenManager>();
    GameObject* o = engine.GetScene().CreateObject("o");
    int started = 0;
    for (auto _ : state) {
        eng::Tweens::Move(o, glm::vec3(1.0f, 2.0f, 0.0f), 0.5f)
            .SetEase(eng::Ease::Linear)
            .OnComplete([&started] { ++started; });
        if (++started % 1024 == 0) {
            state.PauseTiming();
            tweens.KillAll();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_TweenStart);

}  // namespace
