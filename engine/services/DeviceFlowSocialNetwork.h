#pragma once
// The social network on a desktop: the OAuth 2.0 device authorization grant (RFC 8628). The
// login shows a user code and a verification address (opened in the browser), polls the token
// endpoint, then reads the user id from the graph with the bearer token. The token is kept in
// a file readable by the user only, honouring its expiry, and is never logged or shown.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/Http.h"
#include "engine/services/ServiceSettings.h"
#include "engine/services/ShareSheet.h"
#include "engine/services/SocialNetwork.h"

namespace eng::services {

// ---- the answers, parsed without trusting them (fuzzed) ----

struct DeviceCodeAnswer {
    std::string deviceCode;
    std::string userCode;
    std::string verificationUri;
    std::string verificationUriComplete;
    int expiresIn = 0;  // seconds
    int interval = 5;   // seconds between polls
};
// Throws std::runtime_error naming what is wrong.
DeviceCodeAnswer ParseDeviceCodeAnswer(const std::string& body);

struct TokenAnswer {
    enum class Kind { Token, Pending, SlowDown, Denied, Expired, Error } kind = Kind::Error;
    std::string accessToken;
    long long expiresIn = 0;         // seconds; 0 none given
    std::vector<std::string> scope;  // granted, when the answer says
    std::string error;               // for Error: a short reason (never the token)
};
TokenAnswer ParseTokenAnswer(long status, const std::string& body);

GraphResult ParseGraphAnswer(bool networkError, long status, const std::string& error,
                             const std::string& body);

// ---- the token file ----

struct StoredToken {
    std::string accessToken;
    std::string userId;
    std::vector<std::string> permissions;
    std::chrono::system_clock::time_point expires{};
};
// Written atomically with mode 0600. False (logged, without the token) on failure.
bool SaveToken(const std::filesystem::path& file, const StoredToken& token);
// Nothing when the file is missing, unreadable, malformed or expired (an expired one is removed).
std::optional<StoredToken> LoadToken(const std::filesystem::path& file,
                                     std::chrono::system_clock::time_point now);

class DeviceFlowSocialNetwork : public SocialNetwork {
public:
    DeviceFlowSocialNetwork(SocialSettings settings, std::filesystem::path tokenFile,
                            std::shared_ptr<Browser> browser);

    bool IsAvailable() const override { return settings_.Configured(); }
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInit, std::function<void(bool)> onHide) override;
    bool IsLoggedIn() const override;
    void LogInWithReadPermissions(std::vector<std::string> permissions,
                                  std::function<void(const SocialLoginResult&)> done) override;
    std::optional<SocialAccessToken> CurrentAccessToken() const override;
    void GraphGet(std::string pathAndQuery, std::function<void(const GraphResult&)> done) override;
    void ShareLink(std::string link, std::string title, std::string description,
                   std::string picture, std::function<void(const ShareResult&)> done) override;
    void AppRequest(std::string message, std::vector<std::string> recipients,
                    std::function<void(const ShareResult&)> done) override;
    bool Supports(SocialFeature feature) const override;
    std::optional<DeviceCodePrompt> PendingPrompt() const override { return prompt_; }
    void CancelLogin() override;
    void Tick() override;

    // Forgets the login (and its file).
    void LogOut() override;

private:
    enum class Phase { Idle, Code, Waiting, Polling, UserId };
    void Finish(SocialLoginResult result);
    std::string GraphUrl(const std::string& path) const;
    void Later(std::function<void()> f) { later_.push_back(std::move(f)); }

    SocialSettings settings_;
    std::filesystem::path tokenFile_;
    std::shared_ptr<Browser> browser_;
    bool initialized_ = false;
    std::optional<StoredToken> token_;

    Phase phase_ = Phase::Idle;
    std::vector<std::string> requested_;
    std::function<void(const SocialLoginResult&)> loginDone_;
    std::shared_ptr<HttpRequest> request_;
    DeviceCodeAnswer code_;
    std::optional<DeviceCodePrompt> prompt_;
    double nextPollAt_ = 0.0;
    double codeExpiresAt_ = 0.0;
    TokenAnswer pendingToken_;

    struct Graph {
        std::shared_ptr<HttpRequest> request;
        std::function<void(const GraphResult&)> done;
    };
    std::vector<Graph> graphs_;
    std::vector<std::function<void()>> later_;
};

}  // namespace eng::services
