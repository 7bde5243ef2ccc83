/*
 * Turns the "services" section of a JSON file into settings, starting from the defaults and
 * overwriting only the members present. Load opens and parses the file, then hands the section to
 * FromJson, which checks each value before storing it. The first bad value throws, so a caller
 * gets complete settings or none. Messages grow on the way out: the inner code names the member,
 * Load puts the file in front.
 */
#include "engine/services/ServiceSettings.h"

#include <fstream>
#include <stdexcept>

namespace eng::services {
namespace {

void ReadString(const nlohmann::json& j, const char* name, std::string& out,
                const std::string& path) {
    auto it = j.find(name);
    // An absent member leaves `out` at its default; a JSON null is present and not a string, so it
    // throws.
    if (it == j.end()) return;
    if (!it->is_string()) throw std::runtime_error(path + "." + name + ": expected a string");
    out = it->get<std::string>();
}

}  // namespace

std::string ServiceSettings::LeaderboardId(const std::string& name) const {
    // A linear search in stored order; the first pair with the name wins.
    for (const auto& [n, id] : leaderboardIds)
        if (n == name) return id;
    return name;
}

ServiceSettings ServiceSettings::FromJson(const nlohmann::json& j) {
    ServiceSettings s;
    if (!j.is_object()) throw std::runtime_error("services: expected an object");
    if (auto it = j.find("social"); it != j.end()) {
        if (!it->is_object()) throw std::runtime_error("services.social: expected an object");
        // Prefix for the error text: a numeric clientId gives "services.social.clientId: expected
        // a string".
        const std::string p = "services.social";
        SocialSettings& o = s.social;
        ReadString(*it, "deviceAuthorizationEndpoint", o.deviceAuthorizationEndpoint, p);
        ReadString(*it, "tokenEndpoint", o.tokenEndpoint, p);
        ReadString(*it, "graphBase", o.graphBase, p);
        ReadString(*it, "clientId", o.clientId, p);
        ReadString(*it, "shareDialog", o.shareDialog, p);
        ReadString(*it, "appRequestDialog", o.appRequestDialog, p);
        ReadString(*it, "pageAddress", o.pageAddress, p);
        ReadString(*it, "instantPlayLink", o.instantPlayLink, p);
        ReadString(*it, "placeholderGameLink", o.placeholderGameLink, p);
        ReadString(*it, "placeholderPictureLink", o.placeholderPictureLink, p);
    }
    ReadString(j, "scoreService", s.scoreService, "services");
    if (auto it = j.find("leaderboardIds"); it != j.end()) {
        if (!it->is_object())
            throw std::runtime_error("services.leaderboardIds: expected an object");
        for (auto& [name, id] : it->items()) {
            if (!id.is_string())
                throw std::runtime_error("services.leaderboardIds." + name + ": expected a string");
            s.leaderboardIds.emplace_back(name, id.get<std::string>());
        }
    }
    if (auto it = j.find("dailyRewards"); it != j.end()) {
        if (!it->is_array() || it->size() != 7)
            throw std::runtime_error("services.dailyRewards: expected 7 whole numbers");
        // The defaults already hold seven amounts; without clearing, the list would grow to 14.
        s.dailyRewards.clear();
        for (const auto& v : *it) {
            // Checked as 64 bits before narrowing to 32, so an oversized number is refused, not
            // wrapped. Both 0 and 1000000 pass; 10.0 fails because JSON stores it as a float.
            if (!v.is_number_integer() || v.get<std::int64_t>() < 0 ||
                v.get<std::int64_t>() > 1000000)
                throw std::runtime_error("services.dailyRewards: expected 7 whole numbers");
            s.dailyRewards.push_back(v.get<std::int32_t>());
        }
    }
    if (auto it = j.find("leaderboardRows"); it != j.end()) {
        if (!it->is_number_integer() || it->get<int>() < 1 || it->get<int>() > 50)
            throw std::runtime_error("services.leaderboardRows: expected 1 to 50");
        s.leaderboardRows = it->get<int>();
    }
    return s;
}

ServiceSettings ServiceSettings::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    // With exceptions off, malformed text yields a discarded value, which the next check reports
    // along with a top level that is not an object.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        throw std::runtime_error(file.string() + ": not a JSON object");
    auto it = doc.find("services");
    if (it == doc.end()) return {};
    // FromJson doesn't know the file, so its errors are rethrown with the path in front.
    try {
        return FromJson(*it);
    } catch (const std::exception& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

}  // namespace eng::services
