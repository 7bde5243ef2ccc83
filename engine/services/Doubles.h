/*
 * Stands in for the outside services with classes whose public fields are both script and log. A
 * test sets the script fields, makes calls through the service interface, runs Tick to have the
 * queued answers delivered, then reads the recorded requests. Cancelling or logging out, sharing
 * through the share sheet, opening a browser page and the rewards store take effect inside the
 * call and need no Tick. The classes share no state with one another.
 */
#pragma once
// Scriptable doubles of the outside services, for tests and the screenshot screens. Each
// answers on the registry's next frame step, as the real ones do, and records what it was asked.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/AppleSignIn.h"
#include "engine/services/DailyRewards.h"
#include "engine/services/GameServices.h"
#include "engine/services/ShareSheet.h"
#include "engine/services/SocialNetwork.h"

namespace eng::services {

// Initialization, login and the other requests are separate steps: Init sets initialized_ on a
// Tick, while a login is answered by Tick whether or not Init came first.
class FakeSocialNetwork : public SocialNetwork {
public:
    // ---- the script ----
    bool available = true;
    // Works together with available: the network counts as initialized only if both are true when
    // the queued Init runs.
    bool initSucceeds = true;
    bool loggedInAtStart = false;  // a login kept from an earlier run
    // The login succeeds when this carries no error and loginLogsIn is true. The result is handed
    // to the callback as it stands in either case.
    SocialLoginResult loginResult{std::nullopt, "Success"};
    bool loginLogsIn = true;  // false: the dialog was cancelled
    // Handed out by CurrentAccessToken only while logged in.
    SocialAccessToken token{"1001", {"public_profile", "email"}, {}};
    std::map<std::string, GraphResult> graph;  // by path with query; others answer an error
    std::optional<DeviceCodePrompt> prompt;    // shown while a login waits
    bool holdLogin = false;                    // the login waits until ReleaseLogin()
    std::vector<SocialFeature> unsupported;    // features this network lacks
    std::optional<std::string> shareFails;     // the link share's error, when it fails
    std::optional<std::string> appRequestFails;

    // ---- what happened ----
    std::vector<std::vector<std::string>> loginRequests;
    std::vector<std::string> graphRequests;
    std::vector<std::string> sharedLinks;
    std::vector<std::string> appRequests;
    // Filled together with appRequests, so the recipients at an index belong to the message at
    // that index.
    std::vector<std::vector<std::string>> appRequestRecipients;
    int initCalls = 0;
    int logOutCalls = 0;

    // Only lifts the hold. The waiting callback runs on the next Tick.
    void ReleaseLogin() { holdLogin = false; }

    bool IsAvailable() const override { return available; }
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInit, std::function<void(bool)>) override;
    bool IsLoggedIn() const override { return loggedIn_; }
    void LogInWithReadPermissions(std::vector<std::string> permissions,
                                  std::function<void(const SocialLoginResult&)> done) override;
    std::optional<SocialAccessToken> CurrentAccessToken() const override;
    void GraphGet(std::string pathAndQuery, std::function<void(const GraphResult&)> done) override;
    void ShareLink(std::string link, std::string title, std::string description,
                   std::string picture, std::function<void(const ShareResult&)> done) override;
    void AppRequest(std::string message, std::vector<std::string> recipients,
                    std::function<void(const ShareResult&)> done) override;
    // An unavailable network supports nothing, whatever the unsupported list says.
    bool Supports(SocialFeature feature) const override {
        return available &&
               std::find(unsupported.begin(), unsupported.end(), feature) == unsupported.end();
    }
    // The prompt exists only while a login is waiting, so it disappears when the login is answered
    // or cancelled.
    std::optional<DeviceCodePrompt> PendingPrompt() const override {
        return pendingLogin_ ? prompt : std::nullopt;
    }
    void CancelLogin() override;
    // Takes effect at once and leaves a waiting login alone, which can still log the player in on
    // a later Tick.
    void LogOut() override {
        ++logOutCalls;
        loggedIn_ = false;
    }
    void Tick() override;

private:
    bool initialized_ = false;
    bool loggedIn_ = false;
    // Holds a callback from the login request until Tick or CancelLogin; an empty one means no
    // login is waiting.
    std::function<void(const SocialLoginResult&)> pendingLogin_;
    std::vector<std::function<void()>> later_;
};

// One of the two callbacks runs for each request, on the next Tick. Which one depends on fails at
// that moment, not at the time of the call.
class FakeAppleSignIn : public AppleSignIn {
public:
    bool supported = true;
    std::optional<AppleError> fails;  // none: success with `user`
    std::string user = "001234.apple.user";
    int calls = 0;

    bool IsCurrentPlatformSupported() const override { return supported; }
    void LoginWithAppleId(std::function<void(const AppleCredential&)> success,
                          std::function<void(const AppleError&)> error) override;
    void Tick() override;

private:
    std::vector<std::function<void()>> later_;
};

// Init is answered by Tick with loginSucceeded or loginFailed according to signInSucceeds. Showing
// a board calls showHandler directly, if the scene has set it.
class FakeGameServices : public GameServices {
public:
    bool signInSucceeds = true;
    std::vector<std::pair<std::int64_t, std::string>> reports;
    std::vector<std::string> shown;
    // Looked up by board name when a load is answered; the requested count is not applied, so the
    // whole scripted board comes back.
    std::map<std::string, ScoreBoard> boards;
    int initCalls = 0;
    std::string player = "Pelko";

    void Init() override;
    bool IsInitialized() const override { return signedIn_; }
    void ShowLeaderboard(const std::string& name) override;
    void ReportScore(std::int64_t score, const std::string& name) override;
    void LoadScores(const std::string& name, int count,
                    std::function<void(const ScoreBoard&)> done) override;
    std::string PlayerName() const override { return player; }
    void SetPlayerName(const std::string& name) override { player = name; }
    void Tick() override;
    // Answers Init() later, when the script allows it.
    bool holdSignIn = false;

private:
    bool signedIn_ = false;
    // Init calls not answered yet. They pile up while holdSignIn is set, and are all answered on
    // the first Tick after it is cleared.
    int pendingInits_ = 0;
    std::vector<std::function<void()>> later_;
};

class RecordingShareSheet : public ShareSheet {
public:
    // Copied into each recorded item at the time of the share, so a later change does not alter
    // earlier items.
    bool clipboardWorks = true;
    std::vector<SharedItem> items;
    void ShareLink(const std::string& link, const std::string& subject) override;
    void ShareText(const std::string& text, const std::string& subject) override;
};

// Reports success for each address without opening anything.
class RecordingBrowser : public Browser {
public:
    std::vector<std::string> opened;
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

// Commit sets the state and the balance together and reports success, which keeps the interface's
// rule of both or neither.
class MemoryDailyRewardsStore : public DailyRewardsStore {
public:
    DailyRewardState state;
    std::int64_t balance = 0;
    DailyRewardState Load() override { return state; }
    bool Commit(const DailyRewardState& s, std::int64_t newBalance) override {
        state = s;
        balance = newBalance;
        return true;
    }
};

}  // namespace eng::services
