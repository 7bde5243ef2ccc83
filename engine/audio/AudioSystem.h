#pragma once
// The audio system: a software mixer over SDL2_mixer.
//
// Every frame (in the render phase) it advances each voice by the frame's real time and mixes
// exactly that many samples into a block. The block is the truth for timing: a clip has ended
// when its last sample has been mixed, whether a device plays the block or not, so headless
// runs with a fixed frame time are deterministic. With a device the blocks are queued to
// SDL_mixer through its music hook; without one (no sound card, tests) they are only kept for
// reading. The gain of a voice is
//     clip volume * source volume * source level * one-shot scale * mixer gain ("MainVolume")
//     * listener volume.
//
// Audio runs in real time: the game's time scale does not slow sounds down.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"

namespace eng {

class AudioSource;

enum class AudioMode {
    Device,  // the default driver; on failure SDL's dummy driver; on failure no device
    Dummy,   // SDL's dummy driver (the whole SDL path, no sound card needed)
    Null,    // nothing is opened
    Silent,  // nothing is opened or mixed: voices keep the clock, blocks stay silent (for runs
             // nobody hears, which then never read the clips' samples)
};

struct AudioOptions {
    AudioMode mode = AudioMode::Device;
    int bufferFrames = 1024;  // device buffer
    int maxVoices = 64;       // voices sounding at once; more are dropped with a warning
    // Device mode: the default device opens on a thread of its own (a sound server can take
    // 100 ms and more to answer, or to time out) and takes over at the first Render after it
    // is open; what is mixed before then is not heard. The dummy fallback still opens on the
    // frame's thread.
    bool openInBackground = false;
};

struct VoiceInfo {
    std::uint64_t id = 0;
    std::string clip;
    const AudioSource* source = nullptr;
    bool oneShot = false;
    float position = 0.0f;  // seconds
    float gain = 0.0f;      // effective gain, listener included
};

class AudioSystem : public System {
public:
    static constexpr int kChannels = 2;  // blocks are interleaved stereo

    explicit AudioSystem(AudioOptions options = {});
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The most recently created live system.
    static AudioSystem* Current() { return current_; }

    AudioMixer& MainMixer() { return mixer_; }
    const AudioMixer& MainMixer() const { return mixer_; }

    // Whether an SDL device is open, and which driver ("pulseaudio", "alsa", "dummy"; "null"
    // when nothing is open).
    bool DeviceOpen() const { return device_ != nullptr; }
    // Whether the device is still opening in the background.
    bool DeviceOpening() const { return opening_ != nullptr; }
    const std::string& DriverName() const { return driver_; }

    // Advances every voice by `seconds` and mixes that many samples; Render does this with the
    // frame's real time.
    void Advance(double seconds);
    void Render() override;
    void SceneCleared() override;

    // The last mixed block, interleaved stereo, and its level.
    std::span<const float> LastBlock() const { return block_; }
    float LastBlockPeak() const { return lastPeak_; }
    float LastBlockRms() const { return lastRms_; }

    std::size_t VoiceCount() const { return voices_.size(); }
    std::vector<VoiceInfo> Voices() const;
    // Effective gain of the main clip of `source` (0 when it is not playing).
    float EffectiveGain(const AudioSource& source) const;

private:
    friend class AudioSource;
    struct Device;
    struct Opening;
    struct Voice {
        std::uint64_t id = 0;
        AudioClipPtr clip;
        AudioSource* source = nullptr;
        std::weak_ptr<void> sourceLife;
        bool oneShot = false;
        float scale = 1.0f;
        std::size_t pos = 0;
        float lastGain = 0.0f;
        bool mixed = false;  // lastGain is valid
        bool done = false;
    };

    std::uint64_t StartVoice(AudioSource& source, AudioClipPtr clip, bool oneShot, float scale);
    void StopVoice(std::uint64_t id);
    void StopVoicesOf(const AudioSource& source);
    const Voice* FindVoice(std::uint64_t id) const;
    Voice* FindVoice(std::uint64_t id);
    int OneShotsOf(const AudioSource& source) const;
    float VoiceGain(const Voice& v) const;  // without the listener
    void Mix(std::size_t frames);
    void OpenDevice();
    // Takes the outcome of the default device's opening: on failure the dummy driver.
    void FinishOpening(bool defaultOpened, const std::string& error);
    // Collects a background opening once it is done (or waits for it).
    void CollectOpening(bool wait);
    void CloseDevice();

    AudioOptions options_;
    AudioMixer mixer_;
    std::vector<Voice> voices_;
    std::vector<float> block_;
    float lastPeak_ = 0.0f;
    float lastRms_ = 0.0f;
    double sampleDebt_ = 0.0;
    std::uint64_t nextVoice_ = 0;
    std::string driver_ = "null";
    std::unique_ptr<Device> device_;
    std::unique_ptr<Opening> opening_;
    bool waitingForGesture_ = false;  // the device opens at the first frame the host allows it
    bool warnedOfCutFile_ = false;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
    AudioSystem* previous_ = nullptr;
    static inline AudioSystem* current_ = nullptr;
    static inline bool deviceTaken_ = false;
};

}  // namespace eng
