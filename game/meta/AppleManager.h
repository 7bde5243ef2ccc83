#pragma once
// Sign in with Apple. Where the platform has none, its button hides.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace pelko {

class AppleManager : public eng::Component {
public:
    static constexpr const char* AppleUserIdKey = "AppleUserId";
    eng::Handle<eng::GameObject> AppleLoginVisual;
    std::string userName;

    void OnLoginClick();

    void Start() override;
};

}  // namespace pelko
