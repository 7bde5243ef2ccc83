#pragma once
// The friends panel: share the game's link on the social network, and invite friends (chosen
// from the invitable list when the network lets the game read it, otherwise in the network's
// own dialog). Each control works only when the player logged in through the network and the
// network offers it here; otherwise it is disabled and says why. Where the social login is not
// configured at all, the panel says so and offers none of it. Every answer is confirmed.
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiText.h"

namespace pelko {

struct FriendRow {
    eng::Handle<eng::UiButton> button;
    eng::Handle<eng::UiPanel> background;
    eng::Handle<eng::UiText> name;
    eng::Handle<eng::GameObject> check;
};

class FriendsPanel : public eng::Component {
public:
    // Why a control cannot be used; `Ready` when it can.
    enum class Why { Ready, Unavailable, NeedsLogin, NotOffered, NotShared };

    eng::Handle<eng::GameObject> panel;  // the cover with the card
    eng::Handle<eng::UiButton> loginButton;
    eng::Handle<eng::UiText> resultText;
    eng::Handle<eng::UiButton> shareLinkButton;
    eng::Handle<eng::UiText> shareLinkNote;
    eng::Handle<eng::UiText> listStatus;
    std::vector<FriendRow> rows;
    eng::Handle<eng::UiButton> previousPage;
    eng::Handle<eng::UiButton> nextPage;
    eng::Handle<eng::UiText> pageText;
    eng::Handle<eng::UiButton> inviteButton;
    eng::Handle<eng::UiText> inviteNote;
    int friendsLimit = 25;

    Why LinkShare() const;
    Why Invites() const;
    Why FriendsList() const;

    // Shows the panel and, when the network lets the game, reads the invitable friends.
    void Open();
    void ShareLink();
    void Invite();
    // Chooses or un-chooses the friend shown in a row.
    void Toggle(int row);
    void TurnPage(int delta);
    const std::set<std::string>& chosen() const { return chosen_; }
    int page() const { return page_; }

    void Start() override;
    void Update() override;

private:
    void Refresh();
    void Confirm(const char* phrase);
    void FriendsAnswered();
    std::set<std::string> chosen_;
    int page_ = 0;
    bool waitingShare_ = false;
    bool waitingInvite_ = false;
    std::string lastLook_;
};

}  // namespace pelko
