#pragma once
// The social network: initialisation, login with read permissions, the permission scan, the
// profile from the graph, link shares, invitable friends and app requests.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/services/SocialNetwork.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"

namespace pelko {

class FacebookManager : public eng::Component {
public:
    static FacebookManager* Instance();

    bool IsSDKReady = false;
    bool AutoLoginEnabled = false;
    bool fbCanAccessEmail = true;
    bool fbCanAccessProfile = true;
    bool fbCanAccessFriends = true;
    bool AmILoggedIn = false;
    std::int32_t PERM_LENGTH = 0;
    std::int32_t PERM_NO = 0;
    bool PERM_EMAIL = false;
    bool PERM_PUBLICPROFILE = false;
    bool PERM_USERFRIENDS = false;
    std::vector<std::string> EXTRA_PERMS = std::vector<std::string>(1);
    bool _ReqEmail = true;
    bool _ReqName = true;
    std::string myFbId;
    std::string myName;
    std::string myFirstName;
    std::string myLastName;
    std::string myEmail;

    bool DataFetched() const {
        return !myFbId.empty() && !myFirstName.empty() && !myLastName.empty();
    }

    // ---- wired by the scene (desktop login panel) ----
    eng::Handle<eng::UiButton> loginButton;        // disabled when the login cannot work
    eng::Handle<eng::UiText> loginButtonText;      // says so
    eng::Handle<eng::GameObject> deviceCodePanel;  // the code to type on another device
    eng::Handle<eng::UiText> deviceCodeText;
    eng::Handle<eng::UiText> deviceAddressText;
    std::string notAvailablePhrase = "LoginNotAvailable";

    void OnFBSDKInit();
    void TryToLoginWithFacebook();
    void LogIn(bool IsClicked);
    void OnLoggedIn(const eng::services::SocialLoginResult& _LoginResponse);
    void RequestUserInfo();
    void OnUserInfoGrabbed(const eng::services::GraphResult& _FbUserResp);
    void ScanFBPerm(const std::string& _fbperm);
    static void FacebookLog(const std::string& _msg, bool IsLog = true, bool IsError = false,
                            bool IsWarning = false);

    // Sharing and invitations.
    void Share();
    void ShareLink(const std::string& gameUrl, const std::string& gameName,
                   const std::string& contDes, const std::string& photoUrl);
    void ShareLinkCallBack(const eng::services::ShareResult& _FBShareResp);
    void ReqInvitableFriends(int _Limit);
    void OnInvitableFriends(const eng::services::GraphResult& _FBFriend);
    void SendAppRequest(const std::string& _MESSAGE);
    // The same, to friends chosen from the invitable list (their ids from that list).
    void SendAppRequestTo(const std::string& message, std::vector<std::string> recipients);
    // The social login is configured on this device (false: it is not offered at all).
    static bool Available();
    // What this network can do here, beyond the login.
    bool Supports(eng::services::SocialFeature feature) const;

    // The invitable friends of the last answer, for the screens (names are plain text).
    struct InvitableFriend {
        std::string id;
        std::string name;
    };
    enum class FriendsList { NotRead, Reading, Read, Failed };
    FriendsList friendsList = FriendsList::NotRead;
    std::vector<InvitableFriend> invitableFriends;
    // The screens hear of every answer: link shares, app requests, the friends list.
    eng::Event<const eng::services::ShareResult&> onLinkShareAnswered;
    eng::Event<const eng::services::ShareResult&> onAppRequestAnswered;
    eng::Event<> onInvitableFriendsAnswered;
    // Gives up a device-code login that waits for the player.
    void CancelLogin();
    // Forgets the login kept on this device and the profile read with it (a sign-out).
    void LogOut();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void DisableLoginButton();
    static eng::services::SocialNetwork* Sdk();
    bool registered_ = false;
};

}  // namespace pelko
