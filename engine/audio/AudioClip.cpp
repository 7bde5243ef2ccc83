/*
 * Turns audio from files or memory into clips of 16-bit samples at kSampleRate, and writes clips
 * back out as WAV. A loaded file is decoded by SDL or SDL_mixer, brought to float at the engine's
 * rate by FromSdlAudio, then passed to FromFloat, which stores it through ToPcm. FromInt16 skips
 * the float step when rate and channel count already fit. Whichever constructor runs, view_ ends
 * up covering whole frames only, and the readers here (samples, Peak, SaveWav) go through view_,
 * so they need not know who owns the memory.
 */
#include "engine/audio/AudioClip.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Linear interpolation between the two input frames around each output position. Integer division
// drops a partial last frame, and the caller must have checked that channels and fromRate are
// positive.
std::vector<float> Resample(const std::vector<float>& in, int channels, int fromRate) {
    std::size_t frames = in.size() / static_cast<std::size_t>(channels);
    if (frames == 0) return {};
    double step = static_cast<double>(fromRate) / AudioClip::kSampleRate;
    // The last output position must not pass the last input frame. With 3 frames at 22050 Hz, step
    // is 0.5 and this gives floor(2 / 0.5) + 1 = 5 frames, at positions 0, 0.5, 1, 1.5 and 2.
    auto outFrames = static_cast<std::size_t>(std::floor((frames - 1) / step)) + 1;
    std::vector<float> out(outFrames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < outFrames; ++i) {
        double pos = static_cast<double>(i) * step;
        auto a = static_cast<std::size_t>(pos);
        // On the last input frame there is no next one, so it is blended with itself instead of
        // reading past the end.
        std::size_t b = std::min(a + 1, frames - 1);
        auto t = static_cast<float>(pos - static_cast<double>(a));
        for (int c = 0; c < channels; ++c) {
            float x = in[a * channels + c];
            float y = in[b * channels + c];
            out[i * channels + c] = x + (y - x) * t;
        }
    }
    return out;
}

// Converts SDL audio of any format to float at our rate with one or two channels.
AudioClipPtr FromSdlAudio(std::string name, const Uint8* data, Uint32 len, SDL_AudioFormat format,
                          int channels, int rate, const std::string& source) {
    // More than two channels are mixed down to stereo by SDL, because a clip holds one or two.
    int outChannels = channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS,
                          static_cast<Uint8>(outChannels), AudioClip::kSampleRate) < 0) {
        Log::Error(source + ": unsupported audio format: " + SDL_GetError());
        return nullptr;
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate size, which is
    // len times len_mult.
    std::vector<Uint8> buffer(static_cast<std::size_t>(len) *
                              static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(buffer.data(), data, len);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(len);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        Log::Error(source + ": cannot convert audio: " + SDL_GetError());
        return nullptr;
    }
    // len_cvt is only filled in by a conversion. When none was needed, the bytes are already float
    // at the right rate and len still holds.
    std::size_t bytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : len;
    std::vector<float> samples(bytes / sizeof(float));
    std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(float));
    // The samples are at kSampleRate by now, so the default rate applies and FromFloat does not
    // resample again.
    return AudioClip::FromFloat(std::move(name), std::move(samples), outChannels);
}

// Writes the low `bytes` bytes of v, lowest first, whatever the byte order of the machine: 16 in 4
// bytes becomes 10 00 00 00 in hex.
void PutLe(std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> pcm, int channels)
    : name_(std::move(name)), pcm_(std::move(pcm)), channels_(channels == 2 ? 2 : 1) {
    // Five stereo samples make 2 frames, and the resize below cuts the fifth sample.
    frames_ = pcm_.size() / static_cast<std::size_t>(channels_);
    pcm_.resize(frames_ * static_cast<std::size_t>(channels_));
    pcm_.shrink_to_fit();
    // Must come after the resize and shrink, which may move the samples and leave an earlier view
    // dangling.
    view_ = pcm_;
}

// Copies no samples: holding owner_ keeps the memory behind view_ alive, and pcm_ stays empty.
AudioClip::AudioClip(std::string name, std::shared_ptr<const void> owner,
                     std::span<const std::int16_t> pcm, int channels)
    : name_(std::move(name)), owner_(std::move(owner)), channels_(channels == 2 ? 2 : 1) {
    frames_ = pcm.size() / static_cast<std::size_t>(channels_);
    view_ = pcm.first(frames_ * static_cast<std::size_t>(channels_));
}

// 0.5 becomes 16384 and -1 becomes -32768, but 1 would be 32768, one above the 16-bit range, and
// is clamped to 32767. Clamping comes before the cast because converting an out-of-range float to
// an integer is undefined.
std::int16_t AudioClip::ToPcm(float x) {
    if (!std::isfinite(x)) return 0;
    const float v = std::round(x * 32768.0f);
    return static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

std::vector<float> AudioClip::samples() const {
    std::vector<float> out(view_.size());
    for (std::size_t i = 0; i < view_.size(); ++i) out[i] = static_cast<float>(view_[i]) * kScale;
    return out;
}

AudioClipPtr AudioClip::FromFloat(std::string name, std::vector<float> interleaved, int channels,
                                  int sampleRate) {
    if (channels != 1 && channels != 2) {
        Log::Error("Audio clip '" + name + "': " + std::to_string(channels) +
                   " channels (expected 1 or 2)");
        return nullptr;
    }
    if (sampleRate <= 0) {
        Log::Error("Audio clip '" + name + "': sample rate " + std::to_string(sampleRate));
        return nullptr;
    }
    // Done before resampling, where interpolation would spread a NaN into neighbouring output
    // frames.
    for (float& s : interleaved)
        if (!std::isfinite(s)) s = 0.0f;  // one bad sample must not poison the whole mix
    if (sampleRate != kSampleRate) interleaved = Resample(interleaved, channels, sampleRate);
    std::vector<std::int16_t> pcm(interleaved.size());
    for (std::size_t i = 0; i < interleaved.size(); ++i) pcm[i] = ToPcm(interleaved[i]);
    interleaved = {};
    return std::make_shared<AudioClip>(std::move(name), std::move(pcm), channels);
}

AudioClipPtr AudioClip::FromInt16(std::string name, std::span<const std::int16_t> interleaved,
                                  int channels, int sampleRate) {
    // At the right rate the samples are copied untouched. A bad channel count fails this test and
    // goes on to FromFloat, which logs it and returns null.
    if (sampleRate == kSampleRate && (channels == 1 || channels == 2))
        return std::make_shared<AudioClip>(
            std::move(name), std::vector<std::int16_t>(interleaved.begin(), interleaved.end()),
            channels);
    std::vector<float> samples(interleaved.size());
    for (std::size_t i = 0; i < interleaved.size(); ++i)
        samples[i] = static_cast<float>(interleaved[i]) * kScale;
    return FromFloat(std::move(name), std::move(samples), channels, sampleRate);
}

AudioClipPtr AudioClip::LoadFile(const std::filesystem::path& path, std::string name) {
    if (name.empty()) name = path.stem().string();
    const std::string source = path.string();
    std::string ext = path.extension().string();
    // Lower-cased so that "HIT.WAV" also takes the SDL path, which needs no audio device.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".wav") {
        SDL_AudioSpec wav;
        Uint8* data = nullptr;
        Uint32 len = 0;
        if (!SDL_LoadWAV(source.c_str(), &wav, &data, &len)) {
            Log::Error(source + ": cannot load sound: " + SDL_GetError());
            return nullptr;
        }
        auto clip =
            FromSdlAudio(std::move(name), data, len, wav.format, wav.channels, wav.freq, source);
        // FromSdlAudio has copied the samples by now, and the buffer is freed whether or not it
        // made a clip.
        SDL_FreeWAV(data);
        return clip;
    }
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    // Mix_LoadWAV delivers samples in the open device's format, so the spec queried here is what
    // describes the chunk's bytes below.
    if (!Mix_QuerySpec(&rate, &format, &channels)) {
        Log::Error(source + ": cannot decode this format without an open audio device");
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(source.c_str());
    if (!chunk) {
        Log::Error(source + ": cannot load sound: " + Mix_GetError());
        return nullptr;
    }
    auto clip =
        FromSdlAudio(std::move(name), chunk->abuf, chunk->alen, format, channels, rate, source);
    Mix_FreeChunk(chunk);
    return clip;
}

void AudioClip::SetVolume(float volume) {
    // std::clamp would let a NaN through, so a value that is not finite leaves the volume as it
    // was.
    if (!std::isfinite(volume)) return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

float AudioClip::Peak() const {
    int peak = 0;
    // Widened to int before std::abs, since 32768 does not fit in 16 bits. A sample of -32768
    // gives a peak of exactly 1, and an empty clip gives 0.
    for (std::int16_t s : view_) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return static_cast<float>(peak) * kScale;
}

bool AudioClip::SaveWav(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        Log::Error(path.string() + ": cannot write sound file");
        return false;
    }
    const auto dataBytes = static_cast<std::uint32_t>(view_.size() * 2);
    const auto ch = static_cast<std::uint32_t>(channels_);
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk and 8
    // of the data header make 36, plus the samples.
    PutLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, ch, 2);
    PutLe(out, kSampleRate, 4);
    // Bytes per second, then bytes per frame: 176400 and 4 for stereo.
    PutLe(out, kSampleRate * ch * 2, 4);
    PutLe(out, ch * 2, 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, dataBytes, 4);
    for (std::int16_t v : view_) PutLe(out, static_cast<std::uint16_t>(v), 2);
    // Flushed before the check, so that a write failure still sitting in the stream's buffer is
    // reported too.
    out.flush();
    if (!out) {
        Log::Error(path.string() + ": cannot write sound file");
        return false;
    }
    return true;
}

}  // namespace eng
