/*
 * Plays back scripted answers for the social network, Apple sign-in, game services and share
 * sheet. Most requests are recorded at once and their answer queued in later_, which Tick runs;
 * the script fields are read when the answer runs, so they can still be changed between the call
 * and the Tick. A social login waits in pendingLogin_ instead, where it can be held or cancelled.
 * The share sheet has no queue and reports straight away.
 */
#include "engine/services/Doubles.h"

namespace eng::services {

namespace {
// The queue is emptied before the work runs, so a callback may safely queue more. What it adds
// waits for the next Tick instead of lengthening this loop.
void RunLater(std::vector<std::function<void()>>& later) {
    auto work = std::move(later);
    later.clear();
    for (auto& f : work) f();
}
}  // namespace

void FakeSocialNetwork::Init(std::function<void()> onInit, std::function<void(bool)>) {
    ++initCalls;
    // Both flags stay as they were until the Tick. A login from an earlier run counts only if the
    // initialization itself succeeds.
    later_.push_back([this, onInit = std::move(onInit)] {
        initialized_ = available && initSucceeds;
        loggedIn_ = initialized_ && loggedInAtStart;
        if (onInit) onInit();
    });
}

void FakeSocialNetwork::LogInWithReadPermissions(
    std::vector<std::string> permissions, std::function<void(const SocialLoginResult&)> done) {
    loginRequests.push_back(std::move(permissions));
    pendingLogin_ = std::move(done);
}

std::optional<SocialAccessToken> FakeSocialNetwork::CurrentAccessToken() const {
    if (!loggedIn_) return std::nullopt;
    return token;
}

void FakeSocialNetwork::GraphGet(std::string path, std::function<void(const GraphResult&)> done) {
    graphRequests.push_back(path);
    later_.push_back([this, path, done = std::move(done)] {
        // The key is the whole path with its query, so the same path with other parameters is a
        // different request and gets the error below.
        auto it = graph.find(path);
        if (it != graph.end()) return done(it->second);
        GraphResult r;
        r.error = "no answer scripted for " + path;
        done(r);
    });
}

void FakeSocialNetwork::ShareLink(std::string link, std::string, std::string, std::string,
                                  std::function<void(const ShareResult&)> done) {
    sharedLinks.push_back(link);
    later_.push_back([this, done = std::move(done)] {
        if (!done) return;
        if (shareFails) return done(ShareResult{shareFails, "{\"error\":\"share\"}"});
        done(ShareResult{std::nullopt, "{\"post_id\":\"1\"}"});
    });
}

void FakeSocialNetwork::AppRequest(std::string message, std::vector<std::string> recipients,
                                   std::function<void(const ShareResult&)> done) {
    appRequests.push_back(message);
    appRequestRecipients.push_back(std::move(recipients));
    later_.push_back([this, done = std::move(done)] {
        if (!done) return;
        if (appRequestFails) return done(ShareResult{appRequestFails, "{\"error\":\"request\"}"});
        done(ShareResult{std::nullopt, "{\"request\":\"2\"}"});
    });
}

void FakeSocialNetwork::CancelLogin() {
    if (!pendingLogin_) return;
    // The callback is moved out and the member cleared before the call, so that done may start a
    // new login without having it wiped afterwards.
    auto done = std::move(pendingLogin_);
    pendingLogin_ = nullptr;
    done(SocialLoginResult{std::nullopt, "cancelled"});
}

void FakeSocialNetwork::Tick() {
    // Queued answers run first, so a login started from an Init callback is answered in this same
    // Tick unless holdLogin is set.
    RunLater(later_);
    if (pendingLogin_ && !holdLogin) {
        auto done = std::move(pendingLogin_);
        pendingLogin_ = nullptr;
        loggedIn_ = !loginResult.error && loginLogsIn;
        done(loginResult);
    }
}

void FakeAppleSignIn::LoginWithAppleId(std::function<void(const AppleCredential&)> success,
                                       std::function<void(const AppleError&)> error) {
    ++calls;
    later_.push_back([this, success = std::move(success), error = std::move(error)] {
        if (fails)
            error(*fails);
        else
            success(AppleCredential{user});
    });
}

void FakeAppleSignIn::Tick() {
    RunLater(later_);
}

void FakeGameServices::Init() {
    ++initCalls;
    // Counted rather than flagged: two calls before a Tick raise two events.
    ++pendingInits_;
}

void FakeGameServices::ShowLeaderboard(const std::string& name) {
    shown.push_back(name);
    if (showHandler) showHandler(name);
}

void FakeGameServices::ReportScore(std::int64_t score, const std::string& name) {
    reports.emplace_back(score, name);
    // An empty record keeps records in step with reports, so one index fits both.
    records.emplace_back();
}

void FakeGameServices::ReportVerifiableScore(std::int64_t score, const std::string& name,
                                             const std::string& record) {
    reports.emplace_back(score, name);
    records.push_back(record);
}

void FakeGameServices::LoadScores(const std::string& name, int,
                                  std::function<void(const ScoreBoard&)> done) {
    later_.push_back([this, name, done = std::move(done)] {
        auto it = boards.find(name);
        // A board that was not scripted comes back empty but without an error, like a board nobody
        // has played on.
        ScoreBoard b = it != boards.end() ? it->second : ScoreBoard{name, {}, {}};
        done(b);
    });
}

void FakeGameServices::Tick() {
    if (!holdSignIn) {
        for (; pendingInits_ > 0; --pendingInits_) {
            signedIn_ = signInSucceeds;
            if (signedIn_)
                loginSucceeded.Invoke();
            else
                loginFailed.Invoke();
        }
    }
    RunLater(later_);
}

void RecordingShareSheet::ShareLink(const std::string& link, const std::string& subject) {
    // With a subject the shared text is the subject, a line break and the link; without one it is
    // the link alone.
    SharedItem item{subject.empty() ? link : subject + "\n" + link, subject, link, clipboardWorks};
    items.push_back(item);
    if (onShared) onShared(item);
}

void RecordingShareSheet::ShareText(const std::string& text, const std::string& subject) {
    SharedItem item{text, subject, {}, clipboardWorks};
    items.push_back(item);
    if (onShared) onShared(item);
}

}  // namespace eng::services
