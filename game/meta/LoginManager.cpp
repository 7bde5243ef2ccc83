#include "game/meta/LoginManager.h"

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
            if (GameManager* gm = GameManager::Instance()) gm->ReloadScene();
            break;
    }
}

void LoginManager::Start() {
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
