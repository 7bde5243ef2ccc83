#pragma once
// Sound recipes (assets/sounds/*.json, format in assets/sounds/README.md) and the clips
// synthesised from them. The game ships no audio it did not make: every clip is rendered from
// its recipe, once per process, and kept in memory. Renderings are kept in the user's cache
// folder (SoundCache), so a later start reads them instead of rendering them again.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "engine/json/Json.h"

namespace eng {

struct SoundFileResult {
    std::vector<synth::Recipe> recipes;
    // One line per bad recipe or file: "file: member.path: what is wrong".
    std::vector<std::string> errors;
};

// A recipe file holds {"sounds": {"Name": recipe, ...}}. A bad recipe is reported and skipped;
// the good ones of the same file still count.
SoundFileResult ParseSoundFile(const std::filesystem::path& path);
SoundFileResult ParseSoundText(std::string_view text, std::string_view sourceName);
// One recipe; throws JsonError naming the source and the member path of the fault.
synth::Recipe ParseSoundRecipe(const JsonReader& reader, std::string name);

class SoundLibrary {
public:
    // Reads every *.json of `dir` (in name order) and synthesises every good recipe. Faults are
    // logged as errors and kept in Errors(); a missing folder is one of them.
    static std::shared_ptr<const SoundLibrary> Load(const std::filesystem::path& dir);
    // Load with renderings kept in `cacheDir` (empty: none).
    static std::shared_ptr<const SoundLibrary> Load(const std::filesystem::path& dir,
                                                    const std::filesystem::path& cacheDir);
    // Load, once per process for each folder; later calls return the same clips.
    static std::shared_ptr<const SoundLibrary> Shared(const std::filesystem::path& dir);
    static std::shared_ptr<const SoundLibrary> Shared() { return Shared(FindSoundsDir()); }
    // assets/sounds beside the executable (up to three folders up), else in the source tree.
    static std::filesystem::path FindSoundsDir();
    // Where Load keeps renderings: DefaultCacheDir()/sounds unless set (tests set a folder of
    // their own; an empty path turns the cache off).
    static std::filesystem::path CacheDir();
    static void SetCacheDir(std::filesystem::path dir);

    // Null when there is no such clip.
    AudioClipPtr Find(std::string_view name) const;
    // As Find, but a missing clip is logged as an error.
    AudioClipPtr Get(std::string_view name) const;
    std::vector<std::string> Names() const;
    std::size_t Size() const { return clips_.size(); }
    const std::vector<std::string>& Errors() const { return errors_; }
    // Seconds spent synthesising (wall clock).
    double SynthesisSeconds() const { return synthesisSeconds_; }
    // Clips read from the cache, and clips rendered.
    std::size_t CachedCount() const { return cached_; }
    std::size_t RenderedCount() const { return rendered_; }
    // Bytes held by every clip's samples.
    std::size_t SizeBytes() const;

private:
    std::vector<std::pair<std::string, AudioClipPtr>> clips_;  // sorted by name
    std::vector<std::string> errors_;
    double synthesisSeconds_ = 0.0;
    std::size_t cached_ = 0;
    std::size_t rendered_ = 0;
};

}  // namespace eng
