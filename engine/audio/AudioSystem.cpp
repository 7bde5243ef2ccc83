/*
 * Mixes the voices that sources start into one stereo float block per frame and queues it for
 * SDL's audio thread. Render opens or collects the device when needed, then Advance turns the
 * frame's time into a whole number of samples and Mix renders them, moves the voices on and pushes
 * the block into Device's ring, which SDL drains through Hook and Pull. Voices belong to the
 * frame's thread; the audio thread meets it only in the ring, under a mutex. A static flag lets
 * one system at a time hold the sound device.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Host.h"
#include "engine/core/Log.h"
#include "engine/core/MappedFile.h"
#include "engine/core/Time.h"

namespace eng {

// The queue between the frame (producer) and SDL's audio thread (consumer). It holds a few
// frames of mixed audio; after running dry it waits for a little to build up again, so that a
// slow frame gives one gap instead of a crackle.
struct AudioSystem::Device {
    // Guards everything below that changes after construction: Push runs on the frame's thread,
    // Pull on SDL's.
    std::mutex mutex;
    std::vector<float> ring;   // interleaved stereo
    std::size_t capacity = 0;  // frames
    std::size_t head = 0;      // frame read next
    std::size_t size = 0;      // frames queued
    // Frames that must be queued before sound starts, at first and again after running dry.
    std::size_t primeFrames = 0;
    bool primed = false;

    // With 1024 buffer frames, priming takes 2048 and the ring holds 2048 + 2048 + 1470 = 5566
    // frames, about 126 ms.
    explicit Device(int bufferFrames) {
        primeFrames = static_cast<std::size_t>(bufferFrames) * 2;
        // Enough for a late frame or two; more would only add latency.
        capacity =
            primeFrames + static_cast<std::size_t>(bufferFrames) * 2 + AudioClip::kSampleRate / 30;
        ring.assign(capacity * kChannels, 0.0f);
    }

    void Push(const float* data, std::size_t frames) {
        std::lock_guard lock(mutex);
        // A block longer than the whole ring keeps its newest frames; the tail arithmetic below
        // relies on frames <= capacity.
        if (frames > capacity) {
            data += (frames - capacity) * kChannels;
            frames = capacity;
        }
        if (size + frames > capacity) {  // the device stalled: drop the oldest audio
            // With capacity 5566, 5000 queued and 735 arriving, 169 old frames go: head moves on
            // by 169, 4831 remain, and the push fills the ring exactly.
            std::size_t drop = size + frames - capacity;
            head = (head + drop) % capacity;
            size -= drop;
        }
        std::size_t tail = (head + size) % capacity;
        for (std::size_t i = 0; i < frames; ++i) {
            std::size_t at = (tail + i) % capacity;
            ring[at * kChannels] = data[i * kChannels];
            ring[at * kChannels + 1] = data[i * kChannels + 1];
        }
        size += frames;
    }

    // Fills all of `out` in any case: silence until primed, then queued frames, with zeros for
    // what is lacking. A short pull still plays what was left and then clears primed, so the next
    // sound waits for primeFrames again.
    void Pull(float* out, std::size_t frames) {
        std::lock_guard lock(mutex);
        if (!primed && size >= primeFrames) primed = true;
        std::size_t n = primed ? std::min(frames, size) : 0;
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t at = (head + i) % capacity;
            out[i * kChannels] = ring[at * kChannels];
            out[i * kChannels + 1] = ring[at * kChannels + 1];
        }
        std::fill(out + n * kChannels, out + frames * kChannels, 0.0f);
        head = (head + n) % capacity;
        size -= n;
        if (n < frames) primed = false;
    }

    // `len` is in bytes, and a stereo float frame takes 8, so 8192 bytes ask for 1024 frames. The
    // cast to float holds because TryOpenMixer allows no other format.
    static void Hook(void* udata, Uint8* stream, int len) {
        auto* self = static_cast<Device*>(udata);
        self->Pull(reinterpret_cast<float*>(stream),
                   static_cast<std::size_t>(len) / (sizeof(float) * kChannels));
    }
};

namespace {

bool TryOpenMixer(int bufferFrames, std::string& error) {
    // No format changes allowed: SDL converts for the device, the hook always sees
    // float stereo at our rate.
    if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_F32SYS, AudioSystem::kChannels,
                            bufferFrames, nullptr, 0) != 0) {
        error = Mix_GetError();
        return false;
    }
    return true;
}

// The default driver and the mixer on it; nothing is logged here (it may run on a thread).
bool OpenDefaultDevice(int bufferFrames, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (TryOpenMixer(bufferFrames, error)) return true;
    // SDL counts subsystem inits. CloseDevice gives back the one of a successful open, so a failed
    // open must give back its own here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

}  // namespace

// A default device opening on its own thread. The thread writes ok and error, then done; the
// frame reads them only after it has seen done (and joined), so nothing is shared while it runs.
struct AudioSystem::Opening {
    // Must be joined before this struct is destroyed, as destroying a joinable std::thread ends
    // the program; CollectOpening does so before its reset.
    std::thread thread;
    std::atomic<bool> done{false};
    bool ok = false;
    std::string error;
};

AudioSystem::AudioSystem(AudioOptions options) : options_(options), previous_(current_) {
    current_ = this;
    AudioListener::Reset();
    options_.bufferFrames = std::clamp(options_.bufferFrames, 64, 16384);
    options_.maxVoices = std::max(options_.maxVoices, 1);
    // StartVoice keeps the count within maxVoices, so starting a voice does not reallocate the
    // list.
    voices_.reserve(static_cast<std::size_t>(options_.maxVoices));
    if (options_.mode != AudioMode::Null && options_.mode != AudioMode::Silent) OpenDevice();
}

AudioSystem::~AudioSystem() {
    // Waits for the opening thread, which still writes into *opening_. This may finish opening a
    // device, so CloseDevice has to come after it.
    CollectOpening(true);
    CloseDevice();
    AudioListener::Reset();
    // A system that a newer one has replaced as current leaves current_ alone.
    if (current_ == this) current_ = previous_;
}

void AudioSystem::OpenDevice() {
    if (deviceTaken_) {
        Log::Warning("Audio: the sound device is already in use; this audio system runs without");
        return;
    }
    if (options_.mode == AudioMode::Device && !host::MaySoundStart()) {
        waitingForGesture_ = true;  // Render opens it once the player has touched the page
        return;
    }
    waitingForGesture_ = false;
    if (options_.mode == AudioMode::Device && options_.openInBackground) {
        deviceTaken_ = true;  // held while the thread tries
        opening_ = std::make_unique<Opening>();
        // The thread gets the address of the heap object, not `this`. It stays valid because
        // opening_ is reset only after the join.
        Opening* o = opening_.get();
        const int frames = options_.bufferFrames;
        o->thread = std::thread([o, frames] {
            o->ok = OpenDefaultDevice(frames, o->error);
            SDL_TLSCleanup();  // SDL's per-thread data (its error text) of a thread it did not make
            o->done.store(true, std::memory_order_release);
        });
        return;
    }
    std::string error;
    // Dummy mode skips the default device and arrives in FinishOpening with ok false, which leads
    // straight to the dummy driver without the warning.
    const bool ok =
        options_.mode == AudioMode::Device && OpenDefaultDevice(options_.bufferFrames, error);
    FinishOpening(ok, error);
}

void AudioSystem::CollectOpening(bool wait) {
    if (!opening_) return;
    // The acquire pairs with the thread's release store, so ok and error are complete once done is
    // seen.
    if (!wait && !opening_->done.load(std::memory_order_acquire)) return;
    opening_->thread.join();
    const bool ok = opening_->ok;
    const std::string error = opening_->error;
    opening_.reset();
    // Given up before FinishOpening, which takes it again if some driver opens; otherwise another
    // system may try.
    deviceTaken_ = false;
    FinishOpening(ok, error);
}

void AudioSystem::FinishOpening(bool defaultOpened, const std::string& defaultError) {
    std::string error = defaultError;
    bool ok = defaultOpened;
    if (!ok && options_.mode == AudioMode::Device)
        Log::Warning("Audio: no sound device (" + error + "); using the dummy driver");
    if (!ok) {
        // The dummy driver is never picked by itself; it must be named.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_WasInit(SDL_INIT_AUDIO)) {
            // Someone else holds the audio subsystem with another driver: switch it over.
            SDL_AudioQuit();
            if (SDL_AudioInit("dummy") == 0) SDL_InitSubSystem(SDL_INIT_AUDIO);
        } else {
            SDL_InitSubSystem(SDL_INIT_AUDIO);
        }
        // One test for both branches above: whichever way was taken, the subsystem is either up
        // now or SDL holds the reason.
        if (!SDL_WasInit(SDL_INIT_AUDIO)) {
            error = SDL_GetError();
        } else if (TryOpenMixer(options_.bufferFrames, error)) {
            ok = true;
        } else {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!ok) {
        Log::Warning("Audio: cannot open even the dummy driver (" + error +
                     "); running without a device");
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "unknown";
    device_ = std::make_unique<Device>(options_.bufferFrames);
    // The audio thread may call Hook from here on, so device_ must exist already. Its empty ring
    // plays silence until primed.
    Mix_HookMusic(&Device::Hook, device_.get());
    deviceTaken_ = true;
    Log::Info("Audio: " + driver_ + " driver open");
}

void AudioSystem::CloseDevice() {
    if (!device_) return;
    // The order matters: the hook holds a raw pointer to *device_, so it is removed first and the
    // ring is freed after the mixer has closed.
    Mix_HookMusic(nullptr, nullptr);  // waits for a callback in progress
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_.reset();
    driver_ = "null";
    deviceTaken_ = false;
}

void AudioSystem::Render() {
    if (waitingForGesture_ && host::MaySoundStart()) OpenDevice();
    CollectOpening(false);
    if (!warnedOfCutFile_ && MappedFile::CutReads() != 0) {
        warnedOfCutFile_ = true;
        Log::Warning(
            "Audio: a cached sound file was cut short by another program while in use; what was "
            "cut plays as silence, and the sound is rendered again at the next start");
    }
    Advance(Time::UnscaledDeltaTime());
}

// Drops the voices whose source is gone; sources that outlive the scene change keep sounding.
void AudioSystem::SceneCleared() {
    std::erase_if(voices_, [](const Voice& v) { return v.sourceLife.expired(); });
}

void AudioSystem::Advance(double seconds) {
    // Written as a negation so that NaN lands here too, along with zero and negative times. Voices
    // stay where they are and the block becomes empty.
    if (!(seconds > 0.0)) {
        block_.clear();
        lastPeak_ = lastRms_ = 0.0f;
        return;
    }
    // Carries the fraction of a sample from frame to frame. At 1/144 s a frame is worth 306.25
    // samples, so the blocks run 306, 306, 306, 307 and the clock does not drift.
    sampleDebt_ += seconds * AudioClip::kSampleRate;
    // The epsilon keeps 1/60 s at 735 samples every frame despite float rounding.
    auto frames = static_cast<std::size_t>(std::floor(sampleDebt_ + 1e-6));
    // The epsilon can round up past the debt, which would leave a tiny negative rest; max turns it
    // into 0.
    sampleDebt_ = std::max(0.0, sampleDebt_ - static_cast<double>(frames));
    Mix(frames);
}

// Reads through v.source, so callers check sourceLife first. Source volume 0.5, level 0.8 and a
// mixer at -20 dB (0.1), the rest at 1, give 0.04.
float AudioSystem::VoiceGain(const Voice& v) const {
    const AudioSource* s = v.source;
    if (s->mute()) return 0.0f;
    return v.clip->volume() * s->volume() * s->level() * v.scale * mixer_.Gain();
}

void AudioSystem::Mix(std::size_t frames) {
    block_.assign(frames * kChannels, 0.0f);
    for (Voice& v : voices_) {
        if (v.done) continue;
        if (v.sourceLife.expired()) {
            // Marked here and erased after the loop, since erasing now would invalidate the
            // iteration over voices_.
            v.done = true;
            continue;
        }
        const AudioClip& clip = *v.clip;
        const std::size_t length = clip.frames();
        const bool loop = !v.oneShot && v.source->loop();
        const float gain = VoiceGain(v);
        // Gain changes (tweens of the mixer or a volume) ramp over the block: no zipper noise.
        const float from = v.mixed ? v.lastGain : gain;
        // A new voice has no last gain and starts at its full gain with step 0, so the attack of a
        // sound is not faded in.
        const float step = frames ? (gain - from) / static_cast<float>(frames) : 0.0f;
        if (options_.mode == AudioMode::Silent) {
            // The same positions as mixing reaches, without reading a sample.
            if (length == 0)
                v.done = true;
            else if (loop)
                v.pos = (v.pos + frames) % length;
            else if ((v.pos = std::min(v.pos + frames, length)) >= length)
                v.done = true;
            v.lastGain = gain;
            v.mixed = true;
            continue;
        }
        const std::int16_t* pcm = clip.pcm().data();
        const std::size_t stride = static_cast<std::size_t>(clip.channels());
        const std::size_t right = stride - 1;  // a mono clip feeds both sides
        for (std::size_t i = 0; i < frames; ++i) {
            // Also ends an empty clip before any sample is read, whether it loops or not.
            if (v.pos >= length) {
                v.done = true;
                break;
            }
            // i + 1 makes the last frame land on the new gain, where the next block's ramp begins.
            const float g = from + step * static_cast<float>(i + 1);
            const std::int16_t* at = pcm + v.pos * stride;
            block_[i * 2] += static_cast<float>(at[0]) * AudioClip::kScale * g;
            block_[i * 2 + 1] += static_cast<float>(at[right]) * AudioClip::kScale * g;
            // Wrapping inside the block joins the end of a loop to its start without a gap.
            if (++v.pos >= length && loop) v.pos = 0;
        }
        // Catches a clip whose last sample was also the last of the block, so it counts as ended
        // in this frame and not the next.
        if (!v.done && !loop && v.pos >= length) v.done = true;
        v.lastGain = gain;
        v.mixed = true;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.done; });
    if (options_.mode == AudioMode::Silent) {
        lastPeak_ = lastRms_ = 0.0f;
        return;
    }

    // Applied to the finished sum without a ramp, so a change takes full effect at the start of a
    // block. Nothing limits the sum: several loud voices can push the peak above 1.
    const float listener = AudioListener::volume();
    double sum = 0.0;
    float peak = 0.0f;
    for (float& s : block_) {
        s *= listener;
        peak = std::max(peak, std::fabs(s));
        sum += static_cast<double>(s) * s;
    }
    lastPeak_ = peak;
    lastRms_ = block_.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / block_.size()));
    // Push copies the frames, so block_ can be refilled next frame while the audio thread is still
    // draining the ring.
    if (device_ && frames) device_->Push(block_.data(), frames);
}

std::uint64_t AudioSystem::StartVoice(AudioSource& source, AudioClipPtr clip, bool oneShot,
                                      float scale) {
    // Ended and orphaned voices are cleared first so that they do not count against the limit.
    std::erase_if(voices_, [](const Voice& v) { return v.done || v.sourceLife.expired(); });
    if (voices_.size() >= static_cast<std::size_t>(options_.maxVoices)) {
        Log::Warning("Audio: " + std::to_string(options_.maxVoices) + " voices sound already; '" +
                     clip->name() + "' dropped");
        return 0;
    }
    Voice v;
    // Incremented before use, so ids start at 1 and 0 is free to mean "no voice".
    v.id = ++nextVoice_;
    v.clip = std::move(clip);
    v.source = &source;
    v.sourceLife = source.LifeToken();
    v.oneShot = oneShot;
    v.scale = scale;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void AudioSystem::StopVoice(std::uint64_t id) {
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void AudioSystem::StopVoicesOf(const AudioSource& source) {
    std::erase_if(voices_, [&source](const Voice& v) { return v.source == &source; });
}

// The pointer leads into voices_ and holds only until a voice is added or erased, so use it at
// once and keep the id instead.
const AudioSystem::Voice* AudioSystem::FindVoice(std::uint64_t id) const {
    if (id == 0) return nullptr;
    for (const Voice& v : voices_)
        if (v.id == id && !v.done && !v.sourceLife.expired()) return &v;
    return nullptr;
}

AudioSystem::Voice* AudioSystem::FindVoice(std::uint64_t id) {
    // Casting const away is sound here because this overload runs on a non-const system, whose
    // voices are not const either.
    return const_cast<Voice*>(std::as_const(*this).FindVoice(id));
}

int AudioSystem::OneShotsOf(const AudioSource& source) const {
    int n = 0;
    for (const Voice& v : voices_)
        if (v.oneShot && v.source == &source && !v.done && !v.sourceLife.expired()) ++n;
    return n;
}

std::vector<VoiceInfo> AudioSystem::Voices() const {
    std::vector<VoiceInfo> out;
    for (const Voice& v : voices_) {
        if (v.done || v.sourceLife.expired()) continue;
        // A muted voice is listed as well, with gain 0, since its clock still runs.
        out.push_back({v.id, v.clip->name(), v.source, v.oneShot,
                       static_cast<float>(v.pos) / AudioClip::kSampleRate,
                       VoiceGain(v) * AudioListener::volume()});
    }
    return out;
}

// Play stops the old main voice before starting another, so a source has at most one and the first
// match is it.
float AudioSystem::EffectiveGain(const AudioSource& source) const {
    for (const Voice& v : voices_)
        if (!v.oneShot && v.source == &source && !v.done && !v.sourceLife.expired())
            return VoiceGain(v) * AudioListener::volume();
    return 0.0f;
}

}  // namespace eng
