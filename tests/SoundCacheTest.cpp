// Synthesised sounds kept between runs: read back exactly, made again when their recipe changes
// or their file is damaged, and never needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/audio/SoundCache.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/platform/CacheDir.h"
#include "tests/support/TempDir.h"

namespace {

using eng::SoundLibrary;
namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Recipes(float beepFreq) {
    return R"({"sounds": {
        "beep": {"length": 0.2, "volume": 0.7, "layers": [{"wave": "sine", "freq": )" +
           std::to_string(beepFreq) + R"(}]},
        "hiss": {"length": 0.1, "channels": 2, "layers": [{"wave": "noise"}]},
        "../../escape/me": {"length": 0.05, "layers": [{"wave": "square", "freq": 200}]}
    }})";
}

bool SameClip(const eng::AudioClip& a, const eng::AudioClip& b) {
    return a.channels() == b.channels() && a.frames() == b.frames() && a.volume() == b.volume() &&
           std::equal(a.pcm().begin(), a.pcm().end(), b.pcm().begin(), b.pcm().end());
}

class SoundCacheTest : public ::testing::Test {
protected:
    SoundCacheTest() {
        fs::create_directories(sounds);
        Write(sounds / "test.json", Recipes(440));
    }
    std::shared_ptr<const SoundLibrary> Load() { return SoundLibrary::Load(sounds, cacheDir); }
    fs::path Entry(const std::string& name) {
        for (const auto& e : fs::directory_iterator(cacheDir))
            if (e.path().filename().string().starts_with(name + "-")) return e.path();
        return {};
    }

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
    EXPECT_FALSE(fs::exists(temp.Path() / "escape"));
}

TEST_F(SoundCacheTest, AChangedRecipeIsRenderedAgainAndReplacesItsEntry) {
    Load();
    const fs::path old = Entry("beep");
    Write(sounds / "test.json", Recipes(880));
    auto changed = Load();
    EXPECT_EQ(changed->RenderedCount(), 1u);
    EXPECT_EQ(changed->CachedCount(), 2u);
    EXPECT_FALSE(fs::exists(old));
    const fs::path now = Entry("beep");
    EXPECT_NE(now, old);
    // What was rendered is what a fresh library without any cache renders.
    auto fresh = SoundLibrary::Load(sounds, {});
    EXPECT_TRUE(SameClip(*changed->Find("beep"), *fresh->Find("beep")));
    EXPECT_EQ(Load()->CachedCount(), 3u);
}

TEST_F(SoundCacheTest, ADamagedEntryIsIgnoredAndWrittenAnew) {
    Load();  // nothing of it is kept: entries are damaged in place below
    const auto reference = SoundLibrary::Load(sounds, {});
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
             std::fstream f(e, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(-100, std::ios::end);
             f.put('\x55');
         }},
        {"another recipe's entry",
         [](const fs::path& e, const fs::path& other) {
             fs::copy_file(other, e, fs::copy_options::overwrite_existing);
         }},
        {"not an entry at all",
         [](const fs::path& e, const fs::path&) { Write(e, "PELKOSC1 garbage"); }},
        {"a longer file",
         [](const fs::path& e, const fs::path&) { std::ofstream(e, std::ios::app) << "more"; }},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        d.apply(Entry("beep"), Entry("hiss"));
        auto lib = Load();
        EXPECT_EQ(lib->RenderedCount(), 1u);
        ASSERT_TRUE(lib->Find("beep"));
        EXPECT_TRUE(SameClip(*lib->Find("beep"), *reference->Find("beep")));
        EXPECT_EQ(Load()->CachedCount(), 3u);  // written anew
    }
}

TEST_F(SoundCacheTest, SoundsLoadWithoutAUsableCache) {
    Write(temp.Path() / "a-file", "x");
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
    eng::SoundCache cache(cacheDir);
    auto clip = eng::AudioClip::FromFloat("made", std::vector<float>(100, 0.1f), 1);
    EXPECT_FALSE(cache.Store(made, *clip));
    EXPECT_FALSE(cache.Find(made));
}

TEST(CacheDirTest, FollowsTheXdgRules) {
    struct Case {
        const char* name;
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
        EXPECT_EQ(eng::DefaultCacheDir(), c.want) << c.name;
    }
    put("XDG_CACHE_HOME", xdg);
    put("HOME", home);
}

}  // namespace
