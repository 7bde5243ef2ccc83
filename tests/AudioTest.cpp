/*
 * Tests sound playback by reading numbers back from the audio system: the peak of the last mixed
 * block, the voice count and the playback positions. Clips are generated, mostly at a constant
 * level, so a block's peak is that level times the gains in force. Sources start voices, and each
 * engine step moves them on by 735 samples and ends those that have run out. Most tests mix
 * without a device; the device tests go through SDL's dummy driver, picked by an environment
 * variable that must be set before the audio system is created. A changed gain ramps over one
 * block, so many checks run two frames before reading a level.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using namespace eng;

namespace {

// 44100 / 60 = 735 with no remainder, so clip lengths can be counted in whole frames: 0.1 s is
// 4410 samples, or 6 frames.
constexpr int kFramesPerStep = AudioClip::kSampleRate / 60;  // the engine's fixed frame time

// A constant level makes gains readable straight off the mixed block.
AudioClipPtr Constant(const char* name, float seconds, float level = 0.5f) {
    // Rounded and not truncated: a product landing just below a whole number would otherwise lose
    // a sample, and with it the exact frame counts the tests rely on.
    std::vector<float> s(static_cast<std::size_t>(std::lround(seconds * AudioClip::kSampleRate)),
                         level);
    return AudioClip::FromFloat(name, std::move(s), 1);
}

AudioClipPtr Sine(const char* name, float seconds, float freq, float level = 0.4f) {
    std::vector<float> s(static_cast<std::size_t>(std::lround(seconds * AudioClip::kSampleRate)));
    // The phase comes from the index in double precision instead of being summed up, so no error
    // builds up over a long clip.
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = level * static_cast<float>(
                           std::sin(2.0 * std::numbers::pi * freq * i / AudioClip::kSampleRate));
    return AudioClip::FromFloat(name, std::move(s), 1);
}

class AudioTest : public ::testing::Test {
protected:
    // Must stay the first member: the ones below are initialised from it in order of declaration.
    Engine engine;
    // Null mode mixes real blocks without opening a device, so the levels can be read on a machine
    // with no sound.
    AudioSystem& audio = engine.EmplaceSystem<AudioSystem>(AudioOptions{.mode = AudioMode::Null});
    GameObject* speaker = engine.GetScene().CreateObject("speaker");
    AudioSource* source = speaker->AddComponent<AudioSource>();

    // Two frames: the first block after a change ramps towards the new gain.
    float SettledPeak() {
        // The peak covers the last step's block alone, so the louder or quieter start of the ramp
        // is not part of the result.
        engine.RunFrames(2);
        return audio.LastBlockPeak();
    }
};

TEST(AudioClipTest, LengthComesFromFramesAtTheEngineRate) {
    struct Case {
        std::size_t samples;
        int channels;
        int rate;
        float seconds;
    };
    // Samples are counted over all channels and the rate is that of the input. 8000 samples at
    // 8000 Hz become about 44100 frames, still 1 s long.
    const Case cases[] = {
        {44100, 1, 44100, 1.0f},
        {44100, 2, 44100, 0.5f},  // interleaved stereo: half as many frames
        {8000, 1, 8000, 1.0f},    // resampled to 44100, same duration
        {33075, 1, 44100, 0.75f},
        {0, 1, 44100, 0.0f},
    };
    for (const Case& c : cases) {
        auto clip =
            AudioClip::FromFloat("c", std::vector<float>(c.samples, 0.1f), c.channels, c.rate);
        // A clip without samples is valid and has length 0; it is not a load failure.
        ASSERT_TRUE(clip);
        // A millisecond is about 44 samples, room for rounding when resampling.
        EXPECT_NEAR(clip->length(), c.seconds, 1e-3f) << c.samples << " samples, " << c.rate;
        // The clip reports the engine's rate even when its input came at another one.
        EXPECT_EQ(clip->frequency(), AudioClip::kSampleRate);
    }
    // 22050 frames of two channels are 0.5 s. 16384 is half of 32768, so each sample reads back as
    // 0.5.
    std::vector<std::int16_t> pcm(22050 * 2, 16384);
    auto fromInt = AudioClip::FromInt16("pcm", pcm, 2);
    ASSERT_TRUE(fromInt);
    EXPECT_FLOAT_EQ(fromInt->length(), 0.5f);
    EXPECT_FLOAT_EQ(fromInt->Sample(0, 1), 0.5f);
}

TEST(AudioClipTest, HoldsSixteenBitSamplesAtTheSizeTheyNeed) {
    struct Case {
        float in;
        std::int16_t stored;
    };
    // A stored sample is the input times 32768, kept within the 16-bit range: 0.5 gives 16384,
    // while 1.0 would give 32768 and is held at 32767. 1e-6 comes to 0.03 and rounds to 0. Input
    // that is not finite becomes silence.
    const Case cases[] = {{0.5f, 16384},   {-0.25f, -8192}, {1.0f, 32767},
                          {-1.0f, -32768}, {3.0f, 32767},   {-3.0f, -32768},
                          {1e-6f, 0},      {NAN, 0},        {INFINITY, 0}};
    for (const Case& c : cases) {
        auto clip = AudioClip::FromFloat("c", {c.in}, 1);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->pcm()[0], c.stored) << c.in;
        // Reading divides by 32768 whatever the sign, so full scale comes back as 0.99997 and not
        // as 1.
        EXPECT_FLOAT_EQ(clip->Sample(0, 0), c.stored / 32768.0f) << c.in;
    }
    // Two bytes a sample; a mono clip stays mono and reads the same on both sides.
    auto mono = AudioClip::FromFloat("m", std::vector<float>(44100, 0.25f), 1);
    auto stereo = AudioClip::FromFloat("s", std::vector<float>(88200, 0.25f), 2);
    EXPECT_EQ(mono->SizeBytes(), 44100u * 2);
    EXPECT_EQ(stereo->SizeBytes(), 88200u * 2);
    EXPECT_EQ(mono->Sample(10, 1), mono->Sample(10, 0));
    // 16-bit input is kept as it is.
    const std::vector<std::int16_t> pcm = {-32768, -1, 0, 1, 32767, 12345};
    auto exact = AudioClip::FromInt16("pcm", pcm, 2);
    // The sizes must match first: std::equal walks the second range as far as the first and would
    // read past the end of a shorter one.
    ASSERT_EQ(exact->pcm().size(), pcm.size());
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), exact->pcm().begin()));
}

TEST(AudioClipTest, BadInputIsRefusedWithAReason) {
    LogCapture log;
    // Refusal is a null clip plus an error that names it, so callers have to check the pointer
    // before use.
    EXPECT_FALSE(AudioClip::FromFloat("odd", std::vector<float>(10, 0.0f), 3));
    EXPECT_TRUE(log.Contains("odd", LogLevel::Error));
    EXPECT_FALSE(AudioClip::LoadFile("/nonexistent/nothing.wav"));
    EXPECT_TRUE(log.Contains("nothing.wav", LogLevel::Error));
    // Without an open device SDL_mixer cannot decode: said so, not a crash.
    EXPECT_FALSE(AudioClip::LoadFile("/nonexistent/theme.ogg"));
    EXPECT_TRUE(log.Contains("theme.ogg", LogLevel::Error));
    // A stray NaN would poison every mix it reaches.
    auto clip = AudioClip::FromFloat("nan", {0.1f, NAN, 0.2f}, 1);
    ASSERT_TRUE(clip);
    // The NaN is replaced by silence and the clip is still accepted, unlike input with an unusable
    // layout.
    EXPECT_EQ(clip->Sample(1, 0), 0.0f);
}

TEST_F(AudioTest, ClipEndsWhenItsLengthHasElapsed) {
    source->SetClip(Constant("beep", 0.1f));  // 4410 samples: exactly 6 frames of 735
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    engine.RunFrames(5);
    EXPECT_TRUE(source->isPlaying());
    // Five frames are 5 * 735 = 3675 samples, or 0.0833 s.
    EXPECT_NEAR(source->time(), 5.0f * kFramesPerStep / AudioClip::kSampleRate, 1e-5f);
    // The sixth step uses up the last 735 samples, and the source counts as stopped within that
    // same step, not one later.
    engine.Step();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    // The block of the last step still held sound; one more is needed before silence can be
    // measured.
    engine.Step();
    EXPECT_EQ(audio.LastBlockPeak(), 0.0f);
    EXPECT_EQ(audio.VoiceCount(), 0u);
}

TEST_F(AudioTest, GameTimeScaleDoesNotStretchSounds) {
    // If sounds followed game time, the clip would need 24 frames instead of 6.
    Time::SetTimeScale(0.25f);
    source->SetClip(Constant("beep", 0.1f));
    source->Play();
    engine.RunFrames(6);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, LoopPlaysPastItsLengthUntilStopped) {
    // 0.05 s is 2205 samples, which is 3 frames for one pass.
    source->SetClip(Constant("hum", 0.05f));
    source->SetLoop(true);
    source->Play();
    engine.RunFrames(30);  // half a second: ten times the clip
    EXPECT_TRUE(source->isPlaying());
    // The time is the position within the current pass, not the total since Play.
    EXPECT_LT(source->time(), 0.05f);
    EXPECT_GT(audio.LastBlockPeak(), 0.49f);

    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    engine.Step();
    EXPECT_EQ(audio.LastBlockPeak(), 0.0f);

    // Turning the loop off lets the current pass finish.
    source->Play();
    // Five frames are one pass and two thirds of the next, so a single frame of sound is left when
    // the loop is turned off.
    engine.RunFrames(5);
    source->SetLoop(false);
    engine.RunFrames(3);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheMainClip) {
    // 60 Hz: one period per frame, so a one-shot started a frame later is in phase.
    auto tone = Sine("tone", 0.5f, 60.0f);
    source->PlayOneShot(tone);
    engine.Step();
    const float single = audio.LastBlockPeak();
    // A 60 Hz wave has one whole period in a block, so the block's peak is the wave's full level.
    EXPECT_NEAR(single, 0.4f, 0.01f);

    source->PlayOneShot(tone);  // 1/60 s behind the first
    source->SetClip(Constant("bed", 1.0f, 0.1f));
    source->Play();
    engine.Step();
    EXPECT_EQ(source->OneShotCount(), 2);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(audio.VoiceCount(), 3u);
    // In phase the levels add up to 0.4 + 0.4 + 0.1 = 0.9. The bound is well below that, but above
    // what one tone and the main clip reach together.
    EXPECT_GT(audio.LastBlockPeak(), single + 0.2f);

    // Ends in turn: the first one-shot, then the second, the main clip keeps going.
    engine.RunFrames(28);
    // A tone of 0.5 s lasts 30 frames. The first has now had 1 + 1 + 28 of them, the second 29, so
    // that one ends on the next step.
    EXPECT_EQ(source->OneShotCount(), 1);
    engine.Step();
    EXPECT_EQ(source->OneShotCount(), 0);
    EXPECT_TRUE(source->isPlaying());

    // A one-shot scale multiplies the source's volume.
    source->Stop();
    source->SetVolume(0.5f);
    source->PlayOneShot(Constant("one", 0.5f, 0.8f), 0.5f);
    // Clip level 0.8, source volume 0.5 and shot scale 0.5 give a peak of 0.2.
    EXPECT_NEAR(SettledPeak(), 0.8f * 0.5f * 0.5f, 1e-5f);
}

TEST_F(AudioTest, MainVolumeIsInDecibels) {
    source->SetClip(Constant("level", 5.0f, 0.5f));
    // Looping, so that the voice cannot run out while the table is worked through.
    source->SetLoop(true);
    source->Play();
    const float full = SettledPeak();
    // Stops here on a wrong reference, since the checks below divide by it.
    ASSERT_NEAR(full, 0.5f, 1e-6f);
    struct Case {
        float db;
        float gain;
        float tolerance;
    };
    // The gain is 10 to the power dB / 20: -20 gives 0.1 and -6 gives 0.501. At -80 the formula
    // would give 0.0001, but the mixer cuts to exactly 0 there, hence the tolerance of 0.
    const Case cases[] = {
        {0.0f, 1.0f, 1e-6f},   {-6.0f, 0.5f, 0.005f},  // -6 dB is half the gain, within 1%
        {-20.0f, 0.1f, 1e-5f}, {-40.0f, 0.01f, 1e-6f},
        {-80.0f, 0.0f, 0.0f},  {-120.0f, 0.0f, 0.0f},  // at or below -80: silent
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(audio.MainMixer().SetFloat("MainVolume", c.db));
        EXPECT_NEAR(SettledPeak() / full, c.gain, c.tolerance) << c.db << " dB";
        // The gain computed for the source has to agree with the one measured in the mixed block.
        EXPECT_NEAR(audio.EffectiveGain(*source), c.gain, c.tolerance) << c.db << " dB";
    }
    EXPECT_EQ(audio.LastBlockPeak(), 0.0f);
}

TEST_F(AudioTest, MixerParametersAreReadAndWrittenByName) {
    AudioMixer& mixer = audio.MainMixer();
    // A value the mixer would not return, so the 0 read below must have been written by the call.
    float value = 123.0f;
    EXPECT_TRUE(mixer.GetFloat("MainVolume", value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(mixer.SetFloat("MainVolume", -12.5f));
    EXPECT_TRUE(mixer.GetFloat("MainVolume", value));
    EXPECT_EQ(value, -12.5f);

    value = 7.0f;
    EXPECT_FALSE(mixer.SetFloat("MasterVolume", -3.0f));
    // For an unknown name the call returns false and leaves the output variable as it was.
    EXPECT_FALSE(mixer.GetFloat("MasterVolume", value));
    EXPECT_EQ(value, 7.0f);

    LogCapture log;
    // Refused, with the earlier -12.5 kept: a NaN taken into the gain would spread to the whole
    // mix.
    EXPECT_FALSE(mixer.SetFloat("MainVolume", NAN));
    EXPECT_TRUE(log.Contains("MainVolume", LogLevel::Warning));
    EXPECT_TRUE(mixer.GetFloat("MainVolume", value));
    EXPECT_EQ(value, -12.5f);

    // Values under the floor are accepted but stored as kSilentDb, so reading back does not return
    // what was set.
    EXPECT_TRUE(mixer.SetFloat("MainVolume", -500.0f));
    mixer.GetFloat("MainVolume", value);
    EXPECT_EQ(value, AudioMixer::kSilentDb);
    EXPECT_EQ(mixer.Gain(), 0.0f);
    // Clearing goes back to the default of 0 dB, a gain of 1.
    EXPECT_TRUE(mixer.ClearFloat("MainVolume"));
    EXPECT_EQ(mixer.Gain(), 1.0f);
}

TEST_F(AudioTest, ListenerVolumeSilencesTheVeryNextBlock) {
    source->SetClip(Constant("level", 5.0f, 0.5f));
    source->Play();
    engine.RunFrames(3);
    ASSERT_GT(audio.LastBlockPeak(), 0.49f);
    // Even halfway through a mixer fade.
    audio.MainMixer().SetFloat("MainVolume", -3.0f);
    AudioListener::SetVolume(0.0f);
    // One step, not two: the listener's volume takes effect for the whole block, while a mixer
    // change fades over it.
    engine.Step();
    EXPECT_EQ(audio.LastBlockPeak(), 0.0f);
    EXPECT_EQ(audio.EffectiveGain(*source), 0.0f);
    EXPECT_TRUE(source->isPlaying());  // silenced, not stopped: its clock runs on
    const float before = source->time();
    engine.Step();
    EXPECT_GT(source->time(), before);

    audio.MainMixer().SetFloat("MainVolume", 0.0f);
    AudioListener::SetVolume(1.0f);
    engine.Step();
    EXPECT_GT(audio.LastBlockPeak(), 0.49f);

    AudioListener::SetVolume(0.5f);
    engine.Step();
    // A fade from 1 to 0.5 would have left a peak near 0.5 at the start of this block. Exactly
    // 0.25 after one step shows that there is none.
    EXPECT_NEAR(audio.LastBlockPeak(), 0.25f, 1e-6f);
    // Values above 1 are clamped, so the listener cannot amplify.
    AudioListener::SetVolume(7.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(AudioTest, EffectiveGainIsTheProductOfEveryLevel) {
    auto clip = Constant("level", 2.0f, 0.8f);
    clip->SetVolume(0.5f);
    source->SetVolume(0.8f);
    audio.MainMixer().SetFloat("MainVolume", -20.0f);
    AudioListener::SetVolume(0.5f);
    source->PlayOneShot(clip, 0.25f);
    engine.RunFrames(2);
    auto voices = audio.Voices();
    ASSERT_EQ(voices.size(), 1u);
    // Clip volume, source volume, shot scale, mixer at -20 dB and listener, in that order: the
    // product is 0.005. The clip's own level of 0.8 is not part of the gain and enters just the
    // peak, 0.004.
    const float expected = 0.5f * 0.8f * 0.25f * 0.1f * 0.5f;
    EXPECT_NEAR(voices[0].gain, expected, 1e-6f);
    EXPECT_NEAR(audio.LastBlockPeak(), 0.8f * expected, 1e-6f);
    EXPECT_TRUE(voices[0].oneShot);
    EXPECT_EQ(voices[0].clip, "level");
}

TEST_F(AudioTest, MutedSourceKeepsTimeButIsNotHeard) {
    // Six frames long, split below into three to find it silent and three to see it end.
    source->SetClip(Constant("level", 0.1f));
    source->SetMute(true);
    source->Play();
    engine.RunFrames(3);
    EXPECT_EQ(audio.LastBlockPeak(), 0.0f);
    EXPECT_TRUE(source->isPlaying());
    engine.RunFrames(3);
    EXPECT_FALSE(source->isPlaying());  // ended on time although nobody heard it
}

TEST_F(AudioTest, DisabledOrDestroyedSourceStopsItsVoices) {
    source->SetClip(Constant("level", 5.0f));
    source->Play();
    source->PlayOneShot(Constant("shot", 5.0f));
    engine.Step();
    speaker->SetActive(false);
    // No step in between: deactivating the object drops both its main voice and its one-shot at
    // once.
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(audio.VoiceCount(), 0u);

    LogCapture log;
    source->Play();  // an inactive source does not play
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains("disabled", LogLevel::Warning));

    speaker->SetActive(true);
    source->Play();
    source->PlayOneShot(Constant("shot", 5.0f));
    engine.Step();
    // speaker and source may not be used after this, which is why the remaining checks ask the
    // audio system instead.
    engine.GetScene().Destroy(speaker);
    engine.RunFrames(2);  // the object is really gone: nothing of it may be mixed
    EXPECT_EQ(audio.VoiceCount(), 0u);
    EXPECT_EQ(audio.LastBlockPeak(), 0.0f);
}

TEST_F(AudioTest, NewClipStopsTheOldOneAndPlayOnAwakeStartsIt) {
    source->SetClip(Constant("a", 5.0f));
    source->Play();
    source->SetClip(Constant("b", 5.0f));
    // Setting a clip stops the old one but does not start the new one; that takes another Play.
    EXPECT_FALSE(source->isPlaying());

    GameObject* radio = engine.GetScene().CreateObject("radio");
    // Switched off before the source is added, so that the clip and the flag are in place when the
    // object wakes. On an active object the source would wake without a clip.
    radio->SetActive(false);
    auto* music = radio->AddComponent<AudioSource>();
    music->SetClip(Constant("song", 5.0f));
    music->SetPlayOnAwake(true);
    radio->SetActive(true);
    EXPECT_TRUE(music->isPlaying());

    // Play again restarts.
    engine.RunFrames(10);
    music->Play();
    // The position is back at 0 before another step has run.
    EXPECT_EQ(music->time(), 0.0f);
}

TEST(AudioWithoutSystemTest, PlayingWithoutAnAudioSystemIsReported) {
    // A plain engine and not the AudioTest fixture, which would have added an audio system.
    Engine engine;
    auto* source = engine.GetScene().CreateObject("mute")->AddComponent<AudioSource>();
    source->SetClip(Constant("beep", 0.1f));
    LogCapture log;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains("without an audio system", LogLevel::Warning));
    // A missing clip has a warning of its own, given even when there is no audio system.
    source->PlayOneShot(nullptr);
    EXPECT_TRUE(log.Contains("without a clip", LogLevel::Warning));
}

// Through SDL with its dummy driver: the real device path, no sound card needed.
class AudioDeviceTest : public ::testing::Test {
protected:
    // Tests of this fixture create their engine in the body, after this has run, because the
    // driver name must be in place when the device is opened. The 1 overwrites a value that is
    // already set.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    // Some tests name a driver that does not exist; this keeps that from reaching later tests in
    // the same process.
    void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    // Frames until a 0.1 s clip stops.
    static int FramesOfATenthOfASecond(Engine& engine, AudioSource& source) {
        source.SetClip(Constant("beep", 0.1f));
        source.Play();
        int frames = 0;
        // The limit ends the loop if the clip does not stop; the result is then 100, which fails
        // the callers' check for 6.
        while (source.isPlaying() && frames < 100) {
            engine.Step();
            ++frames;
        }
        return frames;
    }
};

TEST_F(AudioDeviceTest, DummyDriverKeepsTheSameTiming) {
    Engine engine;
    auto& audio = engine.EmplaceSystem<AudioSystem>(AudioOptions{.mode = AudioMode::Device});
    ASSERT_TRUE(audio.DeviceOpen());
    EXPECT_EQ(audio.DriverName(), "dummy");
    auto* source = engine.GetScene().CreateObject("s")->AddComponent<AudioSource>();
    // The same 6 frames as without a device: the sound clock follows the engine's steps, not the
    // speed at which the driver takes samples.
    EXPECT_EQ(FramesOfATenthOfASecond(engine, *source), 6);
    audio.MainMixer().SetFloat("MainVolume", -6.0f);
    source->SetClip(Constant("level", 1.0f, 0.5f));
    source->Play();
    engine.RunFrames(2);
    // -6 dB is a gain of 0.501, so 0.5 becomes 0.2506; the tolerance is 1% of the result.
    EXPECT_NEAR(audio.LastBlockPeak(), 0.25f, 0.0025f);
}

TEST_F(AudioDeviceTest, MissingDriverFallsBackToDummy) {
    // Set before the system is created, as is the log capture, because the fallback and its
    // warning come from the constructor.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    Engine engine;
    auto& audio = engine.EmplaceSystem<AudioSystem>();
    EXPECT_TRUE(log.Contains("using the dummy driver", LogLevel::Warning));
    ASSERT_TRUE(audio.DeviceOpen());
    EXPECT_EQ(audio.DriverName(), "dummy");

    // A second system cannot have the device too; it still mixes and keeps time.
    auto& second = engine.EmplaceSystem<AudioSystem>();
    EXPECT_FALSE(second.DeviceOpen());
    EXPECT_EQ(second.DriverName(), "null");
    // The newest system is the current one, so the source created next plays through it and not
    // through the one that holds the device.
    EXPECT_EQ(AudioSystem::Current(), &second);
    auto* source = engine.GetScene().CreateObject("s")->AddComponent<AudioSource>();
    EXPECT_EQ(FramesOfATenthOfASecond(engine, *source), 6);
}

// Opening in the background: the frame goes on at once, the device takes over at a Render
// once it is open, and what is mixed from then on reaches it; a driver that cannot open still
// ends on the dummy one. The frames before it are silent but keep the same clock.
TEST_F(AudioDeviceTest, BackgroundOpeningTakesOverAtAFrame) {
    struct Case {
        const char* name;
        const char* driver;
        bool warnsOfFallback;
    };
    // Both cases end on the dummy driver; they differ in whether a warning about the fallback is
    // logged on the way.
    const Case cases[] = {{"opens", "dummy", false}, {"falls back", "no-such-driver", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        LogCapture log;
        // Created anew in the loop, so the first case's system is gone and has released the device
        // before the second case asks for it.
        Engine engine;
        auto& audio = engine.EmplaceSystem<AudioSystem>(
            AudioOptions{.mode = AudioMode::Device, .openInBackground = true});
        EXPECT_FALSE(audio.DeviceOpen());
        EXPECT_EQ(audio.DriverName(), "null");
        auto* source = engine.GetScene().CreateObject("s")->AddComponent<AudioSource>();
        source->SetClip(Constant("level", 10.0f, 0.5f));
        // Steps run faster than real time while the device opens, so even a 10 s clip could run
        // out during the wait without looping.
        source->SetLoop(true);
        source->Play();
        // A limit in real time, since the opening runs on another thread and the number of steps
        // says nothing about its progress.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (audio.DeviceOpening() && std::chrono::steady_clock::now() < until) engine.Step();
        ASSERT_FALSE(audio.DeviceOpening());
        ASSERT_TRUE(audio.DeviceOpen());
        EXPECT_EQ(audio.DriverName(), "dummy");
        // Compared with the flag, so a warning that should not be there fails just as a missing
        // one does.
        EXPECT_EQ(log.Contains("using the dummy driver", LogLevel::Warning), c.warnsOfFallback);
        EXPECT_TRUE(log.Contains("Audio: dummy driver open"));
        engine.RunFrames(2);
        EXPECT_NEAR(audio.LastBlockPeak(), 0.5f, 0.005f);
        // The voice started before the device was open is still the same single voice afterwards.
        ASSERT_EQ(audio.Voices().size(), 1u);
    }
}

// A system gone before its device has opened waits for the thread and leaves the device free.
TEST_F(AudioDeviceTest, BackgroundOpeningEndsWithItsSystem) {
    {
        // Destroyed at the end of this block, straight after the opening was started and without a
        // single step.
        Engine engine;
        engine.EmplaceSystem<AudioSystem>(
            AudioOptions{.mode = AudioMode::Device, .openInBackground = true});
    }
    Engine engine;
    auto& audio = engine.EmplaceSystem<AudioSystem>(AudioOptions{.mode = AudioMode::Device});
    // This fails if the first system still held the device, as a second system cannot open it at
    // the same time.
    EXPECT_TRUE(audio.DeviceOpen());
}

TEST_F(AudioDeviceTest, NullModeOpensNothing) {
    Engine engine;
    // The environment names a working driver here, so it is the mode alone that keeps the device
    // closed.
    auto& audio = engine.EmplaceSystem<AudioSystem>(AudioOptions{.mode = AudioMode::Null});
    EXPECT_FALSE(audio.DeviceOpen());
    EXPECT_EQ(audio.DriverName(), "null");
    auto* source = engine.GetScene().CreateObject("s")->AddComponent<AudioSource>();
    EXPECT_EQ(FramesOfATenthOfASecond(engine, *source), 6);
}

}  // namespace

namespace {

// Headless runs keep the sound clock without mixing: every voice ends on the frame it would
// have ended on, looping ones keep their place, and nothing is heard.
TEST(SilentAudioTest, KeepsTheClockOfTheMixerWithoutMixing) {
    // What one run leaves to compare: the voice count after each step, the positions at the end
    // and the loudest block.
    struct Run {
        std::vector<std::size_t> voices;
        std::vector<float> positions;
        float peak = 0.0f;
    };
    // Plays the same scene in the given mode. Each call has an engine of its own, so nothing
    // carries over between the runs.
    auto run = [](AudioMode mode) {
        Engine engine;
        auto& audio = engine.EmplaceSystem<AudioSystem>(AudioOptions{.mode = mode});
        GameObject* o = engine.GetScene().CreateObject("speaker");
        auto* music = o->AddComponent<AudioSource>();
        music->SetClip(Constant("loop", 0.25f));
        music->SetLoop(true);
        music->Play();
        auto* fx = o->AddComponent<AudioSource>();
        fx->PlayOneShot(Constant("short", 0.1f));
        // 5424 samples are 7.4 blocks, so this one ends inside a block. A silent clock that
        // handled whole blocks alone could be a frame off here.
        fx->PlayOneShot(Constant("odd", 0.123f));
        Run r;
        // 40 frames take the 15-frame loop through two full passes and 10 frames into the third,
        // so its position of about 0.167 s has wrapped twice.
        for (int i = 0; i < 40; ++i) {
            engine.Step();
            r.voices.push_back(audio.VoiceCount());
            r.peak = std::max(r.peak, audio.LastBlockPeak());
        }
        for (const VoiceInfo& v : audio.Voices()) r.positions.push_back(v.position);
        return r;
    };
    const Run mixed = run(AudioMode::Null);
    const Run silent = run(AudioMode::Silent);
    EXPECT_EQ(silent.voices, mixed.voices);
    // Compared exactly, so both modes must advance and wrap the position with the same arithmetic.
    EXPECT_EQ(silent.positions, mixed.positions);
    // Shows that the scene does make sound when mixed; without that, the silent peak of 0 would
    // mean nothing.
    EXPECT_GT(mixed.peak, 0.4f);
    EXPECT_EQ(silent.peak, 0.0f);
}

}  // namespace
