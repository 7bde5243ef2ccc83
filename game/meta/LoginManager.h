#pragma once
// Remembers the method of the last login attempt in this scene and retries it.
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace pelko {

class FacebookManager;
class AppleManager;

class LoginManager : public eng::Component {
public:
    enum class LoginMethods : std::int32_t { None = 0, Facebook = 1, Apple = 2 };

    eng::Handle<FacebookManager> FB_Manager;
    eng::Handle<AppleManager> appleManager;
    LoginMethods lastLogin = LoginMethods::None;
    // The login panel comes up once the language is applied (the scene's designer choice).
    bool showLoginPanelAtStart = false;

    void RetryLogin();

    void Start() override;

private:
    eng::Routine ShowLoginPanelWhenLanguageIsSet();
};

}  // namespace pelko
