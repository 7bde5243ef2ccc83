/*
 * Turns a folder of recipe files into a set of clips that no longer changes. Load parses the
 * files, takes what it can from SoundCache, renders the rest on several threads, stores the
 * results, and only after joining the threads fills and sorts the list that Find bisects. Shared
 * keeps one library per folder behind its own mutex; the cache folder setting has another, taken
 * while the first is held, so code holding the second must not call Shared.
 */
#include "engine/audio/SoundLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/audio/SoundCache.h"
#include "engine/core/CacheDir.h"
#include "engine/core/Log.h"
#include "engine/core/Host.h"
#include "engine/text/AssetsDir.h"

namespace eng {

std::filesystem::path SoundLibrary::FindSoundsDir() {
    std::error_code ec;
    if (auto installed = InstalledDataDir(); !installed.empty())
        if (std::filesystem::is_directory(installed / "assets" / "sounds", ec))
            return installed / "assets" / "sounds";
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto dir = exe.parent_path();
        // An executable in /a/b/c tries /a/b/c, /a/b and /a. The count also ends the climb at the
        // root, whose parent is itself and so never becomes empty.
        for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
            auto candidate = dir / "assets" / "sounds";
            if (std::filesystem::is_directory(candidate, ec)) return candidate;
        }
    }
    // Returned unchecked; if it is missing, Load reports it as an unreadable folder.
    return std::filesystem::path(PELKO_SOURCE_DIR) / "assets" / "sounds";
}

namespace {

std::mutex& CacheDirMutex() {
    static std::mutex m;
    return m;
}
// Unset means the default folder, while a set but empty path means no cache. The reference is
// unguarded, so callers hold CacheDirMutex() for as long as they use it.
std::optional<std::filesystem::path>& CacheDirSetting() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

}  // namespace

std::filesystem::path SoundLibrary::CacheDir() {
    std::lock_guard lock(CacheDirMutex());
    if (CacheDirSetting()) return *CacheDirSetting();
    const std::filesystem::path root = DefaultCacheDir();
    // An empty root must stay empty: joined with "sounds" it would become a relative path and turn
    // the cache on in the working directory.
    return root.empty() ? root : root / "sounds";
}

void SoundLibrary::SetCacheDir(std::filesystem::path dir) {
    std::lock_guard lock(CacheDirMutex());
    CacheDirSetting() = std::move(dir);
}

std::size_t SoundLibrary::SizeBytes() const {
    std::size_t n = 0;
    for (const auto& [name, clip] : clips_) n += clip->SizeBytes();
    return n;
}

std::shared_ptr<const SoundLibrary> SoundLibrary::Load(const std::filesystem::path& dir) {
    return Load(dir, CacheDir());
}

std::shared_ptr<const SoundLibrary> SoundLibrary::Load(const std::filesystem::path& dir,
                                                       const std::filesystem::path& cacheDir) {
    auto lib = std::make_shared<SoundLibrary>();
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // An error while listing ends the loop without throwing; files found before it are still
    // loaded.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec)
        lib->errors_.push_back(dir.string() + ": cannot read the sound folder: " + ec.message());
    // Directory order is unspecified. Sorting decides which duplicate wins: if a.json and b.json
    // both define "Hit", a.json's is kept and b.json's reported.
    std::sort(files.begin(), files.end());

    std::vector<synth::Recipe> recipes;
    std::map<std::string, std::string> origin;  // name -> file
    for (const auto& file : files) {
        SoundFileResult r = ParseSoundFile(file);
        for (auto& e : r.errors) lib->errors_.push_back(std::move(e));
        for (auto& recipe : r.recipes) {
            const std::string source = file.filename().string();
            auto [it, fresh] = origin.emplace(recipe.name, source);
            if (!fresh) {
                lib->errors_.push_back(source + ": sounds." + recipe.name +
                                       ": the name is already used in " + it->second);
                continue;
            }
            recipes.push_back(std::move(recipe));
        }
    }

    // What an earlier run rendered is read back; only the rest is rendered.
    const SoundCache cache(cacheDir);
    // Runs parallel to `recipes`; a null slot still needs rendering. It is not resized once
    // threads run, so they can fill different slots without a lock.
    std::vector<AudioClipPtr> clips(recipes.size());
    for (std::size_t i = 0; i < recipes.size(); ++i)
        if ((clips[i] = cache.Find(recipes[i]))) ++lib->cached_;

    // Recipes are independent: render them on a few threads.
    const auto start = std::chrono::steady_clock::now();
    // Work in units: an effect, or a stretch of bars of a theme (themes take longest; they go
    // first so that no thread is left with a long one at the end). Whoever renders the last
    // stretch of a theme mixes it.
    struct Unit {
        std::size_t recipe;
        int section;  // -1: an effect
        // Steps are the half-open range [firstStep, endStep); effects leave both at 0.
        int firstStep;
        int endStep;
    };
    constexpr int kBarsPerSection = 2;
    std::vector<Unit> units;
    std::vector<std::vector<synth::ThemeSection>> sections(recipes.size());
    auto pending = std::make_unique<std::atomic<int>[]>(recipes.size());
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        pending[i] = 0;
        if (clips[i]) continue;
        if (const auto* t = std::get_if<synth::ThemeRecipe>(&recipes[i].body)) {
            const int stepsPerSection = kBarsPerSection * t->beatsPerBar * t->stepsPerBeat;
            int k = 0;
            // With 4 beats of 4 steps a section is 32 steps, so a 5-bar theme of 80 steps gives
            // [0,32), [32,64) and a short [64,80), with k ending at 3.
            for (int first = 0; first < t->TotalSteps(); first += stepsPerSection, ++k)
                units.push_back({i, k, first, std::min(first + stepsPerSection, t->TotalSteps())});
            sections[i].resize(static_cast<std::size_t>(k));
            pending[i] = k;
        }
    }
    for (std::size_t i = 0; i < recipes.size(); ++i)
        if (!clips[i] && sections[i].empty()) units.push_back({i, -1, 0, 0});
    // Noted before the threads start, since afterwards a filled slot no longer tells a cached clip
    // from a new one.
    std::vector<bool> rendered(recipes.size());
    for (const Unit& u : units) rendered[u.recipe] = true;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // fetch_add hands each index to one thread only; a thread stops when its index is past the
        // end.
        for (std::size_t k; (k = next.fetch_add(1)) < units.size();) {
            const Unit& u = units[k];
            const synth::Recipe& r = recipes[u.recipe];
            if (u.section < 0) {
                const auto& e = std::get<synth::EffectRecipe>(r.body);
                clips[u.recipe] =
                    synth::MakeClip(r, synth::RenderEffect(e), e.channels == 2 ? 2 : 1);
                continue;
            }
            const auto& t = std::get<synth::ThemeRecipe>(r.body);
            sections[u.recipe][static_cast<std::size_t>(u.section)] =
                synth::RenderThemeSection(t, u.firstStep, u.endStep);
            // fetch_sub returns the old count, so with 3 sections the threads see 3, 2 and 1, and
            // the one seeing 1 mixes. The atomic also makes the other threads' finished sections
            // visible to it.
            if (pending[u.recipe].fetch_sub(1) == 1) {
                clips[u.recipe] =
                    synth::MakeClip(r, synth::MixThemeSections(t, sections[u.recipe]), 2);
                sections[u.recipe].clear();
            }
        }
    };
    unsigned threads = host::WorkerThreads();
    threads = std::min<unsigned>(threads, static_cast<unsigned>(units.size()));
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread works too: 4 threads means 3 in the pool.
    // With no units nothing is started.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    if (!units.empty()) work();
    // The threads use this function's locals by reference, and the code below reads `clips`
    // without a lock, so all must have finished here.
    for (auto& t : pool) t.join();
    lib->synthesisSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        // If storing or reading back fails, the clip in memory stays in use.
        if (!rendered[i] || !clips[i]) continue;
        ++lib->rendered_;
        // Read back from the cache the clip plays from the file's pages, as on a later start.
        if (cache.Store(recipes[i], *clips[i]))
            if (auto kept = cache.Find(recipes[i])) clips[i] = std::move(kept);
    }

    for (std::size_t i = 0; i < recipes.size(); ++i) {
        if (!clips[i]) {
            lib->errors_.push_back(origin[recipes[i].name] + ": sounds." + recipes[i].name +
                                   ": the recipe renders to invalid samples");
            continue;
        }
        lib->clips_.emplace_back(recipes[i].name, std::move(clips[i]));
    }
    // Find depends on this order; names are unique because duplicates were dropped above.
    std::sort(lib->clips_.begin(), lib->clips_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& e : lib->errors_) Log::Error("Sound recipe: " + e);
    return lib;
}

std::shared_ptr<const SoundLibrary> SoundLibrary::Shared(const std::filesystem::path& dir) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::shared_ptr<const SoundLibrary>> cache;
    std::error_code ec;
    // Different spellings of one folder share an entry, and the folder need not exist.
    auto key = std::filesystem::weakly_canonical(dir, ec);
    if (ec) key = dir;
    // Held through Load, so a second caller waits instead of rendering the same sounds again. A
    // library with errors is kept too, and its folder is not read again.
    std::lock_guard lock(mutex);
    auto& slot = cache[key];
    if (!slot) slot = Load(dir);
    return slot;
}

AudioClipPtr SoundLibrary::Find(std::string_view name) const {
    auto it =
        std::lower_bound(clips_.begin(), clips_.end(), name,
                         [](const auto& entry, std::string_view n) { return entry.first < n; });
    // lower_bound gives the first name not less than the one sought: "Hit" among "Boom" and "Hop"
    // lands on "Hop", hence the equality test.
    if (it == clips_.end() || it->first != name) return nullptr;
    return it->second;
}

AudioClipPtr SoundLibrary::Get(std::string_view name) const {
    auto clip = Find(name);
    if (!clip) Log::Error("No sound \"" + std::string(name) + "\"");
    return clip;
}

std::vector<std::string> SoundLibrary::Names() const {
    std::vector<std::string> out;
    out.reserve(clips_.size());
    for (const auto& [name, clip] : clips_) out.push_back(name);
    return out;
}

}  // namespace eng
