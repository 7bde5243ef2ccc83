#pragma once
// Clips synthesised by an earlier run, kept on disk so that a start need not render them again.
//
// One file per clip, named after the recipe and a hash of its key (the synthesiser's revision
// and the recipe as written): a changed recipe has another key and is rendered again. A file
// holds the whole key, the clip's layout, its 16-bit samples and a checksum; one that does not
// read back exactly (cut short, damaged, another key) is ignored, and the clip rendered again
// replaces it. Files are written under a temporary name and renamed into place, so a reader
// (another copy of the game starting at the same moment) never sees half of one.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"

namespace eng {

class SoundCache {
public:
    // An empty folder caches nothing.
    explicit SoundCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

    const std::filesystem::path& dir() const { return dir_; }
    bool enabled() const { return !dir_.empty(); }

    // The clip kept for `recipe`, or null (none, a recipe made in code, or a file that does
    // not read back as this recipe's clip).
    AudioClipPtr Find(const synth::Recipe& recipe) const;
    // Keeps `clip` as the rendering of `recipe`; false when it cannot be written (the game
    // goes on without: the cache only saves time).
    bool Store(const synth::Recipe& recipe, const AudioClip& clip) const;

    // What an entry is kept under, and where.
    static std::string Key(const synth::Recipe& recipe);
    std::filesystem::path EntryPath(const synth::Recipe& recipe) const;

private:
    std::filesystem::path dir_;
};

}  // namespace eng
