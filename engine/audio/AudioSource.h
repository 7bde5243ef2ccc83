#pragma once
// A component that plays clips: one main clip (Play / Stop / loop / time) and any number of
// one-shots (PlayOneShot) that overlap it and each other. Voices are mixed by the current
// AudioSystem; without one nothing plays (and a warning says so).
//
// Volume, mute and loop are read at every mixed block, so a tween of the volume is heard as it
// runs. Disabling or destroying the source stops everything it plays.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"

namespace eng {

class AudioSystem;

class AudioSource : public Component {
public:
    const AudioClipPtr& clip() const { return clip_; }
    // A new clip stops the one playing.
    void SetClip(AudioClipPtr clip);

    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to [0, 1]
    // The player's level for what this source plays (the music, the effects), over its volume,
    // so that fades of the volume keep the player's choice. Clamped to [0, 1].
    float level() const { return level_; }
    void SetLevel(float level);
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    // A muted source keeps playing (its clock runs) but is not heard.
    bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    // Plays the clip when the source is enabled.
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    // Starts the clip from its beginning (again, if it is playing).
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    // Whether the main clip is sounding; false once a clip that does not loop has ended.
    bool isPlaying() const;
    // Position of the main clip in seconds (0 when it is not playing).
    float time() const;
    // Seeks the playing clip (clamped to its length); does nothing when it is not playing.
    void SetTime(float seconds);

    // Plays `clip` once at `volumeScale` times the source's volume, over whatever plays.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    // One-shots of this source still sounding.
    int OneShotCount() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioSystem* System() const;
    bool CanPlay(const char* what) const;

    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float level_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = false;
    std::uint64_t mainVoice_ = 0;
    AudioSystem* system_ = nullptr;  // the system holding this source's voices
    std::weak_ptr<void> systemLife_;
};

}  // namespace eng
