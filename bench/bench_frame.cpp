// A whole rendered frame as the game draws one: 10 animated rigs and a screen of Georgian and
// Latin text, on the software renderer at 540 x 960.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/anim/Armature.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/text/AssetsDir.h"
#include "engine/text/TextRenderer.h"

namespace {

// Prefers pelko.json and falls back to sample_blob.json. The error_code overload keeps the check
// from throwing, so a path that cannot be examined counts as absent.
std::filesystem::path HeroRig() {
    auto rigs = eng::FindAssetsDir() / "rigs";
    std::error_code ec;
    return std::filesystem::exists(rigs / "pelko.json", ec) ? rigs / "pelko.json"
                                                            : rigs / "sample_blob.json";
}

void BM_FrameRigsAndText(benchmark::State& state) {
    eng::Engine engine;
    auto& rs = engine.EmplaceSystem<eng::RenderSystem>(eng::RenderOptions{.headless = true});
    eng::Scene& scene = engine.GetScene();
    eng::GameObject* cam = scene.CreateObject("camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<eng::Camera>()->orthographicSize = 5.0f;
    const int rigs = static_cast<int>(state.range(0));
    for (int i = 0; i < rigs; ++i) {
        eng::GameObject* o = scene.CreateObject("rig");
        // Five rigs to a row, rows 2.5 units apart: rig 7 is column 2 of row 1, at x = 0 and y =
        // -1.
        o->transform().SetPosition({-2.0f + (i % 5) * 1.0f, -3.5f + (i / 5) * 2.5f, 0});
        o->transform().SetLocalScale({0.45f, 0.45f, 1});
        auto* arm = o->AddComponent<eng::Armature>();
        arm->LoadRig(HeroRig());
        // A repeat of 0 makes Armature::Play loop without end, so no rig finishes during the run
        // and each frame has fresh poses to compute.
        arm->Play(arm->HasAnimation("walk") ? "walk" : "Idle", 0);
    }
    const char* lines[] = {"სიმართლე თუ ტყუილი? საქართველოს დედაქალაქი თბილისია.",
                           "Simartle tu tyuili? Sakartvelos dedaqalaqi tbilisia.",
                           "ქულა 1250 · მონეტები 35 · სიცოცხლე 3 · დრო 12"};
    for (int i = 0; i < 24; ++i) {
        eng::GameObject* o = scene.CreateObject("text");
        // Lines go down the screen 38 units at a time, from 950 for the first to 76 for the
        // twenty-fourth.
        o->transform().SetPosition({16, 950.0f - i * 38.0f, 0});
        auto* t = o->AddComponent<eng::TextRenderer>();
        t->renderSpace = eng::RenderSpace::Screen;
        t->pivot = {0, 1};
        t->text().SetText(lines[i % 3]);
        t->text().SetBox(508, 0);
        // Sizes cycle through 18, 22 and 26 along with the three strings, while the outline
        // alternates. The six combinations therefore appear four times each in 24 lines.
        t->text().MutableStyle().size = 18 + (i % 3) * 4;
        t->text().MutableStyle().outline = i % 2;
    }
    engine.Step();  // first frame rasterises the text once
    for (auto _ : state) engine.Step();
    // Both counters describe the last frame only, not a sum over the run.
    state.counters["triangles"] = static_cast<double>(rs.lastFrame().triangles);
    state.counters["drawCalls"] = static_cast<double>(rs.lastFrame().drawCalls);
}
BENCHMARK(BM_FrameRigsAndText)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
