// The sound controller: limited one-shots, the sound setting, the themes and their cross-fade.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "game/audio/SoundController.h"
#include "game/core/AppData.h"
#include "support/EngineFixture.h"

namespace pelko {
namespace {

// A constant level is enough here: the tests look at a clip's length and identity, not at its
// sound. Rounding gives the nearest whole number of samples.
eng::AudioClipPtr Tone(const char* name, float seconds) {
    std::vector<float> s(static_cast<size_t>(std::lround(seconds * eng::AudioClip::kSampleRate)),
                         0.25f);
    return eng::AudioClip::FromFloat(name, std::move(s), 1);
}

// Builds a silent engine with an audio and a tween system, and a controller wired to four sources.
// SetUp gives four slots and a short delay; a test that needs other limits calls Make again. Time
// moves just when a test runs frames, so slots and fades can be checked at chosen moments.
class SoundControllerTest : public test::EngineTest {
protected:
    void SetUp() override {
        // The sound setting is static and outlives a test, so it is set to "on" before the
        // controller wakes and put back in TearDown.
        AppData::SetSound(1.0f);
        Make(4, 0.05f);
    }
    void TearDown() override { AppData::SetSound(1.0f); }

    // A controller built as the scene builds it: fields first, then it wakes.
    void Make(int maxAudioCount, float extraAudioDelay) {
        // The old controller must be gone before the next one wakes, because a second live
        // instance removes itself. Destruction takes effect in the engine step below.
        if (holder) scene.Destroy(holder);
        engine.Step();
        holder = scene.CreateObject("Sound");
        // Kept inactive while the fields are filled: activation at the end wakes the controller,
        // and the number of slots is taken from maxAudioCount at that point.
        holder->SetActive(false);
        oneShot = holder->AddComponent<eng::AudioSource>();
        looped = holder->AddComponent<eng::AudioSource>();
        main = holder->AddComponent<eng::AudioSource>();
        second = holder->AddComponent<eng::AudioSource>();
        sound = holder->AddComponent<SoundController>();
        sound->OneShotAudioSourse = oneShot;
        sound->LoopAudioSource = looped;
        sound->MainThemeAudioSourse = main;
        sound->SecondMainThemeAudioSourse = second;
        sound->maxAudioCount = maxAudioCount;
        sound->extraAudioDelay = extraAudioDelay;
        holder->SetActive(true);
    }
    // Counts 60 frames to the second, so 1.4 s is 84 frames. Rounding keeps a product slightly
    // below a whole number from losing a frame.
    void RunSeconds(float s) { engine.RunFrames(static_cast<int>(std::lround(s * 60.0f))); }

    // Both systems are created with the fixture's members, before SetUp builds the controller that
    // uses them.
    eng::AudioSystem& audio =
        engine.EmplaceSystem<eng::AudioSystem>(eng::AudioOptions{.mode = eng::AudioMode::Null});
    eng::TweenManager& tweens = engine.EmplaceSystem<eng::TweenManager>();
    eng::GameObject* holder = nullptr;
    eng::AudioSource *oneShot = nullptr, *looped = nullptr, *main = nullptr, *second = nullptr;
    SoundController* sound = nullptr;
    eng::AudioClipPtr second1 = Tone("second", 1.0f);
    // Half a minute is longer than any test here runs, so a theme that stops was stopped and did
    // not simply end.
    eng::AudioClipPtr theme = Tone("theme", 30.0f);
    eng::AudioClipPtr boss = Tone("boss", 30.0f);
};

TEST_F(SoundControllerTest, LimitDropsEffectsBeyondTheSlotsUntilOneFrees) {
    Make(2, 0.5f);
    ASSERT_EQ(sound->timers.size(), 2u);
    sound->PlaySound(second1);
    sound->PlaySound(second1);
    sound->PlaySound(second1);  // both slots busy: dropped
    EXPECT_EQ(oneShot->OneShotCount(), 2);
    // A slot stays taken for the clip's length plus the extra delay: 1.0 + 0.5 = 1.5 s.
    EXPECT_FLOAT_EQ(sound->timers[0], 1.5f);

    RunSeconds(1.4f);  // the clips have ended, the slots are still taken
    EXPECT_EQ(oneShot->OneShotCount(), 0);
    // About 0.1 s is left on both slots, so this effect is dropped although nothing is audible.
    // Dropped effects are not queued for later.
    sound->PlaySound(second1);
    engine.Step();
    EXPECT_EQ(oneShot->OneShotCount(), 0);

    // 84 + 1 + 9 = 94 frames have now passed, more than the 90 that make up 1.5 s.
    RunSeconds(0.15f);  // 1.55 s after the first two
    sound->PlaySound(second1);
    EXPECT_EQ(oneShot->OneShotCount(), 1);
}

TEST_F(SoundControllerTest, FirstFreeSlotInIndexOrderIsTaken) {
    Make(2, 0.0f);
    // With no extra delay, slot 0 is taken for 2.0 s and slot 1 for 0.2 s. After 0.5 s slot 0
    // still has about 1.5 s to go.
    sound->PlaySound(Tone("long", 2.0f));
    sound->PlaySound(Tone("short", 0.2f));
    RunSeconds(0.5f);
    EXPECT_GT(sound->timers[0], 0.0f);
    EXPECT_LE(sound->timers[1], 0.0f);  // the short clip's slot freed first
    auto mid = Tone("mid", 0.7f);
    sound->PlaySound(mid);
    // The new time lands in slot 1, so the search skipped the busy slot 0 and did not overwrite
    // it.
    EXPECT_FLOAT_EQ(sound->timers[1], 0.7f);
    // "long" and "mid" are sounding; "short" has ended.
    EXPECT_EQ(oneShot->OneShotCount(), 2);
}

TEST_F(SoundControllerTest, WithoutTheLimitEveryEffectPlaysAndTheSlotsStandStill) {
    sound->limitAudioCount = false;
    // Six effects against four slots: with the limit on, two of them would be dropped.
    for (int i = 0; i < 6; ++i) sound->PlaySound(second1);
    EXPECT_EQ(oneShot->OneShotCount(), 6);
    RunSeconds(0.5f);
    // No slot was taken and none counts down below zero.
    for (float t : sound->timers) EXPECT_FLOAT_EQ(t, 0.0f);
}

TEST_F(SoundControllerTest, NoSlotsMeansNoLimitedEffectEverSounds) {
    Make(0, 0.0f);
    sound->PlaySound(second1);
    // The click sound goes through the same limit, so it finds no slot either.
    sound->PlayOnClickSound();
    EXPECT_EQ(oneShot->OneShotCount(), 0);
    // The unrestricted call doesn't look at the slots, which is why it still sounds.
    sound->PlaySoundUnrestricted(second1, 0.5f);
    EXPECT_EQ(oneShot->OneShotCount(), 1);
}

TEST_F(SoundControllerTest, SoundSettingOffSilencesOneShotsButNotThemesOrLoops) {
    // The sign carries on or off and the magnitude the level, so a negative value mutes without
    // losing the level.
    AppData::SetSound(-1.0f);
    sound->PlaySound(second1);
    sound->PlaySound(std::vector<eng::AudioClipPtr>{second1, second1});
    sound->PlaySoundUnrestricted(second1, 1.0f);
    sound->PlaySoundUnrestricted(std::vector<eng::AudioClipPtr>{second1});
    EXPECT_EQ(oneShot->OneShotCount(), 0);
    // The setting is checked before a slot is claimed. Otherwise muted effects would block audible
    // ones after switching back on.
    for (float t : sound->timers) EXPECT_FLOAT_EQ(t, 0.0f);  // no slot taken either

    sound->ChangeMainTheme(theme, false);
    sound->PlayLoopedSound(second1);
    EXPECT_TRUE(main->isPlaying());
    EXPECT_TRUE(looped->isPlaying());

    AppData::SetSound(1.0f);  // the magnitude survives: on again
    sound->PlaySound(std::vector<eng::AudioClipPtr>{second1});
    EXPECT_EQ(oneShot->OneShotCount(), 1);
}

TEST_F(SoundControllerTest, LoopedSoundReplacesAndStops) {
    // Looping is a property of the source, set here by the test.
    looped->SetLoop(true);
    sound->PlayLoopedSound(second1);
    // No stop in between: the second call itself replaces the clip and keeps the source playing.
    sound->PlayLoopedSound(theme);
    EXPECT_EQ(looped->clip(), theme);
    EXPECT_TRUE(looped->isPlaying());
    sound->StopLoopedSound();
    // Stopping also lets go of the clip, not just of the playback.
    EXPECT_EQ(looped->clip(), nullptr);
    EXPECT_FALSE(looped->isPlaying());
}

TEST_F(SoundControllerTest, ChangeMainThemePlaysAtOnceOrRisesWithAFade) {
    // The level set on the source beforehand is the one a fade later rises to.
    main->SetVolume(0.6f);
    sound->ChangeMainTheme(theme, false);
    EXPECT_EQ(main->clip(), theme);
    EXPECT_TRUE(main->isPlaying());
    EXPECT_FLOAT_EQ(main->volume(), 0.6f);

    sound->ChangeMainTheme(boss, true);
    EXPECT_EQ(main->clip(), boss);
    EXPECT_TRUE(main->isPlaying());
    EXPECT_FLOAT_EQ(main->volume(), 0.0f);
    RunSeconds(0.5f);
    // The rise takes about a second and is even, so half of 0.6 is reached half-way. The tolerance
    // covers about three frames at 0.01 each.
    EXPECT_NEAR(main->volume(), 0.3f, 0.03f);
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(main->volume(), 0.6f);
}

TEST_F(SoundControllerTest, CrossFadeMovesTheThemeToTheSecondTrackAndStopRestoresLevels) {
    main->SetVolume(0.8f);
    sound->ChangeMainTheme(theme, false);
    sound->ChangeMainThemeWithSecondTrackFade(boss);
    EXPECT_EQ(second->clip(), boss);
    EXPECT_TRUE(second->isPlaying());
    EXPECT_FLOAT_EQ(second->volume(), 0.0f);
    RunSeconds(0.5f);
    // Both tracks move together: 0.8 falls and 0 rises, and they meet near 0.4 after half a
    // second.
    EXPECT_NEAR(main->volume(), 0.4f, 0.03f);
    EXPECT_NEAR(second->volume(), 0.4f, 0.03f);
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(main->volume(), 0.0f);
    // A track faded to zero is also stopped, so it doesn't go on playing unheard.
    EXPECT_FALSE(main->isPlaying());
    EXPECT_FLOAT_EQ(second->volume(), 0.8f);

    sound->StopMainTheme();
    EXPECT_FALSE(main->isPlaying());
    EXPECT_FALSE(second->isPlaying());
    // After the cross-fade the levels are swapped, main at 0 and second at 0.8. Stopping puts them
    // back, so that the next plain theme change on the main track is audible.
    EXPECT_FLOAT_EQ(main->volume(), 0.8f);
    EXPECT_FLOAT_EQ(second->volume(), 0.0f);
    sound->ChangeMainTheme(theme, false);
    EXPECT_FLOAT_EQ(main->volume(), 0.8f);
}

TEST_F(SoundControllerTest, CrossFadeStoppedHalfWayIsRepairedByTheNextStop) {
    main->SetVolume(0.8f);
    sound->ChangeMainTheme(theme, false);
    sound->ChangeMainThemeWithSecondTrackFade(boss);
    RunSeconds(0.5f);
    // Stopped with both levels near 0.4 and the fades only half done.
    sound->StopMainTheme();
    RunSeconds(1.0f);  // the fades run to their ends
    // Whatever the running fades did to the levels in the meantime, this stop sets them back to
    // 0.8 and 0.
    sound->StopMainTheme();
    EXPECT_FLOAT_EQ(main->volume(), 0.8f);
    EXPECT_FLOAT_EQ(second->volume(), 0.0f);
}

TEST_F(SoundControllerTest, NewThemeDuringACrossFadeIsNotFadedOut) {
    main->SetVolume(0.8f);
    sound->ChangeMainTheme(theme, false);
    sound->ChangeMainThemeWithSecondTrackFade(boss);
    RunSeconds(0.3f);
    // The main track is at about 0.56 here, on its way from 0.8 to 0.
    sound->ChangeMainTheme(theme, false);  // a new game starts while the fade runs
    // Longer than the 0.7 s the old fade had left, so one that was still running would have
    // silenced or stopped the new theme by now.
    RunSeconds(1.0f);
    EXPECT_TRUE(main->isPlaying());
    EXPECT_FLOAT_EQ(main->volume(), 0.8f);
    EXPECT_FALSE(second->isPlaying());
    EXPECT_FLOAT_EQ(second->volume(), 0.0f);
}

TEST_F(SoundControllerTest, OneInstanceAndADuplicateRemovesItself) {
    EXPECT_EQ(SoundController::Instance(), sound);
    eng::LogCapture log;
    eng::GameObject* other = scene.CreateObject("Sound2");
    // Its object is active, so the component wakes inside this call; the warning and the destroyed
    // mark are there right afterwards.
    auto* duplicate = other->AddComponent<SoundController>();
    EXPECT_TRUE(log.Contains("More than one SoundController"));
    EXPECT_TRUE(duplicate->IsDestroyed());
    EXPECT_EQ(SoundController::Instance(), sound);
    // The duplicate is removed in this step, and its going must not clear the instance that
    // belongs to the first controller.
    engine.Step();
    EXPECT_EQ(SoundController::Instance(), sound);

    scene.Destroy(holder);
    // The object is gone after the next step, so the fixture must not keep pointing at it.
    holder = nullptr;
    engine.Step();
    EXPECT_EQ(SoundController::Instance(), nullptr);
}

TEST_F(SoundControllerTest, ClipsComeFromTheSoundLibraryByFieldName) {
    sound->LoadClipsFromLibrary();
    const char* names[] = {"mainThemeDefault", "mainThemeBoss", "wrongAnswerSound",
                           "TimerTicking",     "DaunViDictate", "CoronaDeath"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        eng::AudioClipPtr clip = sound->ClipByName(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name(), name);
    }
    // Lookup by name and the field give the same clip object, not two equal copies.
    EXPECT_EQ(sound->ClipByName("wrongAnswerSound"), sound->wrongAnswerSound);
    EXPECT_EQ(sound->ClipByName("noSuchSound"), nullptr);
}

}  // namespace
}  // namespace pelko
