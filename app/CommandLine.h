#pragma once
// The pelko command line.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelko {

struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<long> frames;  // headless: run this many frames, then exit
    std::string dataDir;
    std::string contentBase;
    std::string probeHost;   // --probe-host: the connectivity check's host
    std::string timeSource;  // --time-source: the network time's web server
    unsigned long long seed = 1;
    bool seedGiven = false;

    // --screenshot FILE [--screen NAME] [--language L]
    std::string screenshot;
    // --vector-screenshot FILE: the same frame again with every vector shape tessellated (no
    // atlas), to compare the two.
    std::string vectorScreenshot;
    std::string screen;
    std::string language;
    bool listScreens = false;

    bool validateContent = false;

    // --safe-area TOP,BOTTOM: logical pixels kept clear at the top and bottom (a notch to try).
    std::optional<std::pair<int, int>> safeArea;
    // --show-fps: the frame-time read-out in any build.
    bool showFps = false;
    // --print-fps: once a second, the frames presented and the unchanged ones skipped (stdout).
    bool printFps = false;
    // --window-size WxH: the window's size; with --screenshot, the size of the frame saved.
    std::optional<std::pair<int, int>> windowSize;
    // --play-from NAME: a window opened on one of the --screenshot screens, played on from there.
    std::string playFrom;
    // --fullscreen / --windowed: this launch's choice over the window kept from the last one.
    std::optional<bool> fullscreen;
    std::string contentDir;  // --content-dir: the folder to validate instead of the bundled one

    // Outside services (override the "services" section of game_data.json).
    std::string scoreService;        // --score-service URL
    std::string socialDeviceAuth;    // --social-device-endpoint URL
    std::string socialToken;         // --social-token-endpoint URL
    std::string socialGraph;         // --social-graph URL
    std::string socialClientId;      // --social-client-id ID

    // --autoplay [--games N] [--accuracy P] [--max-levels K]
    bool autoplay = false;
    long games = 1;
    double accuracy = 0.8;
    long maxLevels = 5;
    double pauses = 0.0;  // --pauses P: chance the bot pauses before a statement

    // --replay FILE: play a game record back (in a window, or --headless) and compare.
    std::string replay;
};

// Parses argv; on a bad argument returns nullopt and sets `error`.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);
std::string UsageText();

}  // namespace pelko
