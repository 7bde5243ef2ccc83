/*
 * Runs the Apple sign-in behind one button: hides it at the start where the service is missing or
 * unsupported, and on a click raises the loading cover, asks the service and hands the outcome to
 * the screens. Service and screens are looked up at each use, and either may be absent.
 */
#include "game/meta/AppleManager.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/ServiceRegistry.h"
#include "game/core/GameManager.h"
#include "game/core/SceneRoles.h"
#include "game/meta/LoginManager.h"

namespace pelko {
namespace {

eng::services::AppleSignIn* Sdk() {
    auto* reg = eng::services::ServiceRegistry::Current();
    return reg ? reg->apple.get() : nullptr;
}

GameUi* Ui() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->ui_Manager ? gm->ui_Manager.Get() : nullptr;
}

}  // namespace

void AppleManager::Start() {
    eng::services::AppleSignIn* sdk = Sdk();
    if ((!sdk || !sdk->IsCurrentPlatformSupported()) && AppleLoginVisual)
        AppleLoginVisual->SetActive(false);
}

void AppleManager::OnLoginClick() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->loginManager) gm->loginManager->lastLogin = LoginManager::LoginMethods::Apple;
    if (GameUi* ui = Ui()) ui->SetLoadingActive(true);
    eng::services::AppleSignIn* sdk = Sdk();
    // Serves both a missing service and a failed request. It captures nothing, so it stays valid
    // after this component is gone.
    auto fail = [](const eng::services::AppleError& e) {
        if (GameUi* ui = Ui()) ui->OpenAuthentificationProblemPopUp();
        eng::Log::Warning(std::string("Sign in with Apple failed ") +
                          eng::services::ToString(e.code) + " " + e.text);
    };
    if (!sdk) {
        fail({eng::services::AuthorizationErrorCode::NotHandled, "no Apple sign-in here"});
        return;
    }
    // The answer may come after this component is destroyed, so userName is set only through the
    // handle. The stored id and the screens do not depend on it.
    eng::Handle<AppleManager> self = this;
    sdk->LoginWithAppleId(
        [self](const eng::services::AppleCredential& c) {
            eng::Prefs::SetString(AppleUserIdKey, c.user);
            if (self) self->userName = c.user;
            if (GameUi* ui = Ui()) ui->AppleLogIn();
        },
        fail);
}

}  // namespace pelko
