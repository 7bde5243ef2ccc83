// pelko: the quiz game. Picks the platform from the command line and runs the scene.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Runtime.h"

namespace {

// Relative document addresses resolve against this: the bundled content/ folder by default.
std::string ContentBase(const pelko::CommandLine& cl) {
    if (!cl.contentBase.empty()) return cl.contentBase;
    std::error_code ec;
    auto dir = std::filesystem::weakly_canonical(eng::FindContentDir(), ec);
    return "file://" + dir.string() + "/";
}

int RunHeadless(const pelko::CommandLine& cl, const std::filesystem::path& dataDir) {
    eng::RuntimeOptions options;
    options.engine.headless = true;
    options.engine.seed = cl.seed;
    options.dataDir = dataDir;
    options.http.contentBase = ContentBase(cl);
    eng::Runtime runtime(options);
    eng::Engine& engine = runtime.engine();
    engine.LoadScene();
    long frames = cl.frames.value_or(0);
    for (long i = 0; i < frames && !engine.QuitRequested(); ++i) engine.Step();
    engine.Quit();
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
