#pragma once
// The one sound player of the game: the background theme with its cross-fade to the boss
// theme, one looped effect at a time, and one-shot effects limited to a number at once.
// One-shots obey the stored sound setting; themes and the looped effect do not (the master
// mute silences everything). Every clip is a named field, so code asks for a sound by name.
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Tween.h"
#include "game/core/SceneRoles.h"

namespace pelko {

// The clips the flow of a game plays are fields of GameSounds; the rest are here.
class SoundController : public GameSounds {
public:
    SoundController();
    ~SoundController() override;

    static SoundController* Instance();

    eng::Handle<eng::AudioSource> OneShotAudioSourse;
    eng::Handle<eng::AudioSource> LoopAudioSource;
    eng::Handle<eng::AudioSource> MainThemeAudioSourse;
    eng::Handle<eng::AudioSource> SecondMainThemeAudioSourse;
    float fadeDuration = 1.0f;
    bool limitAudioCount = true;
    int maxAudioCount = 4;
    float extraAudioDelay = 0.05f;

    eng::AudioClipPtr onClickSound;
    eng::AudioClipPtr PelkoVictoryRunSound;
    eng::AudioClipPtr PelkoHeadHitSound;
    eng::AudioClipPtr BearRoarSound;
    eng::AudioClipPtr PelkoScreamSound;
    eng::AudioClipPtr PelkoDragSound;
    eng::AudioClipPtr RasstreliawSound;
    eng::AudioClipPtr ShotSound;
    eng::AudioClipPtr MarchingSound;
    eng::AudioClipPtr shootProjectileToPelko;
    eng::AudioClipPtr pelkoHeadStoneImpact;
    eng::AudioClipPtr pelkoOuch;
    eng::AudioClipPtr BrakovHandSwoosh;
    eng::AudioClipPtr BrakovPlaneBombExplosion;
    eng::AudioClipPtr PelkoBombAfraidScream;
    eng::AudioClipPtr BrakovPlane;
    eng::AudioClipPtr BrakovPlaneBombFalling;
    eng::AudioClipPtr DrEvilGo;
    eng::AudioClipPtr AlienShip;
    eng::AudioClipPtr AlienLaserBeam;
    eng::AudioClipPtr TerminatorRocket;
    eng::AudioClipPtr TerminatorGoToIdle;
    eng::AudioClipPtr TerminatorShoot;
    eng::AudioClipPtr PelkoHeadExplode;
    eng::AudioClipPtr PelkoHuh;
    eng::AudioClipPtr QuorlinGetKnife;
    eng::AudioClipPtr CoronaGrowl;
    eng::AudioClipPtr CoronaJump;
    eng::AudioClipPtr CoronaEat;
    eng::AudioClipPtr CoronaDeath;
    eng::AudioClipPtr PelkoRunningFootsteps;
    eng::AudioClipPtr DaunViDictate;

    // Remaining busy time of each limited slot (maxAudioCount of them).
    std::vector<float> timers;

    // Fills every clip field from the shared sound library by its field name.
    void LoadClipsFromLibrary();
    // The clip field named `name` (null for an unknown name).
    eng::AudioClipPtr ClipByName(std::string_view name) const;

    void PlaySound(const eng::AudioClipPtr& sound) override;
    void PlaySound(const std::vector<eng::AudioClipPtr>& sounds);
    void PlaySoundUnrestricted(const eng::AudioClipPtr& sound, float volumeScale = 1.0f);
    void PlaySoundUnrestricted(const std::vector<eng::AudioClipPtr>& sounds);
    void PlayOnClickSound();
    void PlayLoopedSound(const eng::AudioClipPtr& clip);
    void StopLoopedSound() override;
    void ChangeMainTheme(const eng::AudioClipPtr& clip, bool fade) override;
    void ChangeMainThemeWithSecondTrackFade(const eng::AudioClipPtr& clip) override;
    void StopMainTheme() override;

    // The player's music level on the themes, the effects level on everything else (from the
    // store); at start and whenever the settings change them.
    void ApplyVolumes();

    void Awake() override;
    void Start() override { ApplyVolumes(); }
    void Update() override;
    void OnDestroy() override;

private:
    static bool SoundOn();
    void FinishFades();

    // The running theme fades, so that a new theme is never faded out by an old fade.
    eng::Tween mainFade_;
    eng::Tween secondFade_;
};

}  // namespace pelko
