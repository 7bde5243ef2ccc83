/*
 * Turns the play, stop and seek calls of a component into voices of the current AudioSystem. The
 * source holds settings and the id of its main voice, while the playing position lives in the
 * voice, so time, isPlaying and SetTime look the voice up by id on each call. An ended voice is
 * simply not found, which is how a finished clip reads as not playing. Play and PlayOneShot move
 * the source to the current system first, stopping what it left in an older one.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace eng {

// The raw pointer may outlive its system, so the weak token decides: it expires with the system's
// life_. A source that has not played yet holds an empty token and gets null too.
AudioSystem* AudioSource::System() const {
    if (system_ && !systemLife_.expired()) return system_;
    return nullptr;
}

bool AudioSource::CanPlay(const char* what) const {
    if (!isActiveAndEnabled()) {
        Log::Warning(std::string("AudioSource on '") + gameObject().name() + "': " + what +
                     " on a disabled source");
        return false;
    }
    if (!AudioSystem::Current()) {
        Log::Warning(std::string("AudioSource on '") + gameObject().name() + "': " + what +
                     " without an audio system");
        return false;
    }
    return true;
}

// Setting the same clip again returns early and does not interrupt it. Otherwise the main voice
// stops, one-shots sound on, and the new clip waits for Play.
void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    if (auto* s = System(); s && mainVoice_) s->StopVoice(mainVoice_);
    mainVoice_ = 0;
    clip_ = std::move(clip);
}

void AudioSource::SetLevel(float level) {
    // std::clamp would let NaN through, and it would then spread into every mixed sample; the old
    // level stays instead.
    if (!std::isfinite(level)) return;
    level_ = std::clamp(level, 0.0f, 1.0f);
}

void AudioSource::SetVolume(float volume) {
    if (!std::isfinite(volume)) return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::Play() {
    if (!clip_ || !CanPlay("Play")) return;
    AudioSystem* current = AudioSystem::Current();
    if (auto* s = System(); s && mainVoice_) s->StopVoice(mainVoice_);
    if (System() != current) {
        // Voices of one source live in one system.
        if (auto* old = System()) old->StopVoicesOf(*this);
        system_ = current;
        systemLife_ = current->life_;
    }
    // The id is 0 when the voice limit is reached, and no voice has id 0, so isPlaying is then
    // false.
    mainVoice_ = current->StartVoice(*this, clip_, false, 1.0f);
}

void AudioSource::Stop() {
    if (auto* s = System()) s->StopVoicesOf(*this);
    mainVoice_ = 0;
}

bool AudioSource::isPlaying() const {
    auto* s = System();
    return s && s->FindVoice(mainVoice_) != nullptr;
}

float AudioSource::time() const {
    auto* s = System();
    const auto* v = s ? s->FindVoice(mainVoice_) : nullptr;
    return v ? static_cast<float>(v->pos) / AudioClip::kSampleRate : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    auto* s = System();
    auto* v = s ? s->FindVoice(mainVoice_) : nullptr;
    if (!v || !std::isfinite(seconds)) return;
    auto frames = static_cast<double>(v->clip->frames());
    // Clamped while still a double, since casting a negative one to an unsigned type is undefined.
    // In a one-second clip, -1 gives frame 0 and 2 gives frame 44100.
    double pos = std::clamp(static_cast<double>(seconds) * AudioClip::kSampleRate, 0.0, frames);
    v->pos = static_cast<std::size_t>(pos);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!clip) {
        Log::Warning("AudioSource on '" + gameObject().name() + "': PlayOneShot without a clip");
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    AudioSystem* current = AudioSystem::Current();
    if (System() != current) {
        if (auto* old = System()) old->StopVoicesOf(*this);
        // Each system counts ids from 1, so an id kept from the old system could match another
        // source's voice in the new one.
        mainVoice_ = 0;
        system_ = current;
        systemLife_ = current->life_;
    }
    // A negative or non-finite scale gives a voice that runs at gain 0. There is no upper limit: 2
    // doubles the gain.
    float scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
    current->StartVoice(*this, clip, true, scale);
}

int AudioSource::OneShotCount() const {
    auto* s = System();
    return s ? s->OneShotsOf(*this) : 0;
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace eng
