// The synthesiser and the game's sound recipes. Nobody listens in a test, so each sound is
// checked by what can be measured: its length, level, pitch movement and spectrum.
#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"

using namespace eng;

namespace {

// Built from a path fixed at compile time, so the tests don't depend on the folder they are
// started from.
const std::filesystem::path kSoundsDir = std::filesystem::path(PELKO_SOURCE_DIR) / "assets/sounds";

// Every clip the sound controller names, and its three themes.
const char* const kClipNames[] = {"mainThemeDefault",
                                  "combo_3",
                                  "combo_5",
                                  "combo_10",
                                  "combo_20",
                                  "mainThemeBoss",
                                  "onClickSound",
                                  "TimerTicking",
                                  "wrongAnswerSound",
                                  "rightAnswerSoundSound",
                                  "wrongAnswerSoundBoss",
                                  "rightAnswerSoundSoundBoss",
                                  "gameOverSound",
                                  "PelkoVictoryRunSound",
                                  "PelkoHeadHitSound",
                                  "PelkoVictoryRunEndSound",
                                  "BearRoarSound",
                                  "PelkoScreamSound",
                                  "PelkoDragSound",
                                  "RasstreliawSound",
                                  "ShotSound",
                                  "MarchingSound",
                                  "shootProjectileToPelko",
                                  "pelkoHeadStoneImpact",
                                  "pelkoOuch",
                                  "BrakovHandSwoosh",
                                  "BrakovPlaneBombExplosion",
                                  "PelkoBombAfraidScream",
                                  "BrakovPlane",
                                  "BrakovPlaneBombFalling",
                                  "DrEvilGo",
                                  "AlienShip",
                                  "AlienLaserBeam",
                                  "TerminatorRocket",
                                  "TerminatorGoToIdle",
                                  "TerminatorShoot",
                                  "PelkoHeadExplode",
                                  "PelkoHuh",
                                  "QuorlinGetKnife",
                                  "CoronaGrowl",
                                  "CoronaJump",
                                  "CoronaEat",
                                  "CoronaDeath",
                                  "PelkoRunningFootsteps",
                                  "DaunViDictate"};

// --- measuring ---------------------------------------------------------------------------

std::vector<float> Mono(const AudioClip& clip, float from, float to) {
    // A negative start is raised to 0, since converting a negative float to an unsigned type is
    // undefined. The end is cut to the clip's length; a stretch wholly past it gives an empty
    // result.
    auto a = static_cast<std::size_t>(std::max(0.0f, from) * AudioClip::kSampleRate);
    auto b = std::min(clip.frames(), static_cast<std::size_t>(to * AudioClip::kSampleRate));
    std::vector<float> out;
    // Stereo is averaged, so a sound equal in both channels keeps its level.
    for (std::size_t i = a; i < b; ++i)
        out.push_back(clip.channels() == 1 ? clip.Sample(i, 0)
                                           : 0.5f * (clip.Sample(i, 0) + clip.Sample(i, 1)));
    return out;
}

// Squares are summed in double so that long stretches don't lose small values. An empty stretch
// counts as silence and avoids dividing zero by zero.
float Rms(const std::vector<float>& x) {
    double sum = 0.0;
    for (float s : x) sum += static_cast<double>(s) * s;
    return x.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / x.size()));
}

float Rms(const AudioClip& clip, float from, float to) {
    return Rms(Mono(clip, from, to));
}

// Magnitude spectrum of a Hann-windowed stretch, zero-padded to a power of two.
std::vector<double> Spectrum(const std::vector<float>& x, std::size_t size = 16384) {
    // Starts as all zeros, which provides the padding. Input longer than `size` is cut, so with
    // the default size a long stretch is judged by its first 16384 samples.
    std::vector<std::complex<double>> a(size);
    const std::size_t n = std::min(x.size(), size);
    // The window falls to zero at both ends, so the cut edges of the stretch don't smear energy
    // over the spectrum. The lower bound of 1 avoids a division by zero when there is a single
    // sample.
    for (std::size_t i = 0; i < n; ++i)
        a[i] = x[i] *
               (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / std::max<std::size_t>(1, n - 1)));
    // Reorders the input by reversed index bits, as the in-place transform below needs. The index
    // j counts upwards in reversed bits; with size 8, item 1 (001) trades places with item 4
    // (100). Swapping just when i < j keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        std::size_t bit = size >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins transforms of half the length into longer ones, 2, 4, 8 and so on up to `size`. This
    // works for powers of two only, which callers must ensure.
    for (std::size_t len = 2; len <= size; len <<= 1) {
        const auto w = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
        for (std::size_t i = 0; i < size; i += len) {
            std::complex<double> wk(1.0);
            // The factor wk is turned a little further by multiplication on each pass, which saves
            // a sine and a cosine per step.
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                auto u = a[i + k];
                // Both inputs are read before either is overwritten, because the results go back
                // into the same two places.
                auto v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    // For real input the upper half mirrors the lower one, so half the bins hold everything.
    std::vector<double> mag(size / 2);
    for (std::size_t i = 0; i < mag.size(); ++i) mag[i] = std::abs(a[i]);
    return mag;
}

// Width of one spectrum bin in Hz. The size has to be the one given to Spectrum, or bin numbers
// turn into wrong frequencies; both defaults are 16384 for that reason.
double BinHz(std::size_t size = 16384) {
    return static_cast<double>(AudioClip::kSampleRate) / size;
}

// The strongest frequency between from and to seconds.
double Dominant(const AudioClip& clip, float from, float to) {
    auto mag = Spectrum(Mono(clip, from, to));
    // The lowest two bins are left out: a constant offset sits in bin 0 and the window spreads it
    // into bin 1. For silence nothing is greater, so the result is the frequency of bin 2.
    std::size_t best = 2;
    for (std::size_t i = 2; i < mag.size(); ++i)
        if (mag[i] > mag[best]) best = i;
    return best * BinHz();
}

// Mean frequency weighted by power, used as a measure of brightness: equal power at 100 and 300 Hz
// gives 200. Bin 0 is left out because it holds the offset, and silence gives 0.
double Centroid(const AudioClip& clip, float from, float to) {
    auto mag = Spectrum(Mono(clip, from, to));
    double num = 0.0, den = 0.0;
    for (std::size_t i = 1; i < mag.size(); ++i) {
        double p = mag[i] * mag[i];
        num += p * i * BinHz();
        den += p;
    }
    return den > 0.0 ? num / den : 0.0;
}

// The smallest power of two that is not below n, and at least 256: 256 stays 256, 257 becomes 512.
std::size_t Pow2Above(std::size_t n) {
    std::size_t size = 256;
    while (size < n) size <<= 1;
    return size;
}

// Share of the energy between lo and hi Hz.
double BandShare(const AudioClip& clip, float from, float to, double lo, double hi) {
    auto x = Mono(clip, from, to);
    // Sized to the whole stretch, so unlike the default spectrum this one cuts nothing off. The
    // bin width must then be asked for with the same size.
    const std::size_t size = Pow2Above(x.size());
    auto mag = Spectrum(x, size);
    double band = 0.0, all = 0.0;
    for (std::size_t i = 1; i < mag.size(); ++i) {
        double p = mag[i] * mag[i];
        double f = i * BinHz(size);
        all += p;
        // The upper limit is excluded, so neighbouring bands would not count a bin twice.
        if (f >= lo && f < hi) band += p;
    }
    return all > 0.0 ? band / all : 0.0;
}

// Energy below `hz`, by a one-pole low-pass over the stretch.
float LowRms(const AudioClip& clip, float from, float to, double hz) {
    auto x = Mono(clip, from, to);
    // Share of the remaining distance that the filter covers per sample; a higher `hz` gives a
    // larger share and lets faster movement through.
    const double a = 1.0 - std::exp(-2.0 * std::numbers::pi * hz / AudioClip::kSampleRate);
    double y1 = 0.0, y2 = 0.0;
    for (float& s : x) {
        // Two stages in a row, the second fed by the first, which dampens higher sounds more than
        // one would. Both start from zero, so the first moments of a stretch come out low. Mono
        // returned a copy, so overwriting it leaves the clip alone.
        y1 += a * (s - y1);
        y2 += a * (y1 - y2);
        s = static_cast<float>(y2);
    }
    return Rms(x);
}

// All tests of the suite share one library, loaded once before the first of them, because
// rendering the game's sounds for each test would be slow. The clips are const and only measured,
// so the tests can't influence each other.
class SynthTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { library = SoundLibrary::Shared(kSoundsDir); }
    static AudioClipPtr Clip(const char* name) {
        auto clip = library->Find(name);
        // A missing sound is recorded but does not stop the test, as a fatal check can't be used
        // in a function that returns a value. Callers that want to stop check the pointer
        // themselves.
        EXPECT_TRUE(clip) << name;
        return clip;
    }
    static inline std::shared_ptr<const SoundLibrary> library;
};

// --- the recipes ---------------------------------------------------------------------------

TEST_F(SynthTest, EverySoundOfTheGameHasAGoodRecipe) {
    // The message is evaluated just when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(library->Errors().empty()) << library->Errors().front();
    // The lists are compared both ways: each expected name has a sound, and the loop below finds
    // recipes nobody expects, such as a misspelt name.
    for (const char* name : kClipNames) EXPECT_TRUE(library->Find(name)) << name;
    for (const auto& name : library->Names()) {
        // Compares a std::string with each C string, so the text counts and not the pointer.
        EXPECT_NE(std::find_if(std::begin(kClipNames), std::end(kClipNames),
                               [&](const char* n) { return name == n; }),
                  std::end(kClipNames))
            << name << " is not a sound of the game";
    }
}

TEST_F(SynthTest, EveryClipIsCleanAudioThatSurvivesAWavFile) {
    // The process id in the folder name keeps test runs at the same time from writing into each
    // other's files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("pelko-sounds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : kClipNames) {
        auto clip = Clip(name);
        ASSERT_TRUE(clip);
        const std::vector<float> samples = clip->samples();
        bool finite =
            std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); });
        EXPECT_TRUE(finite) << name;
        // Peaks must lie above 0.3 and at most at 0.99, so no sound reaches full scale and none is
        // lost beside the others.
        EXPECT_LE(clip->Peak(), 0.99f) << name << " clips";
        EXPECT_GT(clip->Peak(), 0.3f) << name << " is too quiet";
        EXPECT_GT(clip->length(), 0.03f) << name;
        EXPECT_LT(clip->length(), 30.0f) << name;

        const auto file = dir / (std::string(name) + ".wav");
        ASSERT_TRUE(clip->SaveWav(file));
        auto back = AudioClip::LoadFile(file);
        ASSERT_TRUE(back) << name;
        // The file carries the clip's name, and loading takes the name from there.
        EXPECT_EQ(back->name(), name);
        EXPECT_EQ(back->frames(), clip->frames()) << name;
        EXPECT_EQ(back->channels(), clip->channels()) << name;
        const std::vector<float> read = back->samples();
        float worst = 0.0f;
        // Checks one sample in 97, which is enough to notice a wrong scale or a shift and keeps
        // the long themes quick.
        for (std::size_t i = 0; i < samples.size(); i += 97)
            worst = std::max(worst, std::fabs(read[i] - samples[i]));
        // Two steps of a 16-bit sample: room for rounding on the way out and back, but not for a
        // real change.
        EXPECT_LT(worst, 2.0f / 32768.0f) << name;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(SynthTest, ClipsKeepTheChannelsOfTheirRecipes) {
    // Themes are stereo; effects are mono unless their recipe asks for two channels.
    for (const auto& file : std::filesystem::directory_iterator(kSoundsDir)) {
        if (file.path().extension() != ".json") continue;
        // The recipes are parsed again here because the library gives out clips and not the
        // recipes they were made from.
        for (const auto& recipe : ParseSoundFile(file.path()).recipes) {
            auto clip = library->Find(recipe.name);
            ASSERT_TRUE(clip) << recipe.name;
            // A null pointer means the recipe is a theme, and then two channels are expected. An
            // effect has two when its recipe says exactly 2, and one otherwise.
            const auto* e = std::get_if<synth::EffectRecipe>(&recipe.body);
            EXPECT_EQ(clip->channels(), e && e->channels != 2 ? 1 : 2) << recipe.name;
            // Two bytes for each sample of each channel, so clips are held as 16-bit values and
            // not as floats.
            EXPECT_EQ(clip->SizeBytes(), clip->frames() * clip->channels() * 2) << recipe.name;
        }
    }
}

TEST_F(SynthTest, TickIsShortAndClicky) {
    auto tick = Clip("TimerTicking");
    // Upper limit for the whole sound, well below the time between two ticks of a clock that beats
    // seconds.
    EXPECT_LT(tick->length(), 0.15f);
    // Nearly all of it in the first 40 ms, and bright like a clock's escapement.
    EXPECT_GT(Rms(*tick, 0.0f, 0.04f), 4.0f * Rms(*tick, 0.05f, 0.09f));
    // A dull click of the same length would pass the level check above, so the brightness is
    // measured as well.
    EXPECT_GT(Centroid(*tick, 0.0f, 0.04f), 1500.0);
}

TEST_F(SynthTest, RightChimeRisesAndWrongBuzzFallsLow) {
    auto right = Clip("rightAnswerSoundSound");
    auto wrong = Clip("wrongAnswerSound");
    const double first = Dominant(*right, 0.01f, 0.1f);
    // Starts late enough that the first tone no longer leads the spectrum.
    const double second = Dominant(*right, 0.25f, 0.55f);
    EXPECT_NEAR(first, 1046.5, 30.0);
    // 1568 / 1046.5 is about 1.5, so the second tone stands clearly above the first; 30 Hz of
    // tolerance can't confuse the two.
    EXPECT_NEAR(second, 1568.0, 30.0);

    const double start = Dominant(*wrong, 0.0f, 0.1f);
    const double end = Dominant(*wrong, 0.3f, 0.42f);
    EXPECT_LT(start, 260.0);
    // Relative to the measured start: a buzz that begins at 240 Hz has to end below 180.
    EXPECT_LT(end, 0.75 * start);
    // The two answers must also differ in colour, not just in the direction of their pitch, to be
    // told apart at once.
    EXPECT_LT(Centroid(*wrong, 0.0f, 0.45f), 0.5 * Centroid(*right, 0.0f, 0.6f));

    // The boss versions keep the same character.
    auto bossWrong = Clip("wrongAnswerSoundBoss");
    // Just the direction is checked for the boss versions, with windows placed near the beginning
    // and the end of each sound.
    EXPECT_LT(Dominant(*bossWrong, 0.45f, 0.65f), Dominant(*bossWrong, 0.0f, 0.12f));
    auto bossRight = Clip("rightAnswerSoundSoundBoss");
    EXPECT_GT(Dominant(*bossRight, 0.45f, 0.8f), 1.5 * Dominant(*bossRight, 0.0f, 0.1f));
}

TEST_F(SynthTest, LaserSlidesFastDownward) {
    auto laser = Clip("AlienLaserBeam");
    EXPECT_LT(laser->length(), 0.8f);
    // A window of 0.03 s holds few waves and gives a coarse reading, so a large factor is asked
    // for instead of exact frequencies.
    EXPECT_GT(Dominant(*laser, 0.0f, 0.03f), 3.0 * Dominant(*laser, 0.14f, 0.2f));
    auto bomb = Clip("BrakovPlaneBombFalling");  // a whistle going down, slower
    // Compares two moments 1.4 s apart, where the laser needed less than 0.2 s for a larger drop.
    EXPECT_GT(Dominant(*bomb, 0.2f, 0.4f), 1.5 * Dominant(*bomb, 1.6f, 1.8f));
}

TEST_F(SynthTest, ExplosionIsANoiseBurstThatDarkensAsItDecays) {
    for (const char* name : {"BrakovPlaneBombExplosion", "PelkoHeadExplode"}) {
        auto boom = Clip(name);
        // The last window is counted back from the clip's own length, so the check follows when a
        // recipe gets longer or shorter.
        EXPECT_GT(Rms(*boom, 0.0f, 0.3f), 4.0f * Rms(*boom, boom->length() - 0.3f, boom->length()))
            << name;
        EXPECT_GT(Centroid(*boom, 0.0f, 0.1f), 2.0 * Centroid(*boom, 0.5f, 0.8f)) << name;
        // Noise: energy spread wide, not a tone.
        EXPECT_GT(BandShare(*boom, 0.0f, 0.1f, 1000.0, 20000.0), 0.1) << name;
    }
}

TEST_F(SynthTest, PlaneDroneIsLowSteadyAndWobbles) {
    auto plane = Clip("BrakovPlane");
    EXPECT_LT(Dominant(*plane, 0.0f, 2.0f), 300.0);
    // Samples lie between -1 and 1, so each measured level is at most 1 and at least 0, and the
    // first window replaces both starting values.
    float lo = 1.0f, hi = 0.0f;
    // Only whole quarter seconds count. A shorter rest at the end could read as a change in level
    // that isn't one.
    for (float t = 0.0f; t + 0.25f <= plane->length(); t += 0.25f) {
        lo = std::min(lo, Rms(*plane, t, t + 0.25f));
        hi = std::max(hi, Rms(*plane, t, t + 0.25f));
    }
    // The two limits work together: a ratio below 2 rules out gaps and fading, and one above 1.1
    // rules out a perfectly even tone.
    EXPECT_LT(hi / lo, 2.0f) << "a drone keeps going";
    EXPECT_GT(hi / lo, 1.1f) << "and wobbles";
}

TEST_F(SynthTest, RoarsAndGrowlsAreLowAndRough) {
    for (const char* name : {"BearRoarSound", "CoronaGrowl"}) {
        auto roar = Clip(name);
        EXPECT_GT(roar->length(), 1.0f) << name;
        // Measured from 0.2 s on, after the onset, so that the held part of the sound is judged.
        EXPECT_LT(Centroid(*roar, 0.2f, 1.0f), 1500.0) << name;
        EXPECT_GT(BandShare(*roar, 0.2f, 1.0f, 40.0, 400.0), 0.3) << name;
        // Rough: the level flutters within 20 ms windows.
        float lo = 1.0f, hi = 0.0f;
        // Measures the first 10 ms of every 20 ms between 0.4 and 0.9 s. Windows this short follow
        // the flutter, which longer ones would average away.
        for (float t = 0.4f; t < 0.9f; t += 0.02f) {
            lo = std::min(lo, Rms(*roar, t, t + 0.01f));
            hi = std::max(hi, Rms(*roar, t, t + 0.01f));
        }
        EXPECT_GT(hi / lo, 1.3f) << name;
    }
}

TEST_F(SynthTest, ThemesLoopSeamlesslyAtTheirStatedLength) {
    auto file = ParseSoundFile(kSoundsDir / "themes.json");
    ASSERT_TRUE(file.errors.empty());
    ASSERT_EQ(file.recipes.size(), 3u);
    for (const auto& recipe : file.recipes) {
        // Throws if a recipe in this file is not a theme, so an effect placed here fails the test.
        const auto& theme = std::get<synth::ThemeRecipe>(recipe.body);
        auto clip = Clip(recipe.name.c_str());
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), 2);
        // Off by one sample at most, which is what rounding the loop time to whole samples can
        // cause.
        EXPECT_NEAR(clip->length(), theme.LoopSeconds(), 1.0 / AudioClip::kSampleRate)
            << recipe.name;
        EXPECT_GE(theme.LoopSeconds(), 8.0) << recipe.name;
        // Across the loop point the wave moves no more than it does anywhere inside.
        for (int c = 0; c < 2; ++c) {
            // The limit comes from the clip itself: the largest step between neighbouring samples
            // of the same channel. A lively wave may move more at the seam than a smooth one.
            float inside = 0.0f;
            for (std::size_t i = 1; i < clip->frames(); ++i)
                inside = std::max(inside, std::fabs(clip->Sample(i, c) - clip->Sample(i - 1, c)));
            // When looping, the first sample follows the last, so this is the step heard at the
            // seam.
            float seam = std::fabs(clip->Sample(0, c) - clip->Sample(clip->frames() - 1, c));
            EXPECT_LE(seam, inside) << recipe.name;
        }
    }
    for (const char* name : {"BrakovPlane", "CoronaGrowl", "TerminatorRocket", "PelkoDragSound",
                             "PelkoRunningFootsteps"}) {
        auto loop = Clip(name);
        // These effects are held to a fixed limit instead, and their first channel is the one
        // looked at.
        float seam = std::fabs(loop->Sample(0, 0) - loop->Sample(loop->frames() - 1, 0));
        EXPECT_LT(seam, 0.1f) << name << " clicks at its loop point";
    }
}

TEST_F(SynthTest, MarchHasBassOnOneAndThreeAndSnareRolls) {
    auto march = Clip("MarchingSound");
    // 112 beats a minute, about 0.536 s each. It has to agree with the tempo of the recipe, since
    // later windows drift off the beats otherwise.
    const float beat = 60.0f / 112.0f;
    float strong = 0.0f, weak = 0.0f;
    for (int bar = 0; bar < 8; ++bar) {
        for (int b = 0; b < 4; ++b) {
            // Start of a beat counted from the beginning: bar 1, beat 2 is beat 6, at about 3.2 s.
            // Both counts begin at 0, so even values of b are the beats called one and three.
            float t = (bar * 4 + b) * beat;
            float low = LowRms(*march, t, t + 0.12f, 120.0);
            (b % 2 == 0 ? strong : weak) += low;
        }
    }
    // Each sum covers 16 beats, so they can be compared directly. Bass on all four beats would
    // bring them close together.
    EXPECT_GT(strong, 2.0f * weak);
    // The snare fills most sixteenths with hits or ghost strokes.
    const float sixteenth = beat / 4.0f;
    int busy = 0;
    // Eight bars of sixteen steps, 128 in all.
    const int steps = 8 * 16;
    for (int s = 0; s < steps; ++s) {
        float t = s * sixteenth;
        // Listens to the first half of each step, about 67 ms, where a stroke begins. A share of
        // 2% in the high band counts as a stroke, so quiet ghost strokes are included.
        if (BandShare(*march, t, t + sixteenth * 0.5f, 2000.0, 12000.0) > 0.02) ++busy;
    }
    EXPECT_GT(busy, steps / 2);
}

TEST_F(SynthTest, DefaultThemeIsBrighterAndCalmerThanTheBossTheme) {
    auto calm = Clip("mainThemeDefault");
    auto tense = Clip("mainThemeBoss");
    // The boss theme's kick lands on every beat; the default's only on one and three.
    auto beatsPulse = [](const AudioClip& clip, float bpm) {
        // Half a second per beat at 120 and about 0.43 s at 140, so the tempo given must be that
        // of the theme.
        const float beat = 60.0f / bpm;
        float onBeats = 0.0f, offBeats = 0.0f;
        // Four bars of four beats. Despite the names, both sums are taken on beats: one and three
        // in the first, two and four in the second.
        for (int b = 0; b < 16; ++b) {
            float t = b * beat;
            (b % 2 == 0 ? onBeats : offBeats) += LowRms(clip, t, t + 0.1f, 90.0);
        }
        // Near 1 when all four beats have the same low thump, near 0 when it is missing on two and
        // four.
        return offBeats / onBeats;
    };
    EXPECT_LT(beatsPulse(*calm, 120.0f), 0.5f);
    EXPECT_GT(beatsPulse(*tense, 140.0f), 0.7f);
}

// --- the loader --------------------------------------------------------------------------

TEST(SoundRecipeTest, BadRecipesAreReportedWithFileAndPath) {
    // One mistake per case: the recipe, the path at which it must be reported, and a part of the
    // message.
    struct Case {
        const char* recipe;
        const char* where;
        const char* what;
    };
    // Positions in paths count from 0, steps in messages from 1: "B" in ["A", "B"] is sequence[1],
    // while "H4" in "C4 - H4 -" is step 3. A bar has 16 steps, so a single pattern of one bar is
    // too short for a theme of two.
    const Case cases[] = {
        {R"({"length": 1, "layers": [{"wave": "sinus"}]})", "sounds.bad.layers[0].wave",
         "unknown wave \"sinus\""},
        {R"({"length": 1, "layers": [{"frq": 440}]})", "sounds.bad.layers[0]",
         "unknown member \"frq\""},
        {R"({"length": 1, "layers": [{"freq": 90000}]})", "sounds.bad.layers[0].freq",
         "from 1 to 20000"},
        {R"({"length": 1})", "sounds.bad", "layers"},
        {R"({"layers": [{"freq": 440}]})", "sounds.bad.layers[0]", "needs a \"duration\""},
        {R"({"length": 1, "layers": [{"gain": "loud"}]})", "sounds.bad.layers[0].gain",
         "expected a number"},
        {R"({"length": 1, "layers": [{"repeat": 3}]})", "sounds.bad.layers[0]", "\"every\""},
        {R"({"length": 1, "layers": [{"lowpass": [0, 300]}]})", "sounds.bad.layers[0].lowpass",
         "cannot start at 0"},
        // Would render hours of audio.
        {R"({"layers": [{"duration": 50, "repeat": 200, "every": 50}]})", "sounds.bad.layers[0]",
         "past 60 seconds"},
        {R"({"type": "song", "layers": []})", "sounds.bad.type", "unknown type"},
        {R"({"type": "theme", "tempo": 120, "bars": 1,
             "instruments": {"lead": {"preset": "lead"}},
             "patterns": {"A": {"lead": "C4 - H4 - | . . . . | . . . . | . . . ."}},
             "sequence": ["A"]})",
         "sounds.bad.patterns.A.lead", "step 3: \"H4\" is not a note"},
        {R"({"type": "theme", "tempo": 120, "bars": 1,
             "instruments": {"kick": {"preset": "kick"}, "lead": {"preset": "lead"}},
             "patterns": {"A": {"kick": "x . . . | x . . . | x . . . | x . . .",
                                "lead": "C4 . . . | . . . ."}},
             "sequence": ["A"]})",
         "sounds.bad.patterns.A.lead", "has 8 steps"},
        {R"({"type": "theme", "tempo": 120, "bars": 1,
             "instruments": {"kick": {"preset": "kick"}},
             "patterns": {"A": {"kick": "C4 . . . | . . . . | . . . . | . . . ."}},
             "sequence": ["A"]})",
         "sounds.bad.patterns.A.kick", "not a drum hit"},
        {R"({"type": "theme", "tempo": 120, "bars": 2,
             "instruments": {"kick": {"preset": "kick"}},
             "patterns": {"A": {"kick": "x . . . | . . . . | . . . . | . . . ."}},
             "sequence": ["A", "B"]})",
         "sounds.bad.sequence[1]", "no pattern \"B\""},
        {R"({"type": "theme", "tempo": 120, "bars": 2,
             "instruments": {"kick": {"preset": "kick"}},
             "patterns": {"A": {"kick": "x . . . | . . . . | . . . . | . . . ."}},
             "sequence": ["A"]})",
         "sounds.bad.sequence", "16 steps long, but 2 bars"},
        {R"({"type": "theme", "tempo": 120, "bars": 1,
             "instruments": {"kick": {"preset": "kick"}},
             "patterns": {"A": {"snare": "x . . . | . . . . | . . . . | . . . ."}},
             "sequence": ["A"]})",
         "sounds.bad.patterns.A.snare", "no instrument \"snare\""},
        {R"({"type": "theme", "tempo": 120, "bars": 1,
             "instruments": {"x": {"preset": "kazoo"}}, "patterns": {}, "sequence": []})",
         "sounds.bad.instruments.x.preset", "unknown preset \"kazoo\""},
    };
    for (const Case& c : cases) {
        // Each case is placed as "bad" behind a valid recipe named "good", so a run also shows
        // that one mistake doesn't take its neighbours along.
        std::string text = std::string(R"({"sounds": {"good": {"length": 0.1, "layers": [{}]},)") +
                           R"("bad": )" + c.recipe + "}}";
        auto result = ParseSoundText(text, "fx.json");
        // Exactly one: a mistake must not bring further messages after it. Fatal, because the
        // error is read on the next line.
        ASSERT_EQ(result.errors.size(), 1u) << c.recipe;
        const std::string& error = result.errors[0];
        // Searching backwards from position 0 can match at the very start only, so this tests how
        // the message begins: file, then path, then text.
        EXPECT_EQ(error.rfind(std::string("fx.json: ") + c.where + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
        // The good neighbour in the same file still counts.
        ASSERT_EQ(result.recipes.size(), 1u) << error;
        EXPECT_EQ(result.recipes[0].name, "good");
    }
}

TEST(SoundRecipeTest, BrokenFilesAreReportedAndTheRestLoads) {
    struct Case {
        const char* text;
        const char* what;
    };
    // Here the fault concerns the file as a whole, from broken JSON to an empty text, so no recipe
    // can be saved from it.
    const Case cases[] = {
        {R"({"sounds": {"a": {"length": 1, "layers": [{}]},})", "line 1"},
        {R"({"sounds": []})", "sounds: expected an object"},
        {R"({"noises": {}})", "unknown member \"noises\""},
        {"", "fx.json"},
    };
    for (const Case& c : cases) {
        auto result = ParseSoundText(c.text, "fx.json");
        ASSERT_EQ(result.errors.size(), 1u) << c.text;
        EXPECT_NE(result.errors[0].find(c.what), std::string::npos) << result.errors[0];
        // Even when there is no path to name, the message tells which file it is about.
        EXPECT_NE(result.errors[0].find("fx.json"), std::string::npos) << result.errors[0];
        EXPECT_TRUE(result.recipes.empty());
    }

    const auto dir =
        std::filesystem::temp_directory_path() / ("pelko-recipes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Both files define "beep", with 0.2 s here and 0.3 s in the next one, so the length tells
    // later which of them was taken.
    std::ofstream(dir / "a.json") << R"({"sounds": {"beep": {"length": 0.2, "layers": [{}]}}})";
    std::ofstream(dir / "b.json") << R"({"sounds": {"beep": {"length": 0.3, "layers": [{}]},
                                                     "buzz": {"length": 0.3,
                                                              "layers": [{"wave": "bzz"}]}}})";
    std::ofstream(dir / "c.json") << "{ not json";
    std::ofstream(dir / "notes.txt") << "not a recipe";
    // Set up before loading, because the messages are logged while the folder is read.
    LogCapture log;
    auto lib = SoundLibrary::Load(dir);
    ASSERT_TRUE(lib->Find("beep"));
    EXPECT_NEAR(lib->Find("beep")->length(), 0.2f, 1e-4f);  // the first one wins
    EXPECT_FALSE(lib->Find("buzz"));
    // The second "beep", the unknown wave of "buzz" and the unreadable c.json. The text file is
    // passed over without a message.
    EXPECT_EQ(lib->Errors().size(), 3u);
    EXPECT_TRUE(
        log.Contains("b.json: sounds.beep: the name is already used in a.json", LogLevel::Error));
    EXPECT_TRUE(log.Contains("b.json: sounds.buzz.layers[0].wave", LogLevel::Error));
    EXPECT_TRUE(log.Contains("c.json", LogLevel::Error));
    // Asking for an unknown name with Get yields null and also logs an error.
    EXPECT_FALSE(lib->Get("nothing"));
    EXPECT_TRUE(log.Contains("No sound \"nothing\"", LogLevel::Error));
    std::filesystem::remove_all(dir);

    // The folder was removed just above. Loading still gives a library, an empty one with a single
    // error, so callers need not handle null.
    auto missing = SoundLibrary::Load(dir);
    EXPECT_EQ(missing->Size(), 0u);
    ASSERT_EQ(missing->Errors().size(), 1u);
    EXPECT_NE(missing->Errors()[0].find("cannot read the sound folder"), std::string::npos);
}

TEST(SoundRecipeTest, SharedLibrarySynthesisesOncePerProcess) {
    auto a = SoundLibrary::Shared(kSoundsDir);
    // The same folder written differently. Comparing the paths as plain text would render
    // everything a second time.
    auto b = SoundLibrary::Shared(kSoundsDir / ".");
    // The same object and not just equal content, which holds for the clips below as well.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->Find("ShotSound").get(), b->Find("ShotSound").get());
}

// --- the synthesiser ---------------------------------------------------------------------

TEST(SynthPrimitiveTest, NoteNames) {
    struct Case {
        const char* name;
        float hz;
    };
    // Covers sharps, flats, a lower-case letter, a negative octave and both ends of the range.
    const Case good[] = {{"A4", 440.0f},  {"C4", 261.63f}, {"A0", 27.5f},  {"Bb2", 116.54f},
                         {"F#3", 185.0f}, {"c5", 523.25f}, {"C-1", 8.18f}, {"G9", 12543.85f}};
    for (const Case& c : good) {
        float hz = 0.0f;
        ASSERT_TRUE(synth::NoteFrequency(c.name, hz)) << c.name;
        // A tolerance of a thousandth of the frequency. Neighbouring semitones are about 6% apart,
        // so a wrong note can't slip through.
        EXPECT_NEAR(hz, c.hz, c.hz * 1e-3f) << c.name;
    }
    // Rejected for an unknown letter, a missing octave, a missing letter or an octave out of
    // range: "G9" is accepted above, "C10" is not.
    for (const char* bad : {"H4", "C", "#4", "C#", "C10", "Cb", "A-2", "", "x"}) {
        float hz = 0.0f;
        EXPECT_FALSE(synth::NoteFrequency(bad, hz)) << bad;
    }
}

TEST(SynthPrimitiveTest, RenderingIsDeterministic) {
    auto file = ParseSoundFile(kSoundsDir / "bosses.json");
    ASSERT_TRUE(file.errors.empty());
    for (const auto& recipe : file.recipes) {
        // Calls the synthesiser directly, since the shared library would hand out the same clip
        // twice.
        auto a = synth::Synthesize(recipe);
        auto b = synth::Synthesize(recipe);
        ASSERT_TRUE(a && b);
        // Equal to the last bit, noise included. Cached sounds can stand in for rendered ones
        // because of this.
        EXPECT_EQ(a->samples(), b->samples()) << recipe.name;
    }
}

TEST(SynthPrimitiveTest, OscillatorsEnvelopeAndSlide) {
    // Wraps one recipe in the smallest valid file and renders it. If parsing failed, at(0) throws
    // instead of reading a recipe that isn't there.
    auto render = [](const char* json) {
        auto result = ParseSoundText(std::string(R"({"sounds": {"x": )") + json + "}}", "t");
        EXPECT_TRUE(result.errors.empty()) << (result.errors.empty() ? "" : result.errors[0]);
        return synth::Synthesize(result.recipes.at(0));
    };
    // Each wave at 441 Hz has its fundamental there.
    for (const char* wave : {"sine", "square", "saw", "triangle"}) {
        auto clip = render((std::string(R"({"length": 0.5, "layers": [{"wave": ")") + wave +
                            R"(", "freq": 441}]})")
                               .c_str());
        // The window leaves out the first and last 0.05 s, where the level may still be changing.
        EXPECT_NEAR(Dominant(*clip, 0.05f, 0.45f), 441.0, 4.0) << wave;
    }
    // White noise spreads up the spectrum; a low-pass keeps it down.
    auto white = render(R"({"length": 0.5, "layers": [{"wave": "noise"}]})");
    auto dark =
        render(R"({"length": 0.5, "layers": [{"wave": "noise", "lowpass": 300, "poles": 2}]})");
    // Between the two limits lies a wide gap, so the result doesn't hang on the exact shape of the
    // filter.
    EXPECT_GT(Centroid(*white, 0.0f, 0.5f), 6000.0);
    EXPECT_LT(Centroid(*dark, 0.0f, 0.5f), 1500.0);
    // Attack and release shape the level; the peak is the recipe's.
    auto swell = render(R"({"length": 1.0, "peak": 0.5, "layers": [{"freq": 441,
        "env": {"attack": 0.5, "decay": 0, "sustain": 1, "release": 0.2}}]})");
    // The peak of the finished clip follows the recipe's value and not the sum of its layers.
    EXPECT_NEAR(swell->Peak(), 0.5f, 1e-4f);
    // With an even rise over 0.5 s the level has reached just a fifth after 0.1 s, so it stays
    // below 0.3 of the full one.
    EXPECT_LT(Rms(*swell, 0.0f, 0.1f), 0.3f * Rms(*swell, 0.5f, 0.7f));
    // The release takes the last 0.2 s; in its final quarter the level falls from about 0.25
    // towards 0.
    EXPECT_LT(Rms(*swell, 0.95f, 1.0f), 0.2f * Rms(*swell, 0.5f, 0.7f));
    // An octave slide ends an octave down.
    auto slide =
        render(R"({"length": 1.0, "layers": [{"freq": 880, "freqEnd": 440, "slideTime": 0.3}]})");
    // Measured well after the 0.3 s slide, so the frequency has to hold at its end value and not
    // move on.
    EXPECT_NEAR(Dominant(*slide, 0.5f, 0.9f), 440.0, 5.0);
    // An echo repeats a blip after its delay.
    auto echo = render(R"({"length": 0.5, "echo": {"delay": 0.2, "feedback": 0, "mix": 0.5},
        "layers": [{"freq": 441, "duration": 0.05}]})");
    // The blip lasts 0.05 s and comes back after 0.2 s, so the two windows hold the blip and its
    // echo.
    EXPECT_GT(Rms(*echo, 0.2f, 0.25f), 0.3f * Rms(*echo, 0.0f, 0.05f));
    // Between the two there has to be silence, which shows a separate repeat and not a long tail.
    EXPECT_LT(Rms(*echo, 0.1f, 0.15f), 1e-4f);
}

}  // namespace
