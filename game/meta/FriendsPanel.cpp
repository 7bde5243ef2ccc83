/*
 * Turns the state of the social login into what the friends panel shows and allows. Gate names the
 * first obstacle to a feature, and Refresh derives each button, note and row from those answers,
 * the friends list held by FacebookManager and the panel's own choices and page. Refresh runs
 * every frame while the panel is visible, so the helpers write only on a change. Shares and
 * invitations set a waiting flag that blocks a second one until the answer event clears it.
 */
#include "game/meta/FriendsPanel.h"

#include <algorithm>

#include "engine/loc/Localization.h"
#include "engine/render/Color.h"
#include "engine/ui/LocalizedText.h"
#include "game/meta/FacebookManager.h"

namespace pelko {
namespace {

using Feature = eng::services::SocialFeature;
constexpr eng::Color kRow = eng::Hex(0xf1ece0);
constexpr eng::Color kChosenRow = eng::Hex(0xcdeed8);
constexpr eng::Color kGood = eng::Hex(0x2eaa5c);
constexpr eng::Color kBad = eng::Hex(0xe0474c);

// Keeps a text on a phrase (and its arguments) in the current language; an empty phrase hides it.
void Say(eng::UiText* text, const std::string& phrase, std::vector<std::string> args = {}) {
    if (!text) return;
    eng::GameObject& o = text->gameObject();
    if (phrase.empty()) {
        if (o.activeSelf()) o.SetActive(false);
        return;
    }
    // The binding is added on first use and then kept, so the text can follow a change of
    // language.
    auto* loc = o.GetComponent<eng::LocalizedText>();
    if (!loc) loc = o.AddComponent<eng::LocalizedText>();
    // Without this comparison each frame's Refresh would translate the same phrase again.
    if (loc->phrase != phrase || loc->args != args) {
        loc->SetPhrase(phrase);
        loc->SetArgs(std::move(args));
        loc->Refresh();
    }
    if (!o.activeSelf()) o.SetActive(true);
}

// Accepts null, so controls the scene did not wire are skipped.
void Show(eng::GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

void Interactable(eng::UiButton* b, bool on) {
    if (b && b->interactable() != on) b->SetInteractable(on);
}

FacebookManager::FriendsList ListState() {
    FacebookManager* fb = FacebookManager::Instance();
    return fb ? fb->friendsList : FacebookManager::FriendsList::NotRead;
}

// The empty static list gives the reference something lasting to point to when there is no
// manager. Otherwise it refers to the manager's own list, which the next answer or a sign-out
// changes, so it must not be kept.
const std::vector<FacebookManager::InvitableFriend>& Friends() {
    static const std::vector<FacebookManager::InvitableFriend> none;
    FacebookManager* fb = FacebookManager::Instance();
    return fb ? fb->invitableFriends : none;
}

// The order decides the message: a player who is not logged in is asked to log in before hearing
// that a feature is not offered. An SDK that is not ready yet counts as NotOffered.
FriendsPanel::Why Gate(Feature feature) {
    if (!FacebookManager::Available()) return FriendsPanel::Why::Unavailable;
    FacebookManager* fb = FacebookManager::Instance();
    if (!fb || !fb->AmILoggedIn) return FriendsPanel::Why::NeedsLogin;
    if (!fb->Supports(feature)) return FriendsPanel::Why::NotOffered;
    return FriendsPanel::Why::Ready;
}

}  // namespace

FriendsPanel::Why FriendsPanel::LinkShare() const {
    return Gate(Feature::LinkShare);
}

FriendsPanel::Why FriendsPanel::Invites() const {
    return Gate(Feature::AppRequests);
}

FriendsPanel::Why FriendsPanel::FriendsList() const {
    Why why = Gate(Feature::InvitableFriends);
    if (why != Why::Ready) return why;
    FacebookManager* fb = FacebookManager::Instance();
    // Ready from Gate means the instance exists, so fb needs no test here.
    return fb->PERM_USERFRIENDS ? Why::Ready : Why::NotShared;
}

void FriendsPanel::Start() {
    FacebookManager* fb = FacebookManager::Instance();
    if (!fb) return;
    eng::Handle<FriendsPanel> self = this;
    fb->onLinkShareAnswered.AddListener(
        [self](const eng::services::ShareResult& r) {
            // The event carries every share answer, so one this panel did not ask for is ignored.
            if (!self || !self->waitingShare_) return;
            self->waitingShare_ = false;
            self->Confirm(r.error ? "LinkShareFailed" : "LinkShareOpened");
        },
        LifeToken());
    fb->onAppRequestAnswered.AddListener(
        [self](const eng::services::ShareResult& r) {
            if (!self || !self->waitingInvite_) return;
            self->waitingInvite_ = false;
            // Choices are dropped only on success; after a failure they stay for another try.
            if (!r.error) self->chosen_.clear();
            self->Confirm(r.error ? "InviteFailed" : "InviteOpened");
        },
        LifeToken());
    fb->onInvitableFriendsAnswered.AddListener(
        [self] {
            if (self) self->FriendsAnswered();
        },
        LifeToken());
}

void FriendsPanel::Open() {
    Show(panel.Get(), true);
    chosen_.clear();
    page_ = 0;
    Say(resultText.Get(), {});
    FacebookManager* fb = FacebookManager::Instance();
    // A read already under way is left to finish, so reopening the panel does not send a second
    // request.
    if (fb && FriendsList() == Why::Ready &&
        fb->friendsList != FacebookManager::FriendsList::Reading)
        fb->ReqInvitableFriends(friendsLimit);
    Refresh();
}

void FriendsPanel::ShareLink() {
    FacebookManager* fb = FacebookManager::Instance();
    if (!fb || LinkShare() != Why::Ready || waitingShare_) return;
    // Set, and the old result cleared, before the call: an answer arriving inside Share would
    // otherwise be ignored, and the flag set afterwards would keep the button disabled.
    waitingShare_ = true;
    Say(resultText.Get(), {});
    fb->Share();
    Refresh();
}

void FriendsPanel::Invite() {
    FacebookManager* fb = FacebookManager::Instance();
    if (!fb || Invites() != Why::Ready || waitingInvite_) return;
    // Built from the current list, so only ids still in it are sent. An empty result is valid and
    // leaves the choice of friends to the network's dialog.
    std::vector<std::string> to;
    for (const auto& f : Friends())
        if (chosen_.count(f.id)) to.push_back(f.id);
    eng::Localization* loc = eng::Localization::Current();
    std::string message = loc && loc->HasPhrase("InviteMessage") ? loc->Translation("InviteMessage")
                                                                 : std::string("Pelko");
    waitingInvite_ = true;
    Say(resultText.Get(), {});
    fb->SendAppRequestTo(message, std::move(to));
    Refresh();
}

void FriendsPanel::Toggle(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
    // With 5 rows to a page, row 3 on page 2 (counted from 0) is friend 2 * 5 + 3 = 13.
    std::size_t index =
        static_cast<std::size_t>(page_) * rows.size() + static_cast<std::size_t>(row);
    const auto& friends = Friends();
    if (index >= friends.size()) return;
    const std::string& id = friends[index].id;
    // erase returns how many it removed; 0 means the friend was not chosen, so the id is added.
    if (!chosen_.erase(id)) chosen_.insert(id);
    Refresh();
}

void FriendsPanel::TurnPage(int delta) {
    if (rows.empty()) return;
    // Rounds up: 12 friends in 5 rows give (12 + 4) / 5 = 3 pages. At least 1 keeps the upper
    // bound of the clamp from falling below 0 when the list is empty.
    int pages =
        std::max<int>(1, static_cast<int>((Friends().size() + rows.size() - 1) / rows.size()));
    page_ = std::clamp(page_ + delta, 0, pages - 1);
    Refresh();
}

// Runs after failed reads too; the list is empty then, so all choices go.
void FriendsPanel::FriendsAnswered() {
    // Choices of friends no longer in the list go.
    std::set<std::string> still;
    for (const auto& f : Friends())
        if (chosen_.count(f.id)) still.insert(f.id);
    chosen_ = std::move(still);
    page_ = 0;
    Refresh();
}

void FriendsPanel::Confirm(const char* phrase) {
    // The colour follows the ending of the phrase's name, so a new failure phrase must end in
    // "Failed" to show in the bad colour.
    if (resultText) resultText->color = std::string(phrase).ends_with("Failed") ? kBad : kGood;
    Say(resultText.Get(), phrase);
    Refresh();
}

void FriendsPanel::Update() {
    // Polled because a login or sign-out raises no event that this panel listens to.
    if (panel && panel->activeInHierarchy()) Refresh();
}

void FriendsPanel::Refresh() {
    const Why link = LinkShare(), invites = Invites(), list = FriendsList();
    // Gate tests availability and login before the feature, so the answer for link sharing holds
    // for the other two as well.
    const bool loggedOut = link == Why::NeedsLogin;
    // No social login on this device: nothing here could work, so nothing is offered.
    const bool unavailable = link == Why::Unavailable;
    Show(loginButton ? &loginButton->gameObject() : nullptr, loggedOut);
    if (loggedOut || unavailable) Say(resultText.Get(), {});
    Show(shareLinkButton ? &shareLinkButton->gameObject() : nullptr, !unavailable);
    Show(inviteButton ? &inviteButton->gameObject() : nullptr, !unavailable);

    Interactable(shareLinkButton.Get(), link == Why::Ready && !waitingShare_);
    Say(shareLinkNote.Get(), link == Why::NotOffered ? "LinkShareNotAvailable" : "");

    // The list of invitable friends, a page at a time.
    const auto& friends = Friends();
    const auto state = ListState();
    const bool listed =
        list == Why::Ready && state == FacebookManager::FriendsList::Read && !friends.empty();
    // The first matching case wins. It stays empty, which hides the line, when friends are listed
    // or when invitations are not offered, as the note by the invite button says that. The last
    // case covers a list not yet read or being read.
    std::string status;
    if (unavailable)
        status = "SocialNotAvailable";
    else if (loggedOut)
        status = "SocialNeedsLogin";
    else if (invites == Why::NotOffered)
        status = "";
    else if (list != Why::Ready)
        status = "FriendsListNotShared";
    else if (state == FacebookManager::FriendsList::Failed)
        status = "FriendsReadFailed";
    else if (state == FacebookManager::FriendsList::Read && friends.empty())
        status = "FriendsEmpty";
    else if (!listed)
        status = "FriendsLoading";
    Say(listStatus.Get(), status);
    const std::size_t perPage = rows.size();
    const int pages = perPage ? static_cast<int>((friends.size() + perPage - 1) / perPage) : 0;
    // A shorter list can leave the page past the end: on page 2 with 5 rows, a drop from 12
    // friends to 4 leaves one page and moves back to page 0.
    if (page_ >= pages) page_ = std::max(0, pages - 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        FriendRow& r = rows[i];
        std::size_t index = static_cast<std::size_t>(page_) * perPage + i;
        // Rows beyond the last friend are hidden: with 12 friends and 5 rows, page 2 uses two
        // rows.
        bool used = listed && index < friends.size();
        Show(r.button ? &r.button->gameObject() : nullptr, used);
        if (!used) continue;
        bool on = chosen_.count(friends[index].id) > 0;
        if (r.name && r.name->text() != friends[index].name) r.name->SetText(friends[index].name);
        Show(r.check.Get(), on);
        if (r.background) r.background->color = on ? kChosenRow : kRow;
        // The choice is frozen while an invitation waits, since a successful answer clears it.
        Interactable(r.button.Get(), !waitingInvite_);
    }
    const bool paged = listed && pages > 1;
    Show(previousPage ? &previousPage->gameObject() : nullptr, paged);
    Show(nextPage ? &nextPage->gameObject() : nullptr, paged);
    Interactable(previousPage.Get(), page_ > 0);
    Interactable(nextPage.Get(), page_ + 1 < pages);
    if (pageText) {
        std::string p = std::to_string(page_ + 1) + " / " + std::to_string(std::max(1, pages));
        if (pageText->text() != p) pageText->SetText(p);
        Show(&pageText->gameObject(), paged);
    }

    // Inviting waits for a read in progress, so the player can still choose from the list. After a
    // failed read, or without access to the list, the button works and the note points to the
    // dialog.
    const bool reading = list == Why::Ready && state == FacebookManager::FriendsList::Reading;
    Interactable(inviteButton.Get(), invites == Why::Ready && !waitingInvite_ && !reading);
    if (invites == Why::NotOffered)
        Say(inviteNote.Get(), "InvitesNotAvailable");
    else if (invites != Why::Ready)
        Say(inviteNote.Get(), {});
    else if (!chosen_.empty())
        Say(inviteNote.Get(), "InviteChosen", {std::to_string(chosen_.size())});
    else
        Say(inviteNote.Get(), "InviteInDialog");
}

}  // namespace pelko
