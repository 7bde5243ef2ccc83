#pragma once
// The quiz scene, wired as a designer wires it: camera, world strips and markers, the news
// sign, the managers, and every screen of the interface.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/net/NetworkProbe.h"
#include "engine/render/Color.h"
#include "game/core/GameData.h"

namespace pelko {

// The loading cover's colour, which is also what a window shows before the scene is built.
inline constexpr eng::Color kLoadingCoverColor = eng::Hex(0x14213d);

class GameManager;
class UIController;

struct QuizSceneOptions {
    std::filesystem::path contentDir;  // game_data.json; empty: the bundled content/
    std::filesystem::path assetsDir;   // rigs, scenery, icons; empty: the bundled assets/
    // Use this configuration instead of reading game_data.json (tests).
    std::shared_ptr<GameData> gameData;
    // The connectivity checker's probe; null: the system's. Bundled content needs no network,
    // so the app hands a probe that always answers when the content base is local.
    std::shared_ptr<eng::NetworkProbe> probe;
    // The content server's address (the HTTP content base). When it is remote it is also the
    // default probe host and time source, so that the game contacts no host the player did not
    // configure.
    std::string contentBase;
    // Overrides of the configuration's connectivityHost and networkTimeSource (command line).
    std::string probeHost;
    // Where the network time comes from; empty: the configuration's, else the remote content
    // server, else the device clock (bundled content, tests).
    std::string networkTimeSource;
    // The login panel comes up once the language is applied (the game; screens and tests
    // that do not look at the login leave it off).
    bool loginAtStart = false;
};

// The host the connectivity probe pings and the address the network time is read from, by the
// order above; empty when there is none.
struct NetworkHosts {
    std::string probeHost;
    std::string timeSource;
};
NetworkHosts ResolveNetworkHosts(const QuizSceneOptions& options, const GameData& data);
// "host:port" of an http(s) address, the port from its scheme when none is written; empty for
// anything else (file:// and the like).
std::string HostAndPortOf(const std::string& url);

// Registers every template and builds the scene. A configuration that cannot be read is
// logged; the scene then still opens (at the language choice) with an empty configuration.
void BuildQuizScene(eng::Scene& scene, const QuizSceneOptions& options = {});

// Handles on what the scene built, for the bot, screenshots and tests (found by name).
GameManager* FindGameManager();
UIController* FindUIController();

}  // namespace pelko
