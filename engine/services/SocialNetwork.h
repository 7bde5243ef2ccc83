#pragma once
// The social network as the game sees it: initialise, log in with read permissions, the
// access token, graph GET requests, link shares and app requests. Callbacks run on the main
// thread, from ServiceRegistry's per-frame step, never inside the call that started them.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::services {

struct SocialLoginResult {
    std::optional<std::string> error;  // absent on success (a cancel is not an error)
    std::string rawResult;
};

struct SocialAccessToken {
    std::string userId;
    std::vector<std::string> permissions;  // granted, in the order the provider gave them
    std::chrono::system_clock::time_point expires{};
};

struct GraphResult {
    std::optional<std::string> error;  // absent on success
    nlohmann::json fields = nlohmann::json::object();
    std::string raw;
};

struct ShareResult {
    std::optional<std::string> error;
    std::string raw;
};

// What a network can do here beyond the login; a control for a feature it lacks is disabled.
enum class SocialFeature { LinkShare, AppRequests, InvitableFriends };

// What the login panel shows while a device-flow login waits for the player.
struct DeviceCodePrompt {
    std::string userCode;
    std::string verificationUri;
};

class SocialNetwork {
public:
    virtual ~SocialNetwork() = default;

    // Endpoints are configured on this device; false: the social login is not offered.
    virtual bool IsAvailable() const = 0;
    virtual bool IsInitialized() const = 0;
    // `onInit` runs once; `onHide` is for platforms that pause the game behind their dialogs.
    virtual void Init(std::function<void()> onInit, std::function<void(bool)> onHide) = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual void LogInWithReadPermissions(std::vector<std::string> permissions,
                                          std::function<void(const SocialLoginResult&)> done) = 0;
    virtual std::optional<SocialAccessToken> CurrentAccessToken() const = 0;
    virtual void GraphGet(std::string pathAndQuery,
                          std::function<void(const GraphResult&)> done) = 0;
    virtual void ShareLink(std::string link, std::string title, std::string description,
                           std::string picture, std::function<void(const ShareResult&)> done) = 0;
    // `recipients`: the invitable friends' ids chosen in the game; empty: the network's own
    // dialog lets the player choose.
    virtual void AppRequest(std::string message, std::vector<std::string> recipients,
                            std::function<void(const ShareResult&)> done) = 0;
    virtual bool Supports(SocialFeature) const { return false; }

    // Set while a device-flow login waits for the player to confirm elsewhere.
    virtual std::optional<DeviceCodePrompt> PendingPrompt() const { return std::nullopt; }
    // Gives up a login that is waiting; its callback reports a cancel.
    virtual void CancelLogin() {}
    // Forgets the login kept on this device (a sign-out); the next login asks again.
    virtual void LogOut() {}
    // Advanced once per frame by the registry.
    virtual void Tick() {}
};

}  // namespace eng::services
