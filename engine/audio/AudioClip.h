#pragma once
// A sound at the engine's rate (44100 Hz), mono or stereo, interleaved, held as 16-bit PCM: what
// a sound card plays, and half the memory of float (the mixer works in float). A float sample x
// is stored as round(x * 32768) clamped to the 16-bit range; a stored v reads as v / 32768.
// Clips are shared: every source playing one holds it, so a clip never dies under a voice.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

class AudioClip;
using AudioClipPtr = std::shared_ptr<AudioClip>;

class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    // Samples at another rate are resampled to kSampleRate. `channels` is 1 or 2; a count of
    // samples that is not a whole number of frames loses its last partial frame. Returns null
    // (and logs why) for an unusable layout.
    static AudioClipPtr FromFloat(std::string name, std::vector<float> interleaved, int channels,
                                  int sampleRate = kSampleRate);
    static AudioClipPtr FromInt16(std::string name, std::span<const std::int16_t> interleaved,
                                  int channels, int sampleRate = kSampleRate);
    // WAV through SDL (works without an audio device); other formats (OGG...) through
    // SDL_mixer, which needs the audio device open. Null, with the reason logged, on failure.
    static AudioClipPtr LoadFile(const std::filesystem::path& path, std::string name = {});

    // `pcm` as it is (one or two channels); a partial last frame is dropped.
    AudioClip(std::string name, std::vector<std::int16_t> pcm, int channels);
    // Samples held elsewhere (a mapped file), alive as long as `owner` is.
    AudioClip(std::string name, std::shared_ptr<const void> owner,
              std::span<const std::int16_t> pcm, int channels);
    AudioClip(const AudioClip&) = delete;  // the view points into this clip's own samples
    AudioClip& operator=(const AudioClip&) = delete;
    static constexpr float kScale = 1.0f / 32768.0f;
    static std::int16_t ToPcm(float x);

    const std::string& name() const { return name_; }
    // Seconds.
    float length() const { return static_cast<float>(frames_) / kSampleRate; }
    std::size_t frames() const { return frames_; }
    int channels() const { return channels_; }
    int frequency() const { return kSampleRate; }
    // The stored samples, interleaved.
    std::span<const std::int16_t> pcm() const { return view_; }
    // A float copy of every sample, interleaved.
    std::vector<float> samples() const;
    // Sample of `channel` at `frame`; a mono clip gives the same sample on both channels.
    float Sample(std::size_t frame, int channel) const {
        return static_cast<float>(view_[frame * static_cast<std::size_t>(channels_) +
                                        (channels_ == 1 ? 0 : static_cast<std::size_t>(channel))]) *
               kScale;
    }
    // Bytes held by the samples.
    std::size_t SizeBytes() const { return view_.size() * sizeof(std::int16_t); }

    // The clip's own playback level (0..1), applied on top of every source's volume.
    float volume() const { return volume_; }
    void SetVolume(float volume);

    float Peak() const;
    // 16-bit PCM WAV. False (and the reason logged) when the file cannot be written.
    bool SaveWav(const std::filesystem::path& path) const;

private:
    std::string name_;
    std::vector<std::int16_t> pcm_;      // owned samples, or
    std::shared_ptr<const void> owner_;  // whatever holds them
    std::span<const std::int16_t> view_;
    int channels_ = 1;
    std::size_t frames_ = 0;
    float volume_ = 1.0f;
};

}  // namespace eng
