#pragma once
// A sound: 32-bit float PCM at the engine's rate (44100 Hz), mono or stereo, interleaved.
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

    AudioClip(std::string name, std::vector<float> interleaved, int channels);

    const std::string& name() const { return name_; }
    // Seconds.
    float length() const { return static_cast<float>(frames_) / kSampleRate; }
    std::size_t frames() const { return frames_; }
    int channels() const { return channels_; }
    int frequency() const { return kSampleRate; }
    const std::vector<float>& samples() const { return samples_; }
    // Sample of `channel` at `frame`; a mono clip gives the same sample on both channels.
    float Sample(std::size_t frame, int channel) const {
        return samples_[frame * static_cast<std::size_t>(channels_) +
                        (channels_ == 1 ? 0 : static_cast<std::size_t>(channel))];
    }

    // The clip's own playback level (0..1), applied on top of every source's volume.
    float volume() const { return volume_; }
    void SetVolume(float volume);

    float Peak() const;
    // 16-bit PCM WAV. False (and the reason logged) when the file cannot be written.
    bool SaveWav(const std::filesystem::path& path) const;

private:
    std::string name_;
    std::vector<float> samples_;
    int channels_ = 1;
    std::size_t frames_ = 0;
    float volume_ = 1.0f;
};

}  // namespace eng
