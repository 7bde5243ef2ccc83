/*
 * Logs a player in with the OAuth device flow and then makes graph requests with the token. A
 * login asks for a code, shows it and opens the browser, polls until the player has confirmed,
 * fetches the user id, and only then stores the token. Tick drives all of this: it runs deferred
 * callbacks, advances the login by its phase and hands out finished graph answers, so nothing
 * moves unless it is called regularly. The parsers above the class turn server text into checked
 * values, and the token file lets a login outlast the process.
 */
#include "engine/services/DeviceFlowSocialNetwork.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/HttpService.h"

namespace eng::services {
namespace {

// Limit in bytes for a string taken from an answer. A required field over it is an error; an
// optional one reads as empty.
constexpr std::size_t kMaxField = 2048;
constexpr const char* kGrantType = "urn:ietf:params:oauth:grant-type:device_code";

// Makes remote text fit for a one-line message: it is cut to n bytes, and control characters such
// as newlines become spaces.
std::string Cap(std::string s, std::size_t n = 200) {
    if (s.size() > n) s.resize(n);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return s;
}

// Throws when the field is absent, not a string, empty or too long. The text names the field,
// because the login result passes it on.
std::string RequiredString(const nlohmann::json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        throw std::runtime_error(std::string("'") + name + "' is missing");
    const std::string& v = it->get_ref<const std::string&>();
    if (v.size() > kMaxField) throw std::runtime_error(std::string("'") + name + "' is too long");
    return v;
}

std::string OptionalString(const nlohmann::json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return {};
    const std::string& v = it->get_ref<const std::string&>();
    return v.size() > kMaxField ? std::string() : v;
}

// Accepts integers, fractions and numbers written as strings, then clamps to lo..hi: with a range
// of 1 to 3600, "900" gives 900 and 99999 gives 3600. A missing or unusable value gives def.
long long OptionalNumber(const nlohmann::json& j, const char* name, long long def, long long lo,
                         long long hi) {
    auto it = j.find(name);
    if (it == j.end()) return def;
    long long v = def;
    if (it->is_number_integer())
        v = it->get<long long>();
    else if (it->is_number_float())
        v = static_cast<long long>(it->get<double>());
    else if (it->is_string()) {
        // stoll throws both for text without a leading number and for one out of range.
        try {
            v = std::stoll(it->get<std::string>());
        } catch (...) {
            return def;
        }
    } else {
        return def;
    }
    return v < lo ? lo : v > hi ? hi : v;
}

// Used on addresses from the server before they are shown or opened: only http and https pass, and
// none with spaces or control characters.
bool IsWebAddress(const std::string& s) {
    if (!(s.starts_with("https://") || s.starts_with("http://"))) return false;
    for (char c : s)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

// Splits at spaces and commas alike and skips empty pieces, so "email, friends" gives two names.
std::vector<std::string> SplitScope(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ' ' || c == ',') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    // LoadToken applies the same limit of 64 when it reads the permissions back.
    if (out.size() > 64) out.resize(64);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- answers

DeviceCodeAnswer ParseDeviceCodeAnswer(const std::string& body) {
    // With exceptions switched off, bad JSON comes back as a discarded value, so it has to be
    // tested before use.
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw std::runtime_error("not a JSON object");
    DeviceCodeAnswer a;
    a.deviceCode = RequiredString(j, "device_code");
    a.userCode = RequiredString(j, "user_code");
    if (a.userCode.size() > 32) throw std::runtime_error("'user_code' is too long");
    for (char c : a.userCode)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            throw std::runtime_error("'user_code' has characters a player cannot type");
    // Facebook says verification_url; RFC 8628 verification_uri.
    a.verificationUri = OptionalString(j, "verification_uri");
    if (a.verificationUri.empty()) a.verificationUri = OptionalString(j, "verification_url");
    // Also catches the case where neither spelling was sent, since an empty string is no web
    // address.
    if (!IsWebAddress(a.verificationUri))
        throw std::runtime_error("'verification_uri' is not a web address");
    a.verificationUriComplete = OptionalString(j, "verification_uri_complete");
    // This address is a convenience, so a bad one is dropped and Tick opens the plain address
    // instead of failing the login.
    if (!a.verificationUriComplete.empty() && !IsWebAddress(a.verificationUriComplete))
        a.verificationUriComplete.clear();
    // The clamps bound how long a login can wait and how rarely it polls, and keep both values
    // well inside int. An interval of 0 allows a poll on the next Tick.
    a.expiresIn = static_cast<int>(OptionalNumber(j, "expires_in", 600, 1, 3600));
    a.interval = static_cast<int>(OptionalNumber(j, "interval", 5, 0, 60));
    return a;
}

// Reports failures through the returned value and does not throw for a bad answer, so Tick can
// switch on the kind directly.
TokenAnswer ParseTokenAnswer(long status, const std::string& body) {
    TokenAnswer t;
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        t.error = "the token answer is not a JSON object (HTTP " + std::to_string(status) + ")";
        return t;
    }
    // Looked at before the HTTP status, because the device flow sends "still pending" as an error
    // answer with a 4xx status. Testing the status first would end the login at the first poll.
    if (auto e = j.find("error"); e != j.end()) {
        std::string code;
        if (e->is_string()) code = *e;
        // Facebook nests the device-flow codes under error.error_subcode with a message.
        if (e->is_object()) {
            auto sub = e->find("error_subcode");
            // 0 stands for a missing subcode and matches none of the codes below, so the message
            // is used instead.
            long long n = sub != e->end() && sub->is_number_integer() ? sub->get<long long>() : 0;
            if (n == 1349174) code = "authorization_pending";
            if (n == 1349172) code = "slow_down";
            if (n == 1349152) code = "expired_token";
            if (code.empty()) code = OptionalString(*e, "message");
        }
        if (code == "authorization_pending")
            t.kind = TokenAnswer::Kind::Pending;
        else if (code == "slow_down")
            t.kind = TokenAnswer::Kind::SlowDown;
        else if (code == "access_denied")
            t.kind = TokenAnswer::Kind::Denied;
        else if (code == "expired_token")
            t.kind = TokenAnswer::Kind::Expired;
        else {
            // Any other code ends the login; its text is shortened because it is shown as it came.
            t.kind = TokenAnswer::Kind::Error;
            t.error = "the login was refused: " + Cap(code.empty() ? "unknown error" : code, 80);
        }
        return t;
    }
    if (status < 200 || status >= 300) {
        t.error = "the token endpoint answered HTTP " + std::to_string(status);
        return t;
    }
    try {
        // RequiredString throws, so its exception is turned into an ordinary error here.
        t.accessToken = RequiredString(j, "access_token");
    } catch (const std::exception&) {
        t.error = "the token answer has no access token";
        return t;
    }
    std::string type = OptionalString(j, "token_type");
    // A missing type is accepted. Any other type is refused, since the token is sent in a Bearer
    // header.
    if (!type.empty() && type != "bearer" && type != "Bearer") {
        // The token was already stored above; clearing it keeps a failed answer from carrying one.
        t.accessToken.clear();
        t.error = "the token is not a bearer token";
        return t;
    }
    // 0 means that no lifetime was stated, and Tick then picks one. The upper limit is ten years.
    t.expiresIn = OptionalNumber(j, "expires_in", 0, 0, 10LL * 365 * 86400);
    t.scope = SplitScope(OptionalString(j, "scope"));
    // Set last, once all the checks have passed.
    t.kind = TokenAnswer::Kind::Token;
    return t;
}

// Gives either an error or the parsed object in fields. The body is kept in raw in both cases, so
// a caller can still look at an answer that was refused.
GraphResult ParseGraphAnswer(bool networkError, long status, const std::string& error,
                             const std::string& body) {
    GraphResult r;
    r.raw = body;
    if (networkError) {
        r.error = Cap(error.empty() ? "the graph cannot be reached" : error);
        return r;
    }
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_discarded() && j.is_object()) {
        // An error member counts even with a success status, and comes before the status test
        // because its message says more than a number.
        if (auto e = j.find("error"); e != j.end()) {
            std::string msg = e->is_object()   ? OptionalString(*e, "message")
                              : e->is_string() ? e->get<std::string>()
                                               : std::string();
            r.error = "graph error: " + Cap(msg.empty() ? "unknown" : msg);
            return r;
        }
        // Any status below 400 with a JSON object and no error member counts as success.
        if (status >= 400) {
            r.error = "the graph answered HTTP " + std::to_string(status);
            return r;
        }
        r.fields = std::move(j);
        return r;
    }
    r.error = status >= 400 ? "the graph answered HTTP " + std::to_string(status)
                            : std::string("the graph's answer is not a JSON object");
    return r;
}

// ---------------------------------------------------------------- the token file

bool SaveToken(const std::filesystem::path& file, const StoredToken& token) {
    // Writes a temporary file and renames it over the old one, so a reader sees either the old
    // login or the complete new one. The expiry is stored in whole seconds since 1970.
    nlohmann::json j = {{"access_token", token.accessToken},
                        {"user_id", token.userId},
                        {"permissions", token.permissions},
                        {"expires_at", std::chrono::duration_cast<std::chrono::seconds>(
                                           token.expires.time_since_epoch())
                                           .count()}};
    std::string text = j.dump();
    std::error_code ec;
    // A failure here needs no test of its own: the open below then fails and is reported.
    std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary name sits beside the target, because a rename replaces a file in one step only
    // within one file system.
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    ::unlink(tmp.c_str());
    // O_EXCL insists on a new file, which is why a leftover one is unlinked first. Mode 0600
    // applies from creation, so the token is at no moment readable by other users.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Log::Warning("social: cannot keep the login in " + file.string());
        return false;
    }
    ::fchmod(fd, 0600);  // whatever the umask said
    // A short write counts as a failure and is not continued.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The data must reach the disk before the rename, or a crash could leave the real name on an
    // incomplete file. The call stands before "&& ok" so that it runs whatever came before; the
    // close below does the same and so frees the descriptor in each case.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), file.c_str()) == 0;
    // The earlier login file is untouched at this point; only the temporary one goes.
    if (!ok) {
        ::unlink(tmp.c_str());
        Log::Warning("social: cannot keep the login in " + file.string());
    }
    return ok;
}

std::optional<StoredToken> LoadToken(const std::filesystem::path& file,
                                     std::chrono::system_clock::time_point now) {
    // A symbolic link in the last part of the path makes the open fail, which reads as no stored
    // login.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // The checks use the open descriptor, not the path, so they concern the very file that is
    // read. The size limit comes before the buffer is allocated.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 65536) {
        ::close(fd);
        return std::nullopt;
    }
    // Tests all group and other bits: mode 0644 leaves 044, which is not zero, so the file is set
    // back to 0600 and still read.
    if (st.st_mode & 077) {
        Log::Warning("social: the login file was readable by others; it is private again");
        ::fchmod(fd, 0600);
    }
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (got != static_cast<ssize_t>(text.size())) return std::nullopt;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    StoredToken t;
    t.accessToken = OptionalString(j, "access_token");
    t.userId = OptionalString(j, "user_id");
    // Entries that are not strings are skipped, so a damaged list costs permissions but not the
    // login.
    if (auto p = j.find("permissions"); p != j.end() && p->is_array())
        for (const auto& v : *p)
            if (v.is_string() && t.permissions.size() < 64) t.permissions.push_back(v);
    long long at = OptionalNumber(j, "expires_at", 0, 0, 1LL << 40);
    t.expires = std::chrono::system_clock::time_point(std::chrono::seconds(at));
    if (t.accessToken.empty() || t.userId.empty()) return std::nullopt;
    // A record without expires_at reads as 0, the year 1970, so it is treated as expired and its
    // file is removed.
    if (t.expires <= now) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return std::nullopt;
    }
    return t;
}

// ---------------------------------------------------------------- the flow

DeviceFlowSocialNetwork::DeviceFlowSocialNetwork(SocialSettings settings,
                                                 std::filesystem::path tokenFile,
                                                 std::shared_ptr<Browser> browser)
    : settings_(std::move(settings)),
      tokenFile_(std::move(tokenFile)),
      browser_(std::move(browser)) {}

// The work is deferred, so onInit does not run inside this call. Until the deferred step has run,
// a login gets the "not available" answer.
void DeviceFlowSocialNetwork::Init(std::function<void()> onInit, std::function<void(bool)>) {
    Later([this, onInit = std::move(onInit)] {
        initialized_ = IsAvailable();
        // The stored token is loaded before onInit, so that the callback can already ask
        // IsLoggedIn.
        if (initialized_ && !tokenFile_.empty())
            token_ = LoadToken(tokenFile_, std::chrono::system_clock::now());
        if (onInit) onInit();
    });
}

// Compares with the clock at each call, so a token stops counting when it expires without anything
// having to clear it.
bool DeviceFlowSocialNetwork::IsLoggedIn() const {
    return token_ && token_->expires > std::chrono::system_clock::now();
}

std::optional<SocialAccessToken> DeviceFlowSocialNetwork::CurrentAccessToken() const {
    if (!IsLoggedIn()) return std::nullopt;
    // Hands out the user, permissions and expiry, but not the token text itself.
    return SocialAccessToken{token_->userId, token_->permissions, token_->expires};
}

void DeviceFlowSocialNetwork::LogOut() {
    token_.reset();
    std::error_code ec;
    // The error code is ignored, since a file that is already gone is what was wanted.
    if (!tokenFile_.empty()) std::filesystem::remove(tokenFile_, ec);
}

void DeviceFlowSocialNetwork::LogInWithReadPermissions(
    std::vector<std::string> permissions, std::function<void(const SocialLoginResult&)> done) {
    // Must come before the new callback is stored: CancelLogin reports to whatever loginDone_
    // holds, which here has to be the earlier caller.
    if (phase_ != Phase::Idle) CancelLogin();
    loginDone_ = std::move(done);
    if (!initialized_) {
        // Deferred, so a caller is not called back before its own call has returned.
        Later([this] { Finish({std::string("the social login is not available"), ""}); });
        return;
    }
    // Kept for the end of the login, as the granted permissions in case the server names none.
    requested_ = std::move(permissions);
    std::string scope;
    // OAuth separates scopes with spaces: "email" and "friends" become "email friends".
    for (const auto& p : requested_) scope += (scope.empty() ? "" : " ") + p;
    request_ = HttpService::Send(settings_.deviceAuthorizationEndpoint,
                                 {"POST",
                                  FormEncode({{"client_id", settings_.clientId}, {"scope", scope}}),
                                  {{"Content-Type", "application/x-www-form-urlencoded"}}});
    phase_ = Phase::Code;
}

// Reports no error, only "cancelled", so the caller can tell this from a failed login.
void DeviceFlowSocialNetwork::CancelLogin() {
    if (phase_ == Phase::Idle) return;
    Finish({std::nullopt, "cancelled"});
}

// Every end of a login goes through here. The state is cleared and the callback moved out before
// it is called, so the callback may start the next login at once and its new state is not wiped
// afterwards.
void DeviceFlowSocialNetwork::Finish(SocialLoginResult result) {
    phase_ = Phase::Idle;
    request_.reset();
    prompt_.reset();
    auto done = std::move(loginDone_);
    loginDone_ = nullptr;
    if (done) done(result);
}

// Leaves exactly one slash at the join when path has at most one in front: "base/" with "me" and
// "base" with "/me" both give "base/me".
std::string DeviceFlowSocialNetwork::GraphUrl(const std::string& path) const {
    std::string base = settings_.graphBase;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + (path.starts_with('/') ? path : "/" + path);
}

// The phases run Idle, Code, Waiting, Polling, UserId and back to Idle, with Waiting and Polling
// taking turns until the player decides. The switch handles one phase a call.
void DeviceFlowSocialNetwork::Tick() {
    // Taken out first, because a callback may queue more work while the loop runs; that work waits
    // for the next Tick.
    auto work = std::move(later_);
    later_.clear();
    for (auto& f : work) f();

    const double now = Time::RealTimeExact();
    switch (phase_) {
        case Phase::Idle:
            break;
        case Phase::Code:
            if (request_ && request_->IsDone()) {
                // Moved out so that request_ is free again before Finish or the next phase uses
                // it.
                auto r = std::move(request_);
                if (r->isNetworkError) {
                    // No code exists yet, so there is nothing to retry with and the login ends,
                    // unlike a network fault while polling.
                    Finish({"the login service cannot be reached: " + Cap(r->error), ""});
                    break;
                }
                try {
                    // The HTTP status is not looked at: an error answer lacks device_code, and the
                    // parser throws for that.
                    code_ = ParseDeviceCodeAnswer(r->body);
                } catch (const std::exception& e) {
                    Finish({std::string("the login service's answer cannot be read: ") + e.what(),
                            ""});
                    break;
                }
                // The prompt stays up through Waiting and Polling, so the player can also type the
                // code on another device.
                prompt_ = DeviceCodePrompt{code_.userCode, code_.verificationUri};
                // With now at 100, a lifetime of 600 and an interval of 5, polls start at 105 and
                // the code ends at 700.
                codeExpiresAt_ = now + code_.expiresIn;
                nextPollAt_ = now + code_.interval;
                phase_ = Phase::Waiting;
                // The complete address is preferred because it already carries the code. If the
                // browser does not open, the login goes on with the prompt.
                if (browser_)
                    browser_->Open(code_.verificationUriComplete.empty()
                                       ? code_.verificationUri
                                       : code_.verificationUriComplete);
                Log::Info("social: waiting for the player to confirm the login code");
            }
            break;
        case Phase::Waiting:
            // Tested before the poll time, so no request goes out with an expired code. A poll
            // already sent may still bring a token.
            if (now >= codeExpiresAt_) {
                Finish({std::string("the login code expired"), ""});
            } else if (now >= nextPollAt_) {
                request_ =
                    HttpService::Send(settings_.tokenEndpoint,
                                      {"POST",
                                       FormEncode({{"grant_type", kGrantType},
                                                   {"device_code", code_.deviceCode},
                                                   {"client_id", settings_.clientId}}),
                                       {{"Content-Type", "application/x-www-form-urlencoded"}}});
                // Leaving Waiting keeps polls from overlapping; the next interval counts from the
                // answer, not from the sending.
                phase_ = Phase::Polling;
            }
            break;
        case Phase::Polling:
            if (request_ && request_->IsDone()) {
                auto r = std::move(request_);
                if (r->isNetworkError) {  // a passing fault: try again at the next interval
                    nextPollAt_ = now + code_.interval;
                    phase_ = Phase::Waiting;
                    break;
                }
                TokenAnswer t = ParseTokenAnswer(r->status, r->body);
                switch (t.kind) {
                    case TokenAnswer::Kind::Pending:
                        nextPollAt_ = now + code_.interval;
                        phase_ = Phase::Waiting;
                        break;
                    case TokenAnswer::Kind::SlowDown:
                        // The longer interval stays for the rest of this code: 5 becomes 10, and a
                        // second request to slow down makes it 15.
                        code_.interval += 5;  // RFC 8628 3.5
                        nextPollAt_ = now + code_.interval;
                        phase_ = Phase::Waiting;
                        break;
                    case TokenAnswer::Kind::Denied:
                        // A refusal by the player is reported without an error, as a cancelled
                        // login is.
                        Finish({std::nullopt, "access_denied"});
                        break;
                    case TokenAnswer::Kind::Expired:
                        Finish({std::string("the login code expired"), ""});
                        break;
                    case TokenAnswer::Kind::Error:
                        Finish({t.error, ""});
                        break;
                    case TokenAnswer::Kind::Token:
                        // Held apart from token_ until the user id is known, so IsLoggedIn does
                        // not report a half-finished login. LoadToken would also reject a record
                        // without an id.
                        pendingToken_ = std::move(t);
                        request_ = HttpService::Send(
                            GraphUrl("/me?fields=id"),
                            {"GET",
                             "",
                             {{"Authorization", "Bearer " + pendingToken_.accessToken}}});
                        phase_ = Phase::UserId;
                        // The code has been used, so it need not be shown while the id is fetched.
                        prompt_.reset();
                        break;
                }
            }
            break;
        case Phase::UserId:
            if (request_ && request_->IsDone()) {
                auto r = std::move(request_);
                GraphResult g = ParseGraphAnswer(r->isNetworkError, r->status, r->error, r->body);
                std::string id;
                if (!g.error) {
                    auto it = g.fields.find("id");
                    if (it != g.fields.end() && it->is_string()) id = Cap(*it, 128);
                    // The id is accepted as a JSON number as well as a string, and kept as text
                    // either way.
                    if (it != g.fields.end() && it->is_number_integer())
                        id = std::to_string(it->get<long long>());
                }
                // Covers a failed request and an answer without an id. There is no retry, so the
                // token is dropped with the login.
                if (id.empty()) {
                    pendingToken_ = {};
                    Finish({g.error ? *g.error : std::string("the graph gave no user id"), ""});
                    break;
                }
                StoredToken st;
                st.accessToken = std::move(pendingToken_.accessToken);
                st.userId = id;
                // The server's list wins, because a player may grant less than was asked. An
                // absent scope means in OAuth that the request was granted as it stood.
                st.permissions = pendingToken_.scope.empty() ? requested_ : pendingToken_.scope;
                // Without a stated lifetime the token is trusted for an hour.
                st.expires = std::chrono::system_clock::now() +
                             std::chrono::seconds(
                                 pendingToken_.expiresIn > 0 ? pendingToken_.expiresIn : 3600);
                pendingToken_ = {};
                // Comes before the move below, which empties st. A failed save is only logged, and
                // the login then lasts as long as this object.
                if (!tokenFile_.empty()) SaveToken(tokenFile_, st);
                token_ = std::move(st);
                // Last, so the callback already finds the player logged in.
                Finish({std::nullopt, "Success"});
            }
            break;
    }

    // The index moves on only past unfinished requests, since erasing one brings the next into its
    // place.
    for (std::size_t i = 0; i < graphs_.size();) {
        if (!graphs_[i].request->IsDone()) {
            ++i;
            continue;
        }
        // Removed from the list before done is called, because done may call GraphGet, which can
        // reallocate graphs_ and would invalidate a reference into it.
        Graph g = std::move(graphs_[i]);
        graphs_.erase(graphs_.begin() + static_cast<std::ptrdiff_t>(i));
        const HttpRequest& r = *g.request;
        g.done(ParseGraphAnswer(r.isNetworkError, r.status, r.error, r.body));
    }
}

void DeviceFlowSocialNetwork::GraphGet(std::string pathAndQuery,
                                       std::function<void(const GraphResult&)> done) {
    if (!IsLoggedIn()) {
        Later([done = std::move(done)] {
            GraphResult r;
            r.error = "not logged in";
            done(r);
        });
        return;
    }
    Graph g;
    g.done = std::move(done);
    // The header is built now, so a request already sent keeps its token even if the player logs
    // out.
    g.request = HttpService::Send(
        GraphUrl(pathAndQuery), {"GET", "", {{"Authorization", "Bearer " + token_->accessToken}}});
    graphs_.push_back(std::move(g));
}

void DeviceFlowSocialNetwork::ShareLink(std::string link, std::string title,
                                        std::string description, std::string picture,
                                        std::function<void(const ShareResult&)> done) {
    ShareResult r;
    if (settings_.shareDialog.empty() || !browser_) {
        r.error = "link sharing is not available";
    } else {
        std::string url = settings_.shareDialog + "?" +
                          FormEncode({{"app_id", settings_.clientId},
                                      {"href", link},
                                      {"quote", title + " " + description},
                                      {"picture", picture}});
        // Success means that the dialog was opened, not that anything was shared. Callers should
        // go by error, since raw is filled in either way.
        if (!browser_->Open(url)) r.error = "the browser cannot be opened";
        r.raw = "opened the share dialog";
    }
    Later([done = std::move(done), r] {
        if (done) done(r);
    });
}

// The two dialog tests mirror the ones in ShareLink and AppRequest and must change with them.
bool DeviceFlowSocialNetwork::Supports(SocialFeature feature) const {
    switch (feature) {
        case SocialFeature::LinkShare:
            return !settings_.shareDialog.empty() && browser_ != nullptr;
        case SocialFeature::AppRequests:
            return !settings_.appRequestDialog.empty() && browser_ != nullptr;
        case SocialFeature::InvitableFriends:
            return settings_.Configured();
    }
    return false;
}

void DeviceFlowSocialNetwork::AppRequest(std::string message, std::vector<std::string> recipients,
                                         std::function<void(const ShareResult&)> done) {
    ShareResult r;
    if (settings_.appRequestDialog.empty() || !browser_) {
        r.error = "app requests are not available";
        // A JSON text, as in the other branch, so raw can be parsed in both cases.
        r.raw = "{\"error\":\"not available\"}";
    } else {
        std::vector<std::pair<std::string, std::string>> query = {{"app_id", settings_.clientId},
                                                                  {"message", message}};
        std::string to;
        // Joins the ids with commas: "12" and "34" give "12,34". With no recipients the "to" field
        // is left out altogether.
        for (const std::string& id : recipients) to += (to.empty() ? "" : ",") + id;
        if (!to.empty()) query.emplace_back("to", to);
        std::string url = settings_.appRequestDialog + "?" + FormEncode(query);
        if (!browser_->Open(url)) r.error = "the browser cannot be opened";
        r.raw = "{\"opened\":\"apprequests dialog\"}";
    }
    Later([done = std::move(done), r] {
        if (done) done(r);
    });
}

}  // namespace eng::services
