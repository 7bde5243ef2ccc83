/*
 * Switches the login card between its invitation and its signed-in state. The stored login choice
 * decides: Refresh reads it anew on each enable and sets the card's height, the guest button's
 * place and the visible parts to match. SignOut first empties that stored choice, then logs out of
 * the network and shows the login panel, and ends with Refresh, which has to come after the write
 * to see the card as signed out.
 */
#include "game/meta/AccountCard.h"

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/loc/Localization.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/ServiceRegistry.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/core/SceneRoles.h"
#include "game/meta/AppleManager.h"
#include "game/meta/FacebookManager.h"
#include "game/meta/OnlineText.h"

namespace pelko {
namespace {

// An empty result means there is no localization or no such phrase, which lets the caller choose a
// fallback.
std::string Phrase(const std::string& key) {
    eng::Localization* loc = eng::Localization::Current();
    return loc && loc->HasPhrase(key) ? loc->Translation(key) : std::string();
}

}  // namespace

void AccountCard::OnEnable() {
    Refresh();
}

void AccountCard::Refresh() {
    const std::string choice = AppData::LoginChoice();
    const bool in = !choice.empty();
    // Set before the early return below, so signedIn() is right even while the card is not wired.
    shownSignedIn_ = in;
    eng::RectTransform* cardRt = card ? card->GetComponent<eng::RectTransform>() : nullptr;
    eng::RectTransform* guestRt =
        guestButton ? guestButton->GetComponent<eng::RectTransform>() : nullptr;
    if (!cardRt || !guestRt) return;  // not wired yet
    // The layout's own height and offset are captured once, while baseHeight_ is still negative.
    // Later calls add to these values and not to the current ones, so refreshing twice while
    // signed in still gives base + 96 with the default rowHeight, not base + 192.
    if (baseHeight_ < 0.0f) {
        baseHeight_ = cardRt->SizeDelta().y;
        guestBase_ = guestRt->AnchoredPosition().y;
    }
    const float grow = in ? rowHeight : 0.0f;
    cardRt->SetSizeDelta({cardRt->SizeDelta().x, baseHeight_ + grow});
    guestRt->SetAnchoredPosition({guestRt->AnchoredPosition().x, guestBase_ + grow});
    if (signOutButton) signOutButton->gameObject().SetActive(in);
    if (body) body->SetActive(!in);
    if (signedInText) {
        signedInText->gameObject().SetActive(in);
        // A guest is named in the interface's script; a network's name as the network gave it.
        std::string name =
            choice == "guest" ? Phrase(guestNamePhrase) : DisplayName(AppData::LoginName(), false);
        // Without a name to show, the line falls back to the plain "SignedIn" phrase.
        signedInText->SetText(name.empty() ? Phrase("SignedIn")
                                           : FormatPhrase(Phrase("SignedInAs"), name));
    }
}

void AccountCard::SignOut() {
    {
        // The choice, its name and the networks' ids go together; coins and purchases stay.
        eng::PrefsTransaction tx;
        // An empty choice is what Refresh takes as signed out.
        AppData::SetLogin("", "");
        eng::Prefs::SetString(AppleManager::AppleUserIdKey, "");
        tx.Commit();
    }
    // The manager does the logout when there is one; otherwise the registered social service is
    // asked directly, if any.
    if (FacebookManager* fb = FacebookManager::Instance())
        fb->LogOut();
    else if (auto* reg = eng::services::ServiceRegistry::Current(); reg && reg->social)
        reg->social->LogOut();
    eng::Log::Info("login: signed out on this device");
    GameManager* gm = GameManager::Instance();
    if (GameUi* ui = gm ? gm->ui_Manager.Get() : nullptr) {
        if (ui->IntroPanel) ui->IntroPanel->SetActive(false);
        if (ui->LoginPanel) ui->LoginPanel->SetActive(true);
    }
    Refresh();
}

}  // namespace pelko
