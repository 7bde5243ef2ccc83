#include "engine/audio/SoundCache.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MappedFile.h"

namespace eng {
namespace {

// The last character is the layout's version: files of another one are simply rendered again.
constexpr char kMagic[8] = {'P', 'E', 'L', 'K', 'O', 'S', 'C', '2'};

// Copied to and from the file as raw bytes in the machine's own byte order. The fields add up to 8
// + 4 + 4 + 8 + 8 = 32 with no padding; a change of layout calls for a different kMagic so that
// old files are turned away.
struct Header {
    char magic[8];
    std::uint32_t keyBytes;
    std::uint32_t channels;
    std::uint64_t frames;
    std::uint64_t checksum;
};
static_assert(sizeof(Header) == 32);

// Samples start on a 16-byte boundary after the header and the key.
std::size_t DataOffset(std::size_t keyBytes) {
    // Rounds up to a multiple of 16: a 100-byte key ends at 132, so the samples start at 144.
    return (sizeof(Header) + keyBytes + 15) / 16 * 16;
}

// Used for file names only. Two keys with the same hash are told apart by the full key stored in
// the file.
std::uint64_t Fnv1a(std::string_view s) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// A checksum over 8 bytes at a time in four independent lanes: a damaged file must not pass,
// and checking every clip at each start must stay fast (one lane waits on its multiply).
std::uint64_t Checksum(const std::int16_t* data, std::size_t count) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const std::size_t n = count * sizeof(std::int16_t);
    constexpr std::uint64_t kMul = 0xff51afd7ed558ccdull;
    std::uint64_t lane[4] = {0x9e3779b97f4a7c15ull ^ n, 0xc2b2ae3d27d4eb4full ^ n,
                             0x165667b19e3779f9ull ^ n, 0x27d4eb2f165667c5ull ^ n};
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t w;
            std::memcpy(&w, bytes + i + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * kMul;
            lane[k] ^= lane[k] >> 29;
        }
    }
    std::uint64_t h = lane[0];
    for (int k = 1; k < 4; ++k) h = ((h ^ lane[k]) * kMul) ^ (h >> 31);
    for (; i < n; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
    return h;
}

// A file name made of the recipe's name: letters, digits and '_' only, whatever the name holds.
std::string SafeStem(const std::string& name) {
    std::string out;
    for (char c : name) {
        // Works byte by byte, so "Door open!" gives "Door_open_" and a multi-byte character gives
        // several underscores.
        if (out.size() >= 48) break;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        out += ok ? c : '_';
    }
    return out.empty() ? std::string("sound") : out;
}

// Always 16 digits, zeros in front (0x1f ends in "001f"); the clean-up in Store counts on that
// width.
std::string Hex(std::uint64_t v) {
    static const char* digits = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = digits[v & 15];
    return out;
}

void WarnOnce(const std::string& what) {
    static std::atomic<bool> warned{false};
    // The exchange lets one caller through per process, even when several threads fail together.
    if (!warned.exchange(true))
        Log::Warning("Sound cache: " + what + "; sounds are rendered at every start");
}

}  // namespace

// The volume has no line of its own here, because Find takes it from the recipe at hand.
std::string SoundCache::Key(const synth::Recipe& recipe) {
    return "pelko sound cache 1\nsynth " + std::to_string(synth::kRevision) + "\nrate " +
           std::to_string(AudioClip::kSampleRate) + "\nname " + recipe.name + "\n" + recipe.source;
}

std::filesystem::path SoundCache::EntryPath(const synth::Recipe& recipe) const {
    return dir_ / (SafeStem(recipe.name) + "-" + Hex(Fnv1a(Key(recipe))) + ".pcm");
}

AudioClipPtr SoundCache::Find(const synth::Recipe& recipe) const {
    // A recipe without source text could not be told from another by its key, so it is neither
    // looked up nor stored.
    if (!enabled() || recipe.source.empty()) return nullptr;
    const std::string key = Key(recipe);
    // The samples are read from the file's pages as they play; the mapping goes with the clip.
    // Another program cutting the file short meanwhile makes the cut part read as silence.
    std::shared_ptr<MappedFile> file = MappedFile::Open(EntryPath(recipe));
    if (!file) return nullptr;
    const std::size_t size = file->size();
    const unsigned char* bytes = file->data();
    Header h{};
    if (size < sizeof h) return nullptr;
    std::memcpy(&h, bytes, sizeof h);
    // The key length is checked against our own key, and only that one is used for offsets.
    // Allowing just 1 or 2 channels also keeps frameBytes from being 0 below.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.keyBytes != key.size() ||
        (h.channels != 1 && h.channels != 2))
        return nullptr;
    const std::size_t data = DataOffset(key.size());
    // Without this the unsigned subtraction below would wrap for a short file.
    if (size < data) return nullptr;
    const std::uint64_t rest = size - data, frameBytes = 2ull * h.channels;
    // Divides instead of multiplying h.frames, which comes from the file and could overflow. One
    // second of stereo at 44100 Hz must leave exactly 176400 bytes.
    if (rest % frameBytes != 0 || rest / frameBytes != h.frames) return nullptr;
    if (std::memcmp(bytes + sizeof h, key.data(), key.size()) != 0) return nullptr;
    const std::span<const std::int16_t> pcm(reinterpret_cast<const std::int16_t*>(bytes + data),
                                            static_cast<std::size_t>(rest / 2));
    if (Checksum(pcm.data(), pcm.size()) != h.checksum) {
        Log::Info("Sound cache: " + EntryPath(recipe).filename().string() +
                  " is damaged; the sound is rendered again");
        return nullptr;
    }
    if (file->cut()) return nullptr;  // cut while it was checked
    // Checking read every page; a clip that never plays need not keep them.
    file->Release();
    auto clip = std::make_shared<AudioClip>(recipe.name, std::move(file), pcm,
                                            static_cast<int>(h.channels));
    // Volume is not part of the file.
    clip->SetVolume(recipe.volume);
    return clip;
}

bool SoundCache::Store(const synth::Recipe& recipe, const AudioClip& clip) const {
    if (!enabled() || recipe.source.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) {
        WarnOnce("cannot make " + dir_.string() + " (" + ec.message() + ")");
        return false;
    }
    const std::string key = Key(recipe);
    const std::filesystem::path path = EntryPath(recipe);
    static std::atomic<unsigned> serial{0};
    // The process id separates running copies of the game, the serial separates calls within one.
    // Staying in the same folder keeps the rename within one file system.
    const std::filesystem::path temp =
        path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.keyBytes = static_cast<std::uint32_t>(key.size());
    h.channels = static_cast<std::uint32_t>(clip.channels());
    h.frames = clip.frames();
    h.checksum = Checksum(clip.pcm().data(), clip.pcm().size());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(key.data(), static_cast<std::streamsize>(key.size()));
        const std::string pad(DataOffset(key.size()) - sizeof h - key.size(), '\0');
        out.write(pad.data(), static_cast<std::streamsize>(pad.size()));
        out.write(reinterpret_cast<const char*>(clip.pcm().data()),
                  static_cast<std::streamsize>(clip.SizeBytes()));
        // Forces buffered data out so that a full disk shows in the test below; a failed open is
        // caught there as well.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            WarnOnce("cannot write in " + dir_.string());
            return false;
        }
    }
    // The stream has closed at the end of its scope, so the complete file is what gets renamed.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        WarnOnce("cannot write in " + dir_.string());
        return false;
    }
    // Earlier renderings of this recipe are of no more use.
    const std::string prefix = SafeStem(recipe.name) + "-";
    for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Stem and dash, 16 hex digits, and 4 characters of extension: for "door" that is 5 + 16 +
        // 4 = 25. Temporary files do not end in .pcm and are left alone.
        if (name.size() == prefix.size() + 16 + 4 && name.starts_with(prefix) &&
            name.ends_with(".pcm") && it->path() != path) {
            // A separate code, so that a file that cannot be removed does not end the loop through
            // ec.
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
    // The new entry is in place by now, so trouble during the clean-up does not count as failure.
    return true;
}

}  // namespace eng
