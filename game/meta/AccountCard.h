#pragma once
// The login card is also the account's card: once the player has chosen how to play it says so
// and offers a sign-out, which forgets the login of this device (the choice, its name, the
// networks' logins) but keeps the coins and purchases, and brings the card back to its first
// state.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"

namespace pelko {

class AccountCard : public eng::Component {
public:
    eng::Handle<eng::GameObject> card;         // grows to hold the account's row
    eng::Handle<eng::GameObject> body;         // the invitation to log in
    eng::Handle<eng::UiText> signedInText;     // who plays, in its place
    eng::Handle<eng::GameObject> guestButton;  // moves up over the sign-out
    eng::Handle<eng::UiButton> signOutButton;
    float rowHeight = 96.0f;                    // what the card grows by
    std::string guestNamePhrase = "GuestName";  // the guest's name in the interface's script

    // Shows the card as the stored choice has it.
    void Refresh();
    // Forgets the login of this device and shows the card for a new choice.
    void SignOut();
    bool signedIn() const { return shownSignedIn_; }

    void OnEnable() override;

private:
    float baseHeight_ = -1.0f;
    float guestBase_ = 0.0f;
    bool shownSignedIn_ = false;
};

}  // namespace pelko
