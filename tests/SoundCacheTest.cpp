// Synthesised sounds kept between runs: read back exactly, made again when their recipe changes
// or their file is damaged, and never needed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundCache.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/core/CacheDir.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MappedFile.h"
#include "tests/support/TempDir.h"

namespace {

using eng::SoundLibrary;
namespace fs = std::filesystem;

// The stream is a temporary, so it is flushed and closed at the end of the statement and the next
// line can read the file. Any earlier content is replaced.
void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Only beep depends on the argument, so a new frequency makes exactly one of the three recipes
// differ. The third name holds path separators on purpose, to test how entry files are named.
std::string Recipes(float beepFreq) {
    return R"({"sounds": {
        "beep": {"length": 0.2, "volume": 0.7, "layers": [{"wave": "sine", "freq": )" +
           std::to_string(beepFreq) + R"(}]},
        "hiss": {"length": 0.1, "channels": 2, "layers": [{"wave": "noise"}]},
        "../../escape/me": {"length": 0.05, "layers": [{"wave": "square", "freq": 200}]}
    }})";
}

// Exact equality, with no tolerance for rounding. The four-iterator std::equal also fails on
// differing lengths instead of reading past the shorter one.
bool SameClip(const eng::AudioClip& a, const eng::AudioClip& b) {
    return a.channels() == b.channels() && a.frames() == b.frames() && a.volume() == b.volume() &&
           std::equal(a.pcm().begin(), a.pcm().end(), b.pcm().begin(), b.pcm().end());
}

class SoundCacheTest : public ::testing::Test {
protected:
    // Only the recipe folder is created; the cache folder does not exist until a load makes it.
    SoundCacheTest() {
        fs::create_directories(sounds);
        Write(sounds / "test.json", Recipes(440));
    }
    std::shared_ptr<const SoundLibrary> Load() { return SoundLibrary::Load(sounds, cacheDir); }
    // Needs an earlier Load, since iterating a missing folder throws. The part of the file name
    // after the dash is left open; with no match the path is empty.
    fs::path Entry(const std::string& name) {
        for (const auto& e : fs::directory_iterator(cacheDir))
            if (e.path().filename().string().starts_with(name + "-")) return e.path();
        return {};
    }

    // Must stay the first member: the two paths below are initialised from it, in declaration
    // order.
    pelko::test::TempDir temp;
    fs::path sounds = temp.Path() / "sounds";
    fs::path cacheDir = temp.Path() / "cache" / "sounds";
};

TEST_F(SoundCacheTest, ASecondLoadReadsWhatTheFirstRendered) {
    auto first = Load();
    ASSERT_TRUE(first->Errors().empty());
    EXPECT_EQ(first->RenderedCount(), 3u);
    EXPECT_EQ(first->CachedCount(), 0u);
    auto second = Load();
    EXPECT_EQ(second->RenderedCount(), 0u);
    EXPECT_EQ(second->CachedCount(), 3u);
    ASSERT_EQ(second->Names(), first->Names());
    for (const std::string& name : first->Names())
        EXPECT_TRUE(SameClip(*first->Find(name), *second->Find(name))) << name;
    EXPECT_FLOAT_EQ(second->Find("beep")->volume(), 0.7f);
    EXPECT_EQ(second->Find("hiss")->channels(), 2);
    // Every entry stays inside the cache folder, whatever its recipe is called; no temporary
    // file is left behind.
    int files = 0;
    for (const auto& e : fs::directory_iterator(cacheDir)) {
        ++files;
        EXPECT_EQ(e.path().extension(), ".pcm") << e.path();
    }
    EXPECT_EQ(files, 3);
    // Joined naively, temp/cache/sounds/../../escape/me would resolve to temp/escape/me, so this
    // folder would appear if the name were used as a path.
    EXPECT_FALSE(fs::exists(temp.Path() / "escape"));
}

TEST_F(SoundCacheTest, AChangedRecipeIsRenderedAgainAndReplacesItsEntry) {
    Load();
    // Taken before the recipe changes, because the next load removes this file.
    const fs::path old = Entry("beep");
    Write(sounds / "test.json", Recipes(880));
    auto changed = Load();
    EXPECT_EQ(changed->RenderedCount(), 1u);
    EXPECT_EQ(changed->CachedCount(), 2u);
    EXPECT_FALSE(fs::exists(old));
    const fs::path now = Entry("beep");
    // The file name itself changes with the recipe, so 440 and 880 never share an entry.
    EXPECT_NE(now, old);
    // What was rendered is what a fresh library without any cache renders.
    auto fresh = SoundLibrary::Load(sounds, {});
    EXPECT_TRUE(SameClip(*changed->Find("beep"), *fresh->Find("beep")));
    EXPECT_EQ(Load()->CachedCount(), 3u);
}

TEST_F(SoundCacheTest, ADamagedEntryIsIgnoredAndWrittenAnew) {
    Load();  // nothing of it is kept: entries are damaged in place below
    const auto reference = SoundLibrary::Load(sounds, {});
    // The functions are plain pointers, so the lambdas below can capture nothing; they work only
    // on the beep entry and, as the other, the hiss entry.
    struct Damage {
        const char* name;
        void (*apply)(const fs::path& entry, const fs::path& other);
    };
    const Damage cases[] = {
        {"cut short",
         [](const fs::path& e, const fs::path&) { fs::resize_file(e, fs::file_size(e) / 2); }},
        {"empty", [](const fs::path& e, const fs::path&) { fs::resize_file(e, 0); }},
        {"one sample changed",
         [](const fs::path& e, const fs::path&) {
             // Opening for both in and out keeps the content. One byte is overwritten 100 before
             // the end, so the file size stays the same and cannot give the damage away.
             std::fstream f(e, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(-100, std::ios::end);
             f.put('\x55');
         }},
        {"another recipe's entry",
         [](const fs::path& e, const fs::path& other) {
             // The copy is intact in itself, so it can be turned down only by noticing that it
             // belongs to a different recipe.
             fs::copy_file(other, e, fs::copy_options::overwrite_existing);
         }},
        {"not an entry at all",
         [](const fs::path& e, const fs::path&) { Write(e, "PELKOSC2 garbage"); }},
        {"an entry of the earlier layout",
         [](const fs::path& e, const fs::path&) {
             std::fstream f(e, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(7);
             f.put('1');
         }},
        {"a longer file",
         [](const fs::path& e, const fs::path&) { std::ofstream(e, std::ios::app) << "more"; }},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        // Each round needs sound entries to start from; the loads at the end of the round before
        // have put the damaged one right.
        d.apply(Entry("beep"), Entry("hiss"));
        auto lib = Load();
        EXPECT_EQ(lib->RenderedCount(), 1u);
        ASSERT_TRUE(lib->Find("beep"));
        EXPECT_TRUE(SameClip(*lib->Find("beep"), *reference->Find("beep")));
        EXPECT_EQ(Load()->CachedCount(), 3u);  // written anew
    }
}

// Another program cuts an entry short while the game plays it from the mapped file: what was
// cut reads as silence instead of ending the game with SIGBUS, the audio system says so once,
// and the next start renders the sound again.
TEST_F(SoundCacheTest, AnEntryCutShortWhileInUseReadsAsSilence) {
    Load();
    const auto reference = SoundLibrary::Load(sounds, {});
    auto lib = Load();
    ASSERT_EQ(lib->CachedCount(), 3u);
    const eng::AudioClipPtr beep = lib->Find("beep");
    const fs::path entry = Entry("beep");
    const std::size_t kept = 4096;  // the first page: the header and the first samples
    // With more than three pages in the file and one kept, over two thirds of it is lost, which is
    // why more than half of the samples can be expected to be silent below.
    ASSERT_GT(fs::file_size(entry), 3 * kept);
    // Shortens the same file in place, so the mapping that the clip reads from loses its pages.
    // Deleting or replacing the file would leave that mapping whole.
    fs::resize_file(entry, kept);

    // The counter is shared by the whole process, so only its growth means anything here.
    const unsigned cutsBefore = eng::MappedFile::CutReads();
    const auto pcm = beep->pcm();
    const auto original = reference->Find("beep")->pcm();
    std::size_t same = 0, silent = 0;
    // Reading the samples is what touches the missing pages. A sample that was zero from the start
    // counts as both same and silent, so the two totals may overlap and are only checked against
    // bounds.
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        if (pcm[i] == original[i]) ++same;
        if (pcm[i] == 0) ++silent;
    }
    EXPECT_GT(eng::MappedFile::CutReads(), cutsBefore);
    EXPECT_GT(same, 0u);                // what is still in the file plays as it was
    EXPECT_GT(silent, pcm.size() / 2);  // the cut rest is silence
    EXPECT_LT(same, pcm.size());

    // The audio system mixing it goes on, and warns once.
    eng::LogCapture log;
    eng::Engine engine;
    engine.EmplaceSystem<eng::AudioSystem>(eng::AudioOptions{.mode = eng::AudioMode::Null});
    auto* source = engine.GetScene().CreateObject("s")->AddComponent<eng::AudioSource>();
    source->SetClip(beep);
    source->Play();
    engine.RunFrames(20);
    EXPECT_EQ(log.Count(eng::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("cut short by another program", eng::LogLevel::Warning));

    auto next = Load();
    EXPECT_EQ(next->RenderedCount(), 1u);
    EXPECT_TRUE(SameClip(*next->Find("beep"), *reference->Find("beep")));
}

// Only the game's own mapped files are mended: any other bus error still ends the process.
TEST(MappedFileDeathTest, AFaultOutsideAMappedFileStillEndsTheProcess) {
    // In this style the child runs the test again from its start instead of continuing from a
    // fork, so it makes its own file and opens the guarded mapping itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    pelko::test::TempDir temp;
    const fs::path path = temp.Path() / "raw";
    Write(path, std::string(3 * 4096, 'x'));
    auto guarded = eng::MappedFile::Open(path);  // the handler is in place
    ASSERT_TRUE(guarded);
    // The child maps the file a second time with plain mmap, empties it, then reads offset 8192,
    // the start of the third page. The volatile pointer keeps that read from being optimised away,
    // and the empty pattern accepts any output.
    EXPECT_DEATH(
        {
            const int fd = ::open(path.c_str(), O_RDONLY);
            auto* p = static_cast<volatile const char*>(
                ::mmap(nullptr, 3 * 4096, PROT_READ, MAP_PRIVATE, fd, 0));
            ::ftruncate(::open(path.c_str(), O_WRONLY), 0);
            std::fprintf(stderr, "%c", p[2 * 4096]);
        },
        "");
}

TEST_F(SoundCacheTest, SoundsLoadWithoutAUsableCache) {
    Write(temp.Path() / "a-file", "x");
    // An empty path means no cache at all. The second lies beneath a regular file, so creating it
    // fails whatever rights the user has.
    for (const fs::path& dir : {fs::path(), temp.Path() / "a-file" / "sounds"}) {
        SCOPED_TRACE(dir.string());
        auto lib = SoundLibrary::Load(sounds, dir);
        EXPECT_TRUE(lib->Errors().empty());
        EXPECT_EQ(lib->Size(), 3u);
        EXPECT_EQ(lib->RenderedCount(), 3u);
    }
    // Recipes made in code have no source to be kept under.
    eng::synth::Recipe made;
    made.name = "made";
    // This folder can be created, unlike those above, so a refusal comes from the recipe and not
    // from the place.
    eng::SoundCache cache(cacheDir);
    auto clip = eng::AudioClip::FromFloat("made", std::vector<float>(100, 0.1f), 1);
    EXPECT_FALSE(cache.Store(made, *clip));
    EXPECT_FALSE(cache.Find(made));
}

TEST(CacheDirTest, FollowsTheXdgRules) {
    struct Case {
        const char* name;
        // nullopt stands for an unset variable, which is a different case from one set to an empty
        // string.
        std::optional<std::string> xdg, home;
        fs::path want;
    };
    const Case cases[] = {
        {"absolute XDG", "/x/cache", "/home/p", "/x/cache/pelko"},
        {"relative XDG is ignored", "rel/cache", "/home/p", "/home/p/.cache/pelko"},
        {"empty XDG", "", "/home/p", "/home/p/.cache/pelko"},
        {"only HOME", std::nullopt, "/home/p", "/home/p/.cache/pelko"},
        {"relative HOME", std::nullopt, "home/p", ""},
        {"neither", std::nullopt, std::nullopt, ""},
    };
    // Copies the value, because a later setenv may invalidate the pointer getenv returned.
    auto keep = [](const char* n) -> std::optional<std::string> {
        const char* v = std::getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* n, const std::optional<std::string>& v) {
        if (v)
            ::setenv(n, v->c_str(), 1);
        else
            ::unsetenv(n);
    };
    const auto xdg = keep("XDG_CACHE_HOME"), home = keep("HOME");
    for (const Case& c : cases) {
        put("XDG_CACHE_HOME", c.xdg);
        put("HOME", c.home);
        // EXPECT rather than ASSERT: a failing case must not return before the environment is put
        // back below.
        EXPECT_EQ(eng::DefaultCacheDir(), c.want) << c.name;
    }
    put("XDG_CACHE_HOME", xdg);
    put("HOME", home);
}

}  // namespace
