// A rendered frame on the software renderer at 540 x 960: the cost the headless runs and the
// screenshot tool pay, and a floor for what a window costs.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeRenderer.h"

namespace {

// Fills the scene with a camera and count shapes, cycling through four kinds. Everything derives
// from the index rather than from random numbers, so runs with the same count draw the same scene
// and can be compared.
void BuildScene(eng::Engine& engine, int count) {
    eng::Scene& scene = engine.GetScene();
    eng::GameObject* cam = scene.CreateObject("camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<eng::Camera>()->orthographicSize = 8.0f;
    for (int i = 0; i < count; ++i) {
        eng::GameObject* o = scene.CreateObject("shape");
        // The multipliers scatter neighbouring indices. For i = 3, 111 % 90 is 21, giving x =
        // -2.4, and 159 % 160 is 159, giving y = 7.9. Overall x stays within -4.5 to 4.4 and y
        // within -8 to 7.9.
        float x = static_cast<float>((i * 37) % 90) / 10.0f - 4.5f;
        float y = static_cast<float>((i * 53) % 160) / 10.0f - 8.0f;
        o->transform().SetPosition({x, y, 0});
        auto* r = o->AddComponent<eng::ShapeRenderer>();
        // Seven sorting orders against four shape kinds: creation order is not drawing order, and
        // each order mixes the kinds.
        r->sortingOrder = i % 7;
        // The divisors are the largest remainders, so each channel spans 0 to 1; i = 5 gives red
        // 1, green 0 and blue 5/6.
        eng::Color c = eng::Color((i % 3) / 2.0f, (i % 5) / 4.0f, (i % 7) / 6.0f, 0.9f);
        switch (i % 4) {
            case 0:
                r->Add(eng::Shape::Circle({0, 0}, 0.4f, c));
                break;
            case 1:
                r->Add(eng::Shape::RoundedRect({0, 0}, {1.0f, 0.6f}, 0.15f, c))
                    .WithStroke(eng::colors::Black, 0.04f);
                break;
            case 2:
                r->Add(eng::Shape::Polyline({{-0.5f, 0}, {0, 0.4f}, {0.5f, 0}}, c, 0.08f))
                    .strokeStyle.join = eng::LineJoin::Round;
                break;
            default:
                r->Add(eng::Shape::Ellipse({0, 0}, {0.5f, 0.3f}, c));
                break;
        }
    }
}

// Whole frames: sort, tessellate, rasterise 540 x 960 in software.
void BM_RenderFrameShapes(benchmark::State& state) {
    eng::Engine engine;
    auto& rs = engine.EmplaceSystem<eng::RenderSystem>(eng::RenderOptions{.headless = true});
    BuildScene(engine, static_cast<int>(state.range(0)));
    for (auto _ : state) engine.Step();
    state.counters["triangles"] = static_cast<double>(rs.lastFrame().triangles);
    state.counters["drawCalls"] = static_cast<double>(rs.lastFrame().drawCalls);
    // An item is one shape, so the reported rate is shapes per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RenderFrameShapes)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Tessellation alone (no rasteriser): the CPU share of the frame.
void BM_TessellateShapes(benchmark::State& state) {
    // At 54 pixels a unit, the 540 pixel width covers ten units.
    eng::DrawList dl(nullptr, eng::Affine2::Scale({54, 54}), {540, 960});
    eng::Shape circle = eng::Shape::Circle({0, 0}, 0.5f, eng::colors::Red);
    eng::Shape rounded = eng::Shape::RoundedRect({0, 0}, {1, 0.6f}, 0.15f, eng::colors::Blue)
                             .WithStroke(eng::colors::Black, 0.04f);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            dl.DrawShape(circle);
            dl.DrawShape(rounded);
        }
        // Marks the vertices as used, so that the compiler cannot discard the work that produced
        // them.
        benchmark::DoNotOptimize(dl.pendingVertices().data());
        // Emptied on each pass; otherwise the list would keep growing and later iterations would
        // measure something else.
        dl.Clear();
    }
    // 100 rounds of two shapes make 200 items an iteration.
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_TessellateShapes);

}  // namespace
