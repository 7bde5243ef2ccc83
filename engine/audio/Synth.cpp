/*
 * Turns recipes into samples by adding oscillator or noise layers into float buffers, then
 * applying echo, scaling to a peak and wrapping the result as a clip. Effects and themes share one
 * path at the bottom: both work out a Placement for each layer and hand it to RenderRepeats, which
 * reaches the sample loop in RenderLayerAs. Themes are rendered in sections that depend only on
 * the recipe and a step range, so callers may render sections at the same time and mix them once
 * all are done. Generators are seeded from the recipe and the position of the note, which makes
 * renderings repeatable.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng::synth {
namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kInvRate = 1.0 / kRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Exponentials and sines for control values are costly, so they are computed once every 32
// samples; the envelope is still worked out per sample.
constexpr int kBlock = 32;  // control values (pitch, cutoffs, tremolo) change per block

// PolyBLEP correction: takes the corners off naive square and saw waves so that high notes do
// not alias into a hiss.
double Blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// sin(2 pi ph) for ph in [0, 1): a degree-9 polynomial, within 4e-6 of the library's sine
// and several times faster; synthesis calls it for every sample of every sine voice.
inline double FastSine(double ph) {
    constexpr double kHalfPi = std::numbers::pi / 2.0;
    // Shifting by half a cycle puts x in [-pi, pi) and flips the sign, hence the -x in the result.
    // The folds then bring x within a quarter turn of 0, where the short series is accurate. A
    // phase of 0.25 gives x = -pi/2 and a result close to 1.
    double x = (ph - 0.5) * kTwoPi;
    if (x > kHalfPi)
        x = std::numbers::pi - x;
    else if (x < -kHalfPi)
        x = -std::numbers::pi - x;
    const double x2 = x * x;
    return -x *
           (1.0 + x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0 + x2 / 362880.0))));
}

// A soft clipper shaped like tanh (its Pade approximant), flat beyond +-3.
inline double SoftClip(double x) {
    if (x >= 3.0) return 1.0;
    if (x <= -3.0) return -1.0;
    const double x2 = x * x;
    // At x = 3 this is 3 * 36 / 108 = 1, so the curve meets the flat parts without a step.
    return x * (27.0 + x2) / (27.0 + 9.0 * x2);
}

inline double Oscillator(Wave wave, double ph, double dt, double duty) {
    switch (wave) {
        case Wave::Sine:
            return FastSine(ph);
        case Wave::Saw:
            // At the wrap the correction pulls both sides to 0: just after it -1 + 1, just before
            // it 1 - 1.
            return 2.0 * ph - 1.0 - Blep(ph, dt);
        case Wave::Square: {
            double v = ph < duty ? 1.0 : -1.0;
            v += Blep(ph, dt);
            // The square falls at `duty`, so the phase is shifted to put that edge at 0 and the
            // same correction is applied with the opposite sign.
            double shifted = ph - duty;
            if (shifted < 0.0) shifted += 1.0;
            v -= Blep(shifted, dt);
            return v;
        }
        case Wave::Triangle:
            // A triangle has corners but no jumps, so it goes without a correction.
            return 4.0 * std::fabs(ph - 0.5) - 1.0;
        case Wave::Noise:
            // RenderLayerAs makes noise itself, since it needs a generator and not a phase.
            return 0.0;
    }
    return 0.0;
}

struct Rng {
    std::uint32_t s;
    // Multiplying spreads neighbouring seeds far apart, so that repeats and successive steps do
    // not start alike.
    explicit Rng(std::uint32_t seed) : s(seed * 2654435761u + 0x9E3779B9u) {
        // A xorshift generator stays at 0 for good once its state is 0.
        if (s == 0) s = 1;
    }
    float Next() {  // -1..1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

// Moves by equal ratios, which the ear hears as even. From 900 to 2800 Hz the value halfway is
// about 1587 Hz, the geometric mean. An end of 0 means that the cutoff stays at `from`.
double SweepAt(const Sweep& sw, double u) {
    if (sw.to <= 0.0f || sw.to == sw.from) return sw.from;
    return sw.from * std::pow(static_cast<double>(sw.to) / sw.from, std::clamp(u, 0.0, 1.0));
}

// The share of the gap to the input that the filter closes in one sample. The clamp keeps the
// cutoff just under half the sample rate.
double OnePoleCoefficient(double cutoff) {
    cutoff = std::clamp(cutoff, 1.0, kRate * 0.49);
    return 1.0 - std::exp(-kTwoPi * cutoff / kRate);
}

// ADSR with the release starting at `gate`; decay and release fall on a square curve, close to
// the exponential fall of real instruments but reaching zero exactly.
class EnvelopeCurve {
public:
    EnvelopeCurve(const Envelope& e, double gate)
        : attack_(e.attack), decay_(e.decay), sustain_(e.sustain), gate_(gate) {
        invAttack_ = attack_ > 0.0 ? 1.0 / attack_ : 0.0;
        invDecay_ = decay_ > 0.0 ? 1.0 / decay_ : 0.0;
        invRelease_ = e.release > 0.0f ? 1.0 / e.release : 0.0;
        // Held uses the inverse times, so this must come after they are set. With a gate shorter
        // than the attack, the release starts from the level reached so far and there is no jump.
        gateLevel_ = Held(gate);
    }
    double At(double t) const {
        if (t < gate_) return Held(t);
        // A release of 0 cuts to silence at the gate; the test also covers the inverse that was
        // left at 0 to avoid a division.
        if (invRelease_ == 0.0) return 0.0;
        double r = (t - gate_) * invRelease_;
        if (r >= 1.0) return 0.0;
        return gateLevel_ * (1.0 - r) * (1.0 - r);
    }

private:
    // The level while the note is held. With attack 0.01, decay 0.1 and sustain 0.5, at 0.06 s
    // half the decay has passed and the level is 0.5 + 0.5 * 0.25 = 0.625. An attack of 0 starts
    // at full level.
    double Held(double t) const {
        if (t < attack_) return t * invAttack_;
        t -= attack_;
        if (t < decay_) {
            double r = 1.0 - t * invDecay_;
            return sustain_ + (1.0 - sustain_) * r * r;
        }
        return sustain_;
    }
    double attack_, decay_, sustain_, gate_;
    double invAttack_ = 0.0, invDecay_ = 0.0, invRelease_ = 0.0, gateLevel_ = 0.0;
};

// When and how loud one sounding is. `total` limits the number of samples made, so it must reach
// past `gate` by the release time for the fade to be heard in full.
struct Placement {
    double start = 0.0;  // seconds
    double gate = 0.0;   // seconds held before the release
    double total = 0.0;  // seconds sounded
    float gain = 1.0f;
    float pan = 0.0f;
};

// Adds one sounding of `layer` to `out` (interleaved, `channels`), wrapping around the end when
// `wrap` (loops), else cutting at the end.
template <Wave W>
void RenderLayerAs(const Layer& layer, const Placement& at, std::vector<float>& out, int channels,
                   bool wrap) {
    const std::size_t outFrames = out.size() / static_cast<std::size_t>(channels);
    // An empty buffer has no frame to write to, and the control code below divides by `total`.
    if (outFrames == 0 || at.total <= 0.0) return;
    const auto frameCount = static_cast<std::int64_t>(outFrames);
    const auto n = static_cast<std::size_t>(std::llround(at.total * kRate));
    const auto first = static_cast<std::int64_t>(std::llround(at.start * kRate));

    const int voices = std::clamp(layer.voices, 1, 16);
    double ratios[16];
    double phases[16];
    for (int v = 0; v < voices; ++v) {
        // Voices spread evenly across the detune width: 3 voices at 18 cents sit at -9, 0 and +9.
        // A lone voice stays in tune, and the test avoids dividing by zero.
        double cents =
            voices > 1 ? layer.detune * (static_cast<double>(v) / (voices - 1) - 0.5) : 0.0;
        ratios[v] = std::exp2(cents / 1200.0) * kInvRate;
        phases[v] = 0.1 * v;  // close enough in step not to cancel the fundamental
    }
    // Detuned voices drift apart and add up by power, not amplitude, so their sum is scaled by the
    // square root of their number.
    const double unisonGain = 1.0 / std::sqrt(static_cast<double>(voices));
    const double duty = std::clamp(static_cast<double>(layer.duty), 0.02, 0.98);
    // Without a slide time the slide takes the whole sounding.
    const double slideTime = layer.slideTime > 0.0f ? layer.slideTime : at.total;
    const bool twoPoles = layer.poles >= 2;
    const bool lowpass = layer.lowpass.Active();
    const bool highpass = layer.highpass.Active();
    const bool whiteNoise = layer.freq <= 0.0f;
    const bool lowpassSweeps = lowpass && layer.lowpass.to > 0.0f;
    const bool highpassSweeps = highpass && layer.highpass.to > 0.0f;
    double aLp = 1.0;
    double aHp = 0.0;

    double panL = 1.0;
    double panR = 1.0;
    if (channels == 2) {
        // Equal-power panning, scaled so that the centre leaves both sides at 1. Hard left gives
        // about 1.414 and 0, which keeps the total power the same.
        double theta =
            (std::clamp(static_cast<double>(at.pan), -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
        panL = std::cos(theta) * std::numbers::sqrt2;
        panR = std::sin(theta) * std::numbers::sqrt2;
    }
    const double drive = std::max(0.0f, layer.drive);
    // Undoes the gain of the clipper at full scale: an input of 1 comes out as 1 whatever the
    // drive, while quieter parts are lifted.
    const double driveNorm = drive > 0.0 ? 1.0 / SoftClip(1.0 + drive) : 1.0;
    const EnvelopeCurve env(layer.env, at.gate);

    Rng rng(layer.seed);
    double hold = 0.0;
    // Starting at a full cycle makes the first sample draw a value; otherwise held noise would
    // open with a stretch of zeros.
    double holdPhase = 1.0;
    double lp0 = 0.0, lp1 = 0.0, hp0 = 0.0, hp1 = 0.0;
    const double gain = static_cast<double>(layer.gain) * at.gain;

    for (std::size_t b = 0; b < n; b += kBlock) {
        const double t = static_cast<double>(b) * kInvRate;
        double f = layer.freq;
        if (layer.freqEnd > 0.0f) {
            // The clamp holds the pitch at freqEnd once the slide time has passed.
            double u = std::clamp(t / slideTime, 0.0, 1.0);
            f = layer.slideCurve == Curve::Linear
                    ? layer.freq + (layer.freqEnd - layer.freq) * u
                    : layer.freq * std::pow(static_cast<double>(layer.freqEnd) / layer.freq, u);
        }
        // Depth is in semitones: at depth 12 the pitch swings an octave up and an octave down.
        if (layer.vibratoDepth > 0.0f && layer.vibratoRate > 0.0f)
            f *= std::exp2(layer.vibratoDepth * std::sin(kTwoPi * layer.vibratoRate * t) / 12.0);
        const double u = t / at.total;
        // A fixed cutoff is computed in the first block only, a sweeping one in each block. The
        // filter's memory carries over, so the change makes no break.
        if (lowpassSweeps || b == 0)
            aLp = lowpass ? OnePoleCoefficient(SweepAt(layer.lowpass, u)) : 1.0;
        if (highpassSweeps || b == 0)
            aHp = highpass ? OnePoleCoefficient(SweepAt(layer.highpass, u)) : 0.0;
        double level = gain;
        // Tremolo only lowers the level. At depth 0.4 it moves between 1 and 0.6, starting at 1.
        if (layer.tremoloDepth > 0.0f && layer.tremoloRate > 0.0f)
            level *=
                1.0 - layer.tremoloDepth * (0.5 - 0.5 * std::cos(kTwoPi * layer.tremoloRate * t));
        double dts[16];
        // The limit of half a cycle per sample keeps Blep's two zones apart and lets a single
        // subtraction wrap the phase below.
        for (int v = 0; v < voices; ++v) dts[v] = std::min(0.5, f * ratios[v]);
        const double holdStep = f * kInvRate;

        const std::size_t end = std::min(n, b + kBlock);
        std::int64_t idx = first + static_cast<std::int64_t>(b);
        if (wrap) idx %= frameCount;
        for (std::size_t i = b; i < end; ++i, ++idx) {
            if (idx >= frameCount) {
                if (!wrap) return;
                idx -= frameCount;
            }
            double x = 0.0;
            if constexpr (W == Wave::Noise) {
                if (whiteNoise) {
                    x = rng.Next();
                } else {
                    // Pitched noise draws a new random value `f` times a second and holds it in
                    // between, so a low frequency gives a coarse rumble.
                    holdPhase += holdStep;
                    if (holdPhase >= 1.0) {
                        holdPhase -= std::floor(holdPhase);
                        hold = rng.Next();
                    }
                    x = hold;
                }
            } else {
                for (int v = 0; v < voices; ++v) {
                    x += Oscillator(W, phases[v], dts[v], duty);
                    phases[v] += dts[v];
                    if (phases[v] >= 1.0) phases[v] -= 1.0;
                }
                x *= unisonGain;
            }
            // A second pole runs the same filter again on the output of the first, for a steeper
            // slope. Each pole keeps its own state between samples.
            if (lowpass) {
                lp0 += aLp * (x - lp0);
                x = lp0;
                if (twoPoles) {
                    lp1 += aLp * (x - lp1);
                    x = lp1;
                }
            }
            // The high-pass tracks the slow part of the signal with a low-pass and subtracts it.
            if (highpass) {
                hp0 += aHp * (x - hp0);
                x -= hp0;
                if (twoPoles) {
                    hp1 += aHp * (x - hp1);
                    x -= hp1;
                }
            }
            // Drive comes before level and envelope, so the amount of distortion does not change
            // as the sound fades.
            if (drive > 0.0) x = SoftClip(x * (1.0 + drive)) * driveNorm;
            const double s = x * level * env.At(static_cast<double>(i) * kInvRate);
            const auto at0 = static_cast<std::size_t>(idx) * static_cast<std::size_t>(channels);
            if (channels == 2) {
                out[at0] += static_cast<float>(s * panL);
                out[at0 + 1] += static_cast<float>(s * panR);
            } else {
                out[at0] += static_cast<float>(s);
            }
        }
    }
}

// Chooses the wave once per sounding. Inside the template W is a constant, so the sample loop need
// not decide it again for each voice and sample.
void RenderLayer(const Layer& layer, const Placement& at, std::vector<float>& out, int channels,
                 bool wrap) {
    switch (layer.wave) {
        case Wave::Sine:
            return RenderLayerAs<Wave::Sine>(layer, at, out, channels, wrap);
        case Wave::Square:
            return RenderLayerAs<Wave::Square>(layer, at, out, channels, wrap);
        case Wave::Saw:
            return RenderLayerAs<Wave::Saw>(layer, at, out, channels, wrap);
        case Wave::Triangle:
            return RenderLayerAs<Wave::Triangle>(layer, at, out, channels, wrap);
        case Wave::Noise:
            return RenderLayerAs<Wave::Noise>(layer, at, out, channels, wrap);
    }
}

void RenderRepeats(const Layer& layer, Placement at, std::vector<float>& out, int channels,
                   bool wrap) {
    const int repeats = std::max(1, layer.repeat);
    // `at` is a private copy whose start is overwritten for each hit, so the original start is
    // kept and each hit is counted from it.
    const double base = at.start;
    for (int k = 0; k < repeats; ++k) {
        at.start = base + k * static_cast<double>(layer.every);
        Layer one = layer;
        one.seed = layer.seed + static_cast<std::uint32_t>(k) * 7919u;  // each hit its own noise
        RenderLayer(one, at, out, channels, wrap);
    }
}

// Feedback delay; with `passes` 2 over a loop the echo of the end is heard at the start.
void ApplyEcho(const Echo& echo, std::vector<float>& buf, int channels, int passes) {
    if (echo.delay <= 0.0f || echo.mix <= 0.0f) return;
    // At least one frame, so that the ring is not empty.
    const auto d = static_cast<std::size_t>(std::max(1L, std::lround(echo.delay * kRate)));
    const std::size_t frames = buf.size() / static_cast<std::size_t>(channels);
    const float fb = std::clamp(echo.feedback, 0.0f, 0.95f);
    std::vector<float> line(d * static_cast<std::size_t>(channels), 0.0f);
    std::vector<float> dry = buf;
    std::size_t w = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < frames; ++i) {
            for (int c = 0; c < channels; ++c) {
                std::size_t k = i * channels + c;
                float& slot = line[w * channels + c];
                float wet = slot;
                slot = dry[k] + wet * fb;
                // Earlier passes only fill the ring. Writing in the last pass alone lets the start
                // of a loop hear the echoes that its end left behind.
                if (pass == passes - 1) buf[k] = dry[k] + echo.mix * wet;
            }
            if (++w == d) w = 0;
        }
    }
}

// When the last repeat stops sounding. Start 0.1, 3 repeats 0.2 apart and a duration of 0.05 end
// at 0.55 seconds. A layer without a duration adds nothing to the length.
double LayerEnd(const Layer& l) {
    if (l.duration < 0.0f) return 0.0;
    return l.start + (std::max(1, l.repeat) - 1) * static_cast<double>(l.every) + l.duration;
}

Layer Make(Wave wave, float gain, Envelope env) {
    Layer l;
    l.wave = wave;
    l.gain = gain;
    l.env = env;
    return l;
}

}  // namespace

std::vector<float> RenderEffect(const EffectRecipe& r) {
    const int channels = r.channels == 2 ? 2 : 1;
    double length = r.length;
    if (length <= 0.0) {
        for (const Layer& l : r.layers) length = std::max(length, LayerEnd(l));
        // Leaves room for about four echoes after the last layer ends.
        if (r.echo.delay > 0.0f && r.echo.mix > 0.0f) length += r.echo.delay * 4.0;
    }
    const auto frames = static_cast<std::size_t>(std::llround(length * kRate));
    if (frames == 0) return {};
    // A loop renders a little past its end and folds that tail over its start.
    const std::size_t xfade = r.loop ? std::min<std::size_t>(frames / 4, kRate / 10) : 0;
    const double rendered = static_cast<double>(frames + xfade) / kRate;
    std::vector<float> buf((frames + xfade) * static_cast<std::size_t>(channels), 0.0f);
    for (const Layer& l : r.layers) {
        Placement at;
        at.start = l.start;
        // A layer without a duration runs to the end of the buffer, including the extra tail of a
        // loop, so there is sound to fold back.
        at.total = l.duration > 0.0f ? l.duration : std::max(0.0, rendered - l.start);
        // The release fits inside the duration instead of extending it; if the release is longer,
        // it starts at once.
        at.gate = std::max(0.0, at.total - l.env.release);
        at.pan = l.pan;
        RenderRepeats(l, at, buf, channels, false);
    }
    // Echo comes before the fold so that the tail carries its echoes into the start as well.
    ApplyEcho(r.echo, buf, channels, 1);
    if (r.loop) {
        for (std::size_t i = 0; i < xfade; ++i) {
            // The weights follow a quarter turn of sine and cosine, whose squares add up to 1. At
            // the first frame nearly all comes from the tail, which continues the loop's last
            // frame, so the seam has no jump.
            double w = (static_cast<double>(i) + 0.5) / static_cast<double>(xfade) *
                       std::numbers::pi / 2.0;
            for (int c = 0; c < channels; ++c) {
                std::size_t head = i * channels + c;
                std::size_t tail = (frames + i) * channels + c;
                buf[head] = static_cast<float>(buf[head] * std::sin(w) + buf[tail] * std::cos(w));
            }
        }
        buf.resize(frames * static_cast<std::size_t>(channels));
    } else {
        // A short fade so that a cut tail does not click.
        const std::size_t fade = std::min<std::size_t>(frames, 132);
        for (std::size_t i = 0; i < fade; ++i) {
            // Counts back from the end: the last frame gets 0 and the gain rises towards 1 at the
            // frame where the fade begins.
            auto g = static_cast<float>(i) / static_cast<float>(fade);
            for (int c = 0; c < channels; ++c) buf[(frames - 1 - i) * channels + c] *= g;
        }
    }
    return buf;
}

namespace {

// One sounding of a layer for a note, placed relative to the loop start.
struct NoteLayer {
    Layer layer;
    Placement at;
};

template <typename F>
void ForEachNoteLayer(const ThemeRecipe& r, int firstStep, int endStep, F&& f) {
    const double step = r.StepSeconds();
    for (const Note& note : r.notes) {
        // The range is half open, so sections that meet at a step neither share a note nor lose
        // one.
        if (note.step < firstStep || note.step >= endStep) continue;
        if (note.instrument < 0 || note.instrument >= static_cast<int>(r.instruments.size()))
            continue;
        const Instrument& inst = r.instruments[static_cast<std::size_t>(note.instrument)];
        // A drum hit carries no frequencies; counting it as a chord of 1 lets its layers run once.
        const std::size_t chord = std::max<std::size_t>(1, note.freqs.size());
        for (const Layer& base : inst.layers) {
            for (std::size_t k = 0; k < chord; ++k) {
                NoteLayer n{base, {}};
                Layer& l = n.layer;
                if (!l.fixedPitch && k < note.freqs.size()) {
                    l.freq = note.freqs[k] * l.ratio;
                    l.freqEnd = l.ratioEnd > 0.0f ? note.freqs[k] * l.ratioEnd : 0.0f;
                } else if (l.fixedPitch && k > 0) {
                    break;  // a drum hit sounds once whatever the chord
                }
                // The seed depends on the step within the whole theme and not on the section, so
                // the result does not change with how the theme is divided.
                l.seed = base.seed + static_cast<std::uint32_t>(note.step) * 31u +
                         static_cast<std::uint32_t>(k);
                Placement& at = n.at;
                at.start = note.step * step + l.start;
                // A layer with its own duration ignores the length of the note. Otherwise the note
                // sets the gate and the release follows it: 2 steps of 0.125 s give a gate of 0.25
                // * 0.92 = 0.23 s, plus the release.
                if (l.duration > 0.0f) {
                    at.total = l.duration;
                    at.gate = std::max(0.0, at.total - l.env.release);
                } else {
                    at.gate = note.steps * step * 0.92;  // a breath between repeated notes
                    at.total = at.gate + l.env.release;
                }
                // Divided by the square root of the chord size, so four notes play at half gain
                // each and a chord is not far louder than a single note.
                at.gain = inst.gain * note.velocity /
                          static_cast<float>(std::sqrt(static_cast<double>(chord)));
                at.pan = std::clamp(inst.pan + l.pan, -1.0f, 1.0f);
                f(n);
            }
        }
    }
}

}  // namespace

ThemeSection RenderThemeSection(const ThemeRecipe& r, int firstStep, int endStep) {
    ThemeSection section;
    const double origin = firstStep * static_cast<double>(r.StepSeconds());
    double end = origin;
    // The first pass only measures where the last sound ends, so the buffer can be allocated in
    // full before anything is added to it.
    ForEachNoteLayer(r, firstStep, endStep, [&](const NoteLayer& n) {
        const int repeats = std::max(1, n.layer.repeat);
        end = std::max(
            end, n.at.start + (repeats - 1) * static_cast<double>(n.layer.every) + n.at.total);
    });
    end = std::min(end, origin + r.LoopSeconds());  // a longer tail would only pile up on itself
    section.offset = static_cast<std::size_t>(std::llround(origin * kRate));
    // The extra frame gives room for rounding; times two for stereo.
    section.samples.assign((static_cast<std::size_t>(std::llround((end - origin) * kRate)) + 1) * 2,
                           0.0f);
    ForEachNoteLayer(r, firstStep, endStep, [&](NoteLayer n) {
        // Notes are placed from the start of the theme, while the section's buffer starts at
        // `origin`. The lambda takes its NoteLayer by value so that it can shift it.
        n.at.start -= origin;
        RenderRepeats(n.layer, n.at, section.samples, 2, false);
    });
    return section;
}

// Adds the sections in index order, whichever thread finished first, so the rounding of the float
// sums is the same in each run.
std::vector<float> MixThemeSections(const ThemeRecipe& r,
                                    const std::vector<ThemeSection>& sections) {
    const auto frames = static_cast<std::size_t>(std::llround(r.LoopSeconds() * kRate));
    std::vector<float> buf(frames * 2, 0.0f);
    // Must come before the remainder below, which would divide by zero.
    if (frames == 0) return buf;
    for (const auto& section : sections) {
        // Tails past the loop's end sound again at its start.
        std::size_t at = section.offset % frames;
        const std::size_t n = section.samples.size() / 2;
        for (std::size_t i = 0; i < n; ++i) {
            buf[at * 2] += section.samples[i * 2];
            buf[at * 2 + 1] += section.samples[i * 2 + 1];
            if (++at == frames) at = 0;
        }
    }
    // Two passes, because a theme loops and its first bars should carry the echo of its last ones.
    ApplyEcho(r.echo, buf, 2, 2);
    return buf;
}

// Renders the whole theme as a single section, through the same code as the divided rendering.
std::vector<float> RenderTheme(const ThemeRecipe& r) {
    return MixThemeSections(r, {RenderThemeSection(r, 0, r.TotalSteps())});
}

AudioClipPtr MakeClip(const Recipe& recipe, std::vector<float> samples, int channels) {
    float peak = 0.0f;
    for (float s : samples) {
        // One bad sample rejects the clip. The test is needed on its own, since std::max keeps the
        // old peak when compared with a NaN.
        if (!std::isfinite(s)) return nullptr;
        peak = std::max(peak, std::fabs(s));
    }
    // Silence is left alone, as there is nothing to scale and the division would be by zero.
    // Otherwise a loudest sample of 2.0 with a recipe peak of 0.8 gives a scale of 0.4.
    if (peak > 0.0f && recipe.peak > 0.0f) {
        const float scale = std::min(recipe.peak, 0.99f) / peak;
        for (float& s : samples) s *= scale;
    }
    auto clip = AudioClip::FromFloat(recipe.name, std::move(samples), channels);
    // Volume is set on the clip and not multiplied into the samples.
    if (clip) clip->SetVolume(recipe.volume);
    return clip;
}

AudioClipPtr Synthesize(const Recipe& recipe) {
    if (const auto* e = std::get_if<EffectRecipe>(&recipe.body))
        return MakeClip(recipe, RenderEffect(*e), e->channels == 2 ? 2 : 1);
    return MakeClip(recipe, RenderTheme(std::get<ThemeRecipe>(recipe.body)), 2);
}

// `out` is replaced as a whole on success and left untouched for an unknown name. Each name here
// must also be in InstrumentPresetNames, which supplies the list for the reader's error message.
bool InstrumentPreset(const std::string& name, Instrument& out) {
    Instrument inst;
    inst.name = name;
    if (name == "bass") {
        Layer l = Make(Wave::Saw, 0.6f, {0.004f, 0.18f, 0.55f, 0.06f});
        // An end of 0 keeps the cutoff fixed at 700 Hz.
        l.lowpass = {700.0f, 0.0f};
        l.poles = 2;
        Layer sub = Make(Wave::Sine, 0.45f, {0.004f, 0.1f, 0.8f, 0.06f});
        inst.layers = {l, sub};
    } else if (name == "lead") {
        Layer l = Make(Wave::Square, 0.35f, {0.01f, 0.12f, 0.7f, 0.08f});
        l.vibratoRate = 5.5f;
        l.vibratoDepth = 0.12f;
        l.lowpass = {3600.0f, 0.0f};
        inst.layers = {l};
    } else if (name == "pad") {
        Layer l = Make(Wave::Saw, 0.3f, {0.35f, 0.3f, 0.8f, 0.5f});
        l.voices = 3;
        l.detune = 18.0f;
        l.lowpass = {1400.0f, 0.0f};
        l.poles = 2;
        inst.layers = {l};
    } else if (name == "brass") {
        // Brass: a bright saw that opens up after its attack, with a touch of vibrato.
        Layer l = Make(Wave::Saw, 0.4f, {0.035f, 0.15f, 0.75f, 0.07f});
        l.voices = 2;
        l.detune = 9.0f;
        // The sweep spans the whole sounding, so a long note opens more slowly than a short one.
        l.lowpass = {900.0f, 2800.0f};
        l.vibratoRate = 5.0f;
        l.vibratoDepth = 0.08f;
        Layer body = Make(Wave::Square, 0.15f, {0.03f, 0.1f, 0.7f, 0.07f});
        body.duty = 0.3f;
        body.lowpass = {1500.0f, 0.0f};
        inst.layers = {l, body};
    } else if (name == "pluck") {
        Layer l = Make(Wave::Triangle, 0.5f, {0.002f, 0.3f, 0.0f, 0.05f});
        Layer click = Make(Wave::Saw, 0.12f, {0.001f, 0.06f, 0.0f, 0.02f});
        // Closing from 5000 to 800 Hz over the note leaves the brightness at the start, like the
        // moment of plucking.
        click.lowpass = {5000.0f, 800.0f};
        inst.layers = {l, click};
    } else if (name == "bell") {
        Layer l = Make(Wave::Sine, 0.5f, {0.002f, 0.6f, 0.0f, 0.2f});
        Layer partial = Make(Wave::Sine, 0.2f, {0.001f, 0.25f, 0.0f, 0.1f});
        partial.ratio = 2.76f;  // the inharmonic partial that makes it ring like metal
        inst.layers = {l, partial};
    } else if (name == "organ") {
        Layer l = Make(Wave::Sine, 0.4f, {0.01f, 0.0f, 1.0f, 0.05f});
        Layer octave = Make(Wave::Sine, 0.2f, {0.01f, 0.0f, 1.0f, 0.05f});
        octave.ratio = 2.0f;
        Layer fifth = Make(Wave::Sine, 0.12f, {0.01f, 0.0f, 1.0f, 0.05f});
        // Three times the frequency is an octave and a fifth above the note.
        fifth.ratio = 3.0f;
        inst.layers = {l, octave, fifth};
    } else if (name == "kick") {
        Layer l = Make(Wave::Sine, 0.9f, {0.001f, 0.28f, 0.0f, 0.02f});
        l.fixedPitch = true;
        l.freq = 150.0f;
        // The pitch drops from 150 to 45 Hz in the first 0.09 s and stays there for the rest of
        // the 0.32 s.
        l.freqEnd = 45.0f;
        l.slideTime = 0.09f;
        l.duration = 0.32f;
        Layer click = Make(Wave::Noise, 0.2f, {0.0005f, 0.01f, 0.0f, 0.005f});
        click.fixedPitch = true;
        // A freq of 0 selects white noise in the renderer.
        click.freq = 0.0f;
        click.lowpass = {3000.0f, 0.0f};
        click.duration = 0.02f;
        inst.layers = {l, click};
    } else if (name == "snare") {
        Layer noise = Make(Wave::Noise, 0.55f, {0.001f, 0.16f, 0.0f, 0.03f});
        noise.fixedPitch = true;
        noise.freq = 0.0f;
        // Together with the low-pass below this keeps a band from roughly 1200 to 9000 Hz.
        noise.highpass = {1200.0f, 0.0f};
        noise.lowpass = {9000.0f, 0.0f};
        noise.duration = 0.2f;
        Layer tone = Make(Wave::Triangle, 0.4f, {0.001f, 0.07f, 0.0f, 0.02f});
        tone.fixedPitch = true;
        tone.freq = 200.0f;
        tone.freqEnd = 160.0f;
        tone.duration = 0.1f;
        inst.layers = {noise, tone};
    } else if (name == "hat") {
        Layer l = Make(Wave::Noise, 0.3f, {0.0005f, 0.045f, 0.0f, 0.01f});
        l.fixedPitch = true;
        l.freq = 0.0f;
        l.highpass = {7000.0f, 0.0f};
        l.poles = 2;
        l.duration = 0.06f;
        inst.layers = {l};
    } else if (name == "tom") {
        Layer l = Make(Wave::Sine, 0.7f, {0.001f, 0.25f, 0.0f, 0.03f});
        // Unlike the other drums this one is not fixed in pitch, so its tracks are written with
        // note names and not x or o. A 100 Hz note slides to 70 Hz within 0.2 s.
        l.ratioEnd = 0.7f;
        l.slideTime = 0.2f;
        l.duration = 0.3f;
        inst.layers = {l};
    } else {
        return false;
    }
    out = std::move(inst);
    return true;
}

std::vector<std::string> InstrumentPresetNames() {
    return {"bass",  "lead", "pad",   "brass", "pluck", "bell",
            "organ", "kick", "snare", "hat",   "tom"};
}

// Accepts a letter in either case, an optional # or b, and an octave from -1 to 9. `freq` is
// written only on success.
bool NoteFrequency(const std::string& name, float& freq) {
    // Semitones above C, indexed by letter from A. Octaves change at C, so A and B have the
    // highest numbers.
    static constexpr int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2) return false;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return false;
    int semi = kSemis[letter - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semi;
        ++i;
    } else if (name[i] == 'b') {
        --semi;
        ++i;
    }
    if (i >= name.size()) return false;
    bool negative = false;
    if (name[i] == '-') {
        negative = true;
        ++i;
    }
    // Exactly one digit must be left, which rejects both "C" followed by nothing after its sign
    // and trailing text such as "C42".
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    int octave = name[i] - '0';
    if (negative) {
        if (octave != 1) return false;
        octave = -1;
    }
    // A4 gives (4 + 1) * 12 + 9 = 69, the reference at 440 Hz; C4 gives 60, about 261.63 Hz.
    // Accidentals may cross the octave: Cb4 is 59, the same as B3.
    int midi = (octave + 1) * 12 + semi;
    freq = static_cast<float>(440.0 * std::exp2((midi - 69) / 12.0));
    return true;
}

}  // namespace eng::synth
