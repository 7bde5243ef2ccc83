#pragma once
// Where the outside services live: every endpoint, client id and address is a setting (the
// "services" section of game_data.json, overridable from the command line), never a constant.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::services {

struct SocialSettings {
    // OAuth 2.0 device authorization grant (RFC 8628). Empty endpoints: no social login here.
    std::string deviceAuthorizationEndpoint;
    std::string tokenEndpoint;
    std::string graphBase;  // the graph's root; paths such as "/me?fields=..." go under it
    std::string clientId;
    // Web dialogs a desktop opens in the browser for link shares and app requests.
    std::string shareDialog;
    std::string appRequestDialog;
    // Texts of the shares (no host is contacted for these).
    std::string pageAddress;
    std::string instantPlayLink;
    std::string placeholderGameLink;
    std::string placeholderPictureLink;

    bool Configured() const {
        return !deviceAuthorizationEndpoint.empty() && !tokenEndpoint.empty() &&
               !graphBase.empty() && !clientId.empty();
    }
};

struct ServiceSettings {
    SocialSettings social;
    // The pelko-scores address; empty: the leaderboard is kept on this device.
    std::string scoreService;
    // The game's leaderboard names and the identifiers the platform knows them by.
    std::vector<std::pair<std::string, std::string>> leaderboardIds;
    // Coins of the seven days of the daily-reward calendar.
    std::vector<std::int32_t> dailyRewards{10, 15, 20, 30, 40, 60, 100};
    // Rows of the leaderboard panel.
    int leaderboardRows = 10;

    // The platform identifier of a board (the name itself when none is set).
    std::string LeaderboardId(const std::string& name) const;

    // Reads the members that are there; a wrong type throws std::runtime_error naming it.
    static ServiceSettings FromJson(const nlohmann::json& services);
    // The "services" section of a configuration file; defaults when the file has none.
    static ServiceSettings Load(const std::filesystem::path& gameDataFile);
};

}  // namespace eng::services
