// Every screen `pelko --list-screens` offers, rendered by the real binary in each language:
// the command succeeds and leaves a full-size, non-blank PNG.
#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace {

// exitCode stays -1 when the pipe could not be opened or the shell did not exit normally, so a
// check for 0 fails in those cases too. output holds stdout and stderr together.
struct RunResult {
    int exitCode = -1;
    std::string output;
};

// The command goes through the shell, which lets callers put environment assignments in front of
// the binary but leaves quoting to them.
RunResult RunCommand(const std::string& command) {
    RunResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    // pclose waits for the shell and returns a wait status, not an exit code: the macros unpack
    // it, so that a command ending with exit(2) yields 2.
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Takes the first word of each line as a screen name and ignores the rest; blank lines add
// nothing. The exit code is checked with EXPECT because gtest's ASSERT macros need a function
// returning void.
std::vector<std::string> ListedScreens() {
    RunResult r = RunCommand(std::string(PELKO_BINARY) + " --list-screens");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> names;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        if (words >> name) names.push_back(name);
    }
    return names;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Distinct colours over a grid of samples (every 4th pixel each way), capped: enough to tell a
// drawn screen from a blank or single-colour one.
std::size_t DistinctColours(SDL_Surface* rgba) {
    std::set<std::uint32_t> colours;
    SDL_LockSurface(rgba);
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    // The cap is tested once per row, so the count can pass 1000 by up to a row's samples. At
    // 540x960 that is 135 samples in each of 240 rows.
    for (int y = 0; y < rgba->h && colours.size() < 1000; y += 4) {
        for (int x = 0; x < rgba->w; x += 4) {
            std::uint32_t c;
            // Rows may be padded, so the offset uses pitch rather than width * 4. The surface must
            // already have four bytes per pixel, which is why callers convert to RGBA32 first.
            std::memcpy(&c, pixels + y * rgba->pitch + x * 4, 4);
            // RGBA32 stores alpha as the fourth byte, which is the top byte of c on a
            // little-endian machine.
            colours.insert(c & 0x00ffffffu);  // colour only, alpha aside
        }
    }
    SDL_UnlockSurface(rgba);
    return colours.size();
}

// One picture to take: the caller fills in screen, language and file, and Render fills in result.
struct Shot {
    std::string screen;
    std::string language;
    std::filesystem::path file;
    RunResult result;
};

// Renders the shots, a few at a time: each is its own process, 0.3 to 3 seconds (more under
// the sanitizers).
void Render(std::vector<Shot>& shots) {
    // hardware_concurrency may return 0 when the count is unknown; the lower bound keeps the batch
    // loop advancing.
    const std::size_t atOnce = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    for (std::size_t from = 0; from < shots.size(); from += atOnce) {
        std::vector<std::future<RunResult>> running;
        for (std::size_t i = from; i < std::min(shots.size(), from + atOnce); ++i) {
            // Only the file path is quoted, so screen and language must be plain shell words. The
            // dummy drivers let SDL run without a display or sound device.
            std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                                  std::string(PELKO_BINARY) + " --screenshot '" +
                                  shots[i].file.string() + "' --screen " + shots[i].screen +
                                  " --language " + shots[i].language;
            running.push_back(std::async(std::launch::async, RunCommand, command));
        }
        // Waits for the whole batch before the next starts, and from + i puts each result back on
        // its own shot. With 10 shots and atOnce 4 the batches are 0-3, 4-7 and 8-9.
        for (std::size_t i = 0; i < running.size(); ++i) shots[from + i].result = running[i].get();
    }
}

// Returns null when loading or converting fails. Converting to one fixed format is what makes the
// raw bytes of two pictures comparable.
Surface LoadRgba(const std::filesystem::path& file) {
    Surface loaded(IMG_Load(file.string().c_str()));
    if (!loaded) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

class ScreenshotSmoke : public ::testing::TestWithParam<const char*> {};

TEST_P(ScreenshotSmoke, EveryListedScreenRenders) {
    const std::vector<std::string> screens = ListedScreens();
    ASSERT_GE(screens.size(), 10u);
    // The screens the quiz must always offer.
    for (const char* must : {"menu", "question", "bossquestion", "gameover", "stats", "loading"})
        EXPECT_NE(std::find(screens.begin(), screens.end(), must), screens.end()) << must;
    for (const char* must : {"wrong-answer", "timeout", "gameover-timeout", "gameover-health",
                             "gameover-boss", "pause", "quit", "level-start", "long-text",
                             "subjects-progress", "review"})
        EXPECT_NE(std::find(screens.begin(), screens.end(), must), screens.end()) << must;

    pelko::test::TempDir dir("pelko-shots");
    std::vector<Shot> shots;
    for (const std::string& screen : screens)
        shots.push_back({screen, GetParam(), dir.Path() / (screen + ".png"), {}});
    Render(shots);

    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.screen + " in " + shot.language);
        EXPECT_EQ(shot.result.exitCode, 0) << shot.result.output;
        // Without a file or a surface the checks below have nothing to work on, so ASSERT ends the
        // test here and later shots go unchecked; the EXPECT checks let the loop go on.
        ASSERT_TRUE(std::filesystem::exists(shot.file)) << shot.result.output;
        Surface loaded(IMG_Load(shot.file.string().c_str()));
        ASSERT_TRUE(loaded) << IMG_GetError();
        EXPECT_EQ(loaded->w, 540);
        EXPECT_EQ(loaded->h, 960);
        Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
        ASSERT_TRUE(rgba) << SDL_GetError();
        EXPECT_GE(DistinctColours(rgba.get()), 24u) << "looks blank";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenshotSmoke, ::testing::Values("Georgian", "Latin"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // gtest appends this to the test name, so each language must be made
                             // of letters, digits or underscores and be unique.
                             return std::string(info.param);
                         });

// The language is really applied: a screen with the game's words differs between the two.
TEST(ScreenshotLanguage, TheChosenLanguageIsShown) {
    pelko::test::TempDir dir("pelko-shots");
    std::vector<Shot> shots;
    for (const char* screen : {"menu", "stats"})
        for (const char* language : {"Georgian", "Latin"})
            shots.push_back({screen,
                             language,
                             dir.Path() / (std::string(screen) + "-" + language + ".png"),
                             {}});
    Render(shots);
    // Shots lie in pairs, Georgian then Latin for the same screen: 0 and 1 are menu, 2 and 3 are
    // stats. Changing the order or number of languages above breaks this pairing.
    for (std::size_t i = 0; i < shots.size(); i += 2) {
        SCOPED_TRACE(shots[i].screen);
        ASSERT_EQ(shots[i].result.exitCode, 0) << shots[i].result.output;
        ASSERT_EQ(shots[i + 1].result.exitCode, 0) << shots[i + 1].result.output;
        Surface a = LoadRgba(shots[i].file);
        Surface b = LoadRgba(shots[i + 1].file);
        ASSERT_TRUE(a && b) << IMG_GetError();
        // memcmp reads the same number of bytes from both surfaces, so unequal sizes must stop the
        // test first.
        ASSERT_EQ(a->h * a->pitch, b->h * b->pitch);
        EXPECT_NE(std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(a->h * a->pitch)), 0)
            << "the same picture in both languages";
    }
}

TEST(ScreenshotLanguage, AnUnknownScreenOrLanguageIsRefused) {
    pelko::test::TempDir dir("pelko-shots");
    const std::string file = (dir.Path() / "x.png").string();
    const std::string base =
        "SDL_VIDEODRIVER=dummy " + std::string(PELKO_BINARY) + " --screenshot '" + file + "'";
    RunResult screen = RunCommand(base + " --screen no-such-screen");
    EXPECT_EQ(screen.exitCode, 2) << screen.output;
    EXPECT_NE(screen.output.find("no screen named 'no-such-screen'"), std::string::npos)
        << screen.output;
    RunResult language = RunCommand(base + " --screen menu --language Klingon");
    EXPECT_NE(language.exitCode, 0) << language.output;
    EXPECT_NE(language.output.find("unknown language 'Klingon'"), std::string::npos)
        << language.output;
    // Both refused commands were given this same path, so one check covers them both.
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
