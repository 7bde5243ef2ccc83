#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/audio/SoundLibrary.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests capture what they check; keep the rest of the log off the console.
    eng::Log::SetStderrLevel(eng::LogLevel::Error);
    // No test depends on sounds cached by an earlier run, nor fills the user's cache: sounds are
    // rendered here, and a game a test starts keeps its cache in a folder that goes at the end.
    eng::SoundLibrary::SetCacheDir({});
    const std::filesystem::path cache =
        std::filesystem::temp_directory_path() / ("pelko-test-cache-" + std::to_string(::getpid()));
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(cache, ec);
    return result;
}
