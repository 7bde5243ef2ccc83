#pragma once
// A small parametric synthesiser. Effects are layers of oscillators (sine, square, saw,
// triangle, noise) with an ADSR envelope, pitch slides, vibrato, tremolo, one-pole filters,
// drive and an echo; themes are a step sequencer playing instruments made of the same layers.
// Rendering is deterministic: the same recipe gives the same samples on every machine.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng::synth {

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class Curve { Exponential, Linear };

struct Envelope {
    float attack = 0.002f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.01f;
};

// A value that moves from `from` to `to` over the layer (exponentially: cutoffs, pitches).
struct Sweep {
    float from = 0.0f;
    float to = 0.0f;
    bool Active() const { return from > 0.0f; }
};

struct Layer {
    Wave wave = Wave::Sine;
    float freq = 440.0f;      // Hz; for noise: 0 = white, else sample-and-hold rate
    float freqEnd = 0.0f;     // > 0: pitch slide target
    float slideTime = -1.0f;  // seconds of the slide; < 0: the whole layer
    Curve slideCurve = Curve::Exponential;
    float ratio = 1.0f;       // instruments: frequency = note * ratio
    float ratioEnd = 0.0f;    // instruments: > 0 slides to note * ratioEnd
    bool fixedPitch = false;  // instruments: `freq` is used as it is (drums)
    float start = 0.0f;       // seconds from the start of the clip (or note)
    float duration = -1.0f;   // seconds; < 0: to the end of the clip (or the note's length)
    float gain = 0.5f;
    float duty = 0.5f;          // square pulse width
    int voices = 1;             // unison
    float detune = 0.0f;        // cents between the outermost unison voices
    float vibratoRate = 0.0f;   // Hz
    float vibratoDepth = 0.0f;  // semitones
    float tremoloRate = 0.0f;   // Hz
    float tremoloDepth = 0.0f;  // 0..1
    Envelope env;
    Sweep lowpass;
    Sweep highpass;
    int poles = 1;           // 1 or 2 one-pole stages per filter
    float drive = 0.0f;      // tanh saturation
    float pan = 0.0f;        // -1 left .. 1 right (stereo clips)
    int repeat = 1;          // the layer sounds `repeat` times...
    float every = 0.0f;      // ...`every` seconds apart
    std::uint32_t seed = 1;  // noise
};

struct Echo {
    float delay = 0.0f;  // seconds; 0 = off
    float feedback = 0.0f;
    float mix = 0.0f;
};

struct EffectRecipe {
    float length = -1.0f;  // seconds; < 0: the end of the last layer (plus the echo's tail)
    int channels = 1;
    bool loop = false;  // rendered to repeat seamlessly
    std::vector<Layer> layers;
    Echo echo;
};

struct Instrument {
    std::string name;
    std::vector<Layer> layers;
    float gain = 1.0f;
    float pan = 0.0f;
};

struct Note {
    int instrument = 0;
    int step = 0;              // first step
    int steps = 1;             // held steps
    std::vector<float> freqs;  // several for a chord; drums: one, unused
    float velocity = 0.8f;
};

struct ThemeRecipe {
    float tempo = 120.0f;  // beats per minute
    int stepsPerBeat = 4;
    int beatsPerBar = 4;
    int bars = 4;
    std::vector<Instrument> instruments;
    std::vector<Note> notes;
    Echo echo;
    float StepSeconds() const { return 60.0f / tempo / static_cast<float>(stepsPerBeat); }
    int TotalSteps() const { return bars * beatsPerBar * stepsPerBeat; }
    // The loop, in seconds.
    double LoopSeconds() const { return 60.0 / tempo * static_cast<double>(bars) * beatsPerBar; }
};

// The synthesiser's revision: bump it with any change that alters what a recipe renders to
// (a preset, an oscillator, a default), so that clips cached by the last one are made again.
inline constexpr int kRevision = 1;

struct Recipe {
    std::string name;
    // The recipe as written (compact JSON) when it was read from a file; a cached rendering is
    // kept under it. Empty for recipes made in code: those are never cached.
    std::string source;
    std::variant<EffectRecipe, ThemeRecipe> body;
    float peak = 0.8f;    // the rendered clip is normalised to this peak
    float volume = 1.0f;  // the clip's playback volume
};

// Interleaved samples at AudioClip::kSampleRate.
std::vector<float> RenderEffect(const EffectRecipe& recipe);
std::vector<float> RenderTheme(const ThemeRecipe& recipe);
// Renders, normalises and wraps a recipe into a clip.
AudioClipPtr Synthesize(const Recipe& recipe);

// RenderTheme in parts, so that one theme can render on several threads: the notes that start
// in [firstStep, endStep) with their tails, then the sum of all parts, wrapped around the loop,
// through the theme's echo.
struct ThemeSection {
    std::size_t offset = 0;      // frames from the start of the loop
    std::vector<float> samples;  // interleaved stereo
};
ThemeSection RenderThemeSection(const ThemeRecipe& recipe, int firstStep, int endStep);
std::vector<float> MixThemeSections(const ThemeRecipe& recipe,
                                    const std::vector<ThemeSection>& sections);
// Normalises rendered samples to the recipe's peak and wraps them into a clip; null when a
// sample is not a number.
AudioClipPtr MakeClip(const Recipe& recipe, std::vector<float> samples, int channels);

// Presets of the sequencer: bass, lead, pad, brass, pluck, bell, organ, kick, snare, hat, tom.
// False for an unknown name.
bool InstrumentPreset(const std::string& name, Instrument& out);
std::vector<std::string> InstrumentPresetNames();

// "A4" -> 440; sharps with '#', flats with 'b'; octaves -1..9. False when it is no note.
bool NoteFrequency(const std::string& name, float& freq);

}  // namespace eng::synth
