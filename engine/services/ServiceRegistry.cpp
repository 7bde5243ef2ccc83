/*
 * Holds the services of the running game, ticks some of them each frame and fills a registry with
 * the desktop implementations. Registries nest through the static current_ pointer: a new one
 * takes over and remembers the one it replaced. InstallDesktopServices reads registry.settings
 * while it runs, so the settings must be final before the call.
 */
#include "engine/services/ServiceRegistry.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/services/DeviceFlowSocialNetwork.h"
#include "engine/services/Leaderboards.h"

namespace eng::services {

ServiceRegistry::ServiceRegistry(ServiceSettings s) : settings(std::move(s)), previous_(current_) {
    current_ = this;
}

ServiceRegistry::~ServiceRegistry() {
    // Only the current registry hands the pointer back, so nested registries are destroyed in
    // reverse order of creation.
    if (current_ == this) current_ = previous_;
}

void ServiceRegistry::BeforeRoutines() {
    // Copies: a callback may replace a service.
    if (auto s = social) s->Tick();
    if (auto a = apple) a->Tick();
    if (auto g = games) g->Tick();
}

void InstallDesktopServices(ServiceRegistry& registry, const std::filesystem::path& dataDir) {
    auto browser = std::make_shared<SystemBrowser>();
    registry.browser = browser;
    registry.social = std::make_shared<DeviceFlowSocialNetwork>(
        registry.settings.social,
        dataDir.empty() ? std::filesystem::path() : dataDir / "social_token.json", browser);
    registry.apple = std::make_shared<UnsupportedAppleSignIn>();
    // An empty dataDir is passed on as an empty path; joining it would give the relative path
    // "prefs.db" in the working directory.
    auto db = std::make_shared<ServiceDb>(dataDir.empty() ? std::filesystem::path()
                                                          : dataDir / "prefs.db");
    const char* user = std::getenv("USER");
    // getenv gives null for an unset variable, which std::string cannot be built from.
    std::string player = user ? user : "";
    if (registry.settings.scoreService.empty())
        registry.games = std::make_shared<LocalLeaderboard>(db, player);
    else {
        auto board = std::make_shared<ScoreServiceLeaderboard>(
            db, registry.settings.scoreService, player,
            dataDir.empty() ? std::filesystem::path() : dataDir / "score_identity.json");
        // A social login reports under the network's id, proved by its own token.
        if (!dataDir.empty())
            board->socialProof = [tokenFile = dataDir / "social_token.json"]()
                -> std::optional<ScoreServiceLeaderboard::SocialProof> {
                // Read from disk at each call, so a login or sign-out after installation counts.
                auto t = LoadToken(tokenFile, std::chrono::system_clock::now());
                if (!t || t->userId.empty() || t->accessToken.empty()) return std::nullopt;
                return ScoreServiceLeaderboard::SocialProof{t->userId, t->accessToken};
            };
        registry.games = board;
    }
    registry.share = std::make_shared<ClipboardShareSheet>();
}

}  // namespace eng::services
