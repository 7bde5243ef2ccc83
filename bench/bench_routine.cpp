#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

namespace {

class Host : public eng::Component {};

eng::Routine Waiter(int& steps) {
    for (;;) {
        ++steps;
        co_await eng::NextFrame{};
    }
}

eng::Routine Once() { co_await eng::NextFrame{}; }

// Starting a routine: coroutine frame, scheduler entry, first run up to its first wait.
void BM_RoutineStart(benchmark::State& state) {
    eng::Engine engine;
    Host* host = engine.GetScene().CreateObject("host")->AddComponent<Host>();
    for (auto _ : state) {
        auto h = host->StartRoutine(Once());
        benchmark::DoNotOptimize(h);
        host->StopRoutine(h);
    }
    engine.Step();
}
BENCHMARK(BM_RoutineStart);

// Resuming: one frame's routine phase with N routines waiting for the next frame.
void BM_RoutineResume(benchmark::State& state) {
    eng::Engine engine;
    Host* host = engine.GetScene().CreateObject("host")->AddComponent<Host>();
    int steps = 0;
    for (int i = 0; i < state.range(0); ++i) host->StartRoutine(Waiter(steps));
    for (auto _ : state) engine.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutineResume)->Arg(1)->Arg(100)->Arg(1000);

// An empty headless frame: the floor under every scene.
void BM_EmptyFrame(benchmark::State& state) {
    eng::Engine engine;
    for (auto _ : state) engine.Step();
}
BENCHMARK(BM_EmptyFrame);

}  // namespace
