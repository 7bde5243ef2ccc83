// Runs the real pelko binary, as a player or CI would.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

struct RunResult {
    int exitCode = -1;
    std::string output;
};

RunResult RunPelko(const std::string& args) {
    std::string cmd = std::string(PELKO_BINARY) + " " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::filesystem::path TempDataDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("pelko-cli-") + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace

TEST(AppCommandLine, HelpAndVersion) {
    RunResult help = RunPelko("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--data-dir", "--headless", "--frames", "--content-base"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    RunResult version = RunPelko("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("pelko ", 0), 0u);
}

TEST(AppCommandLine, HeadlessRunsFramesAndExitsCleanly) {
    auto dir = TempDataDir("frames");
    RunResult r = RunPelko("--headless --frames 600 --data-dir " + dir.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.db"));
    std::filesystem::remove_all(dir);
}

TEST(AppCommandLine, BadArgumentsAreRefusedWithAReason) {
    struct Case {
        const char* args;
        const char* reason;
    };
    const Case cases[] = {
        {"--frames 10", "--frames needs --headless"},
        {"--headless --frames ten", "whole number"},
        {"--headless --frames", "needs a value"},
        {"--bogus", "unknown option '--bogus'"},
        {"--data-dir", "needs a value"},
        {"--screen gallery", "--screen needs --screenshot"},
        {"--games 3", "--games needs --autoplay"},
        {"--autoplay --accuracy 1.5", "from 0 to 1"},
        {"--autoplay --accuracy nan", "from 0 to 1"},
        {"--autoplay --games 0", "at least 1"},
        {"--autoplay --screenshot x.png", "separate modes"},
    };
    for (const Case& c : cases) {
        RunResult r = RunPelko(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.args << "\n" << r.output;
    }
}
