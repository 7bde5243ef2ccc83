/*
 * Plays the game's effects, one looped sound and the music themes through four audio sources, and
 * can be reached from anywhere through a single instance set in Awake. Effects pass the sound
 * setting and, when the limit is on, a set of countdown slots that Update runs down. Music uses
 * two tracks: a cross-fade leaves the new theme on the second one, and the next plain theme change
 * first ends running fades, then stops both tracks and hands the volume back to the main one.
 */
#include "game/audio/SoundController.h"

#include <string>
#include <utility>

#include "engine/audio/SoundLibrary.h"
#include "engine/core/Easing.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/AppData.h"

namespace pelko {

namespace {

SoundController* g_instance = nullptr;

using ClipField = eng::AudioClipPtr SoundController::*;

// Every clip field under its own name: the sound library uses the same names.
constexpr std::pair<std::string_view, ClipField> kClipFields[] = {
    {"mainThemeDefault", &SoundController::mainThemeDefault},
    {"mainThemeBoss", &SoundController::mainThemeBoss},
    {"onClickSound", &SoundController::onClickSound},
    {"TimerTicking", &SoundController::TimerTicking},
    {"wrongAnswerSound", &SoundController::wrongAnswerSound},
    {"rightAnswerSoundSound", &SoundController::rightAnswerSoundSound},
    {"wrongAnswerSoundBoss", &SoundController::wrongAnswerSoundBoss},
    {"rightAnswerSoundSoundBoss", &SoundController::rightAnswerSoundSoundBoss},
    {"gameOverSound", &SoundController::gameOverSound},
    {"PelkoVictoryRunSound", &SoundController::PelkoVictoryRunSound},
    {"PelkoHeadHitSound", &SoundController::PelkoHeadHitSound},
    {"PelkoVictoryRunEndSound", &SoundController::PelkoVictoryRunEndSound},
    {"BearRoarSound", &SoundController::BearRoarSound},
    {"PelkoScreamSound", &SoundController::PelkoScreamSound},
    {"PelkoDragSound", &SoundController::PelkoDragSound},
    {"RasstreliawSound", &SoundController::RasstreliawSound},
    {"ShotSound", &SoundController::ShotSound},
    {"MarchingSound", &SoundController::MarchingSound},
    {"shootProjectileToPelko", &SoundController::shootProjectileToPelko},
    {"pelkoHeadStoneImpact", &SoundController::pelkoHeadStoneImpact},
    {"pelkoOuch", &SoundController::pelkoOuch},
    {"BrakovHandSwoosh", &SoundController::BrakovHandSwoosh},
    {"BrakovPlaneBombExplosion", &SoundController::BrakovPlaneBombExplosion},
    {"PelkoBombAfraidScream", &SoundController::PelkoBombAfraidScream},
    {"BrakovPlane", &SoundController::BrakovPlane},
    {"BrakovPlaneBombFalling", &SoundController::BrakovPlaneBombFalling},
    {"DrEvilGo", &SoundController::DrEvilGo},
    {"AlienShip", &SoundController::AlienShip},
    {"AlienLaserBeam", &SoundController::AlienLaserBeam},
    {"TerminatorRocket", &SoundController::TerminatorRocket},
    {"TerminatorGoToIdle", &SoundController::TerminatorGoToIdle},
    {"TerminatorShoot", &SoundController::TerminatorShoot},
    {"PelkoHeadExplode", &SoundController::PelkoHeadExplode},
    {"PelkoHuh", &SoundController::PelkoHuh},
    {"QuorlinGetKnife", &SoundController::QuorlinGetKnife},
    {"CoronaGrowl", &SoundController::CoronaGrowl},
    {"CoronaJump", &SoundController::CoronaJump},
    {"CoronaEat", &SoundController::CoronaEat},
    {"CoronaDeath", &SoundController::CoronaDeath},
    {"PelkoRunningFootsteps", &SoundController::PelkoRunningFootsteps},
    {"DaunViDictate", &SoundController::DaunViDictate},
};

}  // namespace

SoundController::SoundController() = default;

SoundController::~SoundController() {
    // Cleared only when it is this object, so a rejected duplicate does not unset the real one.
    // Unregister can run here after OnDestroy already called it, so it has to stand being
    // repeated.
    if (g_instance == this) g_instance = nullptr;
    Unregister();
}

SoundController* SoundController::Instance() {
    return g_instance;
}

void SoundController::Awake() {
    // The first controller to wake wins. A later one asks for its own removal and returns before
    // it registers or gets any slots.
    if (g_instance && g_instance != this) {
        eng::Log::Warning("More than one SoundController");
        scene().Destroy(this);
        return;
    }
    g_instance = this;
    Register();
    // One slot per effect that may sound at once. A count of zero or less gives no slots, and with
    // the limit on PlaySound then drops every effect.
    timers.assign(static_cast<std::size_t>(maxAudioCount > 0 ? maxAudioCount : 0), 0.0f);
}

void SoundController::ApplyVolumes() {
    // Settings are percentages: 75 becomes a level of 0.75. They go through SetLevel, while the
    // fades work on SetVolume.
    const float music = static_cast<float>(AppData::MusicVolume()) / 100.0f;
    const float effects = static_cast<float>(AppData::EffectsVolume()) / 100.0f;
    for (auto* source : {&MainThemeAudioSourse, &SecondMainThemeAudioSourse})
        if (*source) (*source)->SetLevel(music);
    for (auto* source : {&OneShotAudioSourse, &LoopAudioSource})
        if (*source) (*source)->SetLevel(effects);
}

void SoundController::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
    Unregister();
}

void SoundController::Update() {
    // The slots stand still while the limit is off. Otherwise they run on below zero, which
    // PlaySound reads as free.
    if (!limitAudioCount) return;
    const float dt = eng::Time::DeltaTime();
    for (float& t : timers) t -= dt;
}

// Gates the one-shot effects only; the looped sound and the themes start without asking it.
bool SoundController::SoundOn() {
    return AppData::Sound() > 0.0f;
}

void SoundController::LoadClipsFromLibrary() {
    auto lib = eng::SoundLibrary::Shared();
    // Overwrites every field in the table, including clips assigned earlier.
    for (const auto& [name, field] : kClipFields) this->*field = lib->Get(name);
}

eng::AudioClipPtr SoundController::ClipByName(std::string_view name) const {
    // Names must match exactly, case included. An unknown one gives null, which the play methods
    // log and skip.
    for (const auto& [fieldName, field] : kClipFields)
        if (fieldName == name) return this->*field;
    return nullptr;
}

void SoundController::PlaySound(const eng::AudioClipPtr& sound) {
    if (!SoundOn()) return;
    if (!sound || !OneShotAudioSourse) {
        eng::Log::Warning(sound ? "SoundController: no one-shot audio source"
                                : "SoundController: asked to play an empty clip");
        return;
    }
    if (!limitAudioCount) {
        OneShotAudioSourse->PlayOneShot(sound);
        return;
    }
    for (float& slot : timers) {
        if (slot <= 0.0f) {
            // The slot stays taken for the clip's length plus the extra delay: a 0.4 s clip with a
            // delay of 0.1 blocks it for 0.5 s.
            slot = sound->length() + extraAudioDelay;
            OneShotAudioSourse->PlayOneShot(sound);
            return;
        }
    }
    // Every slot is busy: the effect is dropped, not queued.
}

void SoundController::PlaySound(const std::vector<eng::AudioClipPtr>& sounds) {
    // The empty check comes first because the pick below needs at least one index to choose from.
    // The chosen clip then goes through the single-clip overload, so the limit applies to it too.
    if (!SoundOn() || sounds.empty()) return;
    PlaySound(sounds[static_cast<std::size_t>(
        eng::Random::Global().Range(0, static_cast<int>(sounds.size())))]);
}

// Neither waits for a slot nor takes one, so it sounds even when PlaySound would drop the effect.
void SoundController::PlaySoundUnrestricted(const eng::AudioClipPtr& sound, float volumeScale) {
    if (!SoundOn()) return;
    if (!sound || !OneShotAudioSourse) {
        eng::Log::Warning(sound ? "SoundController: no one-shot audio source"
                                : "SoundController: asked to play an empty clip");
        return;
    }
    OneShotAudioSourse->PlayOneShot(sound, volumeScale);
}

void SoundController::PlaySoundUnrestricted(const std::vector<eng::AudioClipPtr>& sounds) {
    if (!SoundOn() || sounds.empty()) return;
    PlaySoundUnrestricted(sounds[static_cast<std::size_t>(
        eng::Random::Global().Range(0, static_cast<int>(sounds.size())))]);
}

void SoundController::PlayOnClickSound() {
    PlaySound(onClickSound);
}

void SoundController::PlayLoopedSound(const eng::AudioClipPtr& clip) {
    if (!LoopAudioSource) return;
    LoopAudioSource->SetClip(clip);
    LoopAudioSource->Play();
}

void SoundController::StopLoopedSound() {
    if (!LoopAudioSource) return;
    LoopAudioSource->SetClip(nullptr);
    LoopAudioSource->Stop();
}

void SoundController::FinishFades() {
    // Jumping to the fades' ends leaves the levels a finished cross-fade leaves, which the stop
    // below knows how to repair.
    if (mainFade_.IsActive()) mainFade_.Kill(true);
    if (secondFade_.IsActive()) secondFade_.Kill(true);
}

void SoundController::ChangeMainTheme(const eng::AudioClipPtr& clip, bool fade) {
    // Must come before the stop. Halfway through a cross-fade from 0.6 both tracks stand at 0.3,
    // and stopping there would leave 0.3 as the main track's level.
    FinishFades();
    StopMainTheme();
    eng::AudioSource* main = MainThemeAudioSourse.Get();
    if (!main) return;
    main->SetClip(clip);
    if (!fade) {
        main->Play();
        return;
    }
    // The new theme rises from silence to the theme level.
    const float level = main->volume();
    // The target level was read just above, before this silences the track; read afterwards it
    // would be 0 and the theme would never rise.
    main->SetVolume(0.0f);
    main->Play();
    mainFade_ = eng::Tweens::To<float>(
                    main, [main] { return main->volume(); },
                    [main](float v) { main->SetVolume(v); }, level, fadeDuration)
                    .SetEase(eng::Ease::Linear)
                    .OnComplete([main, level] { main->SetVolume(level); });
}

void SoundController::ChangeMainThemeWithSecondTrackFade(const eng::AudioClipPtr& clip) {
    eng::AudioSource* main = MainThemeAudioSourse.Get();
    eng::AudioSource* second = SecondMainThemeAudioSourse.Get();
    if (!main || !second) {
        eng::Log::Warning("SoundController: a theme track is missing; no cross-fade");
        return;
    }
    // The level the second track climbs to. Both fades are linear and equally long, so at the
    // midpoint of a fade from 0.6 each track is at 0.3.
    const float v = main->volume();
    second->SetVolume(0.0f);
    mainFade_ = eng::Tweens::To<float>(
                    main, [main] { return main->volume(); },
                    [main](float x) { main->SetVolume(x); }, 0.0f, fadeDuration)
                    .SetEase(eng::Ease::Linear)
                    .OnComplete([main] {
                        // Set to exactly zero, because StopMainTheme recognises a finished
                        // cross-fade by that value.
                        main->SetVolume(0.0f);
                        main->Stop();
                    });
    second->SetClip(clip);
    second->Play();
    secondFade_ = eng::Tweens::To<float>(
                      second, [second] { return second->volume(); },
                      [second](float x) { second->SetVolume(x); }, v, fadeDuration)
                      .SetEase(eng::Ease::Linear)
                      .OnComplete([second, v] { second->SetVolume(v); });
}

void SoundController::StopMainTheme() {
    eng::AudioSource* main = MainThemeAudioSourse.Get();
    eng::AudioSource* second = SecondMainThemeAudioSourse.Get();
    if (main) main->Stop();
    if (second) second->Stop();
    if (!main || !second) return;
    // After a cross-fade from 0.6 the main track is at 0 and the second at 0.6. The level moves
    // back to the main track here, or the next theme started on it would be silent.
    if (main->volume() == 0.0f && second->volume() > 0.0f) main->SetVolume(second->volume());
    second->SetVolume(0.0f);
}

}  // namespace pelko
