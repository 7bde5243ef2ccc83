/*
 * Measures what the game's sounds cost: loading and synthesising the whole set, synthesising it on
 * a single thread, and mixing frames with a fixed number of voices. The first two work from the
 * recipes in the sounds folder, while the mixing benchmark takes two clips from the shared library
 * and advances the audio system by hand.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/core/Engine.h"

namespace {

const std::filesystem::path kSoundsDir = std::filesystem::path(PELKO_SOURCE_DIR) / "assets/sounds";

// What start-up pays: read every recipe and synthesise every clip (on the library's threads).
void BM_StartupSynthesisAllSounds(benchmark::State& state) {
    double seconds = 0.0;
    std::size_t clips = 0;
    for (auto _ : state) {
        auto lib = eng::SoundLibrary::Load(kSoundsDir);
        seconds += lib->SynthesisSeconds();
        clips = lib->Size();
        benchmark::DoNotOptimize(lib);
    }
    state.counters["clips"] = static_cast<double>(clips);
    // Averages the library's own timing per load: 0.6 s summed over 3 iterations gives 200 ms.
    state.counters["synth_ms"] = 1000.0 * seconds / static_cast<double>(state.iterations());
}
// Wall-clock time is used because the work runs on other threads, which the main thread's CPU time
// would miss.
BENCHMARK(BM_StartupSynthesisAllSounds)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same work on one thread: the CPU time the sounds cost.
void BM_SynthesisAllSoundsOneThread(benchmark::State& state) {
    // Recipes are parsed before the timed loop, so only synthesis is measured.
    std::vector<eng::synth::Recipe> recipes;
    for (const auto& entry : std::filesystem::directory_iterator(kSoundsDir)) {
        if (entry.path().extension() != ".json") continue;
        auto file = eng::ParseSoundFile(entry.path());
        for (auto& r : file.recipes) recipes.push_back(std::move(r));
    }
    double audioSeconds = 0.0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the length of one full set, not a sum over
        // iterations.
        audioSeconds = 0.0;
        for (const auto& r : recipes) {
            auto clip = eng::synth::Synthesize(r);
            audioSeconds += clip->length();
            benchmark::DoNotOptimize(clip);
        }
    }
    state.counters["audio_s"] = audioSeconds;
}
BENCHMARK(BM_SynthesisAllSoundsOneThread)->Unit(benchmark::kMillisecond);

// One frame of mixing (1/60 s) with N voices sounding.
void BM_MixFrame(benchmark::State& state) {
    eng::Engine engine;
    auto& audio =
        engine.EmplaceSystem<eng::AudioSystem>(eng::AudioOptions{.mode = eng::AudioMode::Null});
    auto lib = eng::SoundLibrary::Shared(kSoundsDir);
    auto* source = engine.GetScene().CreateObject("s")->AddComponent<eng::AudioSource>();
    source->SetClip(lib->Find("mainThemeDefault"));
    source->SetLoop(true);
    source->Play();
    auto shot = lib->Find("BrakovPlane");
    // Starts at 1 because the looping theme is the first voice: for 8 voices, 7 one-shots are
    // added.
    for (int i = 1; i < state.range(0); ++i) source->PlayOneShot(shot);
    for (auto _ : state) {
        audio.Advance(1.0 / 60.0);
        // One-shots run out as time advances; they are topped up with the clock paused, so each
        // frame starts with at least N voices.
        if (audio.VoiceCount() < static_cast<std::size_t>(state.range(0))) {
            state.PauseTiming();
            while (audio.VoiceCount() < static_cast<std::size_t>(state.range(0)))
                source->PlayOneShot(shot);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_MixFrame)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
