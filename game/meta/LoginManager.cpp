#include "game/meta/LoginManager.h"

#include "engine/services/ServiceRegistry.h"
#include "game/core/AppData.h"
#include "game/core/GameManager.h"
#include "game/core/SceneRoles.h"
#include "game/meta/AppleManager.h"
#include "game/meta/FacebookManager.h"

namespace pelko {

void LoginManager::RetryLogin() {
    switch (lastLogin) {
        case LoginMethods::Apple:
            if (appleManager) appleManager->OnLoginClick();
            break;
        case LoginMethods::Facebook:
            if (FB_Manager) FB_Manager->TryToLoginWithFacebook();
            break;
        case LoginMethods::None:
            // A retry from scratch asks again: the reloaded scene brings the login card back.
            AppData::SetLogin("", "");
            if (GameManager* gm = GameManager::Instance()) gm->ReloadScene();
            break;
    }
}

void LoginManager::Start() {
    // A player who has chosen how to play (guest or a network) is not asked again, neither on
    // the way back from a mode nor at the next launch; the start screen still opens the card.
    if (!AppData::LoginChoice().empty()) {
        const std::string name = AppData::LoginName();
        if (auto* reg = eng::services::ServiceRegistry::Current();
            reg && reg->games && !name.empty())
            reg->games->SetPlayerName(name);
        return;
    }
    if (showLoginPanelAtStart) StartRoutine(ShowLoginPanelWhenLanguageIsSet(), "LoginPanel");
}

eng::Routine LoginManager::ShowLoginPanelWhenLanguageIsSet() {
    // The language choice comes first; the login never gates the content behind it.
    co_await eng::WaitUntil{[] {
        GameManager* gm = GameManager::Instance();
        GameUi* ui = gm ? gm->ui_Manager.Get() : nullptr;
        return ui && ui->LanguageChangePanel && !ui->LanguageChangePanel->activeSelf();
    }};
    GameManager* gm = GameManager::Instance();
    if (gm && gm->ui_Manager && gm->ui_Manager->LoginPanel &&
        !(gm->ui_Manager->IntroPanel && gm->ui_Manager->IntroPanel->activeSelf()))
        gm->ui_Manager->LoginPanel->SetActive(true);
}

}  // namespace pelko
