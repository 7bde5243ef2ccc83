// pelko: the quiz game. Picks the platform from the command line and runs the scene.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DataDir.h"
#include "engine/prefs/Prefs.h"

namespace {

int RunHeadless(const pelko::CommandLine& cl, const std::filesystem::path& dataDir) {
    eng::EngineOptions options;
    options.headless = true;
    options.seed = cl.seed;
    eng::Engine engine(options);
    eng::Prefs::Open(dataDir / "prefs.db");
    engine.LoadScene();
    long frames = cl.frames.value_or(0);
    engine.RunFrames(static_cast<int>(frames));
    engine.Quit();
    eng::Prefs::Close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = pelko::ParseCommandLine(args, error);
    if (!cl) {
        std::fprintf(stderr, "pelko: %s\n\n%s", error.c_str(), pelko::UsageText().c_str());
        return 2;
    }
    if (cl->help) {
        std::fputs(pelko::UsageText().c_str(), stdout);
        return 0;
    }
    if (cl->version) {
        std::printf("pelko %s\n", PELKO_VERSION);
        return 0;
    }
    std::filesystem::path dataDir =
        cl->dataDir.empty() ? eng::DefaultDataDir() : std::filesystem::path(cl->dataDir);
    if (cl->headless) return RunHeadless(*cl, dataDir);
    std::fputs("pelko: the window is not part of this build yet; use --headless\n", stderr);
    return 1;
}
