#pragma once
// Sign in with Apple. A desktop has none: it says so, and the game hides the button.
#include <functional>
#include <string>

namespace eng::services {

enum class AuthorizationErrorCode { Unknown, Canceled, InvalidResponse, NotHandled, Failed };
const char* ToString(AuthorizationErrorCode code);

struct AppleCredential {
    std::string user;
};

struct AppleError {
    AuthorizationErrorCode code = AuthorizationErrorCode::Unknown;
    std::string text;
};

class AppleSignIn {
public:
    virtual ~AppleSignIn() = default;
    virtual bool IsCurrentPlatformSupported() const = 0;
    // Requests the full name and e-mail address, without nonce or state.
    virtual void LoginWithAppleId(std::function<void(const AppleCredential&)> success,
                                  std::function<void(const AppleError&)> error) = 0;
    virtual void Tick() {}
};

// The desktop: not supported; a login attempt fails with NotHandled on the next frame.
class UnsupportedAppleSignIn : public AppleSignIn {
public:
    bool IsCurrentPlatformSupported() const override { return false; }
    void LoginWithAppleId(std::function<void(const AppleCredential&)> success,
                          std::function<void(const AppleError&)> error) override;
    void Tick() override;

private:
    std::function<void(const AppleError&)> pending_;
};

}  // namespace eng::services
