/*
 * Drives a social login from SDK start-up to a filled profile, then serves link shares, friend
 * lists and app requests. A login runs in a fixed order: the SDK becomes ready, the login answer
 * sets AmILoggedIn, the token's permissions are scanned into the PERM_ flags, and those flags
 * decide which profile fields the graph request names. Answers arrive through callbacks that hold
 * a handle and test it, since the component may be gone by then. Share, request and friend-list
 * answers go out as events, while each frame mirrors a pending device-code prompt to the login
 * panel.
 */
#include "game/meta/FacebookManager.h"

#include "engine/core/Log.h"
#include "engine/loc/Localization.h"
#include "engine/services/ServiceRegistry.h"
#include "engine/ui/LocalizedText.h"
#include "game/core/GameManager.h"
#include "game/core/SceneRoles.h"
#include "game/meta/ConnectionChecker.h"
#include "game/meta/LoginManager.h"
#include "game/meta/OnlineText.h"

namespace pelko {
namespace {

// Set in Awake and cleared in OnDestroy, so Instance() is null before the first Awake and after
// the holder is destroyed; callers test it.
FacebookManager* g_instance = nullptr;

// Null when either the game manager or its UI is absent; OpenProblem then shows nothing and the
// login code carries on.
GameUi* Ui() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->ui_Manager ? gm->ui_Manager.Get() : nullptr;
}

void OpenProblem() {
    if (GameUi* ui = Ui()) ui->OpenAuthentificationProblemPopUp();
}

// A raw line, capped: answers may be long.
void RawLog(const std::string& text) {
    // A text of 2000 characters is logged whole; one of 2001 is cut to 2000 plus three dots.
    eng::Log::Info(text.size() > 2000 ? text.substr(0, 2000) + "..." : text);
}

// A graph member as text; a missing or odd member reads as empty.
std::string Member(const nlohmann::json& fields, const char* name) {
    // find on a JSON value that is not an object gives end(), so a null answer also reads as empty
    // instead of throwing.
    auto it = fields.find(name);
    return it != fields.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The verification address without its scheme, as a player would type it.
std::string DisplayAddress(const std::string& url) {
    std::string s = url;
    for (const char* scheme : {"https://", "http://"})
        if (s.starts_with(scheme)) s = s.substr(std::string(scheme).size());
    // Capped after the scheme is gone, so the 64 characters count only what is shown.
    return s.size() > 64 ? s.substr(0, 64) : s;
}

}  // namespace

FacebookManager* FacebookManager::Instance() {
    return g_instance;
}

// Looked up on each call and not kept, so the answer follows the current registry. Null without a
// registry or a network; callers test for it.
eng::services::SocialNetwork* FacebookManager::Sdk() {
    auto* reg = eng::services::ServiceRegistry::Current();
    return reg ? reg->social.get() : nullptr;
}

void FacebookManager::FacebookLog(const std::string& _msg, bool IsLog, bool IsError, bool) {
    if (IsLog || IsError)
        eng::Log::Info("<facebook> " + _msg);
    else
        eng::Log::Warning("<facebook> " + _msg);
}

void FacebookManager::Awake() {
    // A second copy destroys its own object and returns before touching g_instance or the SDK, so
    // the first one stays in charge.
    if (g_instance && g_instance != this) {
        eng::Log::Info("FacebookManager Already Exists. ");
        scene().Destroy(&gameObject());
        return;
    }
    g_instance = this;
    registered_ = true;
    eng::services::SocialNetwork* sdk = Sdk();
    // Not configured here: the start of the program said so once; nothing to initialise.
    if (!sdk || !sdk->IsAvailable()) return;
    if (!sdk->IsInitialized()) {
        eng::Handle<FacebookManager> self = this;
        sdk->Init(
            [self] {
                if (self) self->OnFBSDKInit();
            },
            [](bool) {});
    } else {
        // Already initialised, so no Init callback is coming to set the flag.
        IsSDKReady = true;
    }
}

// When the login is not configured, Awake returns before Init and OnFBSDKInit is not called from
// there, so the button has to be disabled here.
void FacebookManager::Start() {
    // The scene has wired the login button by now.
    if (!Available()) DisableLoginButton();
}

void FacebookManager::OnDestroy() {
    // The comparison matters for a duplicate destroyed by Awake: its end must not clear the
    // pointer to the surviving instance.
    if (g_instance == this) g_instance = nullptr;
}

// Reads the result from the SDK itself. Every outcome but success disables the login button; only
// a configured network that failed goes on to the connection check.
void FacebookManager::OnFBSDKInit() {
    eng::services::SocialNetwork* sdk = Sdk();
    if (sdk && sdk->IsInitialized()) {
        IsSDKReady = true;
        FacebookLog("Ready!");
        return;
    }
    IsSDKReady = false;
    DisableLoginButton();
    // Not configured is no failure (the start of the program said so once).
    if (!sdk || !sdk->IsAvailable()) return;
    FacebookLog("Failed To Initialize");
    // The login never gates the content, so the no-network panel (which reloads the scene when
    // the network comes back) shows only when the network is really down.
    GameManager* gm = GameManager::Instance();
    if (gm && gm->connectionChecker) {
        eng::Handle<ConnectionChecker> checker = gm->connectionChecker.As<ConnectionChecker>();
        // The first callback, for a working connection, does nothing: the failure was then the
        // network service's own and the disabled button is enough.
        checker->StartRoutine(checker->SingleConnectionCheck([] {},
                                                             [checker] {
                                                                 if (checker)
                                                                     checker->DisplayNoConnection();
                                                             },
                                                             false, nullptr),
                              "SocialInitCheck");
    }
}

// The label's text is replaced only when the phrase exists, but a phrase binding is switched
// either way.
void FacebookManager::DisableLoginButton() {
    if (loginButton) loginButton->SetInteractable(false);
    if (loginButtonText) {
        eng::Localization* loc = eng::Localization::Current();
        if (loc && loc->HasPhrase(notAvailablePhrase))
            loginButtonText->SetText(loc->Translation(notAvailablePhrase));
        // A phrase binding on the label would bring the old text back with the language.
        if (auto* lt = loginButtonText->gameObject().GetComponent<eng::LocalizedText>())
            lt->SetPhrase(notAvailablePhrase);
    }
}

void FacebookManager::TryToLoginWithFacebook() {
    GameManager* gm = GameManager::Instance();
    // Recorded before any check, so an attempt that fails below still counts as the last login
    // method.
    if (gm && gm->loginManager) gm->loginManager->lastLogin = LoginManager::LoginMethods::Facebook;
    eng::services::SocialNetwork* sdk = Sdk();
    // A login before the SDK is ready is a failed login.
    if (!IsSDKReady || !sdk) {
        OpenProblem();
        FacebookLog("Failed To LOG IN");
        RawLog("the social network is not ready");
        return;
    }
    if (sdk->IsLoggedIn()) {
        // A login that still holds skips the dialog and takes the ordinary success path, so the
        // token is scanned and the profile requested as after a new login.
        OnLoggedIn(eng::services::SocialLoginResult{std::nullopt, "Success"});
        return;
    }
    eng::Handle<FacebookManager> self = this;
    sdk->LogInWithReadPermissions({"public_profile", "email"},
                                  [self](const eng::services::SocialLoginResult& r) {
                                      if (self) self->OnLoggedIn(r);
                                  });
}

// Asks for the permissions the fbCanAccess flags allow, including the friends list, which
// TryToLoginWithFacebook does not request.
void FacebookManager::LogIn(bool IsClicked) {
    FacebookLog("Logging....");
    std::vector<std::string> perms;
    if (fbCanAccessProfile) perms.push_back("public_profile");
    if (fbCanAccessEmail) perms.push_back("email");
    if (fbCanAccessFriends) perms.push_back("user_friends");
    eng::services::SocialNetwork* sdk = Sdk();
    // Tested before readiness, so a call that is neither a click nor an automatic login opens no
    // problem pop-up.
    if (!(IsClicked || AutoLoginEnabled)) return;
    if (!IsSDKReady || !sdk) {
        OpenProblem();
        FacebookLog("Failed To LOG IN");
        RawLog("the social network is not ready");
        return;
    }
    eng::Handle<FacebookManager> self = this;
    sdk->LogInWithReadPermissions(std::move(perms),
                                  [self](const eng::services::SocialLoginResult& r) {
                                      if (self) self->OnLoggedIn(r);
                                  });
}

// Tells three outcomes apart: an error, no error but no login (the player cancelled), and a login.
// The first two open the problem pop-up; the third reads the token and requests the profile.
void FacebookManager::OnLoggedIn(const eng::services::SocialLoginResult& _LoginResponse) {
    if (_LoginResponse.error) {
        OpenProblem();
        FacebookLog("Failed To LOG IN");
        RawLog(*_LoginResponse.error);
        return;
    }
    eng::services::SocialNetwork* sdk = Sdk();
    // True only with a non-null sdk, which is why the pointer is used below the next check without
    // another test.
    AmILoggedIn = sdk && sdk->IsLoggedIn();
    if (!AmILoggedIn) {
        OpenProblem();
        FacebookLog("User Cancelled");
        return;
    }
    FacebookLog("Logged In");
    auto token = sdk->CurrentAccessToken();
    myFbId = token ? token->userId : std::string();
    const std::vector<std::string> perms = token ? token->permissions : std::vector<std::string>{};
    PERM_LENGTH = static_cast<std::int32_t>(perms.size());
    PERM_NO = 0;
    // One slot per granted permission is enough even if none is a known one. With public_profile,
    // email and one other granted, PERM_LENGTH is 3, the other goes into slot 0, PERM_NO ends at 1
    // and two slots stay empty. The size and the zeroed PERM_NO must be set before the scan.
    EXTRA_PERMS = std::vector<std::string>(perms.size());
    for (const std::string& p : perms) ScanFBPerm(p);
    RequestUserInfo();
}

void FacebookManager::ScanFBPerm(const std::string& _fbperm) {
    if (_fbperm == "public_profile") {
        PERM_PUBLICPROFILE = true;
    } else if (_fbperm == "email") {
        PERM_EMAIL = true;
    } else if (_fbperm == "user_friends") {
        PERM_USERFRIENDS = true;
    } else if (PERM_NO >= 0 && static_cast<std::size_t>(PERM_NO) < EXTRA_PERMS.size()) {
        // PERM_NO is the next free slot; the bounds test above drops a name that would not fit,
        // for instance when the scan is called outside OnLoggedIn.
        EXTRA_PERMS[static_cast<std::size_t>(PERM_NO)] = _fbperm;
        ++PERM_NO;
    }
}

// Needs the PERM_ flags from the scan: a field whose permission is missing is logged and left out
// of the request.
void FacebookManager::RequestUserInfo() {
    std::vector<std::string> fields;
    if (_ReqEmail) {
        if (PERM_EMAIL)
            fields.push_back("email");
        else
            FacebookLog("EMAIL : Permission Required");
    }
    if (_ReqName) {
        if (PERM_PUBLICPROFILE) {
            fields.push_back("name");
            fields.push_back("first_name");
            fields.push_back("last_name");
        } else {
            FacebookLog("PUBLIC PROFILE : Permission Required");
        }
    }
    std::string joined;
    // A comma goes before each field but the first: with both permissions the result is
    // "email,name,first_name,last_name". The parentheses are needed because + binds tighter than
    // the conditional.
    for (const auto& f : fields) joined += (joined.empty() ? "" : ",") + f;
    RawLog(joined);
    eng::services::SocialNetwork* sdk = Sdk();
    if (!sdk) return;
    eng::Handle<FacebookManager> self = this;
    sdk->GraphGet("/me?fields=" + joined, [self](const eng::services::GraphResult& r) {
        if (self) self->OnUserInfoGrabbed(r);
    });
}

void FacebookManager::OnUserInfoGrabbed(const eng::services::GraphResult& _FbUserResp) {
    // A failed profile read leaves the stored names as they were and does not call FBLogIn.
    if (_FbUserResp.error) {
        RawLog(*_FbUserResp.error);
        OpenProblem();
        return;
    }
    // A member not granted or not sent reads as empty; the login goes on.
    if (_ReqName) {
        myName = Member(_FbUserResp.fields, "name");
        myFirstName = Member(_FbUserResp.fields, "first_name");
        myLastName = Member(_FbUserResp.fields, "last_name");
    }
    if (_ReqEmail) myEmail = Member(_FbUserResp.fields, "email");
    // Called after the fields are filled, so the UI finds the new profile if it reads it.
    if (GameUi* ui = Ui()) ui->FBLogIn();
    RawLog(_FbUserResp.raw);
}

void FacebookManager::CancelLogin() {
    if (eng::services::SocialNetwork* sdk = Sdk()) sdk->CancelLogin();
}

void FacebookManager::LogOut() {
    if (eng::services::SocialNetwork* sdk = Sdk()) {
        // A login still waiting is given up first, so it is not left pending after the sign-out.
        sdk->CancelLogin();
        sdk->LogOut();
    }
    // The local state is cleared even without an SDK. NotRead and an empty list make the friends
    // panel drop the former player's friends.
    AmILoggedIn = false;
    myFbId.clear();
    myName.clear();
    myFirstName.clear();
    myLastName.clear();
    myEmail.clear();
    friendsList = FriendsList::NotRead;
    invitableFriends.clear();
}

void FacebookManager::Update() {
    eng::services::SocialNetwork* sdk = Sdk();
    // The prompt is polled: the panel is open exactly while one is pending, and texts are written
    // only when they differ, so an unchanged frame sets nothing.
    auto prompt = sdk ? sdk->PendingPrompt() : std::nullopt;
    if (deviceCodePanel && deviceCodePanel->activeSelf() != prompt.has_value())
        deviceCodePanel->SetActive(prompt.has_value());
    if (prompt) {
        if (deviceCodeText && deviceCodeText->text() != prompt->userCode)
            deviceCodeText->SetText(prompt->userCode);
        std::string address = DisplayAddress(prompt->verificationUri);
        if (deviceAddressText && deviceAddressText->text() != address)
            deviceAddressText->SetText(address);
    }
}

void FacebookManager::Share() {
    auto* reg = eng::services::ServiceRegistry::Current();
    std::string link = reg ? reg->settings.social.placeholderGameLink : std::string();
    std::string picture = reg ? reg->settings.social.placeholderPictureLink : std::string();
    ShareLink(link, "X Game", "X Description", picture);
}

void FacebookManager::ShareLink(const std::string& gameUrl, const std::string& gameName,
                                const std::string& contDes, const std::string& photoUrl) {
    // This refusal is only logged and raises no event, so a caller that waits for an answer must
    // check the login first, as the friends panel does.
    if (!AmILoggedIn) {
        FacebookLog("LOGIN Required For LINK Sharing");
        return;
    }
    eng::services::SocialNetwork* sdk = Sdk();
    if (!sdk) {
        // A missing SDK is reported as an error answer, so listeners that wait are released.
        ShareLinkCallBack({std::string("the social network is not ready"), ""});
        return;
    }
    eng::Handle<FacebookManager> self = this;
    sdk->ShareLink(gameUrl, gameName, contDes, photoUrl,
                   [self](const eng::services::ShareResult& r) {
                       if (self) self->ShareLinkCallBack(r);
                   });
}

void FacebookManager::ShareLinkCallBack(const eng::services::ShareResult& _FBShareResp) {
    if (!_FBShareResp.error) FacebookLog("Link Shared");
    onLinkShareAnswered.Invoke(_FBShareResp);
}

void FacebookManager::ReqInvitableFriends(int _Limit) {
    // Returns before friendsList changes, so without the permission the state does not get stuck
    // at Reading.
    if (!PERM_USERFRIENDS) {
        FacebookLog("USER FIRENDS : Permission Required");
        return;
    }
    RawLog("REQUESTING.....");
    eng::services::SocialNetwork* sdk = Sdk();
    // Set before the request, because an answer may come inside the call, as it does below without
    // an SDK; setting it later would overwrite Read or Failed.
    friendsList = FriendsList::Reading;
    if (!sdk) {
        eng::services::GraphResult none;
        none.error = "the social network is not ready";
        OnInvitableFriends(none);
        return;
    }
    eng::Handle<FacebookManager> self = this;
    sdk->GraphGet("/me/invitable_friends?limit=" + std::to_string(_Limit),
                  [self](const eng::services::GraphResult& r) {
                      if (self) self->OnInvitableFriends(r);
                  });
}

void FacebookManager::OnInvitableFriends(const eng::services::GraphResult& _FBFriend) {
    RawLog(_FBFriend.raw);
    // The list for the invitation screen: {"data": [{"id": ..., "name": ...}, ...]}.
    invitableFriends.clear();
    auto data = _FBFriend.fields.find("data");
    // An error, no "data" member or a "data" that is not an array all count as Failed, with the
    // list already emptied.
    if (_FBFriend.error || data == _FBFriend.fields.end() || !data->is_array()) {
        friendsList = FriendsList::Failed;
    } else {
        for (const auto& f : *data) {
            if (!f.is_object()) continue;
            InvitableFriend entry{Member(f, "id"), DisplayName(Member(f, "name"), false)};
            // An id goes into the dialog's address: it must be a plain token.
            bool plain = !entry.id.empty() && entry.id.size() <= 512 &&
                         entry.id.find_first_of(",&=?# \t\r\n") == std::string::npos;
            if (plain && !entry.name.empty()) invitableFriends.push_back(std::move(entry));
            // The cap counts accepted friends; entries skipped for a bad id or an empty name do
            // not use it up.
            if (invitableFriends.size() >= 100) break;
        }
        // Read also covers an answer whose entries were all dropped; the panel shows that as an
        // empty list, not as a failure.
        friendsList = FriendsList::Read;
    }
    // Raised last, on success and failure alike, so listeners see the final state and list.
    onInvitableFriendsAnswered.Invoke();
}

void FacebookManager::SendAppRequest(const std::string& _MESSAGE) {
    SendAppRequestTo(_MESSAGE, {});
}

void FacebookManager::SendAppRequestTo(const std::string& message,
                                       std::vector<std::string> recipients) {
    if (!AmILoggedIn) {
        FacebookLog("LOGIN Required For Sending App Requests");
        return;
    }
    eng::services::SocialNetwork* sdk = Sdk();
    eng::Handle<FacebookManager> self = this;
    // Shared by the network's answer and the missing-SDK case, so both reach the listeners the
    // same way. The raw answer is logged even if the component is gone.
    auto answered = [self](const eng::services::ShareResult& r) {
        RawLog(r.raw);
        if (self) self->onAppRequestAnswered.Invoke(r);
    };
    if (!sdk) {
        answered({std::string("the social network is not ready"), ""});
        return;
    }
    sdk->AppRequest(message, std::move(recipients), std::move(answered));
}

bool FacebookManager::Available() {
    eng::services::SocialNetwork* sdk = Sdk();
    return sdk && sdk->IsAvailable();
}

bool FacebookManager::Supports(eng::services::SocialFeature feature) const {
    eng::services::SocialNetwork* sdk = Sdk();
    // Until the SDK is ready no feature is reported, whatever the network could offer later.
    return sdk && IsSDKReady && sdk->Supports(feature);
}

}  // namespace pelko
